#include "numbertext/NumberConversion.h"

#include <QObject>
#include <QString>
#include <QTest>

#include <limits>

class TestNumberConversion : public QObject {
    Q_OBJECT

private slots:
    void integerAccepted_data();
    void integerAccepted();
    void integerRejected_data();
    void integerRejected();
    void floatAccepted_data();
    void floatAccepted();
    void floatRejected_data();
    void floatRejected();
    void floatUsesOnlyTheGivenSeparator();
};

void TestNumberConversion::integerAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << "200" << 200;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("leading blank") << " 200" << 200;
    QTest::newRow("many leading blanks") << "     7" << 7;
    QTest::newRow("plus") << "+15" << 15;
    QTest::newRow("minus") << "-5" << -5;
    QTest::newRow("leading zeros") << "000000000000000042" << 42;
    QTest::newRow("int max") << "2147483647" << std::numeric_limits<int>::max();
    QTest::newRow("int min") << "-2147483648" << std::numeric_limits<int>::min();
    QTest::newRow("hex") << "$FF" << 255;
    QTest::newRow("hex lower") << "$ff" << 255;
    QTest::newRow("hex blank before") << "  $10" << 16;
    QTest::newRow("hex eight digits") << "$7FFFFFFF" << std::numeric_limits<int>::max();
    QTest::newRow("hex all bits") << "$FFFFFFFF" << -1;
    QTest::newRow("hex sign bit") << "$80000000" << std::numeric_limits<int>::min();
    QTest::newRow("hex leading zeros") << "$0000000A" << 10;
}

void TestNumberConversion::integerAccepted()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(StrToInt(text), expected);
}

void TestNumberConversion::integerRejected_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("trailing blank") << "200 ";
    QTest::newRow("letters") << "abc";
    QTest::newRow("fraction") << "1.5";
    QTest::newRow("comma fraction") << "1,5";
    QTest::newRow("sign only") << "-";
    QTest::newRow("double sign") << "--5";
    QTest::newRow("blank after sign") << "- 5";
    QTest::newRow("tab before") << "\t5";
    QTest::newRow("over int max") << "2147483648";
    QTest::newRow("under int min") << "-2147483649";
    QTest::newRow("huge") << "99999999999999999999999999";
    QTest::newRow("hex no digits") << "$";
    QTest::newRow("hex nine digits") << "$000000001";
    QTest::newRow("hex bad digit") << "$1G";
    QTest::newRow("signed hex") << "-$10";
    QTest::newRow("0x prefix") << "0x10";
    QTest::newRow("exponent") << "1e3";
    QTest::newRow("embedded NUL") << QString::fromUtf16(u"12\u00003", 4);
    QTest::newRow("arabic-indic digits") << QString::fromUtf16(u"\u0661\u0662");
    QTest::newRow("fullwidth digit") << QString::fromUtf16(u"\uFF15");
    QTest::newRow("non-breaking space") << QString::fromUtf16(u"\u00A05");
}

void TestNumberConversion::integerRejected()
{
    QFETCH(QString, text);
    try {
        StrToInt(text);
        QFAIL("converted");
    } catch (const ConversionError &error) {
        QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

void TestNumberConversion::floatAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<double>("expected");
    QTest::newRow("comma") << "0,75" << "," << 0.75;
    QTest::newRow("point") << "0.75" << "." << 0.75;
    QTest::newRow("integer") << "1" << "," << 1.0;
    QTest::newRow("blanks both sides") << "  0,5  " << "," << 0.5;
    QTest::newRow("minus") << "-2,5" << "," << -2.5;
    QTest::newRow("plus") << "+2,5" << "," << 2.5;
    QTest::newRow("no integer part") << ",5" << "," << 0.5;
    QTest::newRow("no fraction digits") << "5," << "," << 5.0;
    QTest::newRow("exponent") << "1E3" << "," << 1000.0;
    QTest::newRow("lower exponent, sign") << "25e-2" << "," << 0.25;
    QTest::newRow("exponent plus") << "1,5e+1" << "," << 15.0;
    QTest::newRow("underflow is zero") << "1e-99999" << "," << 0.0;
    QTest::newRow("zero with huge exponent") << "0e999999" << "," << 0.0;
    QTest::newRow("multi-char separator") << "3[]25" << "[]" << 3.25;
}

void TestNumberConversion::floatAccepted()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(double, expected);
    QCOMPARE(double(StrToFloat(text, separator)), expected);
}

void TestNumberConversion::floatRejected_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "  ";
    QTest::newRow("separator only") << ",";
    QTest::newRow("sign only") << "-";
    QTest::newRow("two separators") << "0,7,5";
    QTest::newRow("letters") << "abc";
    QTest::newRow("trailing letter") << "0,5x";
    QTest::newRow("blank inside") << "0, 5";
    QTest::newRow("exponent without digits") << "1e";
    QTest::newRow("exponent sign only") << "1e-";
    QTest::newRow("exponent alone") << "e5";
    QTest::newRow("exponent with fraction") << "1e2,5";
    QTest::newRow("overflow") << "1e5000";
    QTest::newRow("huge exponent") << "1e99999999999999999999";
    QTest::newRow("inf") << "INF";
    QTest::newRow("nan") << "NAN";
    QTest::newRow("hex float") << "0x1p3";
    QTest::newRow("dollar") << "$10";
    QTest::newRow("double sign") << "+-1";
    QTest::newRow("thousands group") << "1.000,5";
    QTest::newRow("arabic-indic digit") << QString::fromUtf16(u"\u0661");
}

void TestNumberConversion::floatRejected()
{
    QFETCH(QString, text);
    try {
        StrToFloat(text, QStringLiteral(","));
        QFAIL("converted");
    } catch (const ConversionError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
}

void TestNumberConversion::floatUsesOnlyTheGivenSeparator()
{
    QVERIFY_THROWS_EXCEPTION(ConversionError, StrToFloat(QStringLiteral("0.70"), QStringLiteral(",")));
    QVERIFY_THROWS_EXCEPTION(ConversionError, StrToFloat(QStringLiteral("0,70"), QStringLiteral(".")));
    // The point stays a point under a process locale with a comma.
    QCOMPARE(double(StrToFloat(QStringLiteral("0.5"), QStringLiteral("."))), 0.5);
}

// With an application object the C library runs under the locale of the
// environment, as in the program.
QTEST_GUILESS_MAIN(TestNumberConversion)
#include "tst_numberconversion.moc"
