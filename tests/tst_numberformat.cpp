#include "numbertext/NumberConversion.h"
#include "numbertext/NumberFormat.h"

#include <QObject>
#include <QString>
#include <QTest>

class TestNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void fractionText_data();
    void fractionText();
    void everyPositionIsItsHundredth();
    void thresholdText_data();
    void thresholdText();
    void general_data();
    void general();
};

void TestNumberFormat::fractionText_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("75") << 75 << "," << "0,75";
    QTest::newRow("70") << 70 << "," << "0,7";
    QTest::newRow("5") << 5 << "," << "0,05";
    QTest::newRow("1") << 1 << "," << "0,01";
    QTest::newRow("100") << 100 << "," << "1";
    QTest::newRow("0") << 0 << "," << "0";
    QTest::newRow("point locale") << 76 << "." << "0.76";
    QTest::newRow("every position is short") << 29 << "," << "0,29";
    QTest::newRow("57") << 57 << "," << "0,57";
    // Separators that the C library would write as several bytes.
    QTest::newRow("arabic separator") << 76 << "\u066B" << "0\u066B76";
    QTest::newRow("arabic separator, 1") << 100 << "\u066B" << "1";
    QTest::newRow("arabic separator, 0,01") << 1 << "\u066B" << "0\u066B01";
}

void TestNumberFormat::fractionText()
{
    QFETCH(int, position);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(FractionText(position, separator), expected);
}

void TestNumberFormat::everyPositionIsItsHundredth()
{
    // Whatever locale the process runs under, each slider position gives the
    // digits of position / 100 with one separator, and reads back to it.
    const QString separator = QStringLiteral(",");
    for (int position = 0; position <= 100; ++position) {
        const QString text = FractionText(position, separator);
        QString expected = QString::number(position / 100.0);
        expected.replace(u'.', separator);
        QCOMPARE(text, expected);
        QCOMPARE(qRound(double(StrToFloat(text, separator)) * 100), position);
    }
}

void TestNumberFormat::thresholdText_data()
{
    QTest::addColumn<float>("r");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0.8794") << 0.8794f << "0,9";
    QTest::newRow("0.75 rounds up") << 0.75f << "0,8";
    QTest::newRow("1") << 1.0f << "1";
    QTest::newRow("0.7423") << 0.7423f << "0,7";
    QTest::newRow("0.96 carries") << 0.96f << "1";
    QTest::newRow("0.25 rounds up") << 0.25f << "0,3";
    QTest::newRow("0.05") << 0.05f << "0,05";
    QTest::newRow("0.01") << 0.01f << "0,01";
    QTest::newRow("0.0951 carries") << 0.0951f << "0,1";
    QTest::newRow("0.095 as a float lies below") << 0.095f << "0,09";
}

void TestNumberFormat::thresholdText()
{
    QFETCH(float, r);
    QFETCH(QString, expected);
    QCOMPARE(ThresholdText(r, QStringLiteral(",")), expected);
}

void TestNumberFormat::general_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer") << 1234.0 << 15 << "1234";
    QTest::newRow("negative") << -0.5 << 15 << "-0,5";
    QTest::newRow("smallest fixed") << 0.00001 << 15 << "0,00001";
    QTest::newRow("below fixed") << 0.0000015 << 15 << "1,5E-6";
    QTest::newRow("too many digits") << 1e20 << 15 << "1E20";
    QTest::newRow("exponent at precision") << 25.0 << 1 << "3E1";
    QTest::newRow("fifteen digits") << 0.1 << 15 << "0,1";
    QTest::newRow("nine carry") << 9.99 << 2 << "10";
    QTest::newRow("tie rounds away from zero") << 0.25 << 1 << "0,3";
    QTest::newRow("negative tie rounds away from zero") << -0.25 << 1 << "-0,3";
    QTest::newRow("just below a tie") << 0.35 << 1 << "0,3"; // 0.34999999999999997...
    QTest::newRow("carry into a new digit") << 0.96 << 1 << "1";
    QTest::newRow("seventeen digits") << 0.1 << 17 << "0,10000000000000001";
    QTest::newRow("precision above a double's") << 0.1 << 40 << "0,10000000000000001";
    QTest::newRow("precision below one") << 0.75 << 0 << "0,8";
    QTest::newRow("large exponent") << 1.5e300 << 15 << "1,5E300";
    QTest::newRow("not a number") << qQNaN() << 15 << "NAN";
    QTest::newRow("infinity") << -qInf() << 15 << "-INF";
}

void TestNumberFormat::general()
{
    QFETCH(double, value);
    QFETCH(int, precision);
    QFETCH(QString, expected);
    QCOMPARE(FormatGeneral(value, precision, QStringLiteral(",")), expected);
}

// With an application object the C library runs under the locale of the
// environment, as in the program.
QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
