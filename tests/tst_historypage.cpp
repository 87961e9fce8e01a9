// The "History" page in the dialog, on the offscreen platform and under the
// locale of the environment: built when first shown, the run's seed and
// Replay, the why-text, and saving.
#include "DialogFixture.h"
#include "FixedClock.h"
#include "TestSupport.h"

#include "history/FrameExplanation.h"
#include "history/FrameRecord.h"
#include "historypage/HistoryPage.h"
#include "historypage/HistoryPicture.h"
#include "historypage/WrappedText.h"
#include "historypage/HistoryChart.h"
#include "fileui/SavePanel.h"
#include "scheme/SchemePalette.h"
#include "history/RunHistory.h"
#include "simulation/Simulation.h"
#include "simulation/SimulationParameters.h"
#include "zoom/WindowZoom.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QList>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

QWidget *HistoryTab(const DialogFixture &f)
{
    return f.get<QWidget>("TabSheet3");
}

void ShowHistory(DialogFixture &f)
{
    f.pages()->setCurrentWidget(HistoryTab(f));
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

std::vector<FrameRecord> Frames(const RunHistory &history)
{
    std::vector<FrameRecord> frames;
    for (int64_t i = 0; i < history.Frames().Count(); ++i)
        frames.push_back(history.Frames().At(i));
    return frames;
}

// What the box paints of itself (not its scroll bar) on white, at `ratio`
// device pixels to the pixel.
QImage Painted(WrappedText &why, int ratio)
{
    QImage image(why.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    why.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// What QPainter::drawText paints of the box's text in the box's font and
// colour, on white, with the text's top at `top` and its lines `width` wide.
QImage DrawnByDrawText(const WrappedText &why, int ratio, int top, int width)
{
    QImage image(why.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(why.font());
    painter.setPen(why.palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, top, width, INT_MAX / 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     why.text());
    return image;
}

// Where two pictures of the same size differ, for a failure's message.
QString Differences(const QImage &actual, const QImage &expected)
{
    int count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                if (count++ == 0)
                    first = QPoint(x, y);
            }
    return QStringLiteral("%1 pixels of %2 x %3 differ, the first at (%4, %5)")
        .arg(count)
        .arg(actual.width())
        .arg(actual.height())
        .arg(first.x())
        .arg(first.y());
}

} // namespace

class TestHistoryPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void thirdPageBuiltWhenFirstShown();
    void runAndRedrawBringDemonstration();
    void framesRecordedBeforeThePageExists();
    void seedAndReplay();
    void replayWhateverTheSlidersSay();
    void whyTextFollowsItsFont();
    void whyTextInTheUsersLocale();
    void whyTextGrowsOrScrolls();
    void whyTextAsDrawTextDrawsIt_data();
    void whyTextAsDrawTextDrawsIt();
    void droppedFramesAreSaid();
    void saveWritesTheRun();
    void saveFailureIsReported();
    void savePicture();
    void chartTextsInTheChartsFont();
    void cleanup();

private:
    // The why-text's font in the window, and two of the longest texts that
    // the page shows, in the locale of the test.
    QFont m_whyFont;
    QStringList m_programTexts;
    QString m_style;
};

void TestHistoryPage::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
    m_style = QApplication::style()->name();
    DialogFixture f;
    // n = 11, M = 1, L = 1, R_max = 1 and every input 1: every sentence has
    // something to say.
    f.scrollBar("ScrollBar3")->setValue(f.scrollBar("ScrollBar3")->maximum());
    f.scrollBar("ScrollBar4")->setValue(1);
    f.scrollBar("ScrollBar5")->setValue(1);
    f.scrollBar("ScrollBar1")->setValue(f.scrollBar("ScrollBar1")->maximum());
    f.trackBar("TrackBar1")->setValue(100);
    f.trackBar("TrackBar2")->setValue(50);
    StepRun(f, 4);
    ShowHistory(f);
    m_whyFont = f.get<WrappedText>("WhyText")->font();
    for (const int64_t frame : {0, 2})
        m_programTexts << ExplainFrame(f.dialog->history(), frame, QLocale().decimalPoint());
}

void TestHistoryPage::cleanup()
{
    if (QApplication::style()->name() != m_style)
        QApplication::setStyle(m_style);
}

void TestHistoryPage::thirdPageBuiltWhenFirstShown()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    // The Experiment page follows it.
    QCOMPARE(f.pages()->count(), 4);
    QCOMPARE(f.pages()->tabText(2), QStringLiteral("History"));
    QCOMPARE(f.pages()->widget(2), HistoryTab(f));
    QCOMPARE(f.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
    QCOMPARE(f.dialog->size(), QSize(433, 249));
    // Nothing of the page before it is shown.
    QVERIFY(!f.dialog->historyPage());
    QVERIFY(HistoryTab(f)->children().isEmpty());

    ShowHistory(f);
    QVERIFY(f.dialog->historyPage());
    QVERIFY(f.dialog->historyPage()->isVisible());
    QCOMPARE(f.dialog->size(), QSize(433, 249));
    // It fits its page.
    QVERIFY(HistoryTab(f)->rect().contains(f.dialog->historyPage()->geometry()));
    for (const char *name :
         {"HistoryChart", "HistoryScrollBar", "WhyText", "SeedText", "ReplayBtn", "SaveBtn", "SavePictureBtn"}) {
        QWidget *widget = f.get<QWidget>(name);
        QVERIFY2(widget->isVisible(), name);
        QVERIFY2(HistoryTab(f)->rect().contains(QRect(widget->mapTo(HistoryTab(f), QPoint()), widget->size())), name);
    }
    QCOMPARE(f.get<QPushButton>("ReplayBtn")->text(), QStringLiteral("Replay"));
    QCOMPARE(f.get<QPushButton>("SaveBtn")->text(), QStringLiteral("Save…"));
    QCOMPARE(f.get<QPushButton>("SavePictureBtn")->text(), QStringLiteral("Save picture…"));
    QVERIFY(!f.get<QPushButton>("ReplayBtn")->isEnabled()); // no run yet
    QCOMPARE(f.label("SeedText")->text(), QStringLiteral("Seed: –"));

    // Built once: the same page when shown again.
    HistoryPage *page = f.dialog->historyPage();
    f.pages()->setCurrentIndex(0);
    ShowHistory(f);
    QCOMPARE(f.dialog->historyPage(), page);
}

void TestHistoryPage::runAndRedrawBringDemonstration()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    ShowHistory(f);
    f.clickRun();
    QCOMPARE(f.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
    ShowHistory(f);
    f.dialog->DrawScheme();
    QCOMPARE(f.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
}

void TestHistoryPage::framesRecordedBeforeThePageExists()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    StepRun(f, 25);
    const RunHistory &history = f.dialog->history();
    QCOMPARE(history.Frames().Count(), 25);
    QCOMPARE(history.Frames().LastFrame(), int64_t(f.simulation().State.Frames));
    QVERIFY(history.Frames().At(24) == FrameRecord::FromState(f.simulation().State));

    ShowHistory(f);
    HistoryPage *page = f.dialog->historyPage();
    QVERIFY(f.get<WrappedText>("WhyText")->text().startsWith(QStringLiteral("Frame 25: ")));
    QCOMPARE(page->accessibleDescription(), f.get<WrappedText>("WhyText")->text());
    QCOMPARE(page->chart()->view().Last(), 25);

    // A new run starts the history over, as soon as it starts.
    f.clickRun(); // Stop
    f.clickRun(); // Run
    ShowHistory(f);
    QCOMPARE(page->chart()->view().Last(), 0);
    f.stepButton()->click();
    QCOMPARE(history.Frames().Count(), 1);
}

void TestHistoryPage::seedAndReplay()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    StepRun(f, 60);
    const RunHistory &history = f.dialog->history();
    const std::vector<FrameRecord> original = Frames(history);
    const uint32_t seed = history.Origin().Seed;
    QCOMPARE(seed, uint32_t(f.clock.value)); // the program's first draw seeded from the clock

    ShowHistory(f);
    QCOMPARE(f.label("SeedText")->text(), QStringLiteral("Seed: %1").arg(seed));
    QPushButton *replay = f.get<QPushButton>("ReplayBtn");
    QVERIFY(replay->isEnabled());
    replay->click();
    QCOMPARE(f.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet3")); // deferred, like Run
    QCoreApplication::sendPostedEvents(f.dialog.get(), QEvent::MetaCall);
    QCOMPARE(f.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
    QCOMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QCOMPARE(f.simulation().State.Frames, 0);
    QCOMPARE(f.dialog->frameTimer().interval(), 0); // the original's pause

    // Steps take the replay's frames (the first one, too).
    for (int i = 0; i < 60; ++i)
        f.stepButton()->click();
    QVERIFY(Frames(history) == original);

    // Step after Stop starts the replay over.
    f.clickRun();
    QCOMPARE(f.runButton()->text(), QStringLiteral("Run"));
    for (int i = 0; i < 60; ++i)
        f.stepButton()->click();
    QVERIFY(Frames(history) == original);
    ShowHistory(f);
    QCOMPARE(f.label("SeedText")->text(), QStringLiteral("Seed: %1 (replay)").arg(seed));

    // A fresh run goes on with the program's generator: a new seed.
    f.clickRun();
    f.clickRun();
    f.stepButton()->click();
    QVERIFY(history.Origin().Seed != seed);
    QVERIFY(!history.Origin().Replay);
}

void TestHistoryPage::replayWhateverTheSlidersSay()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.trackBar("TrackBar1")->setValue(80);
    f.trackBar("TrackBar2")->setValue(35);
    f.pauseEdit()->setText(QStringLiteral("7"));
    f.clickRun();
    for (int i = 0; i < 300; ++i)
        f.dialog->Timer1Timer();
    const RunHistory &history = f.dialog->history();
    const std::vector<FrameRecord> original = Frames(history);
    const SimulationParameters parameters = f.simulation().Parameters;

    // Everything moved since.
    f.clickRun();
    f.scrollBar("ScrollBar3")->setValue(11);
    f.scrollBar("ScrollBar4")->setValue(2);
    f.scrollBar("ScrollBar2")->setValue(40);
    f.trackBar("TrackBar1")->setValue(10);
    f.trackBar("TrackBar2")->setValue(90);
    f.pauseEdit()->setText(QStringLiteral("500"));

    ShowHistory(f);
    f.get<QPushButton>("ReplayBtn")->click();
    QCoreApplication::sendPostedEvents(f.dialog.get(), QEvent::MetaCall);
    QCOMPARE(f.simulation().Parameters, parameters);
    QCOMPARE(f.dialog->frameTimer().interval(), 7);
    for (int i = 0; i < 300; ++i)
        f.dialog->Timer1Timer();
    QVERIFY(Frames(history) == original);
    // The sliders still say what they said.
    QCOMPARE(f.label("Label17")->text(), QStringLiteral("11"));
}

void TestHistoryPage::whyTextGrowsOrScrolls()
{
    WrappedText why(3);
    why.resize(200, why.height());
    const int three = why.height();
    why.setText(QString(QStringLiteral("A sentence of some words. ")).repeated(12));
    const int whole = why.heightForText(why.width());
    QVERIFY(whole > three);
    // Without a limit the box takes the whole text.
    QCOMPARE(why.height(), whole);
    QVERIFY(!why.scrolls());
    // With less room than the text needs, it keeps the room and scrolls.
    why.setRoom(whole / 2);
    QCOMPARE(why.height(), std::max(three, whole / 2));
    QVERIFY(why.scrolls());
    QVERIFY(!why.scrollBar()->isHidden());
    QVERIFY(why.scrollBar()->maximum() >= whole - why.height());
    why.scrollBar()->setValue(why.scrollBar()->maximum());
    // Never shorter than its three lines; a short text keeps them.
    why.setRoom(1);
    QCOMPARE(why.height(), three);
    why.setText(QStringLiteral("Short."));
    QCOMPARE(why.height(), three);
    QVERIFY(!why.scrolls());
    // Room enough again: the long text whole.
    why.setRoom(0);
    why.setText(QString(QStringLiteral("A sentence of some words. ")).repeated(12));
    QCOMPARE(why.height(), whole);
}

void TestHistoryPage::whyTextAsDrawTextDrawsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("ratio"); // device pixels to the pixel
    const QList<std::pair<const char *, QString>> texts{
        {"frame 1", m_programTexts.value(0)},
        {"frame 3", m_programTexts.value(1)},
        {"short", QStringLiteral("Short.")},
        {"a long word",
         QStringLiteral("R = 0.8000000119209289550781250000000000000000000000000000000000000000000000 from "
                        "Schwellenwertüberschreitungszählerstandsanzeige, then a few words more.")},
        {"line breaks and tabs", QStringLiteral("One line\nthe next\tline,\r\nand a last one.")},
        {"empty", QString()},
    };
    for (const char *style : {"Fusion", "Windows"})
        for (const int zoom : {100, 150, 200, 400})
            for (const int width : {40, 250, 640})
                for (const auto &[name, text] : texts)
                    for (const int ratio : {1, 2}) {
                        if (ratio == 2 && (width != 250 || zoom > 150))
                            continue;
                        QTest::addRow("%s, %d %%, %d px, %s%s", style, zoom, width, name,
                                      ratio == 2 ? ", ratio 2" : "")
                            << text << width << zoom << QString::fromLatin1(style) << ratio;
                    }
}

void TestHistoryPage::whyTextAsDrawTextDrawsIt()
{
    // The box lays its text out once and paints that layout: its pixels are
    // those of QPainter::drawText wrapping the text at the same width, and
    // its height is the one QFontMetrics::boundingRect gives, whole or
    // scrolled, in each style's palette and scroll bar and at each zoom.
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, zoom);
    QFETCH(QString, style);
    QFETCH(int, ratio);
    QVERIFY(QApplication::setStyle(style));
    const int padding = WrappedText(1).heightForText(width) / 2; // an empty text's
    const auto expectedHeight = [&](const WrappedText &why, int lineWidth) {
        if (why.text().isEmpty())
            return 2 * padding;
        const QRect bounds = why.fontMetrics().boundingRect(QRect(0, 0, lineWidth, INT_MAX / 2),
                                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        return bounds.height() + 2 * padding;
    };

    // It has shown another text at another width in another font before.
    WrappedText why(3);
    why.setFont(WindowZoom::Scaled(m_whyFont, zoom == 200 ? 100 : 200));
    why.resize(width + 57, why.height());
    why.setText(m_programTexts.value(0) + QStringLiteral(" Then one more sentence."));
    QVERIFY(!Painted(why, ratio).isNull());

    why.setFont(WindowZoom::Scaled(m_whyFont, zoom));
    why.resize(width, why.height());
    why.setText(text);
    QCOMPARE(why.heightForText(width), expectedHeight(why, width));
    QCOMPARE(why.heightForText(width / 2), expectedHeight(why, width / 2));
    QVERIFY(!why.scrolls());
    QImage painted = Painted(why, ratio);
    QImage drawn = DrawnByDrawText(why, ratio, padding, width);
    QVERIFY2(painted == drawn, qPrintable(Differences(painted, drawn)));

    // With half the room it needs, it scrolls: the text beside the scroll
    // bar, at its top, in its middle and at its end.
    why.setRoom(why.heightForText(width) / 2);
    if (!why.scrolls())
        return;
    const int lineWidth = why.scrollBar()->x();
    QVERIFY(lineWidth < width);
    QCOMPARE(why.heightForText(lineWidth), expectedHeight(why, lineWidth));
    QScrollBar *bar = why.scrollBar();
    // At its end, the text's last row of pixels is the box's last.
    QCOMPARE(bar->maximum(), expectedHeight(why, lineWidth) - why.height());
    for (const int value : {bar->minimum(), (bar->minimum() + bar->maximum()) / 2, bar->maximum()}) {
        bar->setValue(value);
        painted = Painted(why, ratio);
        drawn = DrawnByDrawText(why, ratio, padding - value, lineWidth);
        QVERIFY2(painted == drawn, qPrintable(QStringLiteral("scrolled to %1: ").arg(value) + Differences(painted, drawn)));
    }
}

void TestHistoryPage::whyTextFollowsItsFont()
{
    // Given a larger font (a zoom), the box takes the text's height in it,
    // as a box made in that font does.
    const QString text = QString(QStringLiteral("A sentence of some words. ")).repeated(12);
    WrappedText why(3);
    why.resize(200, why.height());
    why.setText(text);
    const int before = why.height();
    QFont larger = why.font();
    if (larger.pixelSize() > 0)
        larger.setPixelSize(larger.pixelSize() * 2);
    else
        larger.setPointSizeF(larger.pointSizeF() * 2);
    why.setFont(larger);
    WrappedText made(3);
    made.setFont(larger);
    made.resize(200, made.height());
    made.setText(text);
    QVERIFY(why.height() > before);
    QCOMPARE(why.height(), made.height());
    // And at another width, the height there.
    why.resize(300, why.height());
    made.resize(300, made.height());
    QCOMPARE(why.height(), made.height());
}

void TestHistoryPage::whyTextInTheUsersLocale()
{
    // The separator is the one of the locale the test runs under (see the
    // CTest variants); the frames are those of a fixed clock.
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.trackBar("TrackBar1")->setValue(100); // every input 1: fires every frame
    StepRun(f, 3);
    ShowHistory(f);
    const QString separator = QLocale().decimalPoint();
    QCOMPARE(f.get<WrappedText>("WhyText")->text(),
             QStringLiteral("Frame 3: R = 0{,}7 + 0{,}3 · (1 − 0{,}8333^(5/2)) = 0{,}8098 from N = 2 before this "
                            "frame. ")
                     .replace(QStringLiteral("{,}"), separator)
                 + QStringLiteral("5 of 5 inputs are 1; 5/5 = 1 ≥ R = 0") + separator
                 + QStringLiteral("8098, so the unit fires (b=1) and N becomes 3. N ≤ M = 5, so it is not trained yet "
                                  "(c=0). Sw=%1: Ob stays 0.")
                       .arg(int(f.simulation().State.Sw)));
}

void TestHistoryPage::droppedFramesAreSaid()
{
    // The page over a history of a small capacity.
    FixedClock clock(1234);
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();
    simulation.NewNeuron();
    RunHistory history(100);
    HistoryPage page(history, {});
    page.resize(415, 180);
    page.show();
    for (int i = 0; i < 100; ++i) {
        simulation.NextFrame();
        history.Record(simulation);
    }
    page.refreshNow();
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("DroppedText"))->text(), QString());
    for (int i = 0; i < 37; ++i) {
        simulation.NextFrame();
        history.Record(simulation);
    }
    page.refreshNow();
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("DroppedText"))->text(),
             QStringLiteral("37 oldest frames dropped; the newest 100 are kept."));
    QCOMPARE(page.chart()->view().First(), 38);
    QVERIFY(page.findChild<WrappedText *>(QStringLiteral("WhyText"))->text().startsWith(QStringLiteral("Frame 137: ")));
}

void TestHistoryPage::saveWritesTheRun()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    StepRun(f, 10);
    ShowHistory(f);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QSignalSpy finished(f.dialog->historyPage()->savePanel(), &SavePanel::saveFinished);
    QVERIFY(f.dialog->historyPage()->saveCsv(path));
    QVERIFY(finished.wait());
    QVERIFY(finished.first().first().value<SaveOutcome>().saved());
    QVERIFY(!f.dialog->historyPage()->saveFailedBox());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.value(0).startsWith("frame,input_1,input_2,"));
    QCOMPARE(lines.size(), 1 + 10 + 1);
    QVERIFY(lines.value(10).startsWith("10,"));
    QVERIFY(lines.value(10).endsWith(",Velmora_1,1.0.0\r"));
}

void TestHistoryPage::saveFailureIsReported()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    StepRun(f, 10);
    ShowHistory(f);
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("reports")));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where a folder should be
    blocker.close();
    const QString path = dir.filePath(QStringLiteral("reports/run.csv"));

    HistoryPage *page = f.dialog->historyPage();
    QVERIFY(!page->saveCsv(path));
    QMessageBox *box = page->saveFailedBox();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->windowTitle(), QStringLiteral("Velmora_1"));
    QVERIFY2(box->text().startsWith(QStringLiteral("“%1” could not be saved: ").arg(QDir::toNativeSeparators(path))),
             qPrintable(box->text()));
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("reports")});
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!page->saveFailedBox());

    QVERIFY(!page->savePicture(dir.filePath(QStringLiteral("reports/run.png"))));
    QVERIFY(page->saveFailedBox());
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("reports")});
}

void TestHistoryPage::savePicture()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    StepRun(f, 10);
    ShowHistory(f);
    HistoryPage *page = f.dialog->historyPage();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.png"));
    QSignalSpy finished(page->savePanel(), &SavePanel::saveFinished);
    // The picture as it is taken: the save's progress may change the page.
    const HistoryPicture picture = page->composedPicture();
    QVERIFY(page->savePicture(path));
    QVERIFY(finished.wait());
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage saved = reader.read();
    // Print-sized, and the file holds the picture with its print density.
    QVERIFY(saved.width() >= 1200);
    QCOMPARE(saved.size(), picture.image.size());
    QCOMPARE(saved.dotsPerMeterX(), picture.image.dotsPerMeterX());
    QVERIFY(saved.convertToFormat(QImage::Format_RGB32) == picture.image.convertToFormat(QImage::Format_RGB32));
    // The scheme's frame where the canvas has it, at the picture's ratio.
    const qreal ratio = f.paintBox()->image().devicePixelRatio();
    const QRgb schemeFrame = f.paintBox()->image().pixel(int(20 * ratio), int(3 * ratio));
    QCOMPARE(schemeFrame, SchemePalette::FrameFill);
    const QPoint inPicture = picture.scheme.topLeft() + QPoint(int(20 * PictureSchemeRatio), int(3 * PictureSchemeRatio));
    QCOMPARE(saved.pixel(inPicture), schemeFrame);
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("run.png")});
}

void TestHistoryPage::chartTextsInTheChartsFont()
{
    // However large the application's font, the chart writes its legend and
    // labels in its own small one: nothing of them reaches into the R panel.
    const QFont original = QApplication::font();
    QFont large = original;
    large.setPixelSize(30);
    QApplication::setFont(large);
    RunHistory history;
    HistoryChart chart(history);
    chart.resize(318, 111);
    const QImage image = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QApplication::setFont(original);
    const QRect panel = chart.thresholdArea();
    const QRect aboveOne(panel.left(), panel.top(), panel.width(), chart.thresholdY(1.0) - panel.top() - 1);
    QVERIFY(aboveOne.height() > 0);
    const QRgb base = chart.palette().color(QPalette::Base).rgb();
    QCOMPARE(countPixels(image, aboveOne, base), aboveOne.width() * aboveOne.height());
}

QTEST_MAIN(TestHistoryPage)
#include "tst_historypage.moc"
