// The "History" page in a real window under Xvfb: what the chart puts on the
// screen for a short scripted run, and real keys, clicks and wheel turns.
#include "DialogFixture.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "history/FrameHistory.h"
#include "history/FrameRecord.h"
#include "historypage/HistoryPage.h"
#include "historypage/HistoryPicture.h"
#include "historypage/HistoryView.h"
#include "historypage/WrappedText.h"
#include "historypage/HistoryChart.h"
#include "neuron/SimpleNeuron.h"
#include "scheme/SchemePalette.h"
#include "history/RunHistory.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLatin1String>
#include <QLocale>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QScreen>
#include <QScrollBar>
#include <QSize>
#include <QString>
#include <QStyleHints>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace {

QPoint CentreOf(QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
    int paints = 0;
};

// The smallest share of a widget that one of its paints covered.
class PaintedShare : public QObject {
public:
    explicit PaintedShare(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            qint64 pixels = 0;
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(rect.width()) * rect.height();
            smallest = std::min(smallest, double(pixels) / (qint64(m_widget->width()) * m_widget->height()));
        }
        return false;
    }
    double smallest = 1.0;

private:
    QWidget *m_widget;
};

} // namespace

class TestHistoryWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tabClickBuildsThePage();
    void chartOfAScriptedRun();
    void keyboardNavigation();
    void mouseNavigation();
    void viewStopsFollowingWhileAFrameIsSelected();
    void replayByClick();
    void legendWholeAfterReplay();
    void pauseResumeAndPastFramesByKeysAndClicks();
    void repaintsAtMostAtTheRefreshRate();
    void chartShowsWhatAWholeRepaintShows_data();
    void chartShowsWhatAWholeRepaintShows();
    void wholeWhyTextShown_data();
    void wholeWhyTextShown();

private:
    bool showFocused(DialogFixture &f);
    void openHistory(DialogFixture &f);
    // Run with pause 0, all inputs 1 and no Sw, then `steps` clicks on Step.
    void scriptedRun(DialogFixture &f, int steps);
    QImage shot(DialogFixture &f);
    HistoryChart *chart(DialogFixture &f) { return f.dialog->historyPage()->chart(); }
    XDriver x;
};

void TestHistoryWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(x.isOpen());
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
}

bool TestHistoryWindow::showFocused(DialogFixture &f)
{
    f.dialog->show();
    if (!QTest::qWaitForWindowExposed(f.dialog.get()))
        return false;
    x.focus(f.dialog->winId());
    return QTest::qWaitForWindowActive(f.dialog.get());
}

void TestHistoryWindow::openHistory(DialogFixture &f)
{
    QTabBar *tabs = f.pages()->tabBar();
    // Not taken for the second click of a double click (which a tab bar
    // does not switch on) after an earlier click at the same place.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    x.click(tabs->mapToGlobal(tabs->tabRect(2).center()));
    QTRY_COMPARE(f.pages()->currentIndex(), 2);
    QVERIFY(f.dialog->historyPage());
    QTRY_VERIFY(f.dialog->historyPage()->isVisible());
}

void TestHistoryWindow::scriptedRun(DialogFixture &f, int steps)
{
    f.trackBar("TrackBar1")->setValue(100);
    f.trackBar("TrackBar2")->setValue(0);
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    for (int i = 0; i < steps; ++i)
        f.stepButton()->click();
}

QImage TestHistoryWindow::shot(DialogFixture &f)
{
    // What the X server shows, once the page has been refreshed and painted.
    f.dialog->historyPage()->refreshNow();
    QCoreApplication::processEvents();
    QTest::qWait(50);
    QImage image = f.dialog->screen()->grabWindow(f.dialog->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray folder = qgetenv("VELMORA_SHOTS"); !folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + u'/' + QLatin1String(QTest::currentTestFunction()) + ".png");
    return image;
}

void TestHistoryWindow::tabClickBuildsThePage()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    QVERIFY(!f.dialog->historyPage());
    openHistory(f);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(x.windowSize(f.dialog->winId()), QSize(433, 249));
    // Enter still runs; the run shows the scheme.
    x.key("Return");
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QCOMPARE(f.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
}

void TestHistoryWindow::chartOfAScriptedRun()
{
    // Every input 1 and no Sw, with the designed M = L = 5, R_min 0,70 and
    // R_max 0,75: the unit fires in every frame, R falls with N, the unit is
    // trained from frame 6 on, which sets Ob, and Swf follows from frame 11.
    DialogFixture f;
    QVERIFY(showFocused(f));
    scriptedRun(f, 12);
    openHistory(f);
    if (QTest::currentTestFailed())
        return;
    HistoryChart *c = chart(f);
    QCOMPARE(c->view().ColumnsPerFrame(), 4);
    const QImage image = shot(f);
    const QPoint origin = c->mapTo(f.dialog.get(), QPoint());
    auto pixel = [&](int x, int y) { return image.pixel(origin.x() + x, origin.y() + y); };
    auto count = [&](QRect area, QRgb color) { return countPixels(image, area.translated(origin), color); };

    const QRect threshold = c->thresholdArea();
    const SimpleNeuron model(5, 5, 5, 0.70f, 0.75f);
    for (int frame = 1; frame <= 12; ++frame) {
        const HistoryView::ColumnRange columns = c->view().ColumnsOf(frame);
        const int x = threshold.left() + int(columns.left);
        const QString where = QStringLiteral("frame %1").arg(frame);
        // A fired mark at a/n = 1: three columns (a gap before the next
        // frame), three rows.
        QVERIFY2(count(QRect(x, c->thresholdY(1.0) - 1, 3, 3), SchemePalette::Red) == 9, qPrintable(where));
        QVERIFY2(pixel(x + 3, c->thresholdY(1.0)) != SchemePalette::Red, qPrintable(where));
        // The R line at the threshold this frame used.
        const int y = c->thresholdY(model.ThresholdFor(frame - 1));
        QVERIFY2(pixel(x + 3, y) == SchemePalette::Black, qPrintable(where));
        // Ob from the first trained firing on, never Sw.
        QCOMPARE(count(QRect(x, c->obRow().top(), 3, c->obRow().height()), SchemePalette::Red),
                 frame >= 6 ? 3 * c->obRow().height() : 0);
        QCOMPARE(count(QRect(x, c->swRow().top(), 4, c->swRow().height()), SchemePalette::Red), 0);
    }
    // No frame without a firing: no dark blue mark in the R panel.
    QCOMPARE(count(threshold, SchemePalette::DarkBlue), 0);

    // The guides, dashed and dotted, where no frame is drawn yet.
    const int free = threshold.left() + 12 * 4 + 20;
    const QRect emptyPart(free, threshold.top(), threshold.right() - free, threshold.height());
    const QRgb guide = qRgb(112, 112, 112);
    const int yMax = c->thresholdY(0.75);
    const int yMin = c->thresholdY(0.70);
    QVERIFY(yMax < yMin);
    const int guideMax = count(QRect(emptyPart.left(), yMax, emptyPart.width(), 1), guide);
    const int guideMin = count(QRect(emptyPart.left(), yMin, emptyPart.width(), 1), guide);
    QVERIFY2(guideMax > emptyPart.width() / 3 && guideMax < emptyPart.width(), qPrintable(QString::number(guideMax)));
    QVERIFY2(guideMin > emptyPart.width() / 4 && guideMin < emptyPart.width(), qPrintable(QString::number(guideMin)));
    QVERIFY(guideMax != guideMin); // two patterns
    QCOMPARE(count(QRect(emptyPart.left(), yMax + 1, emptyPart.width(), yMin - yMax - 1), guide), 0);

    // The trained marker: the first column of frame 6, through the R and the
    // N/Z panels, and nowhere else.
    const int trainedX = threshold.left() + int(c->view().ColumnsOf(6).left);
    const QRect panels(threshold.left(), threshold.top(), threshold.width(),
                       c->countArea().bottom() - threshold.top() + 1);
    const int green = count(QRect(trainedX, panels.top(), 1, panels.height()), SchemePalette::DimGreen);
    QVERIFY2(green > panels.height() * 3 / 4, qPrintable(QString::number(green)));
    QCOMPARE(count(panels, SchemePalette::DimGreen), green);

    // N climbs to its top at frame 12, Z (teal) below it.
    const QRect counts = c->countArea();
    const int x12 = threshold.left() + int(c->view().ColumnsOf(12).left);
    QCOMPARE(pixel(x12 + 1, counts.top()), SchemePalette::DarkBlue);
    QVERIFY(count(counts, qRgb(0, 164, 164)) > 0);
    // The newest frame is the one explained: its columns are highlighted.
    const int emptyRow = c->thresholdY(0.3);
    QVERIFY(pixel(x12 + 1, emptyRow) != pixel(x12 + 8, emptyRow));
    QVERIFY(f.get<WrappedText>("WhyText")->text().startsWith(QStringLiteral("Frame 12: R = ")));
    QVERIFY(f.get<WrappedText>("WhyText")->text().contains(QStringLiteral("before this frame. 5 of 5 inputs are 1;")));
}

void TestHistoryWindow::keyboardNavigation()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    scriptedRun(f, 12);
    openHistory(f);
    if (QTest::currentTestFailed())
        return;
    HistoryChart *c = chart(f);
    const HistoryView &view = c->view();
    WrappedText *why = f.get<WrappedText>("WhyText");
    // Tab reaches the chart.
    for (int i = 0; i < 20 && QApplication::focusWidget() != c; ++i) {
        x.key("Tab");
        QTest::qWait(30);
    }
    QTRY_COMPARE(QApplication::focusWidget(), c);
    QCOMPARE(view.Explained(), 12);

    x.key("Left");
    QTRY_COMPARE(view.Explained(), 11);
    QVERIFY(view.HasSelection());
    QTRY_VERIFY(why->text().startsWith(QStringLiteral("Frame 11: ")));
    QCOMPARE(c->accessibleDescription(), why->text());
    x.key("Home");
    QTRY_COMPARE(view.Explained(), 1);
    QTRY_VERIFY(why->text().startsWith(
        QStringLiteral("Frame 1: R = 1 from N = 0 before this frame: the unit fires only when every input is 1. 5 of "
                       "5 inputs are 1; 5/5 = 1 ≥ R = 1")));
    x.key("Left"); // stays at the first
    x.key("Right");
    QTRY_COMPARE(view.Explained(), 2);
    x.key("End");
    QTRY_VERIFY(!view.HasSelection());
    QCOMPARE(view.Explained(), 12);
    QVERIFY(view.Following());
    x.key("Right"); // nothing after the newest
    QTest::qWait(20);
    QCOMPARE(view.Explained(), 12);

    // + and - zoom, around the frame explained.
    x.key("minus");
    QTRY_COMPARE(view.ColumnsPerFrame(), 2);
    x.key("plus");
    x.key("plus");
    QTRY_COMPARE(view.ColumnsPerFrame(), 8);
    QCOMPARE(view.Explained(), 12);

    // Ctrl+Tab still goes round the pages, from the chart too.
    x.key("Escape");
    QVERIFY(f.dialog->isVisible());
}

void TestHistoryWindow::mouseNavigation()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    scriptedRun(f, 200);
    openHistory(f);
    if (QTest::currentTestFailed())
        return;
    HistoryChart *c = chart(f);
    const HistoryView &view = c->view();
    f.dialog->historyPage()->refreshNow();
    QVERIFY(view.Following());
    const int64_t newestAtStart = view.FirstVisible();
    QVERIFY(newestAtStart > 1); // 200 frames do not fit at 4 columns a frame

    // A click on a frame selects it.
    const QRect threshold = c->thresholdArea();
    auto screenPointOf = [&](int64_t frame) {
        const HistoryView::ColumnRange columns = view.ColumnsOf(frame);
        return c->mapToGlobal(QPoint(threshold.left() + int(columns.left) + 1, threshold.center().y()));
    };
    const int64_t clicked = view.FirstVisible() + 10;
    x.click(screenPointOf(clicked));
    QTRY_COMPARE(view.Explained(), clicked);
    QTRY_VERIFY(f.get<WrappedText>("WhyText")->text().startsWith(QStringLiteral("Frame %1: ").arg(clicked)));

    // The wheel scrolls back and forth; the scroll bar follows.
    QScrollBar *bar = f.get<QScrollBar>("HistoryScrollBar");
    const int64_t before = view.FirstVisible();
    x.wheel(CentreOf(c), 2);
    QTRY_VERIFY(view.FirstVisible() < before);
    QTRY_COMPARE(int64_t(bar->value()), view.FirstVisible() - view.First());
    x.wheel(CentreOf(c), -1);
    QTRY_VERIFY(view.FirstVisible() > 1);
    QCOMPARE(view.Explained(), clicked);

    // The scroll bar scrolls; Page Up/Down and dragging aside, a click on its
    // track moves it a page.
    const int64_t beforeBar = view.FirstVisible();
    x.click(bar->mapToGlobal(QPoint(2 + bar->height(), bar->height() / 2)));
    QTRY_VERIFY(view.FirstVisible() < beforeBar);

    // A click on the newest frame follows the run again.
    bar->setValue(bar->maximum());
    QTRY_COMPARE(view.FirstVisible(), view.LastScrollPosition());
    x.click(screenPointOf(view.Last()));
    QTRY_VERIFY(!view.HasSelection());
    QVERIFY(view.Following());
}

void TestHistoryWindow::viewStopsFollowingWhileAFrameIsSelected()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    scriptedRun(f, 150);
    openHistory(f);
    if (QTest::currentTestFailed())
        return;
    HistoryChart *c = chart(f);
    const HistoryView &view = c->view();
    HistoryPage *page = f.dialog->historyPage();

    for (int i = 0; i < 10; ++i)
        f.dialog->Timer1Timer(); // frames while the page is in front
    page->refreshNow();
    QVERIFY(view.Following());
    QCOMPARE(view.LastScrollPosition(), view.FirstVisible());
    QCOMPARE(view.Explained(), 160);

    c->setFocus();
    x.key("Left");
    QTRY_COMPARE(view.Explained(), 159);
    const int64_t first = view.FirstVisible();
    for (int i = 0; i < 40; ++i)
        f.dialog->Timer1Timer();
    page->refreshNow();
    QCOMPARE(view.FirstVisible(), first);
    QCOMPARE(view.Explained(), 159);
    QVERIFY(f.get<WrappedText>("WhyText")->text().startsWith(QStringLiteral("Frame 159: ")));

    x.key("End");
    QTRY_COMPARE(view.Explained(), 200);
    for (int i = 0; i < 5; ++i)
        f.dialog->Timer1Timer();
    page->refreshNow();
    QCOMPARE(view.Explained(), 205);
    QCOMPARE(view.FirstVisible(), view.LastScrollPosition());
    QVERIFY(f.get<WrappedText>("WhyText")->text().startsWith(QStringLiteral("Frame 205: ")));
}

void TestHistoryWindow::replayByClick()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.trackBar("TrackBar1")->setValue(60);
    f.trackBar("TrackBar2")->setValue(30);
    f.pauseEdit()->setText(QStringLiteral("1"));
    x.key("Return");
    QTRY_VERIFY(f.simulation().State.Frames >= 300);
    x.key("Return"); // Stop
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Run"));
    const RunHistory &history = f.dialog->history();
    std::vector<FrameRecord> original;
    for (int64_t i = 0; i < history.Frames().Count(); ++i)
        original.push_back(history.Frames().At(i));

    f.trackBar("TrackBar1")->setValue(5);
    f.scrollBar("ScrollBar3")->setValue(9);
    openHistory(f);
    if (QTest::currentTestFailed())
        return;
    x.click(CentreOf(f.get<QPushButton>("ReplayBtn")));
    QTRY_COMPARE(f.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
    QTRY_VERIFY(history.Frames().Count() >= int64_t(original.size()));
    x.key("Return"); // Stop
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Run"));
    for (std::size_t i = 0; i < original.size(); ++i)
        QVERIFY2(history.Frames().At(int64_t(i)) == original[i], qPrintable(QString::number(i + 1)));
    openHistory(f);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(f.label("SeedText")->text().endsWith(QStringLiteral("(replay)")));
}

void TestHistoryWindow::chartShowsWhatAWholeRepaintShows_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("ones");         // TrackBar1: the chance of an input 1, in %
    QTest::addColumn<int>("sw");           // TrackBar2: the chance of Sw = 1, in %
    QTest::addColumn<int>("zoomedOut");    // presses of - on the chart: 2 gives a column a frame
    QTest::addColumn<int>("framesBefore"); // before the page is opened
    QTest::addColumn<int>("framesShown");  // one by one with the page in front
    QTest::addColumn<bool>("pastFrame");   // a past frame chosen before them
    QTest::addColumn<bool>("scrolls");     // the view moves on with the frames
    QTest::addColumn<bool>("inPart");      // some frame repaints only part of the chart
    QTest::newRow("first frames, every input 1") << 100 << 100 << 0 << 0 << 0 << 40 << false << false << true;
    QTest::newRow("first frames, inputs at random") << 100 << 50 << 0 << 0 << 0 << 60 << false << true << true;
    QTest::newRow("a past frame explained") << 100 << 50 << 0 << 0 << 20 << 30 << true << false << true;
    QTest::newRow("zoomed 150 %") << 150 << 50 << 0 << 0 << 0 << 60 << false << false << true;
    QTest::newRow("zoomed 200 %, trained on the way") << 200 << 80 << 0 << 0 << 0 << 40 << false << false << true;
    // Past the columns in view, the view follows the newest frame and the
    // plot's pixels move with it.
    QTest::newRow("frames past the columns in view") << 100 << 50 << 0 << 0 << 150 << 400 << false << true << true;
    QTest::newRow("scrolling, inputs and Sw at random") << 100 << 50 << 30 << 0 << 150 << 80 << false << true << true;
    QTest::newRow("scrolling, every input 1") << 100 << 100 << 0 << 0 << 150 << 80 << false << true << true;
    QTest::newRow("scrolling, the trained mark out of view") << 100 << 100 << 20 << 0 << 60 << 80 << false << true << true;
    QTest::newRow("scrolling, a column a frame") << 100 << 50 << 30 << 2 << 400 << 80 << false << true << true;
    QTest::newRow("scrolling at 200 %, inputs and Sw at random") << 200 << 50 << 30 << 0 << 150 << 80 << false << true << true;
    QTest::newRow("scrolling at 200 %, every input 1") << 200 << 100 << 0 << 0 << 150 << 80 << false << true << true;
    QTest::newRow("scrolling at 200 %, the trained mark out of view")
        << 200 << 100 << 20 << 0 << 60 << 80 << false << true << true;
    QTest::newRow("scrolling at 200 %, a column a frame") << 200 << 50 << 30 << 2 << 400 << 80 << false << true << true;
    // Four columns a frame are 5, 6 and 7 pixels at 125, 150 and 175 %; a
    // column is 1.5 pixels at 150 %, and the chart is repainted whole.
    QTest::newRow("scrolling at 150 %, inputs and Sw at random") << 150 << 50 << 30 << 0 << 150 << 80 << false << true << true;
    QTest::newRow("scrolling at 125 %, inputs and Sw at random") << 125 << 50 << 30 << 0 << 150 << 80 << false << true << true;
    QTest::newRow("scrolling at 175 %, inputs and Sw at random") << 175 << 50 << 30 << 0 << 150 << 80 << false << true << true;
    QTest::newRow("scrolling at 150 %, a column a frame") << 150 << 50 << 30 << 2 << 400 << 80 << false << true << false;
    QTest::newRow("scrolling at 150 %, every input 1, a column a frame")
        << 150 << 100 << 0 << 2 << 400 << 80 << false << true << false;
    // A frame chosen stops the view: the new frames land outside it.
    QTest::newRow("past the columns, a past frame explained") << 100 << 50 << 30 << 0 << 150 << 80 << true << false << true;
}

void TestHistoryWindow::chartShowsWhatAWholeRepaintShows()
{
    // Each new frame repaints what it changed of the chart, or moves the
    // plot's pixels as the view moves on and repaints what that did not
    // bring; what the screen shows then is what a repaint of the whole chart
    // shows.
    QFETCH(int, zoom);
    QFETCH(int, ones);
    QFETCH(int, sw);
    QFETCH(int, zoomedOut);
    QFETCH(int, framesBefore);
    QFETCH(int, framesShown);
    QFETCH(bool, pastFrame);
    QFETCH(bool, scrolls);
    QFETCH(bool, inPart);
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.dialog->setZoom(zoom);
    f.trackBar("TrackBar1")->setValue(ones);
    f.trackBar("TrackBar2")->setValue(sw);
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    for (int i = 0; i < framesBefore; ++i)
        f.dialog->Timer1Timer();
    openHistory(f);
    if (QTest::currentTestFailed())
        return;
    HistoryChart *c = chart(f);
    HistoryPage *page = f.dialog->historyPage();
    QTest::qWait(50);
    if (zoomedOut > 0 || pastFrame)
        c->setFocus();
    const int viewZoom = c->view().Zoom();
    for (int i = 0; i < zoomedOut; ++i)
        x.key("minus");
    QTRY_COMPARE(c->view().Zoom(), viewZoom + zoomedOut);
    if (pastFrame) {
        x.key("Left");
        QTRY_COMPARE(c->view().Explained(), int64_t(framesBefore));
    }
    const int64_t firstVisible = c->view().FirstVisible();
    const FrameHistory &frames = f.dialog->history().Frames();
    int64_t trained = 0;
    for (int64_t i = 0; i < frames.Count() && trained == 0; ++i)
        if (frames.At(i).has(FrameRecord::Trained))
            trained = frames.FirstFrame() + i;
    const bool trainedInView = trained != 0 && c->view().ColumnsOf(trained).left >= 0;
    QTest::qWait(50);
    const auto onScreen = [&] {
        const QPoint at = c->mapTo(f.dialog.get(), QPoint(0, 0));
        return f.dialog->screen()
            ->grabWindow(f.dialog->winId(), at.x(), at.y(), c->width(), c->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto save = [](const QImage &shown, const QImage &whole) {
        if (const QByteArray folder = qgetenv("VELMORA_SHOTS"); !folder.isEmpty()) {
            shown.save(QString::fromLocal8Bit(folder) + QStringLiteral("/chart-shown.png"));
            whole.save(QString::fromLocal8Bit(folder) + QStringLiteral("/chart-whole.png"));
        }
    };
    PaintedShare painted(c);
    for (int i = 0; i < framesShown; ++i) {
        f.dialog->Timer1Timer();
        page->refreshNow();
        QCoreApplication::processEvents();
        // After each frame, not only the last (which may repaint the whole
        // chart, where the text below it changed its height): the chart
        // drawn whole off the screen, as a repaint of all of it draws it.
        QImage shown;
        QImage whole;
        const auto same = [&] {
            shown = onScreen();
            whole = c->grab().toImage().convertToFormat(QImage::Format_RGB32);
            return shown == whole;
        };
        if (!same()) {
            QTest::qWait(50); // the paint may still be on its way
            if (!same()) {
                save(shown, whole);
                QFAIL(qPrintable(QStringLiteral("after %1 of the frames shown").arg(i + 1)));
            }
        }
    }
    // The view moved on with the frames, or stayed where a frame was chosen.
    QCOMPARE(c->view().FirstVisible() != firstVisible, scrolls);
    if (QByteArray(QTest::currentDataTag()).contains("trained mark out of view")) {
        // In view at first, left of it at the end.
        QVERIFY(trainedInView);
        QVERIFY(c->view().ColumnsOf(trained).left < 0);
    }
    QTest::qWait(50);
    const QImage shown = onScreen();
    c->update();
    QTest::qWait(50);
    const QImage whole = onScreen();
    if (shown != whole)
        save(shown, whole);
    QVERIFY(!shown.isNull());
    QVERIFY(shown == whole);
    if (inPart)
        QVERIFY2(painted.smallest < 0.5, qPrintable(QString::number(painted.smallest)));
}

void TestHistoryWindow::repaintsAtMostAtTheRefreshRate()
{
    // Frames at a 1 ms pause with the page in front: the chart paints at
    // most once per refresh interval of the screen, not once per frame.
    DialogFixture f;
    QVERIFY(showFocused(f));
    openHistory(f);
    if (QTest::currentTestFailed())
        return;
    HistoryPage *page = f.dialog->historyPage();
    PaintCounter counter(page->chart());
    f.pauseEdit()->setText(QStringLiteral("1"));
    f.clickRun();
    f.pages()->setCurrentWidget(f.get<QWidget>("TabSheet3"));
    QTest::qWait(100);
    const int paintsBefore = counter.paints;
    const int32_t framesBefore = f.simulation().State.Frames;
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(600);
    const qint64 elapsed = clock.elapsed();
    const int paints = counter.paints - paintsBefore;
    const int frames = f.simulation().State.Frames - framesBefore;
    const int allowed = int(elapsed / page->refreshInterval()) + 2;
    QVERIFY2(paints <= allowed,
             qPrintable(QStringLiteral("%1 paints in %2 ms, %3 frames").arg(paints).arg(elapsed).arg(frames)));
    QVERIFY2(paints > 0 && frames > 2 * paints,
             qPrintable(QStringLiteral("%1 paints in %2 ms, %3 frames").arg(paints).arg(elapsed).arg(frames)));
}

void TestHistoryWindow::wholeWhyTextShown_data()
{
    QTest::addColumn<int>("probSw"); // in hundredths
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("zoom");
    // n = 11, M = 1, L = 1, R_max = 1 and every input 1: every sentence has
    // something to say.
    QTest::newRow("frame 3, the latch holds") << 0 << 3 << "Sw=0 and c=1: Ob stays 1." << 100;
    QTest::newRow("frame 4, the latch holds") << 0 << 4 << "Sw=0 and c=1: Ob stays 1." << 100;
    QTest::newRow("frame 3, Sw's priority") << 100 << 3 << "Sw=1 has priority over c=1: Ob=0." << 100;
    QTest::newRow("frame 4, Sw's priority") << 100 << 4 << "Sw=1 has priority over c=1: Ob=0." << 100;
    QTest::newRow("frame 1, where Ob comes from") << 0 << 1 << "the last run's Ob, if any." << 100;
    QTest::newRow("frame 3 at 150 %") << 0 << 3 << "Sw=0 and c=1: Ob stays 1." << 150;
    QTest::newRow("frame 4 at 200 %") << 100 << 4 << "Sw=1 has priority over c=1: Ob=0." << 200;
}

void TestHistoryWindow::wholeWhyTextShown()
{
    QFETCH(int, probSw);
    QFETCH(int, frame);
    QFETCH(QString, ending);
    QFETCH(int, zoom);
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.dialog->setZoom(zoom);
    f.scrollBar("ScrollBar3")->setValue(f.scrollBar("ScrollBar3")->maximum());
    f.scrollBar("ScrollBar4")->setValue(1);
    f.scrollBar("ScrollBar5")->setValue(1);
    f.scrollBar("ScrollBar1")->setValue(f.scrollBar("ScrollBar1")->maximum());
    f.trackBar("TrackBar1")->setValue(100);
    f.trackBar("TrackBar2")->setValue(probSw);
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    for (int i = 0; i < 4; ++i)
        f.stepButton()->click();
    openHistory(f);
    if (QTest::currentTestFailed())
        return;
    chart(f)->view().Select(frame);
    f.dialog->historyPage()->refreshNow();
    WrappedText *why = f.get<WrappedText>("WhyText");
    QVERIFY(why->text().startsWith(QStringLiteral("Frame %1: ").arg(frame)));
    QVERIFY2(why->text().endsWith(ending), qPrintable(why->text()));
    QTRY_VERIFY(why->isVisible());
    QCoreApplication::processEvents();

    // Tall enough for every line, without scrolling, and inside the page.
    QVERIFY(!why->scrolls());
    QVERIFY2(why->height() >= why->heightForText(why->width()),
             qPrintable(QStringLiteral("%1 < %2").arg(why->height()).arg(why->heightForText(why->width()))));
    const QRect onPage(why->mapTo(f.dialog->historyPage(), QPoint(0, 0)), why->size());
    QVERIFY(f.dialog->historyPage()->rect().contains(onPage));
    QVERIFY(!onPage.intersects(chart(f)->geometry()));

    // The last line is on the screen: the lowest row with text lies in the
    // bottom line's height, not above it.
    const QImage image = shot(f);
    const QRect box(why->mapTo(f.dialog.get(), QPoint(0, 0)), why->size());
    const QRgb background = image.pixel(box.right(), box.bottom());
    int lowest = -1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x0 = box.left(); x0 <= box.right(); ++x0)
            if (image.pixel(x0, y) != background)
                lowest = y;
    const int lines = why->heightForText(why->width()) / why->fontMetrics().lineSpacing();
    QVERIFY2(lines >= 3, qPrintable(QString::number(lines)));
    QVERIFY2(lowest > box.top() + (lines - 1) * why->fontMetrics().lineSpacing(),
             qPrintable(QStringLiteral("lowest row %1, box %2 to %3").arg(lowest).arg(box.top()).arg(box.bottom())));

    // What the box paints of itself is what a word-wrapped drawText paints
    // of its text at its width, in the window's font at this zoom, its top
    // below the padding that an empty text has.
    const int padding = WrappedText(1).heightForText(why->width()) / 2;
    QImage white(why->size(), QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    QImage painted = white;
    QImage drawn = white;
    why->render(&painted, QPoint(), QRegion(), QWidget::RenderFlags());
    {
        QPainter painter(&drawn);
        painter.setFont(why->font());
        painter.setPen(why->palette().color(QPalette::WindowText));
        painter.drawText(QRect(0, padding, why->width(), INT_MAX / 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         why->text());
    }
    QVERIFY(painted != white);
    QVERIFY(painted == drawn);
}

void TestHistoryWindow::legendWholeAfterReplay()
{
    // "(replay)" after the seed takes room from the chart: the legend still
    // shows every item, its last one ("trained", a green stroke) included,
    // on the page and in the picture.
    DialogFixture f;
    QVERIFY(showFocused(f));
    scriptedRun(f, 20);
    // A second run: its seed, the generator's state after the first, is a
    // long number.
    f.clickRun();
    f.clickRun();
    for (int i = 0; i < 20; ++i)
        f.stepButton()->click();
    QVERIFY(f.dialog->history().Origin().Seed >= 1'000'000'000u);
    openHistory(f);
    if (QTest::currentTestFailed())
        return;
    x.click(CentreOf(f.get<QPushButton>("ReplayBtn")));
    QTRY_COMPARE(f.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
    for (int i = 0; i < 20; ++i)
        f.stepButton()->click();
    openHistory(f);
    if (QTest::currentTestFailed())
        return;
    HistoryPage *page = f.dialog->historyPage();
    page->refreshNow();
    QVERIFY(f.label("SeedText")->text().endsWith(QStringLiteral("(replay)")));
    HistoryChart *chart = page->chart();
    const QImage shown = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The legend: the rows above the R panel (in logical pixels).
    const QRect legend(0, 0, chart->width(), chart->thresholdArea().top());
    QVERIFY(countPixels(shown, legend, SchemePalette::DimGreen) > 0);
    // Its last item ends inside the chart: its caption's pixels right of the
    // stroke.
    int strokeX = -1;
    for (int x = 0; x < legend.width() && strokeX < 0; ++x) {
        if (countPixels(shown, QRect(x, 0, 1, legend.height()), SchemePalette::DimGreen) > 0)
            strokeX = x;
    }
    const QRect caption(strokeX + 2, 0, legend.width() - strokeX - 2, legend.height());
    const int background = countPixels(shown, caption, chart->palette().color(QPalette::Window).rgb());
    QVERIFY(background < caption.width() * caption.height());

    // The picture's chart, drawn afresh at its size, keeps the legend whole
    // too: its last sample in the chart's top rows.
    const HistoryPicture picture = page->composedPicture();
    const QImage image = picture.image.convertToFormat(QImage::Format_RGB32);
    const QRect pictureLegend(picture.chart.left(), picture.chart.top(), picture.chart.width(),
                              qRound(legend.height() * PictureChartScale));
    QVERIFY(countPixels(image, pictureLegend, SchemePalette::DimGreen) > 0);
}

void TestHistoryWindow::pauseResumeAndPastFramesByKeysAndClicks()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.pauseEdit()->setText(QStringLiteral("5"));
    x.key("Return"); // Run
    QTRY_VERIFY(f.simulation().State.Frames >= 5);
    const uint64_t run = f.simulation().RunNumber();

    x.keys({"Control_L", "space"});
    QTRY_COMPARE(f.dialog->frameTimer().interval(), 0);
    const int32_t paused = f.simulation().State.Frames;
    QTest::qWait(50);
    QCOMPARE(f.simulation().State.Frames, paused);
    x.key("Pause");
    QTRY_VERIFY(f.simulation().State.Frames > paused + 2);
    QPushButton *pause = f.get<QPushButton>("PauseBtn");
    x.click(CentreOf(pause));
    QTRY_COMPARE(pause->text(), QStringLiteral("Resume"));
    QCOMPARE(f.dialog->frameTimer().interval(), 0);
    QCOMPARE(f.simulation().RunNumber(), run);
    const int32_t newest = f.simulation().State.Frames;

    // Back in time: the keys and the arrows below the read-outs; the window
    // shows what the canvas holds.
    x.keys({"Control_L", "Left"});
    QTRY_COMPARE(f.dialog->shownFrame().pastFrame(), int64_t(newest - 1));
    x.click(CentreOf(f.get<QPushButton>("BackBtn")));
    QTRY_COMPARE(f.dialog->shownFrame().pastFrame(), int64_t(newest - 2));
    x.click(CentreOf(f.get<QPushButton>("ForwardBtn")));
    QTRY_COMPARE(f.dialog->shownFrame().pastFrame(), int64_t(newest - 1));
    QCOMPARE(f.label("PastFrameText")->text(), QStringLiteral("Frame %1 of %2").arg(newest - 1).arg(newest));
    QCOMPARE(f.label("Label12")->text(), QString::number(newest - 1));
    SchemePaintBox *box = f.paintBox();
    QTRY_VERIFY(!box->platformPaintDue());
    QTest::qWait(50);
    if (box->devicePixelRatioF() == 1.0) {
        const QPoint at = box->mapTo(f.dialog.get(), QPoint(0, 0));
        const QImage screen = f.dialog->screen()
                                  ->grabWindow(f.dialog->winId(), at.x(), at.y(), box->width(), box->height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        QVERIFY(screen == box->image().convertToFormat(QImage::Format_RGB32));
        QVERIFY(box->image() == f.dialog->shownFrame().pictureOf(newest - 1));
    }
    x.key("End"); // the focused arrow takes no End: the newest frame
    QTRY_VERIFY(!f.dialog->shownFrame().isPast());
    QCOMPARE(f.label("Label12")->text(), QString::number(newest));

    // The speed beside the run, and a frame chosen on the History chart.
    x.click(CentreOf(f.get<QPushButton>("SlowerBtn")));
    QTRY_COMPARE(f.simulation().Parameters.PauseMs, 10);
    QCOMPARE(f.pauseEdit()->text(), QStringLiteral("10"));
    QCOMPARE(f.label("PauseText")->text(), QStringLiteral("Pause: 10 ms"));
    x.click(CentreOf(f.get<QPushButton>("FasterBtn")));
    x.click(CentreOf(f.get<QPushButton>("FasterBtn")));
    QTRY_COMPARE(f.simulation().Parameters.PauseMs, 2);
    openHistory(f);
    if (QTest::currentTestFailed())
        return;
    HistoryChart *c = chart(f);
    const QRect plot = c->plotArea();
    x.click(c->mapToGlobal(QPoint(plot.left() + 2, plot.center().y())));
    QTRY_VERIFY(f.dialog->shownFrame().isPast());
    QCOMPARE(f.dialog->shownFrame().pastFrame(), c->view().Explained());
    x.keys({"Control_L", "space"}); // resumes, at the pause set here
    QTRY_VERIFY(!f.dialog->shownFrame().isPast());
    QCOMPARE(f.dialog->frameTimer().interval(), 2);
    QTRY_VERIFY(f.simulation().State.Frames > newest + 5);
    QCOMPARE(f.simulation().RunNumber(), run);
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"

#include <cstddef>
#include <cstdint>
#include <vector>
