/*
 * Checks that ReadParameters turns a set of typed texts into numbers as a whole or not at all. The
 * table-driven tests start from the designed texts, change one field and read the result over an
 * already filled set. A text that cannot be converted throws ConversionError and must leave that
 * set as it was.
 */
#include "numbertext/NumberConversion.h"
#include "simulation/SimulationParameters.h"

#include <QLatin1String>
#include <QObject>
#include <QString>
#include <QTest>

namespace {

// Values stand in the struct's field order with the decimal separator last; the fractions are
// written with that same comma.
ParameterTexts designedTexts()
{
    return {"5", "5", "5", "0,70", "0,75", "0,5", "0,2", "200", ","};
}

// Each value differs from its counterpart in designedTexts, so even one field overwritten by a
// failed read breaks the comparison.
SimulationParameters someEarlierSet()
{
    SimulationParameters p;
    p.InputCount = 9;
    p.M = 3;
    p.L = 4;
    p.RMin = 0.25f;
    p.RMax = 0.5f;
    p.ProbOne = 0.9f;
    p.ProbSw = 0.1f;
    p.PauseMs = 10;
    return p;
}

} // namespace

class TestSimulationParameters : public QObject {
    Q_OBJECT

private slots:
    void readsDesignedTexts();
    void pauseTexts_data();
    void pauseTexts();
    void failedReadKeepsWholeSet_data();
    void failedReadKeepsWholeSet();
};

void TestSimulationParameters::readsDesignedTexts()
{
    SimulationParameters p;
    QCOMPARE(p, SimulationParameters{}); // all zero before the first read
    QCOMPARE(p.InputCount, 0);
    ReadParameters(p, designedTexts());
    QCOMPARE(p.InputCount, 5);
    QCOMPARE(p.M, 5);
    QCOMPARE(p.L, 5);
    QCOMPARE(p.RMin, 0.70f);
    QCOMPARE(p.RMax, 0.75f);
    QCOMPARE(p.ProbOne, 0.5f);
    QCOMPARE(p.ProbSw, 0.2f);
    QCOMPARE(p.PauseMs, 200);
}

void TestSimulationParameters::pauseTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("pause");
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("leading blank") << " 200" << true << 200;
    // The $ marks hexadecimal: C8 is 12 * 16 + 8 = 200.
    QTest::newRow("hex") << "$C8" << true << 200;
    // In this and the other refused rows the pause column is not used.
    QTest::newRow("trailing blank") << "200 " << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("fraction") << "1.5" << false << 0;
    QTest::newRow("negative") << "-5" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
}

void TestSimulationParameters::pauseTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, pause);
    ParameterTexts texts = designedTexts();
    texts.PauseMs = text;
    SimulationParameters p = someEarlierSet();
    if (accepted) {
        ReadParameters(p, texts);
        QCOMPARE(p.PauseMs, pause);
        // 5 in place of the earlier 9 shows that the other fields are replaced along with the
        // pause.
        QCOMPARE(p.InputCount, 5);
    } else {
        QVERIFY_THROWS_EXCEPTION(ConversionError, ReadParameters(p, texts));
        QCOMPARE(p, someEarlierSet());
    }
}

void TestSimulationParameters::failedReadKeepsWholeSet_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::newRow("n") << 0 << "x" << ",";
    QTest::newRow("L") << 2 << "" << ",";
    QTest::newRow("R_min in a point locale") << 3 << "0,70" << ".";
    // The largest float is about 3.4e38, so this well-formed number is out of range.
    QTest::newRow("R_max beyond a float") << 4 << "1e39" << ",";
    QTest::newRow("ProbSw") << 6 << "0,2,0" << ",";
}

void TestSimulationParameters::failedReadKeepsWholeSet()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, separator);
    ParameterTexts texts = designedTexts();
    texts.DecimalSeparator = separator;
    // The other fractions get points too, which leaves the comma in R_min as the one unreadable
    // text.
    if (separator == QLatin1String(".")) {
        texts.RMax = "0.75";
        texts.ProbOne = "0.5";
        texts.ProbSw = "0.2";
    }
    // The field column indexes this array, so its order must match the rows: 0 is n, 2 is L, 6 is
    // ProbSw.
    QString *fields[] = {&texts.InputCount, &texts.M, &texts.L, &texts.RMin,
                         &texts.RMax, &texts.ProbOne, &texts.ProbSw, &texts.PauseMs};
    *fields[field] = text;

    SimulationParameters p = someEarlierSet();
    QVERIFY_THROWS_EXCEPTION(ConversionError, ReadParameters(p, texts));
    QCOMPARE(p, someEarlierSet());
}

// With an application object the C library runs under the locale of the
// environment, as in the program.
QTEST_GUILESS_MAIN(TestSimulationParameters)
#include "tst_simulationparameters.moc"
