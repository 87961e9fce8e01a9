// The dialog under the locale of the environment it is started in: LANG,
// LC_ALL or LC_NUMERIC are set by the test's runner, nothing here replaces
// Qt's or the C library's locale. Every number the dialog writes must carry
// ASCII digits and the separator that Qt reports for that locale, and read
// back to the value it stands for.

#include "DialogFixture.h"

#include "numbertext/NumberConversion.h"
#include "simulation/SimulationParameters.h"

#include <QAbstractSlider>
#include <QAccessible>
#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QLatin1String>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <QWidget>

#include <clocale>
#include <cmath>
#include <cstdlib>

namespace {

// What each locale that the tests run under shows: the separator that Qt
// reports (and the dialog uses), and the one that the C library writes, which
// tells that the locale really is installed and in force.
struct LocaleSeparators {
    QString qt;
    QString cLibrary;
};

const QHash<QString, LocaleSeparators> &knownLocales()
{
    static const QHash<QString, LocaleSeparators> locales{
        {QStringLiteral("C.UTF-8"), {QStringLiteral("."), QStringLiteral(".")}},
        {QStringLiteral("de_DE.UTF-8"), {QStringLiteral(","), QStringLiteral(",")}},
        {QStringLiteral("fr_FR.UTF-8"), {QStringLiteral(","), QStringLiteral(",")}},
        {QStringLiteral("ru_RU.UTF-8"), {QStringLiteral(","), QStringLiteral(",")}},
        // Qt and the C library disagree here.
        {QStringLiteral("es_PE.UTF-8"), {QStringLiteral("."), QStringLiteral(",")}},
        // ARABIC DECIMAL SEPARATOR, two bytes in UTF-8.
        {QStringLiteral("ps_AF.UTF-8"), {QStringLiteral("\u066B"), QStringLiteral("\u066B")}},
        {QStringLiteral("ar_EG.UTF-8"), {QStringLiteral("\u066B"), QStringLiteral(".")}},
        {QStringLiteral("fa_IR.UTF-8"), {QStringLiteral("\u066B"), QStringLiteral(".")}},
    };
    return locales;
}

// The locale that decides numbers, as POSIX picks it from the environment.
QString numericLocaleName()
{
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return QString::fromLocal8Bit(value);
    }
    return QStringLiteral("C.UTF-8");
}

// R with one significant digit, rounded half away from zero, computed apart
// from the program's formatting: R lies in [0.01, 1], and a float times 10 or
// 100 is exact in extended precision.
QString oneDigitThreshold(float r, const QString &separator)
{
    const long double value = r;
    if (value >= 1.0L)
        return QStringLiteral("1");
    const int leadingZeros = value >= 0.1L ? 0 : 1;
    const long double scaled = value * (leadingZeros == 0 ? 10.0L : 100.0L);
    const int digit = int(std::floor(scaled + 0.5L));
    if (digit == 10)
        return leadingZeros == 0 ? QStringLiteral("1") : QStringLiteral("0") + separator + QStringLiteral("1");
    return QStringLiteral("0") + separator + QString(leadingZeros, u'0') + QString::number(digit);
}

} // namespace

class TestUserLocale : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void designedTexts();
    void everySliderPosition_data();
    void everySliderPosition();
    void runAfterMovingEverySlider_data();
    void runAfterMovingEverySlider();
    void thresholdOverALongRun_data();
    void thresholdOverALongRun();
    void rangeTips();

private:
    QString m_separator;
};

void TestUserLocale::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
    const QString name = numericLocaleName();
    QVERIFY2(knownLocales().contains(name), qPrintable(QStringLiteral("no expectations for ") + name));
    const LocaleSeparators expected = knownLocales().value(name);
    QCOMPARE(QLocale().decimalPoint(), expected.qt);
    // The environment is real: the C library runs under the same locale.
    QCOMPARE(QString::fromUtf8(std::localeconv()->decimal_point), expected.cLibrary);
    m_separator = expected.qt;
}

void TestUserLocale::designedTexts()
{
    DialogFixture f;
    const QString s = m_separator;
    QCOMPARE(f.label("Label6")->text(), QStringLiteral("0") + s + QStringLiteral("75"));
    QCOMPARE(f.label("Label7")->text(), QStringLiteral("0") + s + QStringLiteral("70"));
    QCOMPARE(f.label("Label9")->text(), QStringLiteral("0") + s + QStringLiteral("5"));
    QCOMPARE(f.label("Label21")->text(), QStringLiteral("0") + s + QStringLiteral("2"));
    QCOMPARE(f.label("Label14")->text(), QStringLiteral(" 0") + s + QStringLiteral("75"));
}

void TestUserLocale::everySliderPosition_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("label");
    // A bar that first has to be moved out of the way so that every position
    // of `slider` can be reached (R_min is bounded by R_max), and where to.
    QTest::addColumn<QString>("otherBar");
    QTest::addColumn<int>("otherPosition");
    // The positions, walked in this direction.
    QTest::addColumn<bool>("downwards");
    QTest::newRow("R_max") << "ScrollBar1" << "Label6" << "" << 0 << true;
    QTest::newRow("R_min") << "ScrollBar2" << "Label7" << "ScrollBar1" << 100 << false;
    QTest::newRow("probability of 1") << "TrackBar1" << "Label9" << "" << 0 << false;
    QTest::newRow("probability of Sw") << "TrackBar2" << "Label21" << "" << 0 << false;
}

void TestUserLocale::everySliderPosition()
{
    QFETCH(QString, slider);
    QFETCH(QString, label);
    QFETCH(QString, otherBar);
    QFETCH(int, otherPosition);
    QFETCH(bool, downwards);

    DialogFixture f;
    if (!otherBar.isEmpty())
        f.get<QAbstractSlider>(qPrintable(otherBar))->setValue(otherPosition);
    auto *control = f.get<QAbstractSlider>(qPrintable(slider));
    QLabel *valueLabel = f.label(qPrintable(label));
    const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));

    for (int step = 0; step <= 100; ++step) {
        const int position = downwards ? 100 - step : step;
        if (position < control->minimum() || position > control->maximum())
            continue;
        control->setValue(position);
        QCOMPARE(control->value(), position);
        const QString text = valueLabel->text();
        const QString where = QStringLiteral("%1 at %2: \"%3\"").arg(slider).arg(position).arg(text);

        const qsizetype separators = text.count(m_separator);
        QVERIFY2(separators == (position % 100 == 0 ? 0 : 1), qPrintable(where));
        QString digits = text;
        digits.remove(m_separator);
        QVERIFY2(digitsOnly.match(digits).hasMatch(), qPrintable(where));

        // Reads back to the position's hundredth as the run will store it.
        const float read = float(StrToFloat(text, m_separator));
        QVERIFY2(read == float(position * 0.01L), qPrintable(where));
    }
}

void TestUserLocale::runAfterMovingEverySlider_data()
{
    // Positions of ScrollBar3, 4, 5 (n, M, L), ScrollBar1, 2 (R_max, R_min),
    // TrackBar1, 2 (the two probabilities).
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("middle") << QList<int>{7, 3, 4, 83, 41, 37, 9};
    QTest::newRow("upper ends") << QList<int>{11, 20, 20, 100, 100, 100, 100};
    QTest::newRow("lower ends") << QList<int>{2, 1, 1, 1, 1, 1, 0};
    QTest::newRow("hundredths") << QList<int>{5, 5, 5, 99, 1, 1, 1};
}

void TestUserLocale::runAfterMovingEverySlider()
{
    QFETCH(QList<int>, positions);
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.scrollBar("ScrollBar3")->setValue(positions[0]);
    f.scrollBar("ScrollBar4")->setValue(positions[1]);
    f.scrollBar("ScrollBar5")->setValue(positions[2]);
    // R_max first when it goes up, so that R_min can follow it.
    f.scrollBar("ScrollBar1")->setValue(100);
    f.scrollBar("ScrollBar2")->setValue(positions[4]);
    f.scrollBar("ScrollBar1")->setValue(positions[3]);
    f.trackBar("TrackBar1")->setValue(positions[5]);
    f.trackBar("TrackBar2")->setValue(positions[6]);

    f.clickRun();
    QVERIFY(!f.dialog->dataMismatchBox());
    QCOMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    const SimulationParameters &p = f.simulation().Parameters;
    QCOMPARE(p.InputCount, positions[0]);
    QCOMPARE(p.M, positions[1]);
    QCOMPARE(p.L, positions[2]);
    QCOMPARE(p.RMax, float(positions[3] * 0.01L));
    QCOMPARE(p.RMin, float(positions[4] * 0.01L));
    QCOMPARE(p.ProbOne, float(positions[5] * 0.01L));
    QCOMPARE(p.ProbSw, float(positions[6] * 0.01L));
}

void TestUserLocale::thresholdOverALongRun_data()
{
    QTest::addColumn<int>("rMax");
    QTest::addColumn<int>("rMin");
    QTest::addColumn<int>("probabilityOfOne");
    QTest::newRow("designed") << 75 << 70 << 50;
    QTest::newRow("every frame fires, down to 0,01") << 90 << 1 << 100;
    QTest::newRow("R stays 0,25, a tie") << 25 << 25 << 100;
    QTest::newRow("R stays 0,75, a tie") << 75 << 75 << 100;
    QTest::newRow("wide range") << 50 << 10 << 80;
}

void TestUserLocale::thresholdOverALongRun()
{
    QFETCH(int, rMax);
    QFETCH(int, rMin);
    QFETCH(int, probabilityOfOne);
    constexpr int Frames = 1500;

    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.scrollBar("ScrollBar1")->setValue(100);
    f.scrollBar("ScrollBar2")->setValue(rMin);
    f.scrollBar("ScrollBar1")->setValue(rMax);
    f.trackBar("TrackBar1")->setValue(probabilityOfOne);
    f.pauseEdit()->setText(QStringLiteral("0")); // frames only by Step
    f.clickRun();
    QVERIFY(!f.dialog->dataMismatchBox());

    // Four significant digits.
    const QRegularExpression describedThreshold(QStringLiteral("R = (0") + QRegularExpression::escape(m_separator)
                                                + QStringLiteral("0*[1-9][0-9]{0,3}|1)\\. N = "));
    for (int frame = 1; frame <= Frames; ++frame) {
        f.stepButton()->click();
        const float r = f.simulation().State.Neuron->R;
        QCOMPARE(f.label("Label14")->text(), oneDigitThreshold(r, m_separator));
        if (frame % 100 == 1) {
            const QString description = f.schemeDescription();
            QVERIFY2(describedThreshold.match(description).hasMatch(), qPrintable(description));
        }
    }
}

void TestUserLocale::rangeTips()
{
    DialogFixture f;
    const QString hundredth = QStringLiteral("0") + m_separator + QStringLiteral("01");
    for (const char *name : {"ScrollBar1", "ScrollBar2", "TrackBar1"}) {
        const QString tip = f.get<QWidget>(name)->toolTip();
        QVERIFY2(tip.contains(QStringLiteral("from ") + hundredth + QStringLiteral(" to 1")), qPrintable(tip));
    }
    QVERIFY(f.get<QWidget>("TrackBar2")->toolTip().contains(QStringLiteral("from 0 to 1")));
    if (m_separator != QLatin1String(".")) {
        const QRegularExpression pointNumber(QStringLiteral("[0-9]\\.[0-9]"));
        for (QWidget *widget : f.dialog->findChildren<QWidget *>())
            QVERIFY2(!widget->toolTip().contains(pointNumber), qPrintable(widget->toolTip()));
    }
}

QTEST_MAIN(TestUserLocale)
#include "tst_userlocale.moc"
