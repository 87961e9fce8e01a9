// The History page's picture ("Save picture…"), on an offscreen screen of a
// projector's size and under the locale of the environment: its title and
// why-text name the run, its seed and the frame chosen; it is print-sized
// whatever the zoom and the screen; its scheme is the chosen frame's, drawn
// afresh at the picture's size; its chart keeps every legend item; and a
// save that fails says so.
#include "DialogFixture.h"
#include "FixedClock.h"
#include "TestSupport.h"

#include "files/SystemError.h"
#include "fileui/SavePanel.h"
#include "history/FrameExplanation.h"
#include "history/RunHistory.h"
#include "historypage/HistoryChart.h"
#include "historypage/HistoryPage.h"
#include "historypage/HistoryPicture.h"
#include "historypage/WrappedText.h"
#include "scheme/SchemePalette.h"
#include "simulation/Simulation.h"
#include "simulation/SimulationParameters.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLatin1String>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QRgb>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The page writes numbers with the locale's decimal separator.
QString Localised(QString text)
{
    return text.replace(u'.', QLocale().decimalPoint());
}

void ShowPage(DialogFixture &f, const char *name)
{
    f.pages()->setCurrentWidget(f.get<QWidget>(name));
    QCoreApplication::processEvents();
}

// A run of `steps` frames by Step, with Run's pause 0.
void StepRun(DialogFixture &f, int steps)
{
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    for (int i = 0; i < steps; ++i)
        f.stepButton()->click();
}

HistoryPage *OpenHistory(DialogFixture &f)
{
    ShowPage(f, "TabSheet3");
    HistoryPage *page = f.dialog->historyPage();
    page->refreshNow();
    return page;
}

int CountPixels(const QImage &image, const QRect &area, QRgb colour)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return count;
}

// The zoom at which the window's own canvas has the picture's pixels, on
// this screen; 0 where no zoom step gives them.
int ZoomOfThePicture(const QWidget &window)
{
    const qreal percent = PictureSchemeRatio * 100.0 / window.devicePixelRatioF();
    const int whole = qRound(percent);
    for (const int step : {100, 125, 150, 175, 200, 250, 300, 400})
        if (step == whole && qFuzzyCompare(percent, qreal(whole)))
            return step;
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(SimulationParameters)

class TestHistoryPicture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void captionNamesTheRun_data();
    void captionNamesTheRun();
    void pageMakesItsPictureFromItsCaption();
    void printSizedAtEveryZoom_data();
    void printSizedAtEveryZoom();
    void sameOnEveryScreen();
    void schemeIsTheChosenFrameDrawnAfresh_data();
    void schemeIsTheChosenFrameDrawnAfresh();
    void everyLegendItemIsInThePicture();
    void failedSaveIsSaid_data();
    void failedSaveIsSaid();
};

void TestHistoryPicture::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
}

void TestHistoryPicture::captionNamesTheRun_data()
{
    QTest::addColumn<SimulationParameters>("parameters");
    QTest::addColumn<bool>("replay");
    QTest::addColumn<int>("frame"); // chosen; 0 the newest
    QTest::addColumn<QStringList>("values"); // as C writes them
    const SimulationParameters designed{5, 5, 5, 0.7f, 0.8f, 0.5f, 0.1f, 100};
    QTest::newRow("designed values, the newest frame")
        << designed << false << 0
        << QStringList{"n = 5", "M = 5", "L = 5", "R_max = 0.8", "R_min = 0.7", "P(1) = 0.5", "P(Sw) = 0.1",
                       "pause 100 ms"};
    SimulationParameters ends{11, 20, 1, 0.01f, 0.95f, 0.35f, 0.0f, 10000};
    QTest::newRow("ends of the controls, frame 3") << ends << false << 3
                                                   << QStringList{"n = 11", "M = 20", "L = 1", "R_max = 0.95",
                                                                  "R_min = 0.01", "P(1) = 0.35",
                                                                  "P(Sw) = 0, pause 10000 ms"};
    QTest::newRow("replay, frame 1") << designed << true << 1
                                     << QStringList{"n = 5", "R_max = 0.8", "R_min = 0.7", "pause 100 ms"};
}

void TestHistoryPicture::captionNamesTheRun()
{
    QFETCH(SimulationParameters, parameters);
    QFETCH(bool, replay);
    QFETCH(int, frame);
    QFETCH(QStringList, values);

    FixedClock clock(23456789);
    Simulation simulation(clock);
    RunHistory history;
    simulation.Parameters = parameters;
    simulation.NewNeuron();
    constexpr int Frames = 12;
    for (int i = 0; i < Frames; ++i) {
        simulation.NextFrame();
        history.Record(simulation);
    }
    if (replay) {
        simulation.ReplayRun(history.Origin());
        for (int i = 0; i < Frames; ++i) {
            simulation.NextFrame();
            history.Record(simulation);
        }
    }
    const uint32_t seed = history.Origin().Seed;
    const QString separator = QLocale().decimalPoint();
    const PictureCaption caption = HistoryPictureCaption(QStringLiteral("Velmora_1"), history, frame, separator);
    const QString &title = caption.title;
    QVERIFY2(title.startsWith(QStringLiteral("Velmora_1")), qPrintable(title));
    for (const QString &value : values)
        QVERIFY2(title.contains(Localised(value)), qPrintable(Localised(value) + QStringLiteral(" in ") + title));
    const QString seedText = QStringLiteral("seed %1").arg(seed);
    QVERIFY2(title.contains(replay ? seedText + QStringLiteral(" (replay)") : seedText), qPrintable(title));
    QCOMPARE(title.contains(QStringLiteral("(replay)")), replay);
    const int shown = frame == 0 ? Frames : frame;
    QVERIFY2(title.contains(QStringLiteral("frame %1 of %2").arg(shown).arg(Frames)), qPrintable(title));
    if (separator != QLatin1String("."))
        QVERIFY2(!title.contains(QStringLiteral("0.")), qPrintable(title));
    // The why-text of that frame, whole.
    QCOMPARE(caption.why, ExplainFrame(history, shown - 1, separator));
    QVERIFY(caption.why.startsWith(QStringLiteral("Frame %1:").arg(shown)));
}

// The page's picture is made from the caption of the frame chosen on its
// chart, which is also the page's why-text; before a run it says so.
void TestHistoryPicture::pageMakesItsPictureFromItsCaption()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    HistoryPage *page = OpenHistory(f);
    QVERIFY2(page->pictureCaption().title.contains(QStringLiteral("no frames yet")),
             qPrintable(page->pictureCaption().title));
    const HistoryPicture empty = page->composedPicture();
    QVERIFY(empty.image.width() >= 1200);
    // The scheme of a redraw: not the background alone.
    const QImage emptyScheme = empty.image.copy(empty.scheme);
    QVERIFY(CountPixels(emptyScheme, emptyScheme.rect(), SchemePalette::FrameFill) > 0);

    StepRun(f, 9);
    page = OpenHistory(f);
    page->choose(4);
    const PictureCaption caption = page->pictureCaption();
    QVERIFY2(caption.title.contains(QStringLiteral("frame 4 of 9")), qPrintable(caption.title));
    QVERIFY2(caption.title.contains(QStringLiteral("seed %1").arg(f.dialog->history().Origin().Seed)),
             qPrintable(caption.title));
    QCOMPARE(caption.why, f.get<WrappedText>("WhyText")->text());
    const HistoryPicture picture = page->composedPicture();
    QVERIFY(!picture.title.isEmpty() && !picture.why.isEmpty());
    QVERIFY(picture.title.bottom() < picture.scheme.top() && picture.title.bottom() < picture.chart.top());
    QVERIFY(picture.scheme.right() < picture.chart.left());
    QVERIFY(picture.why.top() > picture.scheme.bottom() && picture.why.top() > picture.chart.bottom());
    QVERIFY(picture.image.rect().contains(picture.why));
    // The texts are written: ink in the title's and the why-text's places.
    const QImage image = picture.image.convertToFormat(QImage::Format_RGB32);
    QVERIFY(CountPixels(image, picture.title, qRgb(255, 255, 255)) < picture.title.width() * picture.title.height());
    QVERIFY(CountPixels(image, picture.why, qRgb(255, 255, 255)) < picture.why.width() * picture.why.height());
}

void TestHistoryPicture::printSizedAtEveryZoom_data()
{
    QTest::addColumn<int>("zoom");
    QTest::newRow("100 %") << 100;
    QTest::newRow("150 %") << 150;
    QTest::newRow("200 %") << 200;
    QTest::newRow("400 %") << 400;
}

// However the window is zoomed, and on a screen of ratio 1 or 2, the
// picture has the same print size and the same scheme.
void TestHistoryPicture::printSizedAtEveryZoom()
{
    QFETCH(int, zoom);
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    StepRun(f, 30);
    HistoryPage *page = OpenHistory(f);
    const HistoryPicture designed = page->composedPicture();
    f.dialog->setZoom(zoom);
    if (f.dialog->zoom() != zoom)
        QSKIP("the zoom does not fit this screen");
    page->refreshNow();
    const HistoryPicture zoomed = page->composedPicture();
    QVERIFY2(zoomed.image.width() >= 1200, qPrintable(QString::number(zoomed.image.width())));
    QCOMPARE(zoomed.image.width(), designed.image.width());
    QCOMPARE(zoomed.image.dotsPerMeterX(), designed.image.dotsPerMeterX());
    QCOMPARE(zoomed.scheme, designed.scheme);
    QVERIFY(zoomed.image.copy(zoomed.scheme) == designed.image.copy(designed.scheme));
    // The scheme's canvas at the picture's ratio, and the chart beside it
    // over the rest of the width.
    QCOMPARE(zoomed.scheme.size(), f.paintBox()->drawingSize() * PictureSchemeRatio);
    QVERIFY(zoomed.chart.width() >= zoomed.scheme.width() * 3 / 4);
    QVERIFY(zoomed.chart.height() > 0);
    // The chart is drawn: the threshold's black line, the red firings.
    const QImage image = zoomed.image.convertToFormat(QImage::Format_RGB32);
    QVERIFY(CountPixels(image, zoomed.chart, SchemePalette::Black) > 0);
}

// The picture on a screen of ratio 2 is, pixel for pixel, the picture on a
// screen of ratio 1: the run under QT_SCALE_FACTOR=2 keeps its picture (one
// for each locale, whose numbers it holds), the other compares with it.
void TestHistoryPicture::sameOnEveryScreen()
{
    const QString folder = qEnvironmentVariable("VELMORA_RATIO_TWO_PICTURE");
    if (folder.isEmpty())
        QSKIP("run by CTest with a folder to keep the picture in");
    const QString kept = folder + QStringLiteral("/picture-%1.png").arg(QLocale().name());
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    StepRun(f, 25);
    HistoryPage *page = OpenHistory(f);
    page->choose(20);
    const QImage picture = page->picture().convertToFormat(QImage::Format_RGB32);
    if (f.dialog->devicePixelRatioF() == 2.0) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(picture.save(kept));
        return;
    }
    QCOMPARE(f.dialog->devicePixelRatioF(), 1.0);
    if (!QFileInfo::exists(kept))
        QSKIP("the ratio-2 picture was not made under this locale");
    const QImage expected = QImage(kept).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), expected.size());
    QVERIFY(picture == expected);
}

void TestHistoryPicture::schemeIsTheChosenFrameDrawnAfresh_data()
{
    QTest::addColumn<int>("back"); // frames back from the newest
    QTest::newRow("the newest") << 0;
    QTest::newRow("one back") << 1;
    QTest::newRow("three back") << 3;
}

// At the zoom where the window's canvas has the picture's pixels, the
// picture's scheme is, pixel for pixel, the canvas as the Demonstration
// page shows the chosen frame, and not the newest one.
void TestHistoryPicture::schemeIsTheChosenFrameDrawnAfresh()
{
    QFETCH(int, back);
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    const int zoom = ZoomOfThePicture(*f.dialog);
    if (zoom == 0)
        QSKIP("no zoom gives the window the picture's pixels on this screen");
    f.dialog->setZoom(zoom);
    if (f.dialog->zoom() != zoom)
        QSKIP("the zoom does not fit this screen");
    StepRun(f, 8);
    f.paintBox()->paintIfDue();
    const QImage newest = f.paintBox()->image().copy();
    for (int i = 0; i < back; ++i) {
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : f.dialog.get();
        QTest::keyClick(focus, Qt::Key_Left, Qt::ControlModifier);
    }
    QCOMPARE(f.dialog->shownFrame().pastFrame(), back == 0 ? 0 : 8 - back);
    f.paintBox()->paintIfDue();
    const QImage shown = f.paintBox()->image().copy();
    QCOMPARE(shown.devicePixelRatio(), PictureSchemeRatio);

    HistoryPage *page = OpenHistory(f);
    QCOMPARE(page->chosenFrame(), back == 0 ? 0 : 8 - back);
    const HistoryPicture picture = page->composedPicture();
    QImage scheme = picture.image.copy(picture.scheme).convertToFormat(shown.format());
    scheme.setDevicePixelRatio(shown.devicePixelRatio());
    QVERIFY(scheme == shown);
    if (back > 0)
        QVERIFY(scheme != newest.convertToFormat(shown.format()));
}

// A replay's long seed widens the page's side column and narrows the chart:
// its legend stays whole in the picture, every item's sample drawn.
void TestHistoryPicture::everyLegendItemIsInThePicture()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.simulation().SetRunSeed(4294967295u);
    StepRun(f, 20);
    HistoryPage *page = OpenHistory(f);
    f.get<QPushButton>("ReplayBtn")->click();
    QCoreApplication::sendPostedEvents(f.dialog.get(), QEvent::MetaCall);
    for (int i = 0; i < 20; ++i)
        f.stepButton()->click();
    page = OpenHistory(f);
    QVERIFY(page->pictureCaption().title.contains(QStringLiteral("seed 4294967295 (replay)")));
    const HistoryPicture picture = page->composedPicture();
    const QImage image = picture.image.convertToFormat(QImage::Format_RGB32);
    HistoryChart *chart = page->chart();
    // The legend: the rows above the R panel, whose ground is the Base
    // colour.
    const QRgb panel = chart->palette().color(QPalette::Base).rgb();
    int panelTop = picture.chart.top();
    while (panelTop <= picture.chart.bottom()
           && CountPixels(image, QRect(picture.chart.left(), panelTop, picture.chart.width(), 1), panel)
                  < picture.chart.width() / 2)
        ++panelTop;
    QVERIFY(panelTop > picture.chart.top() && panelTop < picture.chart.bottom());
    const QRect legend(picture.chart.left(), picture.chart.top(), picture.chart.width(), panelTop - picture.chart.top());
    for (const QRgb sample : {SchemePalette::Black, SchemePalette::Red, SchemePalette::DarkBlue,
                              SchemePalette::DimGreen})
        QVERIFY2(CountPixels(image, legend, sample) > 0, qPrintable(QString::number(sample, 16)));
    // The last item's caption right of its green stroke, inside the chart.
    int strokeX = -1;
    for (int x = legend.left(); x <= legend.right() && strokeX < 0; ++x)
        if (CountPixels(image, QRect(x, legend.top(), 1, legend.height()), SchemePalette::DimGreen) > 0)
            strokeX = x;
    QVERIFY(strokeX >= 0);
    const int gap = qCeil(3 * PictureChartScale);
    const QRect caption(strokeX + gap, legend.top(), legend.right() - strokeX - gap, legend.height());
    const QRgb background = chart->palette().color(QPalette::Window).rgb();
    QVERIFY(CountPixels(image, caption, background) < caption.width() * caption.height());
}

void TestHistoryPicture::failedSaveIsSaid_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("read-only folder") << QStringLiteral("read-only folder") << EACCES;
    QTest::newRow("folder that is a file") << QStringLiteral("file as folder") << ENOTDIR;
}

// A picture that cannot be saved is said in a message box that names the
// file and the cause, and nothing is left behind.
void TestHistoryPicture::failedSaveIsSaid()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("reports"));
    if (kind == QLatin1String("file as folder")) {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("reports")));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) {
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            QSKIP("file permissions do not stop this user's writes (root); tst_historypicture@nobody runs this row");
        }
    }
    const QString path = folder + QStringLiteral("/run.png");

    DialogFixture f;
    QVERIFY(f.showAndActivate());
    StepRun(f, 5);
    HistoryPage *page = OpenHistory(f);
    QSignalSpy finished(page->savePanel(), &SavePanel::saveFinished);
    if (page->savePicture(path))
        QVERIFY(finished.wait());
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    QMessageBox *box = page->saveFailedBox();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QVERIFY2(box->text().startsWith(QStringLiteral("“%1” could not be saved: ").arg(QDir::toNativeSeparators(path))),
             qPrintable(box->text()));
    QVERIFY2(box->text().contains(SystemErrorText(error)), qPrintable(box->text()));
    if (QFileInfo(folder).isDir())
        QCOMPARE(FilesIn(folder), QStringList());
    box->close();
}

QTEST_MAIN(TestHistoryPicture)
#include "tst_historypicture.moc"
