// The zoom of the whole window: its steps, the form laid out at each, the
// scheme drawn afresh at the zoom's pixels, and the designed form given back
// exactly at 100 %.
#include "DialogFixture.h"

#include "historypage/HistoryChart.h"
#include "historypage/HistoryPage.h"
#include "historypage/WrappedText.h"
#include "scheme/SchemePaintBox.h"
#include "zoom/WindowZoom.h"
#include "zoom/ZoomSteps.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QScrollBar>
#include <QScreen>
#include <QSignalSpy>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Shown on the screen; active where the platform hands it the focus (an X
// server without a window manager gives it none).
bool Show(DialogFixture &f)
{
    f.dialog->show();
    if (!QTest::qWaitForWindowExposed(f.dialog.get()))
        return false;
    f.dialog->activateWindow();
    const bool active = QTest::qWaitForWindowActive(f.dialog.get(), 1000);
    Q_UNUSED(active);
    return true;
}

// Shown, a run of `steps` Steps, then the History page in front.
bool ShowHistoryAfterSteps(DialogFixture &f, int steps)
{
    if (!Show(f))
        return false;
    f.clickRun();
    for (int frame = 0; frame < steps; ++frame)
        f.stepButton()->click();
    f.pages()->setCurrentIndex(2);
    QCoreApplication::processEvents();
    return true;
}

// The zoom the window takes when `percent` is asked for: never one at which
// it, frame included, would not fit its screen.
int Fitting(const TPagesDlg &dialog, int percent)
{
    const QSize frame = dialog.frameGeometry().size() - dialog.geometry().size();
    const QSize room = dialog.screen()->availableGeometry().size() - frame;
    return std::min(percent, ZoomSteps::LargestFitting(QSize(433, 249), room));
}

// At ratio 2 keeps `picture` in `kept`; at ratio 1 compares it, pixel for
// pixel, with the picture kept there.
void KeepOrCompare(const QImage &picture, const QString &kept, bool keep)
{
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    if (keep) {
        QVERIFY(image.save(kept));
        return;
    }
    if (!QFileInfo::exists(kept))
        QSKIP("the ratio-2 picture was not made");
    const QImage expected = QImage(kept).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), expected.size());
    QCOMPARE(image, expected);
}

} // namespace

class TestZoom : public QObject {
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void largestFitting_data();
    void largestFitting();
    void scaledEdgesMeet();

    void windowGrowsWithZoom_data();
    void windowGrowsWithZoom();
    void backToDesignedFormExactly();
    void textsWholeAtEveryZoom_data();
    void textsWholeAtEveryZoom();
    void pageZoomedOutOfSightFitsWhenShown_data();
    void pageZoomedOutOfSightFitsWhenShown();
    void historyTextsWholeAtEveryZoom_data();
    void historyTextsWholeAtEveryZoom();
    void chosenFrameStaysInViewThroughZoom();
    void schemeDrawnAtZoomPixels();
    void schemeAtTwiceEqualsRatioTwo();
    void chartAtTwiceEqualsRatioTwo();
    void keysStepThroughZoom();
    void largerWindowZoomsContents_data();
    void largerWindowZoomsContents();
    void eachStepShowsItsZoom();
    void runGoesOnThroughZoom();
    void zoomStepDrawsTheSchemeOnce_data();
    void zoomStepDrawsTheSchemeOnce();
    void neverLargerThanTheScreen();
    void fullScreenEntryFollowsTheWindow();
    void leavingFullScreenKeepsTheSizeBefore();
    void menusFollowTheZoom();
    void experimentPageFollowsTheZoom();
};

void TestZoom::steps_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("larger");
    QTest::addColumn<int>("smaller");
    QTest::newRow("smallest") << 100 << 125 << 100;
    QTest::newRow("125") << 125 << 150 << 100;
    QTest::newRow("175 to 200") << 175 << 200 << 150;
    QTest::newRow("200") << 200 << 250 << 175;
    QTest::newRow("300") << 300 << 400 << 250;
    QTest::newRow("largest") << 400 << 400 << 300;
    QTest::newRow("between steps") << 160 << 175 << 150;
}

void TestZoom::steps()
{
    QFETCH(int, from);
    QFETCH(int, larger);
    QFETCH(int, smaller);
    QCOMPARE(ZoomSteps::Larger(from), larger);
    QCOMPARE(ZoomSteps::Smaller(from), smaller);
}

void TestZoom::largestFitting_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<int>("percent");
    // The designed window is 433 x 249.
    QTest::newRow("projector") << QSize(1920, 1080) << 400;
    QTest::newRow("projector less a panel") << QSize(1920, 1040) << 400;
    QTest::newRow("laptop") << QSize(1366, 768) << 300;
    QTest::newRow("one pixel short of 200 %") << QSize(866, 497) << 175;
    QTest::newRow("exactly 200 %") << QSize(866, 498) << 200;
    QTest::newRow("smaller than the window") << QSize(320, 240) << 100;
}

void TestZoom::largestFitting()
{
    QFETCH(QSize, available);
    QFETCH(int, percent);
    QCOMPARE(ZoomSteps::LargestFitting(QSize(433, 249), available), percent);
}

void TestZoom::scaledEdgesMeet()
{
    // Two controls that meet in the form meet at every zoom: their shared
    // edge is scaled once.
    const QRect left(5, 7, 33, 10);
    const QRect right(38, 7, 21, 10);
    for (int percent : ZoomSteps::All()) {
        const QRect a = WindowZoom::Scaled(left, percent);
        const QRect b = WindowZoom::Scaled(right, percent);
        QCOMPARE(a.right() + 1, b.left());
        QCOMPARE(WindowZoom::Scaled(QRect(0, 0, 433, 249), percent).size(), ZoomSteps::Scaled({433, 249}, percent));
    }
}

void TestZoom::windowGrowsWithZoom_data()
{
    QTest::addColumn<int>("percent");
    for (int percent : ZoomSteps::All())
        QTest::addRow("%d %%", percent) << percent;
}

void TestZoom::windowGrowsWithZoom()
{
    QFETCH(int, percent);
    DialogFixture f;
    QVERIFY(Show(f));
    const QSize designed = f.dialog->size();
    const QRect box = f.paintBox()->geometry();
    const int fontPixels = f.runButton()->fontInfo().pixelSize();
    f.dialog->setZoom(percent);
    percent = Fitting(*f.dialog, percent);
    QCOMPARE(f.dialog->zoom(), percent);
    QCOMPARE(f.dialog->size(), ZoomSteps::Scaled(designed, percent));
    QCOMPARE(f.paintBox()->size(), WindowZoom::Scaled(box, percent).size());
    // The scheme keeps its designed coordinates.
    QCOMPARE(f.paintBox()->drawingSize(), box.size());
    QVERIFY2(qAbs(f.runButton()->fontInfo().pixelSize() - fontPixels * percent / 100.0) <= 1.0,
             qPrintable(QString::number(f.runButton()->fontInfo().pixelSize())));
}

void TestZoom::backToDesignedFormExactly()
{
    DialogFixture f;
    QVERIFY(Show(f));
    // The pointer away from the window: no control is drawn hovered.
    QCursor::setPos(f.dialog->geometry().topLeft() - QPoint(20, 20));
    QTest::qWait(50);
    auto zoomedAndBack = [&f] {
        // Under X11 the first picture of a page may differ from the next
        // (the track bars' ticks): the second is compared.
        f.dialog->grab();
        const QImage before = f.dialog->grab().toImage();
        f.dialog->setZoom(250);
        f.dialog->setZoom(175);
        f.dialog->resetZoom();
        // An X server confirms each size in turn, some time after it was
        // asked for, and Qt takes the window to have each size it is told
        // of: the window is back once it has kept its designed size and
        // zoom for a while.
        QElapsedTimer settled;
        settled.start();
        const auto back = [&] {
            if (f.dialog->size() != QSize(433, 249) || f.dialog->zoom() != 100)
                settled.restart();
            return settled.elapsed() >= 500;
        };
        QTRY_VERIFY_WITH_TIMEOUT(back(), 15000);
        QCOMPARE(f.dialog->size(), QSize(433, 249));
        QCOMPARE(f.dialog->zoom(), 100);
        QCoreApplication::processEvents(); // the History page's layout
        QCOMPARE(f.dialog->grab().toImage(), before);
    };
    for (QWidget *page : {f.pages()->widget(0), f.pages()->widget(1)}) {
        f.pages()->setCurrentWidget(page);
        zoomedAndBack();
        if (QTest::currentTestFailed())
            return;
    }
    // The History page, its chart showing a run.
    f.clickRun();
    for (int frame = 0; frame < 30; ++frame)
        f.stepButton()->click();
    f.pages()->setCurrentIndex(2);
    // The focus on the chart, away from the seed's field, whose cursor blinks.
    f.dialog->historyPage()->chart()->setFocus();
    QTest::qWait(100);
    zoomedAndBack();
}

void TestZoom::textsWholeAtEveryZoom_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("page");
    for (int percent : ZoomSteps::All())
        for (int page : {0, 1})
            QTest::addRow("%d %% page %d", percent, page) << percent << page;
}

namespace {

// The labels of the page in front whose text's glyphs reach another of its
// controls, as "label>control"; a text that leaves its label is "label>".
QStringList TextsReachingControls(QTabWidget &pages)
{
    QStringList reaching;
    const QWidget *shown = pages.currentWidget();
    const QList<QWidget *> controls = shown->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QLabel *label : shown->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QFontMetrics metrics = label->fontMetrics();
        QRect ink = metrics.boundingRect(label->contentsRect(), int(label->alignment()), label->text());
        ink &= QRect(ink.x(), ink.y() + metrics.ascent() - metrics.capHeight(), ink.width(),
                     metrics.capHeight() + metrics.descent());
        if (!label->rect().contains(ink))
            reaching << label->objectName() + u'>';
        const QRect onPage = ink.translated(label->mapTo(shown, QPoint(0, 0)));
        for (QWidget *other : controls) {
            if (other != label && other->isVisible() && !qobject_cast<QLabel *>(other)
                && onPage.intersects(other->geometry()))
                reaching << label->objectName() + u'>' + other->objectName();
        }
    }
    return reaching;
}

} // namespace

void TestZoom::textsWholeAtEveryZoom()
{
    // No text leaves its label or reaches a control at a zoom where it did
    // not at 100 %.
    QFETCH(int, percent);
    QFETCH(int, page);
    DialogFixture f;
    QVERIFY(Show(f));
    f.clickRun();
    f.stepButton()->click();
    f.pages()->setCurrentIndex(page);
    QCoreApplication::processEvents();
    const QStringList designed = TextsReachingControls(*f.pages());
    f.dialog->setZoom(percent);
    QCoreApplication::processEvents();
    QStringList added;
    for (const QString &reaching : TextsReachingControls(*f.pages()))
        if (!designed.contains(reaching))
            added << reaching;
    QVERIFY2(added.isEmpty(), qPrintable(added.join(u", ")));
}

void TestZoom::pageZoomedOutOfSightFitsWhenShown_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("page");
    for (int percent : {150, 400})
        for (int page : {0, 1})
            QTest::addRow("%d %% page %d", percent, page) << percent << page;
}

namespace {

// Each label of `page` by name: its place and size, and its font.
QHash<QString, QString> LabelsOf(QWidget &page)
{
    QHash<QString, QString> labels;
    for (const QLabel *label : page.findChildren<QLabel *>()) {
        const QRect box = label->geometry();
        labels.insert(label->objectName(), QStringLiteral("%1,%2 %3x%4 %5")
                                               .arg(box.x())
                                               .arg(box.y())
                                               .arg(box.width())
                                               .arg(box.height())
                                               .arg(label->font().toString()));
    }
    return labels;
}

} // namespace

void TestZoom::pageZoomedOutOfSightFitsWhenShown()
{
    // A page zoomed while another is in front shows its labels as they are
    // when it is zoomed in front.
    QFETCH(int, percent);
    QFETCH(int, page);
    const auto zoomedOn = [percent, page](int front) {
        DialogFixture f;
        if (!Show(f))
            return QHash<QString, QString>();
        f.clickRun();
        f.stepButton()->click();
        f.pages()->setCurrentIndex(front);
        QCoreApplication::processEvents();
        f.dialog->setZoom(percent);
        QCoreApplication::processEvents();
        f.pages()->setCurrentIndex(page);
        QCoreApplication::processEvents();
        return LabelsOf(*f.pages()->currentWidget());
    };
    const QHash<QString, QString> inFront = zoomedOn(page);
    QVERIFY(!inFront.isEmpty());
    QCOMPARE(zoomedOn(2), inFront);
    QCOMPARE(zoomedOn(page == 0 ? 1 : 0), inFront);
}

void TestZoom::historyTextsWholeAtEveryZoom_data()
{
    QTest::addColumn<int>("percent");
    for (int percent : ZoomSteps::All())
        QTest::addRow("%d %%", percent) << percent;
}

namespace {

// The bounds of the pixels of `area` that are of none of the `background`
// colours.
QRect InkBounds(const QImage &image, const QRect &area, const QList<QRgb> &background)
{
    QRect bounds;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!background.contains(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QString Described(const HistoryChart::DrawnText &text)
{
    const QRect &b = text.box;
    return QStringLiteral("\"%1\" at %2,%3 %4x%5").arg(text.text).arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height());
}

} // namespace

void TestZoom::historyTextsWholeAtEveryZoom()
{
    // The History chart's texts grow with the zoom, drawn whole inside the
    // chart, clear of its panels and of each other; the legend shows every
    // item; the why-text below is shown whole, or scrolls with its bar.
    QFETCH(int, percent);
    DialogFixture f;
    QVERIFY(ShowHistoryAfterSteps(f, 30));
    HistoryChart *chart = f.dialog->historyPage()->chart();
    QHash<QString, QSize> designed;
    for (const HistoryChart::DrawnText &text : chart->drawnTexts())
        designed.insert(text.text, text.box.size());
    f.dialog->setZoom(percent);
    percent = f.dialog->zoom();
    QCoreApplication::processEvents();
    QCOMPARE(chart->zoom(), percent / 100.0);

    const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QList<QRgb> background{chart->palette().color(QPalette::Window).rgb(),
                                 chart->palette().color(QPalette::Base).rgb()};
    const QList<QRect> panels{chart->thresholdArea(), chart->countArea(), chart->swRow(), chart->obRow()};
    const QVector<HistoryChart::DrawnText> texts = chart->drawnTexts();
    int legendItems = 0;
    for (int i = 0; i < texts.size(); ++i) {
        const HistoryChart::DrawnText &text = texts[i];
        const QRect &box = text.box;
        QVERIFY2(chart->rect().contains(box), qPrintable(Described(text)));
        for (const QRect &panel : panels)
            QVERIFY2(!box.intersects(panel), qPrintable(Described(text)));
        // Boxes rounded out to whole pixels may share their last row or
        // column, no more.
        for (int j = i + 1; j < texts.size(); ++j)
            QVERIFY2(!box.adjusted(0, 0, -1, -1).intersects(texts[j].box),
                     qPrintable(Described(text) + u' ' + Described(texts[j])));
        // Drawn there, taking most of its box ...
        const QRect ink = InkBounds(image, box, background);
        QVERIFY2(ink.height() >= box.height() * 3 / 4 && ink.width() >= box.width() * 3 / 4,
                 qPrintable(Described(text) + QStringLiteral(", ink %1x%2").arg(ink.width()).arg(ink.height())));
        // ... at the zoom's size (give or take a pixel of the chart's, where
        // the font's hinting is given up, and the rounding to whole pixels).
        QVERIFY2(designed.contains(text.text), qPrintable(Described(text)));
        const QSize atHundred = designed.value(text.text);
        QVERIFY2(qAbs(box.height() - atHundred.height() * percent / 100.0) <= percent / 100.0 + 2,
                 qPrintable(Described(text) + QStringLiteral(", at 100 % %1 high").arg(atHundred.height())));
        if (box.bottom() < chart->thresholdArea().top()) {
            QVERIFY2(chart->legendArea().contains(box), qPrintable(Described(text)));
            ++legendItems;
        }
    }
    // The legend's six items, "trained" the last.
    QCOMPARE(legendItems, 6);
    QVERIFY(std::any_of(texts.begin(), texts.end(), [&](const HistoryChart::DrawnText &text) {
        return text.text == QStringLiteral("trained") && chart->legendArea().contains(text.box);
    }));

    auto *why = f.get<WrappedText>("WhyText");
    QVERIFY(why->text().startsWith(QStringLiteral("Frame 30: ")));
    if (why->scrolls())
        QVERIFY(why->scrollBar()->isVisible());
    else
        QVERIFY2(why->height() >= why->heightForText(why->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(why->height()).arg(why->heightForText(why->width()))));
    QVERIFY(!why->geometry().intersects(chart->geometry()));
    QVERIFY(f.dialog->historyPage()->rect().contains(why->geometry()));
}

void TestZoom::chosenFrameStaysInViewThroughZoom()
{
    // A frame chosen on the History chart stays on the chart through every
    // zoom step, up to 400 % and back.
    DialogFixture f;
    QVERIFY(ShowHistoryAfterSteps(f, 120));
    HistoryPage *page = f.dialog->historyPage();
    const HistoryView &view = page->chart()->view();
    const auto inView = [&](int64_t frame) {
        const HistoryView::ColumnRange columns = view.ColumnsOf(frame);
        return columns.left >= 0 && columns.left < view.Columns();
    };
    for (const int64_t chosen : {int64_t{112}, int64_t{60}, int64_t{3}}) {
        page->choose(chosen);
        QCoreApplication::processEvents();
        QVERIFY(inView(chosen));
        QList<int> percents = ZoomSteps::All();
        for (int i = percents.size() - 2; i >= 0; --i)
            percents.append(percents[i]);
        for (const int percent : percents) {
            f.dialog->setZoom(percent);
            QCoreApplication::processEvents();
            QVERIFY2(inView(chosen), qPrintable(QStringLiteral("frame %1 at %2 %: frames %3 to %4 shown")
                                                    .arg(chosen)
                                                    .arg(percent)
                                                    .arg(view.FirstVisible())
                                                    .arg(view.FirstVisible() + view.VisibleFrames() - 1)));
            QCOMPARE(page->chosenFrame(), chosen);
        }
    }
}

void TestZoom::schemeDrawnAtZoomPixels()
{
    DialogFixture f;
    QVERIFY(Show(f));
    f.clickRun();
    f.paintBox()->paintIfDue();
    const QImage designed = f.paintBox()->image();
    f.dialog->setZoom(300);
    QVERIFY(f.dialog->zoom() > 100);
    f.paintBox()->paintIfDue();
    const QImage image = f.paintBox()->image();
    // The box's own device pixels, the zoom times the designed ones ...
    QCOMPARE(image.size(), f.paintBox()->size() * f.paintBox()->devicePixelRatioF());
    QCOMPARE(image.devicePixelRatio(), f.dialog->zoom() / 100.0 * f.paintBox()->devicePixelRatioF());
    // ... drawn afresh, not the designed picture enlarged.
    const QImage enlarged = designed.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QVERIFY(enlarged.convertToFormat(QImage::Format_RGB32) != image.convertToFormat(QImage::Format_RGB32));
}

void TestZoom::schemeAtTwiceEqualsRatioTwo()
{
    // The scheme at 200 % on a screen of ratio 1 is the scheme at 100 % on a
    // screen of ratio 2: one run of this test under QT_SCALE_FACTOR=2 keeps
    // its picture, the other compares with it.
    const QString kept = qEnvironmentVariable("VELMORA_RATIO_TWO_SCHEME");
    if (kept.isEmpty())
        QSKIP("run by CTest with a picture to keep or compare");
    DialogFixture f;
    QVERIFY(Show(f));
    f.clickRun();
    for (int frame = 0; frame < 40; ++frame)
        f.stepButton()->click();
    const bool ratioTwo = f.dialog->devicePixelRatioF() == 2.0;
    if (!ratioTwo) {
        QCOMPARE(f.dialog->devicePixelRatioF(), 1.0);
        f.dialog->setZoom(200);
        QCOMPARE(f.dialog->zoom(), 200);
    }
    f.paintBox()->paintIfDue();
    f.dialog->DrawScheme();
    for (int frame = 0; frame < 40; ++frame)
        f.stepButton()->click();
    KeepOrCompare(f.paintBox()->image(), kept, ratioTwo);
}

void TestZoom::chartAtTwiceEqualsRatioTwo()
{
    // The History chart at 200 % on a screen of ratio 1 is the chart at
    // 100 % on a screen of ratio 2, as the scheme is.
    const QString kept = qEnvironmentVariable("VELMORA_RATIO_TWO_CHART");
    if (kept.isEmpty())
        QSKIP("run by CTest with a picture to keep or compare");
    DialogFixture f;
    QVERIFY(Show(f));
    f.clickRun();
    for (int frame = 0; frame < 40; ++frame)
        f.stepButton()->click();
    HistoryChart chart(f.dialog->history());
    const bool ratioTwo = chart.devicePixelRatioF() == 2.0;
    if (ratioTwo) {
        chart.resize(318, 111);
    } else {
        QCOMPARE(chart.devicePixelRatioF(), 1.0);
        chart.setZoom(2.0);
        chart.resize(636, 222);
    }
    chart.refresh();
    chart.view().Select(30);
    const QImage image = chart.grab().toImage();
    QCOMPARE(image.size(), QSize(636, 222));
    KeepOrCompare(image, kept, ratioTwo);
}

void TestZoom::keysStepThroughZoom()
{
    DialogFixture f;
    QVERIFY(Show(f));
    if (!f.dialog->isActiveWindow())
        QSKIP("the window has no focus here: its keys cannot reach it");
    f.scrollBar("ScrollBar3")->setFocus();
    QTest::keyClick(f.dialog.get(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(f.dialog->zoom(), 125);
    QTest::keyClick(f.dialog.get(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(f.dialog->zoom(), 150);
    QTest::keyClick(f.dialog.get(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(f.dialog->zoom(), 125);
    QTest::keyClick(f.dialog.get(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(f.dialog->zoom(), 100);
    // The slider that had the focus was not moved by the keys.
    QCOMPARE(f.scrollBar("ScrollBar3")->value(), 5);
    // The button by the tabs shows the zoom and offers the same.
    auto *button = f.dialog->findChild<QToolButton *>();
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("100 %"));
    button->click();
    auto *menu = f.dialog->findChild<QMenu *>(QStringLiteral("ZoomMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(menu->actions().size() >= 4);
    menu->actions().first()->trigger();
    menu->close();
    QCOMPARE(f.dialog->zoom(), 125);
    QCOMPARE(button->text(), QStringLiteral("125 %"));
}

void TestZoom::largerWindowZoomsContents_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("percent");
    QTest::newRow("a little larger") << QSize(500, 300) << 100;
    QTest::newRow("twice and more") << QSize(900, 520) << 200;
    QTest::newRow("wide, not tall") << QSize(1700, 400) << 150;
}

void TestZoom::largerWindowZoomsContents()
{
    QFETCH(QSize, size);
    QFETCH(int, percent);
    DialogFixture f;
    QVERIFY(Show(f));
    f.dialog->resize(size);
    QTRY_COMPARE(f.dialog->size(), size);
    QCOMPARE(f.dialog->zoom(), percent);
    // The form lies in the middle of the window.
    const QRect form = f.get<QWidget>("Panel1")->geometry().united(f.get<QWidget>("Panel2")->geometry());
    QVERIFY(QRect(QPoint(0, 0), size).contains(form));
    const QSize formSize = ZoomSteps::Scaled({433, 249}, percent);
    QVERIFY(qAbs(form.left() - (size.width() - formSize.width()) / 2) <= 1);
}

void TestZoom::eachStepShowsItsZoom()
{
    // A window manager may give the window a logical pixel less than each
    // step asked for: at a fractional scale factor, where that is less than
    // a device pixel (openbox gives 974 x 560 for 150 % at 1.5), the form
    // keeps the step; at a whole one the form no longer fits and takes the
    // step below.
    DialogFixture f;
    QVERIFY(Show(f));
    const qreal ratio = f.dialog->devicePixelRatioF();
    const bool fractional = ratio != std::floor(ratio);
    for (const int percent : ZoomSteps::All()) {
        if (percent == ZoomSteps::All().first())
            continue;
        f.dialog->setZoom(percent);
        if (f.dialog->zoom() != percent)
            continue; // larger than this screen
        const QSize short_ = ZoomSteps::Scaled({433, 249}, percent) - QSize(1, 1);
        f.dialog->resize(short_);
        QTRY_COMPARE(f.dialog->size(), short_);
        const int expected = fractional ? percent : ZoomSteps::Smaller(percent);
        QVERIFY2(f.dialog->zoom() == expected,
                 qPrintable(QStringLiteral("%1 % asked for, %2 % shown in a window of %3 x %4 at ratio %5")
                                .arg(percent)
                                .arg(f.dialog->zoom())
                                .arg(short_.width())
                                .arg(short_.height())
                                .arg(ratio)));
    }
}

void TestZoom::runGoesOnThroughZoom()
{
    DialogFixture f;
    QVERIFY(Show(f));
    f.clickRun();
    f.stepButton()->click();
    const int frames = f.simulation().State.Frames;
    f.dialog->setZoom(200);
    f.stepButton()->click();
    QCOMPARE(f.simulation().State.Frames, frames + 1);
    QCOMPARE(f.label("Label12")->text(), QString::number(f.simulation().State.Frames));
}

void TestZoom::zoomStepDrawsTheSchemeOnce_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("larger") << 100 << 125;
    QTest::newRow("larger, to the largest") << 300 << 400;
    QTest::newRow("smaller") << 200 << 150;
}

void TestZoom::zoomStepDrawsTheSchemeOnce()
{
    // The scheme is drawn afresh at the new size, once: the parts of the
    // window that an X server exposes as the window grows have been painted
    // with it, and ask for no second drawing.
    QFETCH(int, from);
    QFETCH(int, to);
    DialogFixture f;
    QVERIFY(Show(f));
    f.clickRun();
    f.stepButton()->click();
    f.dialog->setZoom(from);
    if (f.dialog->zoom() != from || Fitting(*f.dialog, to) != to)
        QSKIP("the screen holds no window at that zoom");
    QTRY_COMPARE(f.dialog->size(), ZoomSteps::Scaled(QSize(433, 249), from));
    QTRY_VERIFY(!f.paintBox()->platformPaintDue());
    QTest::qWait(200);
    QSignalSpy drawings(f.paintBox(), &SchemePaintBox::paint);
    f.dialog->setZoom(to);
    QTRY_COMPARE(f.dialog->size(), ZoomSteps::Scaled(QSize(433, 249), to));
    QTRY_COMPARE(drawings.count(), 1);
    QTest::qWait(300);
    QCOMPARE(drawings.count(), 1);
}

void TestZoom::neverLargerThanTheScreen()
{
    // Asked for more than its screen holds, the window takes the largest
    // zoom that fits, frame included.
    DialogFixture f;
    QVERIFY(Show(f));
    f.dialog->setZoom(400);
    const QRect area = f.dialog->screen()->availableGeometry();
    const QSize frame = f.dialog->frameGeometry().size() - f.dialog->geometry().size();
    QVERIFY(f.dialog->size().width() + frame.width() <= area.width());
    QVERIFY(f.dialog->size().height() + frame.height() <= area.height());
    QCOMPARE(f.dialog->zoom(), ZoomSteps::LargestFitting(QSize(433, 249), area.size() - frame));
}

void TestZoom::fullScreenEntryFollowsTheWindow()
{
    DialogFixture f;
    QVERIFY(Show(f));
    QAction *fullScreen = nullptr;
    for (QAction *action : f.dialog->actions())
        if (action->text() == QStringLiteral("Full screen"))
            fullScreen = action;
    QVERIFY(fullScreen);
    QVERIFY(fullScreen->isCheckable());
    QVERIFY(!fullScreen->isChecked());
    fullScreen->trigger();
    QTRY_VERIFY(f.dialog->isFullScreen());
    QVERIFY(fullScreen->isChecked());
    // Full screen ended by someone else (a window manager): the entry says so.
    f.dialog->showNormal();
    QTRY_VERIFY(!f.dialog->isFullScreen());
    QVERIFY(!fullScreen->isChecked());
    fullScreen->trigger();
    QTRY_VERIFY(f.dialog->isFullScreen());
    QVERIFY(fullScreen->isChecked());
    fullScreen->trigger();
    QTRY_VERIFY(!f.dialog->isFullScreen());
    QVERIFY(!fullScreen->isChecked());
}

void TestZoom::leavingFullScreenKeepsTheSizeBefore()
{
    // As the window leaves full screen the window system may hand it back
    // smaller than it was (Qt 6.4 on Wayland can take the decorations off the
    // size it is given back): the window asks again for its size from
    // before, and its zoom follows.
    DialogFixture f;
    QVERIFY(Show(f));
    f.dialog->setZoom(125);
    QTRY_COMPARE(f.dialog->zoom(), 125);
    const QSize before = f.dialog->size();
    f.dialog->toggleFullScreen();
    QTRY_VERIFY(f.dialog->isFullScreen());
    f.dialog->toggleFullScreen();
    QTRY_VERIFY(!f.dialog->isFullScreen());
    QTRY_COMPARE(f.dialog->size(), before);
    f.dialog->resize(before - QSize(6, 33));
    QTRY_COMPARE(f.dialog->size(), before);
    QCOMPARE(f.dialog->zoom(), 125);
}

QTEST_MAIN(TestZoom)
void TestZoom::menusFollowTheZoom()
{
    // The menu of a page's background and the zoom button's are written at
    // the window's zoom, whether made at that zoom or at another, and at
    // 100 % as any menu of the application.
    DialogFixture f;
    QVERIFY(Show(f));
    QWidget *page = f.get<QWidget>("TabSheet1");
    const auto opened = [&](bool background) -> QMenu * {
        if (background) {
            const QPoint spot(2, page->height() - 2);
            QContextMenuEvent click(QContextMenuEvent::Mouse, spot, page->mapToGlobal(spot));
            QCoreApplication::sendEvent(page, &click);
        } else {
            f.dialog->findChild<QToolButton *>()->click();
        }
        auto *menu = f.dialog->findChild<QMenu *>(background ? QStringLiteral("BackgroundMenu")
                                                             : QStringLiteral("ZoomMenu"));
        if (!menu || !QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return nullptr;
        return menu;
    };
    const QMenu plain;
    const int plainPixels = QFontInfo(plain.font()).pixelSize();
    for (const bool background : {true, false}) {
        // Made at 200 %.
        f.dialog->setZoom(200);
        QCOMPARE(f.dialog->zoom(), 200);
        QMenu *menu = opened(background);
        QVERIFY(menu);
        const int height200 = menu->sizeHint().height();
        const int pixels200 = QFontInfo(menu->font()).pixelSize();
        menu->close();
        f.dialog->setZoom(100);
        QCOMPARE(f.dialog->zoom(), 100);
        menu = opened(background);
        QVERIFY(menu);
        const int height100 = menu->sizeHint().height();
        QCOMPARE(QFontInfo(menu->font()).pixelSize(), plainPixels);
        menu->close();
        f.dialog->setZoom(400);
        QCOMPARE(f.dialog->zoom(), 400);
        menu = opened(background);
        QVERIFY(menu);
        const int height400 = menu->sizeHint().height();
        const int pixels400 = QFontInfo(menu->font()).pixelSize();
        menu->close();
        f.dialog->setZoom(100);
        const QString sizes = QStringLiteral("menu %1 high at 100 %, %2 at 200 %, %3 at 400 %; its font %4, %5 and %6 px")
                                  .arg(height100).arg(height200).arg(height400).arg(plainPixels).arg(pixels200).arg(pixels400);
        QVERIFY2(pixels200 >= 2 * plainPixels - 1 && pixels400 >= 4 * plainPixels - 2, qPrintable(sizes));
        QVERIFY2(height200 > 3 * height100 / 2 && height400 > 5 * height100 / 2, qPrintable(sizes));
    }
}

void TestZoom::experimentPageFollowsTheZoom()
{
    // The Experiment page zoomed after it was built is, control for control,
    // the page built at that zoom, its texts in the same sizes; and its
    // margins and the room between its rows grow with the zoom, as the
    // controls do.
    const auto shownAt = [](DialogFixture &f, int builtAt, int shownAt) -> QWidget * {
        if (!Show(f))
            return nullptr;
        f.dialog->setZoom(builtAt);
        f.pages()->setCurrentWidget(f.get<QWidget>("TabSheet4"));
        f.dialog->setZoom(shownAt);
        QWidget *page = f.dialog->findChild<QWidget *>(QStringLiteral("ExperimentPage"));
        if (page && !QTest::qWaitFor([page] { return page->isVisible(); }))
            return nullptr;
        QCoreApplication::processEvents();
        return page;
    };
    DialogFixture builtAtDesigned, zoomedLater, builtZoomed;
    QWidget *designed = shownAt(builtAtDesigned, 100, 100);
    QWidget *later = shownAt(zoomedLater, 100, 400);
    QWidget *zoomed = shownAt(builtZoomed, 400, 400);
    QVERIFY(designed && later && zoomed);
    QCOMPARE(zoomedLater.dialog->zoom(), 400);
    QCOMPARE(later->size(), zoomed->size());
    int compared = 0;
    for (const QWidget *control : zoomed->findChildren<QWidget *>()) {
        // The page's own controls, each named once (not the parts Qt names
        // alike inside each spin box).
        if (control->objectName().isEmpty() || !control->isVisible()
            || zoomed->findChildren<QWidget *>(control->objectName()).size() != 1)
            continue;
        const QWidget *same = later->findChild<QWidget *>(control->objectName());
        QVERIFY2(same, qPrintable(control->objectName()));
        const QString name = control->objectName();
        QVERIFY2(QFontInfo(same->font()).pixelSize() == QFontInfo(control->font()).pixelSize(), qPrintable(name));
        // The save's panel and the progress text below it are left out: the
        // panel's empty status line is as high as a line of the font it had
        // when the panel was first laid out.
        const QWidget *savePanel = zoomed->findChild<QWidget *>(QStringLiteral("SavePanel"));
        if (name == QLatin1String("ExperimentProgress") || control == savePanel || savePanel->isAncestorOf(control))
            continue;
        QVERIFY2(same->geometry() == control->geometry(),
                 qPrintable(QStringLiteral("%1: %2, %3 %4x%5 zoomed later, %6, %7 %8x%9 built zoomed")
                                .arg(name).arg(same->x()).arg(same->y()).arg(same->width()).arg(same->height())
                                .arg(control->x()).arg(control->y()).arg(control->width()).arg(control->height())));
        ++compared;
    }
    QVERIFY(compared > 10);
    // Between two rows of the settings, and the first row's distance from
    // the page's top.
    const auto gap = [](QWidget *page) {
        const QWidget *runs = page->findChild<QWidget *>(QStringLiteral("ExperimentRuns"));
        const QWidget *measure = page->findChild<QWidget *>(QStringLiteral("ExperimentMeasure"));
        return measure->mapTo(page, QPoint()).y() - runs->mapTo(page, QPoint(0, runs->height())).y();
    };
    const auto top = [](QWidget *page) {
        return page->findChild<QWidget *>(QStringLiteral("ExperimentSwept"))->mapTo(page, QPoint()).y();
    };
    const QString room = QStringLiteral("rows %1 px apart at 100 %, %2 at 400 %; the first %3 px from the top, then %4")
                             .arg(gap(designed)).arg(gap(zoomed)).arg(top(designed)).arg(top(zoomed));
    QVERIFY2(gap(designed) > 0 && gap(zoomed) >= 4 * gap(designed) - 1, qPrintable(room));
    QVERIFY2(top(designed) > 0 && top(zoomed) >= 4 * top(designed) - 2, qPrintable(room));
}

#include "tst_zoom.moc"
