#include "DialogFixture.h"
#include "SchemeTextCheck.h"
#include "TestSupport.h"

#include "scheme/SchemeCanvas.h"
#include "scheme/SchemePaintBox.h"
#include "scheme/SchemePalette.h"
#include "simulation/SimState.h"
#include "simulation/SimulationParameters.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

using namespace SchemePalette;

namespace {

// The texts that one frame wrote, by position.
struct FrameTexts {
    QList<CanvasText> all;
    CanvasText at(QPoint p) const
    {
        for (const CanvasText &t : all)
            if (t.position == p)
                return t;
        return {};
    }
};


QRgb mCellColor(SchemePaintBox *box, int cell)
{
    return box->image().pixel(193 - 10 * cell + 4, 66);
}

QRgb lCellColor(SchemePaintBox *box, int cell)
{
    return box->image().pixel(193 - 10 * cell + 4, 130);
}

} // namespace

class TestFrameDisplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void scriptedFrames();
    void firstFrameWithDesignedValues();
    void switchSignalAndRead_outs();
    void fontColourLeftForDirectRedraw();
    void inputDigitsStayUntilPlatformPaint();
    void repaintShowsTheLastFrame_data();
    void repaintShowsTheLastFrame();
    void repaintBeforeAnyRun();
    void platformPaintPaintsOnce();
    void repaintWithLatchedOutputBeeps();
    void frameTextsKeepClearOfLines_data();
    void frameTextsKeepClearOfLines();

private:
    // Shows the dialog, starts a run and lets the page's first paint happen.
    void startRun(DialogFixture &f);
    // One timed frame, with the texts that it wrote.
    FrameTexts step(DialogFixture &f);
};

void TestFrameDisplay::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestFrameDisplay::startRun(DialogFixture &f)
{
    QVERIFY(f.showAndActivate());
    f.clickRun();
    QCoreApplication::processEvents();
    f.paintBox()->paintIfDue();
    QVERIFY(!f.paintBox()->platformPaintDue());
}

FrameTexts TestFrameDisplay::step(DialogFixture &f)
{
    FrameTexts texts;
    f.paintBox()->canvas().setTextLog(&texts.all);
    f.dialog->Timer1Timer();
    f.paintBox()->canvas().setTextLog(nullptr);
    return texts;
}

void TestFrameDisplay::scriptedFrames()
{
    DialogFixture f;
    f.trackBar("TrackBar1")->setValue(100); // every input is 1: every frame fires
    f.trackBar("TrackBar2")->setValue(0);   // never Sw
    startRun(f);
    SchemePaintBox *box = f.paintBox();
    for (int cell = 1; cell <= 5; ++cell)
        QCOMPARE(mCellColor(box, cell), DimGreen);

    const QStringList thresholds{"1", "0,9", "0,8", "0,8", "0,8", "0,8"};
    for (int frame = 1; frame <= 12; ++frame) {
        const FrameTexts t = step(f);
        QCOMPARE(f.label("Label12")->text(), QString::number(frame));
        QCOMPARE(f.label("Label16")->text(), QStringLiteral("5"));

        // b fires every frame; the M cell of this firing lights up to N = M.
        QCOMPARE(t.at({57, 49}).text, QStringLiteral("b=1"));
        QCOMPARE(t.at({57, 49}).color, QColor(Red));
        QCOMPARE(t.at({158, 34}).text, QStringLiteral("N=%1").arg(frame));
        QCOMPARE(t.at({158, 34}).color, QColor(Red));
        for (int cell = 1; cell <= 5; ++cell)
            QCOMPARE(mCellColor(box, cell), cell > 5 - frame ? LitGreen : DimGreen);

        // From the sixth firing on the neuron is trained: c, Z, L cells, Ob.
        const bool trained = frame > 5;
        const int z = trained ? frame - 5 : 0;
        QCOMPARE(t.at({195, 49}).text, trained ? QStringLiteral("c=1") : QStringLiteral("c=0"));
        QCOMPARE(t.at({195, 49}).color, QColor(trained ? Red : DarkBlue));
        QCOMPARE(t.at({158, 103}).text, QStringLiteral("Z=%1").arg(z));
        QCOMPARE(t.at({158, 103}).color, QColor(trained ? Red : DarkBlue));
        for (int cell = 1; cell <= 5; ++cell)
            QCOMPARE(lCellColor(box, cell), cell <= z ? LitGreen : DimGreen);
        QCOMPARE(t.at({261, 39}).text, trained ? QStringLiteral("Ob=1") : QStringLiteral("Ob=0"));
        QCOMPARE(t.at({261, 39}).color, QColor(trained ? Red : DarkBlue));
        QCOMPARE(f.beeper.count, trained ? frame - 5 : 0);

        // Swf once Z exceeds L.
        QCOMPARE(t.at({25, 134}).text, z > 5 ? QStringLiteral("Swf=1") : QStringLiteral("Swf=0"));
        QCOMPARE(t.at({25, 134}).color, QColor(z > 5 ? Red : DarkBlue));

        QCOMPARE(f.label("Label14")->text(), thresholds.value(frame - 1, QStringLiteral("0,7")));
    }
}

void TestFrameDisplay::firstFrameWithDesignedValues()
{
    DialogFixture f;
    startRun(f);
    const FrameTexts t = step(f);
    const SimState &s = f.simulation().State;

    // Sw first, then Ob, the five input digits, b, N, c, Z, Swf.
    QStringList order;
    for (const CanvasText &text : t.all)
        order << text.text;
    QCOMPARE(order.size(), 12);
    QCOMPARE(order[0], s.Sw ? QStringLiteral("Sw=1") : QStringLiteral("Sw=0"));
    QCOMPARE(t.all[0].position, QPoint(260, 4));
    QCOMPARE(order[1], QStringLiteral("Ob=0"));
    const QList<int> heights{34, 47, 60, 72, 85};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(t.all[2 + i].position, QPoint(1, heights[i]));
        QCOMPARE(t.all[2 + i].text, QString::number(s.Inputs[i + 1]));
        QCOMPARE(t.all[2 + i].color, QColor(DarkBlue));
    }
    const bool fired = s.Ones == 5;
    QCOMPARE(order[7], fired ? QStringLiteral("b=1") : QStringLiteral("b=0"));
    QCOMPARE(order[8], fired ? QStringLiteral("N=1") : QStringLiteral("N=0"));
    QCOMPARE(order.mid(9), QStringList({"c=0", "Z=0", "Swf=0"}));
    QCOMPARE(mCellColor(f.paintBox(), 5), fired ? LitGreen : DimGreen);
    QCOMPARE(f.label("Label14")->text(), QStringLiteral("1"));
    QCOMPARE(f.label("Label12")->text(), QStringLiteral("1"));
    QCOMPARE(f.label("Label16")->text(), QString::number(s.Ones));
    QCOMPARE(f.beeper.count, 0);
}

void TestFrameDisplay::switchSignalAndRead_outs()
{
    DialogFixture f;
    f.trackBar("TrackBar2")->setValue(100); // Sw every frame
    f.trackBar("TrackBar1")->setValue(1);
    startRun(f);
    const FrameTexts t = step(f);
    QCOMPARE(t.at({260, 4}).text, QStringLiteral("Sw=1"));
    QCOMPARE(t.at({260, 4}).color, QColor(Red));
    QCOMPARE(f.label("Label16")->text(), QString::number(f.simulation().State.Ones));
    // The read-outs grow with their texts.
    QLabel *frames = f.label("Label12");
    for (int i = 0; i < 20; ++i)
        step(f);
    QCOMPARE(frames->text(), QStringLiteral("21"));
    QVERIFY(frames->width() >= frames->sizeHint().width());
}

void TestFrameDisplay::fontColourLeftForDirectRedraw()
{
    DialogFixture f;
    f.trackBar("TrackBar1")->setValue(100);
    f.trackBar("TrackBar2")->setValue(0);
    startRun(f);
    for (int i = 0; i < 11; ++i)
        step(f); // the last frame writes "Swf=1" in red
    f.clickRun(); // Stop

    QList<CanvasText> redraw;
    f.paintBox()->canvas().setTextLog(&redraw);
    f.clickRun(); // Run: a direct redraw, in the font colour the frame left
    QVERIFY(!redraw.isEmpty());
    for (const CanvasText &t : redraw)
        QCOMPARE(t.color, QColor(Red));
    QCOMPARE(f.beeper.count, 6 + 1); // the redraw shows the last Ob = 1 again

    // A platform paint puts the paint box's own font colour back.
    redraw.clear();
    f.pages()->setCurrentIndex(0);
    f.pages()->setCurrentIndex(1);
    f.paintBox()->paintIfDue();
    f.paintBox()->canvas().setTextLog(nullptr);
    QVERIFY(!redraw.isEmpty());
    const QColor windowText = f.paintBox()->palette().color(QPalette::WindowText);
    for (const CanvasText &t : redraw)
        QCOMPARE(t.color, windowText);
}

void TestFrameDisplay::inputDigitsStayUntilPlatformPaint()
{
    DialogFixture f;
    startRun(f);
    step(f);
    const QRect digits(1, 34, 7, 11); // the first input's digit
    QVERIFY(countPixels(f.paintBox()->image(), digits, DarkBlue) > 0);

    f.clickRun(); // Stop
    f.scrollBar("ScrollBar3")->setValue(2);
    f.clickRun(); // Run with n = 2: the redraw does not clear left of the frame
    QCOMPARE(f.simulation().Parameters.InputCount, 2);
    QVERIFY(countPixels(f.paintBox()->image(), digits, DarkBlue) > 0);
    QVERIFY(countPixels(f.paintBox()->image(), QRect(9, 40, 1, 1), DarkBlue) == 1); // old stub

    f.pages()->setCurrentIndex(0);
    f.pages()->setCurrentIndex(1);
    f.paintBox()->paintIfDue();
    QCOMPARE(countPixels(f.paintBox()->image(), digits, DarkBlue), 0);
    QCOMPARE(countPixels(f.paintBox()->image(), QRect(9, 40, 1, 1), DarkBlue), 0);
    QCOMPARE(countPixels(f.paintBox()->image(), QRect(9, 56, 1, 1), DarkBlue), 1); // n = 2 stub
}

void TestFrameDisplay::repaintShowsTheLastFrame_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("paused by Step") << false;
    QTest::newRow("stopped") << true;
}

void TestFrameDisplay::repaintShowsTheLastFrame()
{
    // A repaint that is not a Run's redraw (here: to History and back)
    // shows the last frame whole, its input digits included, whether the
    // run is paused or stopped.
    QFETCH(bool, stopped);
    DialogFixture f;
    f.trackBar("TrackBar1")->setValue(70);
    startRun(f);
    for (int i = 0; i < 4; ++i)
        step(f);
    f.stepButton()->click(); // pauses
    if (stopped)
        f.clickRun();
    const QImage shown = f.paintBox()->image().copy();
    const QRect digits(1, 34, 7, 11); // the first input's digit
    QVERIFY(countPixels(shown, digits, DarkBlue) > 0);

    QTest::keyClick(f.dialog.get(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(f.pages()->currentIndex(), 2);
    QTest::keyClick(f.dialog.get(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.pages()->currentIndex(), 1);
    QVERIFY(f.paintBox()->platformPaintDue());
    f.paintBox()->paintIfDue();
    QCOMPARE(countPixels(f.paintBox()->image(), digits, DarkBlue), countPixels(shown, digits, DarkBlue));
    QVERIFY(f.paintBox()->image() == shown);
}

namespace {

// Counts the paint events a widget receives.
class PaintCount final : public QObject {
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TestFrameDisplay::platformPaintPaintsOnce()
{
    // A platform paint redraws the scheme and its last frame in that one
    // paint: the redraw asks for no second one, which would paint and send
    // the whole box again.
    DialogFixture f;
    startRun(f);
    for (int i = 0; i < 4; ++i)
        step(f);
    f.stepButton()->click(); // pauses
    QTest::qWait(50);
    PaintCount count(f.paintBox());
    f.paintBox()->requestPlatformPaint();
    QTRY_COMPARE(count.paints, 1);
    QTest::qWait(100);
    QCOMPARE(count.paints, 1);
    QVERIFY(!f.paintBox()->platformPaintDue());
}

void TestFrameDisplay::repaintBeforeAnyRun()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    QList<CanvasText> texts;
    f.paintBox()->canvas().setTextLog(&texts);
    f.pages()->setCurrentIndex(1);
    f.paintBox()->paintIfDue();
    f.paintBox()->canvas().setTextLog(nullptr);

    const SimulationParameters &p = f.simulation().Parameters;
    QCOMPARE(p.InputCount, 5);
    QCOMPARE(p.M, 5);
    QCOMPARE(p.L, 5);
    QCOMPARE(p.PauseMs, 0); // nothing else was read
    QVERIFY(!f.simulation().State.Neuron);
    QStringList shown;
    for (const CanvasText &t : texts)
        shown << t.text;
    QCOMPARE(shown, QStringList({"R", "Tg", "b=0", "c=0", "N=0", "Z=0", "Ob=0", "Sw=0", "Swf=0"}));
    for (int cell = 1; cell <= 5; ++cell) {
        QCOMPARE(mCellColor(f.paintBox(), cell), DimGreen);
        QCOMPARE(lCellColor(f.paintBox(), cell), DimGreen);
    }
    QCOMPARE(f.beeper.count, 0);
}

void TestFrameDisplay::repaintWithLatchedOutputBeeps()
{
    DialogFixture f;
    f.trackBar("TrackBar1")->setValue(100);
    f.trackBar("TrackBar2")->setValue(0);
    startRun(f);
    for (int i = 0; i < 6; ++i)
        step(f);
    QCOMPARE(f.simulation().State.Ob, 1);
    QCOMPARE(f.beeper.count, 1);
    f.pages()->setCurrentIndex(0);
    f.pages()->setCurrentIndex(1);
    f.paintBox()->paintIfDue();
    QCOMPARE(f.beeper.count, 2);
}

void TestFrameDisplay::frameTextsKeepClearOfLines_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("l");
    for (int n : {2, 11})
        for (int m : {1, 20})
            for (int l : {1, 20})
                QTest::addRow("n=%d, M=%d, L=%d", n, m, l) << n << m << l;
    QTest::newRow("designed") << 5 << 5 << 5;
}

void TestFrameDisplay::frameTextsKeepClearOfLines()
{
    QFETCH(int, n);
    QFETCH(int, m);
    QFETCH(int, l);
    // Two dialogs with the same clock make the same frames: one draws its
    // texts, the other leaves them out. Neither is shown, so that no
    // platform paint comes between.
    DialogFixture drawn;
    DialogFixture bare;
    QList<CanvasText> texts;
    for (DialogFixture *f : {&drawn, &bare}) {
        f->scrollBar("ScrollBar3")->setValue(n);
        f->scrollBar("ScrollBar4")->setValue(m);
        f->scrollBar("ScrollBar5")->setValue(l);
        f->trackBar("TrackBar1")->setValue(90); // firing in most frames
        f->trackBar("TrackBar2")->setValue(30);
        f->pauseEdit()->setText(QStringLiteral("0"));
        SchemeCanvas &canvas = f->paintBox()->canvas();
        canvas.setDrawsTexts(f == &drawn);
        f->paintBox()->paintIfDue();
        if (f == &drawn)
            canvas.setTextLog(&texts); // from the Run's redraw on
        f->clickRun();
        for (int frame = 0; frame < 30; ++frame)
            f->stepButton()->click();
        // Counts of a long run.
        f->simulation().State.Neuron->N = 123456;
        f->simulation().State.Neuron->Z = 65432;
        for (int frame = 0; frame < 5; ++frame)
            f->stepButton()->click();
    }
    drawn.paintBox()->canvas().setTextLog(nullptr);
    QCOMPARE(drawn.simulation().State.Frames, 35);
    const QString fault = textFault(drawn.paintBox()->image(), bare.paintBox()->image(), texts);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(TestFrameDisplay)
#include "tst_framedisplay.moc"
