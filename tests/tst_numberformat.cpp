#include "simulation/NumberFormat.h"

#include <QTest>

class TestNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void fractionText_data();
    void fractionText();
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
}

void TestNumberFormat::fractionText()
{
    QFETCH(int, position);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(FractionText(position, separator), expected);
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
}

void TestNumberFormat::general()
{
    QFETCH(double, value);
    QFETCH(int, precision);
    QFETCH(QString, expected);
    QCOMPARE(FormatGeneral(value, precision, QStringLiteral(",")), expected);
}

QTEST_APPLESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
