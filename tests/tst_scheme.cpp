/*
 * Draws the scheme off screen and checks it in two ways: by single pixels of the image and by the
 * log of texts the canvas fills while drawing. Most tests build a Drawn, change its state or
 * parameters, call draw() and then read at(), textAt() or the beeper's count. The scheme works on
 * the fixture's own state and beeper, so what a test sets before draw() is what the drawing shows.
 * The last test instead draws many combinations of counts and states twice, with and without
 * texts, and lets textFault judge each pair of images.
 */
#include "CountingBeeper.h"
#include "SchemeTextCheck.h"
#include "TestSupport.h"

#include "neuron/OneBasedIntArray.h"
#include "neuron/SimpleNeuron.h"
#include "scheme/Scheme.h"
#include "scheme/SchemeCanvas.h"
#include "scheme/SchemePalette.h"
#include "simulation/SimState.h"
#include "simulation/SimulationParameters.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QRgb>
#include <QString>
#include <QTest>

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

using namespace SchemePalette;

namespace {

// The coordinates in the tests below are tied to this size: row 160, the last of the image, is
// where the frame's bottom border is looked for.
constexpr int BoxWidth = 298;
constexpr int BoxHeight = 161;
constexpr QRgb ButtonFace = qRgb(239, 235, 231);
// Differs from ButtonFace on purpose, so that a pixel the scheme left alone can be told from one
// it painted in the face colour.
constexpr QRgb Background = qRgb(250, 250, 250);


// A scheme drawn once into an image the size of the paint box.
struct Drawn {
    // The parameters are taken by value, so a test has to finish its own set before handing it
    // over; later changes go through the parameters member.
    explicit Drawn(SimulationParameters p = designedParameters()) : parameters(p), scheme(parameters, state, beeper)
    {
        image = QImage(BoxWidth, BoxHeight, QImage::Format_RGB32);
        // A new QImage has undefined contents, and the tests for what lies outside the frame
        // compare with this colour.
        image.fill(Background);
    }
    // Each call makes a canvas of its own, while image and texts belong to the fixture. A second
    // call therefore draws over the result of the first.
    void draw()
    {
        SchemeCanvas canvas(&image);
        canvas.setTextLog(&texts);
        canvas.setBrushColor(QColor(ButtonFace));
        scheme.drawWhole(canvas, BoxWidth, BoxHeight, QColor(ButtonFace));
        // The pixels are read through image, not through the canvas, so whatever the canvas still
        // holds has to be written out first.
        canvas.flush();
    }
    QRgb at(int x, int y) const { return image.pixel(x, y); }
    // Gives the first logged text whose position is exactly p, and a null string when there is
    // none. Tests compare with QString() to show that nothing was written at a place.
    QString textAt(QPoint p) const
    {
        for (const CanvasText &t : texts)
            if (t.position == p)
                return t.text;
        return QString();
    }

    // Members are initialised in this order. The scheme is built from the three above it, so it
    // has to stay below them.
    SimulationParameters parameters;
    SimState state;
    CountingBeeper beeper;
    Scheme scheme;
    QImage image;
    QList<CanvasText> texts;
};

// The neuron's state in which the scheme's texts are looked at.
// Fresh: before any run. LongRun: five-digit counts, nothing firing.
// Saturated: every signal 1 and the counts at their limit.
enum class TextState { Fresh, LongRun, Saturated };

// The state's neuron for n inputs and counters of m and l cells.
void setUpState(SimState &state, TextState kind, int n, int m, int l)
{
    // Drops what an earlier use left in the state, its neuron included. Fresh stops here and is
    // thus the same default state that the "no neuron" row of counterCells draws.
    state = SimState{};
    if (kind == TextState::Fresh)
        return;
    state.Neuron = std::make_unique<SimpleNeuron>(n, m, l, 0.70f, 0.75f);
    SimpleNeuron &neuron = *state.Neuron;
    neuron.B = neuron.C = neuron.Swf = kind != TextState::LongRun;
    state.Sw = kind != TextState::LongRun;
    state.Ob = kind == TextState::LongRun ? 0 : 1;
    const bool longRun = kind == TextState::LongRun;
    // The limit is 2147483647, so the Saturated state has ten digits to place after the letter
    // where LongRun has five. Long texts are the ones most likely to reach a line.
    neuron.N = longRun ? 12345 : std::numeric_limits<int32_t>::max();
    neuron.Z = longRun ? 67890 : std::numeric_limits<int32_t>::max();
}

} // namespace

// Qt Test calls a slot once for each row that the slot of the same name with _data adds. Each call
// builds its own fixture, so no row depends on the drawing of another.
class TestScheme : public QObject {
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void inputArrows_data();
    void inputArrows();
    void counterCells_data();
    void counterCells();
    void textsWithoutNeuron();
    void textsWithNeuron();
    void substitutesDesignedCounts();
    void beepsForLatchedOutput();
    void textsKeepClearOfLines_data();
    void textsKeepClearOfLines();
};

// One pixel for each row, read from a scheme with the designed counts and a default state. Many
// rows come in pairs, one pixel on an edge and its neighbour just beyond, so that a shift by a
// single pixel is noticed. Boxes are given with right and bottom exclusive: the R box up to (54,
// 98) has its last column at 53 and its last row at 97.
void TestScheme::shapes_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QRgb>("color");
    // The frame (12, 1)-(258, 161): a 2-pixel border on x = 11..12, 256..257.
    QTest::newRow("frame left border") << 11 << 20 << DarkBlue;
    QTest::newRow("frame left border, inner") << 12 << 20 << DarkBlue;
    QTest::newRow("frame fill") << 13 << 20 << FrameFill;
    QTest::newRow("left of the frame") << 10 << 20 << Background;
    QTest::newRow("frame top") << 100 << 0 << DarkBlue;
    QTest::newRow("frame top, inner") << 100 << 1 << DarkBlue;
    QTest::newRow("below frame top") << 100 << 2 << FrameFill;
    QTest::newRow("frame right border") << 257 << 100 << DarkBlue;
    QTest::newRow("frame right border, inner") << 256 << 100 << DarkBlue;
    QTest::newRow("right of the frame") << 258 << 100 << Background;
    // With an exclusive bottom of 161 the two-pixel border covers rows 159 and 160. Row 160 is the
    // last one in the image, so there is no row below it to check.
    QTest::newRow("frame bottom") << 100 << 160 << DarkBlue;
    // Openings where lines cross the frame.
    QTest::newRow("opening for inputs") << 12 << 50 << ButtonFace;
    QTest::newRow("opening for inputs, outer") << 11 << 50 << ButtonFace;
    QTest::newRow("opening for inputs, first row") << 12 << 35 << ButtonFace;
    // Together with the row before it this fixes where the opening starts: row 34 is still border
    // and row 35 is open.
    QTest::newRow("border above the inputs' opening") << 12 << 34 << DarkBlue;
    QTest::newRow("opening for Swf") << 11 << 127 << ButtonFace;
    QTest::newRow("opening for Ob") << 257 << 53 << ButtonFace;
    QTest::newRow("opening for Sw") << 256 << 18 << ButtonFace;
    QTest::newRow("border below the Sw opening") << 257 << 24 << DarkBlue;
    // The R box (29, 34)-(54, 98).
    QTest::newRow("R box left") << 29 << 60 << DarkBlue;
    QTest::newRow("R box right") << 53 << 60 << DarkBlue;
    QTest::newRow("R box top") << 40 << 34 << DarkBlue;
    QTest::newRow("R box bottom") << 40 << 97 << DarkBlue;
    QTest::newRow("R box fill") << 45 << 60 << Pink;
    QTest::newRow("right of the R box") << 54 << 60 << FrameFill;
    // The M counter (141, 51)-(193, 81) and L counter (141, 120)-(193, 140).
    QTest::newRow("M counter left") << 141 << 60 << DarkBlue;
    QTest::newRow("M counter right") << 192 << 60 << DarkBlue;
    QTest::newRow("M counter face") << 142 << 52 << ButtonFace;
    QTest::newRow("L counter left") << 141 << 125 << Black;
    QTest::newRow("L counter top") << 160 << 120 << Black;
    QTest::newRow("L counter face") << 142 << 121 << ButtonFace;
    // The Tg box (218, 32)-(240, 82).
    QTest::newRow("Tg left") << 218 << 70 << DarkBlue;
    QTest::newRow("Tg bottom") << 230 << 81 << DarkBlue;
    QTest::newRow("Tg fill") << 230 << 70 << Teal;
    // Lines.
    QTest::newRow("R to M counter") << 100 << 66 << Black;
    QTest::newRow("M counter to Tg") << 198 << 66 << Black;
    QTest::newRow("Sw input, outside") << 270 << 20 << Black;
    QTest::newRow("Sw input, down") << 208 << 30 << Black;
    QTest::newRow("Sw input, into Tg") << 214 << 46 << Black;
    QTest::newRow("Ob output") << 245 << 56 << DarkBlue;
    QTest::newRow("Ob output, outside") << 280 << 56 << DarkBlue;
    QTest::newRow("Ob output ends before RightX") << 288 << 56 << Background;
    QTest::newRow("branch down") << 208 << 100 << Black;
    QTest::newRow("branch to L counter") << 200 << 130 << Black;
    QTest::newRow("Swf output") << 100 << 130 << Black;
    QTest::newRow("Swf output, outside") << 6 << 130 << Black;
    QTest::newRow("Swf output ends at x = 6") << 5 << 130 << Background;
    // Junction dots: dark blue inside a button-face rim.
    QTest::newRow("dot after R") << 65 << 66 << DarkBlue;
    // The line from R to the M counter runs along row 66 and is black at x = 100. Here, on the
    // same row, the rim's colour has to show instead, so the rim interrupts the line.
    QTest::newRow("dot rim after R") << 62 << 66 << ButtonFace;
    QTest::newRow("dot at the branch") << 208 << 66 << DarkBlue;
    QTest::newRow("dot on Swf") << 35 << 130 << DarkBlue;
    // Arrow heads on Ob, Sw and Swf.
    QTest::newRow("Ob arrow") << 251 << 56 << DarkBlue;
    QTest::newRow("Ob arrow rim") << 248 << 56 << ButtonFace;
    QTest::newRow("Sw arrow") << 249 << 20 << DarkBlue;
    QTest::newRow("Sw arrow rim") << 252 << 20 << ButtonFace;
    QTest::newRow("Swf arrow") << 17 << 130 << DarkBlue;
    // The Swf line is black on both sides of this point, at x = 100 and at x = 6. The row
    // therefore checks the gap that the arrow's rim leaves in the line.
    QTest::newRow("Swf arrow tip") << 12 << 130 << ButtonFace;
}

void TestScheme::shapes()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QRgb, color);
    Drawn drawn;
    drawn.draw();
    // Comparing names makes a failure print readable values such as #efebe7 in place of plain
    // numbers.
    QCOMPARE(QColor(drawn.at(x, y)).name(), QColor(color).name());
}

void TestScheme::inputArrows_data()
{
    QTest::addColumn<int>("n");
    QTest::newRow("n=2") << 2;
    QTest::newRow("n=5") << 5;
    QTest::newRow("n=11") << 11;
}

void TestScheme::inputArrows()
{
    QFETCH(int, n);
    SimulationParameters p = designedParameters();
    p.InputCount = n;
    // The count is changed before this line because Drawn copies p; a change to p afterwards would
    // not reach the scheme.
    Drawn drawn(p);
    drawn.draw();
    const OneBasedIntArray &inputY = drawn.scheme.InputY();
    QCOMPARE(inputY.size(), n);
    // The array counts from 1, so the valid indexes are 1 to n and index 0 must not be read.
    for (int i = 1; i <= n; ++i) {
        const int y = inputY[i];
        QCOMPARE(drawn.at(9, y), DarkBlue);  // the stub left of the frame
        QCOMPARE(drawn.at(8, y), Background);
        // The row is dark blue at x = 9 and again at x = 16, so the input's line has a gap where
        // it crosses the frame.
        QCOMPARE(drawn.at(11, y), ButtonFace); // the frame's opening
        QCOMPARE(drawn.at(16, y), DarkBlue);
        QCOMPARE(drawn.at(22, y - 2), DarkBlue); // arrow head
        QCOMPARE(drawn.at(22, y + 2), DarkBlue);
        QCOMPARE(drawn.at(28, y), DarkBlue);
        QCOMPARE(drawn.at(29, y), DarkBlue); // the R box's edge
    }
    // The R box spans 4 (n - 2) + 20 on either side of the middle row.
    const int halfR = 4 * (n - 2) + 20;
    // For n = 5 halfR is 4 * 3 + 20 = 32: the top edge is row 34 with frame fill in row 33, and
    // the bottom edge is row 97 with fill in row 98. For n = 11 halfR is 56 and the edges are rows
    // 10 and 121.
    QCOMPARE(drawn.at(40, 66 - halfR), DarkBlue);
    QCOMPARE(drawn.at(40, 66 - halfR - 1), FrameFill);
    QCOMPARE(drawn.at(40, 66 + halfR - 1), DarkBlue);
    QCOMPARE(drawn.at(40, 66 + halfR), FrameFill);
}

void TestScheme::counterCells_data()
{
    QTest::addColumn<bool>("withNeuron");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("z");
    QTest::addColumn<int>("litM");
    QTest::addColumn<int>("litL");
    QTest::newRow("no neuron") << false << 0 << 0 << 0 << 0;
    QTest::newRow("fresh neuron") << true << 0 << 0 << 0 << 0;
    QTest::newRow("N=1") << true << 1 << 0 << 1 << 0;
    QTest::newRow("N=3") << true << 3 << 0 << 3 << 0;
    QTest::newRow("N=M") << true << 5 << 0 << 5 << 0;
    // From here on the counts pass the number of cells. Each counter has five, so N = 7 lights
    // five M cells, and in the last row Z = 12 lights five L cells.
    QTest::newRow("N>M, Z=2") << true << 7 << 2 << 5 << 2;
    QTest::newRow("Z=L") << true << 10 << 5 << 5 << 5;
    QTest::newRow("Z>L") << true << 40 << 12 << 5 << 5;
}

void TestScheme::counterCells()
{
    QFETCH(bool, withNeuron);
    QFETCH(int, n);
    QFETCH(int, z);
    QFETCH(int, litM);
    QFETCH(int, litL);
    Drawn drawn;
    // Without a neuron all ten cells have to be drawn dim, which the first row expects by its
    // zeros.
    if (withNeuron) {
        drawn.state.Neuron = std::make_unique<SimpleNeuron>(5, 5, 5, 0.70f, 0.75f);
        drawn.state.Neuron->N = n;
        drawn.state.Neuron->Z = z;
    }
    drawn.draw();
    // Cell i spans 193 - 10 i .. 191 - 10 (i - 1). M cells light from the
    // left end, L cells from the right end.
    for (int i = 1; i <= 5; ++i) {
        // The middle column of cell i. Cell 1 spans columns 183 to 191 and is read at 187; cell 5
        // is read at 147, so i counts from right to left.
        const int x = 193 - 10 * i + 4;
        // With litM = 3 this holds for i = 3, 4 and 5, the three leftmost cells. With litL = 2 the
        // condition below holds for i = 1 and 2, the two rightmost.
        const bool mLit = i > 5 - litM;
        const bool lLit = i <= litL;
        QCOMPARE(drawn.at(x, 66), mLit ? LitGreen : DimGreen);
        QCOMPARE(drawn.at(x, 53), mLit ? LitGreen : DimGreen); // top row of the cell
        QCOMPARE(drawn.at(x, 130), lLit ? LitGreen : DimGreen);
    }
    // The gaps between cells keep the counter's face.
    QCOMPARE(drawn.at(182, 66), ButtonFace);
    // Column 160 lies within cell 4, which spans 153 to 161 and has its top row at 53. Rows 52 and
    // 79 are therefore the face above and below a cell, not a gap between two.
    QCOMPARE(drawn.at(160, 52), ButtonFace);
    QCOMPARE(drawn.at(160, 79), ButtonFace);
}

void TestScheme::textsWithoutNeuron()
{
    Drawn drawn;
    drawn.draw();
    const QList<CanvasText> &t = drawn.texts;
    // Two captions and seven status texts. The log is read by index here, so the order in which
    // the scheme writes is checked as well.
    QCOMPARE(t.size(), 9);
    QCOMPARE(t[0].position, QPoint(32, 39));
    QCOMPARE(t[0].text, QStringLiteral("R"));
    QCOMPARE(t[0].background, QColor(Pink));
    QCOMPARE(t[1].position, QPoint(219, 34));
    QCOMPARE(t[1].text, QStringLiteral("Tg"));
    QCOMPARE(t[1].background, QColor(Teal));

    const QList<QPair<QPoint, QString>> status{
        {{57, 49}, "b=0"},  {{195, 49}, "c=0"}, {{158, 34}, "N=0"},  {{158, 103}, "Z=0"},
        {{260, 39}, "Ob=0"}, {{259, 4}, "Sw=0"}, {{25, 134}, "Swf=0"},
    };
    // The status texts follow the two captions in the log, hence the offset of 2.
    for (int i = 0; i < status.size(); ++i) {
        QCOMPARE(t[i + 2].position, status[i].first);
        QCOMPARE(t[i + 2].text, status[i].second);
        QCOMPARE(t[i + 2].background, QColor(ButtonFace));
    }
    QCOMPARE(drawn.beeper.count, 0);
}

void TestScheme::textsWithNeuron()
{
    Drawn drawn;
    drawn.state.Neuron = std::make_unique<SimpleNeuron>(5, 5, 5, 0.70f, 0.75f);
    SimpleNeuron &neuron = *drawn.state.Neuron;
    neuron.B = true;
    neuron.C = true;
    neuron.Swf = true;
    // More than the five cells: the texts have to give the counts themselves, 12 and 7, although
    // the counters can light no more than five cells each.
    neuron.N = 12;
    neuron.Z = 7;
    drawn.state.Sw = true;
    drawn.draw();

    // "c" one pixel higher than without a neuron; Ob and Sw from the state.
    QCOMPARE(drawn.textAt({57, 49}), QStringLiteral("b=1"));
    QCOMPARE(drawn.textAt({195, 48}), QStringLiteral("c=1"));
    // The old place must stay empty; otherwise a scheme that wrote "c" at both heights would pass.
    QCOMPARE(drawn.textAt({195, 49}), QString());
    QCOMPARE(drawn.textAt({158, 34}), QStringLiteral("N=12"));
    QCOMPARE(drawn.textAt({158, 103}), QStringLiteral("Z=7"));
    QCOMPARE(drawn.textAt({260, 39}), QStringLiteral("Ob=0"));
    QCOMPARE(drawn.textAt({259, 4}), QStringLiteral("Sw=1"));
    QCOMPARE(drawn.textAt({25, 134}), QStringLiteral("Swf=1"));
}

void TestScheme::substitutesDesignedCounts()
{
    // Before any parameters are read the scheme is drawn for 5, 5, 5, and
    // those values stay in the parameter set.
    Drawn drawn{SimulationParameters{}};
    // The scheme was constructed on the empty set before this call. The size of 5 expected below
    // has to come out although the counts arrive only now.
    SubstituteUnreadCounts(drawn.parameters);
    drawn.draw();
    QCOMPARE(drawn.parameters.InputCount, 5);
    QCOMPARE(drawn.parameters.M, 5);
    QCOMPARE(drawn.parameters.L, 5);
    // Only the three counts are filled in. Other values of an unread set, here RMin and PauseMs,
    // have to stay at zero.
    QCOMPARE(drawn.parameters.RMin, 0.0f);
    QCOMPARE(drawn.parameters.PauseMs, 0);
    QCOMPARE(drawn.scheme.InputY().size(), 5);
    // Agrees with the M counter in shapes_data, which runs from column 141 to column 193.
    QCOMPARE(drawn.scheme.Layout().WidthM, 52);
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(drawn.at(193 - 10 * i + 4, 66), DimGreen);

    // A set that has been read keeps its counts.
    SimulationParameters read = designedParameters();
    // All three counts differ from 5, so putting a designed count in place of any one of them
    // would make the sets unequal.
    read.InputCount = 11;
    read.M = 1;
    read.L = 20;
    SimulationParameters substituted = read;
    SubstituteUnreadCounts(substituted);
    QCOMPARE(substituted, read);
}

void TestScheme::beepsForLatchedOutput()
{
    Drawn drawn;
    drawn.state.Neuron = std::make_unique<SimpleNeuron>(5, 5, 5, 0.70f, 0.75f);
    drawn.state.Ob = 1;
    drawn.draw();
    // A beep belongs to each drawing made while Ob is 1, not to the change from 0 to 1: the second
    // drawing below, with Ob unchanged, raises the count to 2. Once Ob is 0 again the count stays
    // there.
    QCOMPARE(drawn.beeper.count, 1);
    QCOMPARE(drawn.textAt({260, 39}), QStringLiteral("Ob=1"));
    drawn.draw();
    QCOMPARE(drawn.beeper.count, 2);
    drawn.state.Ob = 0;
    drawn.draw();
    QCOMPARE(drawn.beeper.count, 2);
}

void TestScheme::textsKeepClearOfLines_data()
{
    QTest::addColumn<QString>("family"); // the canvas font, at the scheme's 8 points
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("m");
    // "MS Sans Serif" is what the paint box asks for: on Linux the system's
    // sans-serif (DejaVu Sans on Debian), with every n. Liberation Sans has
    // Arial's widths and Nimbus Sans a taller line: for the smallest and the
    // largest n. Each row goes through every L.
    for (const char *family : {"MS Sans Serif", "Liberation Sans", "Nimbus Sans"}) {
        // family is a plain character pointer, and comparing two of those would compare addresses;
        // the string_view makes it a comparison of the characters.
        const bool everyN = family == std::string_view("MS Sans Serif");
        // A step of 9 visits just 2 and 11. That makes 200 rows for the first family and 40 for
        // each of the others.
        for (int n = 2; n <= 11; n += everyN ? 1 : 9)
            for (int m = 1; m <= 20; ++m)
                QTest::addRow("%s, n=%d, M=%d", family, n, m) << QString::fromLatin1(family) << n << m;
    }
}

void TestScheme::textsKeepClearOfLines()
{
    QFETCH(QString, family);
    QFETCH(int, n);
    QFETCH(int, m);
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);

    // The same scheme drawn twice, with and without its texts.
    QImage drawings[2];
    // The canvases are kept for the whole row and draw into the images declared above them. Being
    // declared later they are destroyed first, so no canvas outlives its image.
    std::unique_ptr<SchemeCanvas> canvases[2];
    for (int withTexts = 0; withTexts < 2; ++withTexts) {
        drawings[withTexts] = QImage(BoxWidth, BoxHeight, QImage::Format_RGB32);
        canvases[withTexts] = std::make_unique<SchemeCanvas>(&drawings[withTexts]);
        canvases[withTexts]->setDrawsTexts(withTexts == 1);
    }
    for (int l = 1; l <= 20; ++l) {
        for (TextState kind : {TextState::Fresh, TextState::LongRun, TextState::Saturated}) {
            QList<CanvasText> texts;
            for (int withTexts = 0; withTexts < 2; ++withTexts) {
                SimulationParameters parameters = designedParameters();
                parameters.InputCount = n;
                parameters.M = m;
                parameters.L = l;
                SimState state;
                setUpState(state, kind, n, m, l);
                CountingBeeper beeper;
                Scheme scheme(parameters, state, beeper);
                SchemeCanvas &canvas = *canvases[withTexts];
                // The canvas is used again for each L and state. Pixels, font and colours are
                // therefore set back before each drawing, or the two images could differ for
                // reasons other than the texts.
                canvas.Clear(QColor(ButtonFace));
                canvas.setFont(font);
                canvas.setFontColor(QColor(Black));
                canvas.setBrushColor(QColor(ButtonFace));
                // The list lives for one state only, so the canvas is given the new one each time.
                // The drawing without texts gets no log.
                canvas.setTextLog(withTexts ? &texts : nullptr);
                scheme.drawWhole(canvas, BoxWidth, BoxHeight, QColor(ButtonFace));
                canvas.flush();
            }
            const QString fault = textFault(drawings[1], drawings[0], texts);
            // An empty string means that no fault was found. The row's name gives family, n and M
            // but not the two inner loops, so the message adds L and the state's number.
            QVERIFY2(fault.isEmpty(),
                     qPrintable(QStringLiteral("L=%1, state %2: %3").arg(l).arg(int(kind)).arg(fault)));
        }
    }
}

QTEST_MAIN(TestScheme)
#include "tst_scheme.moc"
