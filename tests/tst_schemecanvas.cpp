/*
 * Checks SchemeCanvas on small images: which pixels its shapes cover, where its texts go when
 * lines are near, and whether texts written again come out as if written for the first time.
 * Shapes are compared with hand-listed pixels; most text tests compare two whole images, made by a
 * second canvas or by a plain QPainter. Pen, brush and font last from call to call and lines
 * already drawn affect later texts, so the order of calls in a test is part of what it checks.
 * Pixels drawn last are read only after flush().
 */
#include "scheme/SchemeCanvas.h"
#include "PixelDifference.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLatin1Char>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QTest>

#include <functional>

namespace {

// Ground, outline and fill have three different colours, so that the colour of a pixel tells which
// of them put it there.
constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Pen = qRgb(0, 0, 148);
constexpr QRgb Brush = qRgb(244, 192, 192);

// Width and height are in logical pixels. The image itself has them times the ratio, rounded: 90 x
// 60 at 1.25 becomes 113 x 75 device pixels.
QImage blankImage(int width, int height, qreal ratio = 1.0)
{
    QImage image(QSize(width, height) * ratio, QImage::Format_RGB32);
    // Painters on the image then take logical coordinates. The pixel() function still counts
    // device pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(White);
    return image;
}

struct Pixel {
    int x;
    int y;
    QRgb color;
};

// Draws with one call on a fresh 16x16 image and checks the listed pixels.
using Drawing = std::function<void(SchemeCanvas &)>;

// One TextOut: where, what, in which colours.
struct TextCall {
    // The top left corner of the text's box in logical pixels, not the start of its baseline.
    QPoint at;
    QString text;
    QRgb color;
    QRgb background;
};

// What TextOut stands for, drawn with a painter of its own: the box of the
// text's advance and the font's height filled with the background, the text
// on it at the ascent, without anti-aliasing at a ratio of 1.
void paintText(QImage &image, const QFont &canvasFont, const TextCall &call)
{
    QFont font = canvasFont;
    // The flag is added to the strategy the font already has, so other preferences in it are kept.
    // The font is a copy, and the caller's stays as it was.
    if (image.devicePixelRatio() <= 1.0)
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
    // Measured for the image as the paint device, the same one the text is drawn on, so that box
    // and glyphs agree.
    const QFontMetrics metrics(font, &image);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, image.devicePixelRatio() > 1.0);
    painter.setFont(font);
    painter.fillRect(QRect(call.at, QSize(metrics.horizontalAdvance(call.text), metrics.height())),
                     QColor(call.background));
    painter.setPen(QColor(call.color));
    // drawText() wants the baseline, while call.at is the top of the box; the ascent is the
    // distance between them.
    painter.drawText(call.at.x(), call.at.y() + metrics.ascent(), call.text);
}

// Stripes under the texts, so that a glyph reaching out of its box shows.
void stripe(QImage &image)
{
    QPainter painter(&image);
    // The width counts device pixels but the painter works in logical ones, so at a ratio above 1
    // the loop runs past the right edge, where the painter clips the stripes.
    for (int x = 0; x < image.width(); x += 3)
        painter.fillRect(QRect(x, 0, 1, image.height()), QColor(Pen));
}

} // namespace

// QTest::addColumn() and QFETCH need these types known to Qt's meta-type system. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Drawing)
Q_DECLARE_METATYPE(QList<TextCall>)
Q_DECLARE_METATYPE(QList<Pixel>)

class TestSchemeCanvas : public QObject {
    Q_OBJECT

private slots:
    void coverage_data();
    void coverage();
    void stateOutlivesCalls();
    void textOnOpaqueBrush();
    void textKeepsClearOfLines_data();
    void textKeepsClearOfLines();
    void fillPaintsOverLines();
    void highDensityImage();
    void textAsDrawnByAPainter_data();
    void textAsDrawnByAPainter();
    void textAfterFontChange();
    void textAgainAtItsCorner_data();
    void textAgainAtItsCorner();
    void copiesKeepTheirPixels();
};

// Each row pairs one drawing with pixels that must be covered and neighbours that must not. Right
// and bottom coordinates are exclusive.
void TestSchemeCanvas::coverage_data()
{
    QTest::addColumn<Drawing>("draw");
    QTest::addColumn<QList<Pixel>>("pixels");

    // The box (2, 3)-(8, 7) covers columns 2 to 7 and rows 3 to 6. Column 8 and row 7 have to stay
    // white.
    QTest::newRow("rectangle, 1-pixel pen")
        << Drawing([](SchemeCanvas &c) { c.Rectangle(2, 3, 8, 7); })
        << QList<Pixel>{{2, 3, Pen},  {7, 3, Pen},   {2, 6, Pen},   {7, 6, Pen},  {5, 3, Pen}, {5, 6, Pen},
                        {4, 5, Brush}, {3, 4, Brush}, {8, 5, White}, {5, 7, White}, {1, 5, White}, {5, 2, White}};
    // The second pixel of the width goes to the left and upwards. The left edge given as 3 covers
    // columns 2 and 3, the right one columns 7 and 8, which leaves 4 to 6 for the fill.
    QTest::newRow("rectangle, 2-pixel pen")
        << Drawing([](SchemeCanvas &c) {
               c.setPenWidth(2);
               c.Rectangle(3, 3, 9, 9);
           })
        << QList<Pixel>{{2, 5, Pen},   {3, 5, Pen},   {4, 5, Brush}, {7, 5, Pen},   {8, 5, Pen},
                        {9, 5, White}, {1, 5, White}, {5, 2, Pen},   {5, 8, Pen},   {5, 9, White},
                        {6, 6, Brush}, {2, 2, Pen},   {8, 8, Pen},   {1, 1, White}};
    // No outline is drawn here: the corner (2, 2) has the brush's colour although a pen is set.
    QTest::newRow("filled rectangle is half-open")
        << Drawing([](SchemeCanvas &c) { c.FillRect(2, 2, 4, 5); })
        << QList<Pixel>{{2, 2, Brush}, {3, 4, Brush}, {4, 2, White}, {2, 5, White}, {1, 2, White}};
    QTest::newRow("horizontal line leaves out its end")
        << Drawing([](SchemeCanvas &c) { c.Line(1, 1, 5, 1); })
        << QList<Pixel>{{1, 1, Pen}, {4, 1, Pen}, {5, 1, White}, {0, 1, White}, {3, 0, White}, {3, 2, White}};
    // What is left out is the end given last, not the right-hand one: column 5 is drawn and column
    // 1 is not.
    QTest::newRow("right-to-left line leaves out its end")
        << Drawing([](SchemeCanvas &c) { c.Line(5, 2, 1, 2); })
        << QList<Pixel>{{5, 2, Pen}, {2, 2, Pen}, {1, 2, White}, {6, 2, White}};
    QTest::newRow("vertical line leaves out its end")
        << Drawing([](SchemeCanvas &c) { c.Line(3, 9, 3, 4); })
        << QList<Pixel>{{3, 9, Pen}, {3, 5, Pen}, {3, 4, White}, {3, 10, White}};
    // A vertical line at x = 5 covers columns 4 and 5, on the same side as the rectangle's wide
    // outline.
    QTest::newRow("2-pixel vertical stroke")
        << Drawing([](SchemeCanvas &c) {
               c.setPenWidth(2);
               c.Line(5, 1, 5, 6);
           })
        << QList<Pixel>{{4, 1, Pen}, {5, 1, Pen}, {5, 5, Pen}, {6, 3, White}, {3, 3, White}, {5, 6, White}};
    // The white pixel at (1, 0) shows that the steps of the diagonal are not smoothed.
    QTest::newRow("diagonal line leaves out its end")
        << Drawing([](SchemeCanvas &c) { c.Line(0, 0, 4, 4); })
        << QList<Pixel>{{0, 0, Pen}, {1, 1, Pen}, {3, 3, Pen}, {4, 4, White}, {1, 0, White}};
    // The corner (5, 1) is the end of the first segment and the start of the second, so it has to
    // be covered; only the end of the whole line is left out.
    QTest::newRow("polyline joins, last point left out")
        << Drawing([](SchemeCanvas &c) { c.Polyline({{1, 1}, {5, 1}, {5, 5}}); })
        << QList<Pixel>{{1, 1, Pen}, {5, 1, Pen}, {5, 4, Pen}, {5, 5, White}};
    // The edge from (8, 10) back to (2, 8) is implied. Since the outline is closed, no corner is
    // left out as the end of a line would be.
    QTest::newRow("polygon filled and outlined")
        << Drawing([](SchemeCanvas &c) { c.Polygon({{2, 8}, {2, 12}, {8, 10}}); })
        << QList<Pixel>{{2, 8, Pen},    {2, 10, Pen},  {2, 12, Pen}, {8, 10, Pen},
                        {4, 10, Brush}, {9, 10, White}, {1, 10, White}, {3, 7, White}};
    // The box (2, 2)-(8, 8) has its outermost columns at 2 and 7. The curve touches them in the
    // middle, and the corners stay white.
    QTest::newRow("ellipse inscribed in its box")
        << Drawing([](SchemeCanvas &c) { c.Ellipse(2, 2, 8, 8); })
        << QList<Pixel>{{5, 5, Brush}, {4, 4, Brush}, {2, 5, Pen},   {7, 5, Pen},   {5, 2, Pen},
                        {5, 7, Pen},   {1, 5, White}, {8, 5, White}, {2, 2, White}, {7, 7, White}};
}

void TestSchemeCanvas::coverage()
{
    QFETCH(Drawing, draw);
    QFETCH(QList<Pixel>, pixels);
    QImage image = blankImage(16, 16);
    SchemeCanvas canvas(&image);
    // The pen's width is left as the canvas has it at first; the rows that want two pixels set it
    // in their own drawing.
    canvas.setPenColor(QColor(Pen));
    canvas.setBrushColor(QColor(Brush));
    draw(canvas);
    canvas.flush();
    for (const Pixel &p : pixels) {
        // The message names the pixel, as the list alone would not say which one failed. Colours
        // are printed with eight hexadecimal digits, alpha first, so Pen appears as ff000094.
        QVERIFY2(image.pixel(p.x, p.y) == p.color,
                 qPrintable(QStringLiteral("(%1, %2) is %3, expected %4")
                                .arg(p.x)
                                .arg(p.y)
                                .arg(image.pixel(p.x, p.y), 8, 16, QLatin1Char('0'))
                                .arg(p.color, 8, 16, QLatin1Char('0'))));
    }
}

void TestSchemeCanvas::stateOutlivesCalls()
{
    QImage image = blankImage(16, 16);
    SchemeCanvas canvas(&image);
    canvas.setPenColor(QColor(Pen));
    canvas.setPenWidth(2);
    canvas.setBrushColor(QColor(Brush));
    canvas.Rectangle(3, 3, 9, 9);
    QCOMPARE(canvas.penWidth(), 2);
    canvas.Line(12, 1, 12, 10); // still two pixels wide
    canvas.flush();
    // Column 11 is covered only if the width of 2 is still in force after the rectangle; at a
    // width of 1 the line would take column 12 alone.
    QCOMPARE(image.pixel(11, 5), Pen);
    QCOMPARE(image.pixel(12, 5), Pen);
    QCOMPARE(canvas.brushColor(), QColor(Brush));
}

void TestSchemeCanvas::textOnOpaqueBrush()
{
    QImage image = blankImage(40, 20);
    SchemeCanvas canvas(&image);
    QList<CanvasText> log;
    canvas.setTextLog(&log);
    canvas.setBrushColor(QColor(Brush));
    canvas.setFontColor(QColor(Pen));
    canvas.setFontSize(8);
    // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.67 pixels, which rounds to 11.
    QCOMPARE(canvas.font().pixelSize(), 11);
    canvas.TextOut(3, 2, QStringLiteral("N=0"));
    canvas.flush();

    // The background starts at the given corner; the text is drawn in the
    // font colour, with no other colours at a ratio of 1.
    QCOMPARE(image.pixel(3, 2), Brush);
    QCOMPARE(image.pixel(2, 2), White);
    QCOMPARE(image.pixel(3, 1), White);
    int textPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Smoothed glyph edges would bring in mixtures of font and brush colour, so admitting
            // only three colours shows that the text is drawn without anti-aliasing.
            QVERIFY(pixel == White || pixel == Brush || pixel == Pen);
            textPixels += pixel == Pen;
        }
    }
    // The glyphs depend on the fonts installed, so the test asks for a plausible amount of ink and
    // not for an exact number.
    QVERIFY(textPixels > 10);
    QCOMPARE(log.size(), 1);
    const CanvasText &logged = log.first();
    QCOMPARE(logged.position, QPoint(3, 2));
    QCOMPARE(logged.text, QStringLiteral("N=0"));
    QCOMPARE(logged.color, QColor(Pen));
    QCOMPARE(logged.background, QColor(Brush));
    // Clear of any line: the background is the text's box at its corner.
    const QFontMetrics metrics(canvas.font());
    QCOMPARE(logged.area, QRect(3, 2, metrics.horizontalAdvance(QStringLiteral("N=0")), metrics.height()));
}

void TestSchemeCanvas::textKeepsClearOfLines_data()
{
    QTest::addColumn<int>("line");  // column of a vertical line
    QTest::addColumn<int>("space"); // columns between the text's corner and the line
    QTest::addColumn<bool>("moves"); // whether the text moves (else it is made smaller)
    // The text is as wide as its box; a pixel of gap is kept to the line.
    QTest::newRow("box touches the line") << 40 << 0 << true;
    // Two columns too far to the right: the box would end one column beyond the line. It has to
    // move by three to keep the gap.
    QTest::newRow("box covers the line") << 40 << -2 << true;
    // The same case as the first row, but with the line at column 64, a multiple of the usual word
    // sizes.
    QTest::newRow("at a word of the line map") << 64 << 0 << true;
    // The test draws a second line two columns left of the corner for this row. It bars the way to
    // the left, so the text has to get smaller instead.
    QTest::newRow("no room to move") << 40 << -6 << false;
}

void TestSchemeCanvas::textKeepsClearOfLines()
{
    QFETCH(int, line);
    QFETCH(int, space);
    QFETCH(bool, moves);
    QImage image = blankImage(100, 20);
    SchemeCanvas canvas(&image);
    canvas.setPenColor(QColor(Pen));
    canvas.setBrushColor(QColor(Brush));
    canvas.setFontColor(QColor(Pen));
    canvas.setFontSize(8);
    const QString text = QStringLiteral("N=0");
    // Measured and not assumed, so the cases hold for whatever font is installed.
    const int width = QFontMetrics(canvas.font()).horizontalAdvance(text);
    // With a text 20 wide, the line at 40 and space -2, the corner is 22 and the box would end at
    // column 41, over the line.
    const int corner = line - width - space;
    // Drawn before the text, because the canvas places a text by the lines it already has.
    canvas.Line(line, 0, line, 20);
    // A line on the left as well when the text must not move.
    if (!moves)
        canvas.Line(corner - 2, 0, corner - 2, 20);
    QList<CanvasText> log;
    canvas.setTextLog(&log);
    canvas.TextOut(corner, 4, text);
    canvas.flush();

    // value() gives an empty entry if nothing was logged. The count of glyph pixels further down
    // then fails, where an index into an empty list would be invalid.
    const QRect area = log.value(0).area;
    // QRect::right() is the last column inside the area. For a line at 40 it may be 38 at most,
    // which leaves column 39 clear.
    QVERIFY(area.right() < line - 1);
    QVERIFY(moves ? area.left() >= corner - SchemeCanvas::MaxTextShift : area.left() >= corner - 1);
    for (int y = 0; y < 20; ++y) {
        QCOMPARE(image.pixel(line, y), Pen); // the line is whole
        QCOMPARE(image.pixel(line - 1, y), White); // and a pixel clear of the text
    }
    // Text and line have the same colour, so only columns within the logged area are counted; the
    // lines would otherwise pass for glyphs.
    int glyphPixels = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            glyphPixels += image.pixel(x, y) == Pen;
    QVERIFY(glyphPixels > 10);
    if (!moves)
        QVERIFY(area.width() < width); // written smaller
}

void TestSchemeCanvas::fillPaintsOverLines()
{
    // A fill over a line takes the line away: a text there stays at its corner.
    QImage image = blankImage(60, 20);
    SchemeCanvas canvas(&image);
    canvas.setPenColor(QColor(Pen));
    canvas.setBrushColor(QColor(Brush));
    canvas.setFontSize(8);
    // The text's box at column 9 would cover this line at column 10, and without the fill the text
    // could not stay at its corner.
    canvas.Line(10, 0, 10, 20);
    canvas.FillRect(0, 0, 60, 20);
    QList<CanvasText> log;
    canvas.setTextLog(&log);
    canvas.TextOut(9, 4, QStringLiteral("N=0"));
    QCOMPARE(log.value(0).area.topLeft(), QPoint(9, 4));
}

void TestSchemeCanvas::highDensityImage()
{
    // At a ratio of 2 every logical pixel is a 2x2 block: no blur, no gaps.
    QImage image = blankImage(8, 8, 2.0);
    SchemeCanvas canvas(&image);
    canvas.setPenColor(QColor(Pen));
    canvas.setBrushColor(QColor(Brush));
    canvas.Rectangle(1, 1, 5, 5);
    canvas.flush();
    // Logical pixel (1, 1) is the device block (2, 2)-(3, 3). The outline takes logical columns 1
    // and 4, device columns 2, 3, 8 and 9; the fill takes 4 to 7. Checking both sides of those
    // borders shows that no edge is half covered.
    QCOMPARE(image.pixel(2, 2), Pen);
    QCOMPARE(image.pixel(3, 5), Pen);
    QCOMPARE(image.pixel(4, 4), Brush);
    QCOMPARE(image.pixel(7, 7), Brush);
    QCOMPARE(image.pixel(8, 4), Pen);
    QCOMPARE(image.pixel(9, 9), Pen);
    QCOMPARE(image.pixel(10, 4), White);
    QCOMPARE(image.pixel(1, 1), White);
}

void TestSchemeCanvas::textAsDrawnByAPainter_data()
{
    QTest::addColumn<qreal>("ratio");      // device pixels per logical pixel
    QTest::addColumn<bool>("italic");      // italic glyphs reach out of their boxes
    QTest::addColumn<QList<TextCall>>("calls");

    constexpr QRgb Red = qRgb(255, 0, 0);
    constexpr QRgb Blue = qRgb(0, 0, 139);
    constexpr QRgb Face = qRgb(239, 239, 239);
    // The same text comes back in another font colour, then on another background and finally as
    // at first, so that a picture kept from one colouring would show if it were used for another.
    const QList<TextCall> colours{{{2, 2}, QStringLiteral("N=17"), Red, Face},
                                  {{2, 20}, QStringLiteral("N=17"), Blue, Face},
                                  {{40, 2}, QStringLiteral("Swf=1"), Red, Face},
                                  {{40, 20}, QStringLiteral("N=17"), Red, Brush},
                                  {{40, 38}, QStringLiteral("N=17"), Red, Face}};
    // Two corners lie outside the image, to the left and above. The one at row 50 leaves ten rows
    // below it, fewer than the 11 pixels of the font.
    const QList<TextCall> edges{{{-4, 3}, QStringLiteral("Ob=1"), Red, Face},
                                {{70, 50}, QStringLiteral("Sw=0"), Blue, Face},
                                {{30, -5}, QStringLiteral("Tg"), Blue, Brush}};
    QList<TextCall> many;
    // There are 24 corners, four columns by six rows: i = 5 goes to (20, 10) and i = 24 is back at
    // (0, 0). Rows ten apart are closer than the texts are high, so boxes overlap and the order of
    // painting matters.
    for (int i = 0; i < 100; ++i)
        many.append({{(i % 4) * 20, (i / 4) % 6 * 10}, QStringLiteral("Z=%1").arg(i), i % 2 ? Red : Blue, Face});
    // Fifteen of the texts again, at another corner and all in blue. Odd numbers were red before,
    // so 7 needs a new colour while 14 is wanted as it was.
    for (int i = 0; i < 100; i += 7)
        many.append({{5, 5}, QStringLiteral("Z=%1").arg(i), Blue, Face});

    for (qreal ratio : {1.0, 2.0}) {
        const QByteArray at = QByteArray::number(ratio);
        QTest::addRow("one text in several colours, ratio %s", at.data()) << ratio << false << colours;
        QTest::addRow("texts over the edges, ratio %s", at.data()) << ratio << false << edges;
        QTest::addRow("a hundred texts, then some again, ratio %s", at.data()) << ratio << false << many;
        QTest::addRow("italic, ratio %s", at.data()) << ratio << true << colours;
    }
    QTest::newRow("ratio 1.5") << 1.5 << false << colours;

    // Corners at every pair of columns and rows 0 to 3 past a multiple of
    // four, some beside the lines, twice in one colour and then in another:
    // at a fractional ratio a text lands at another fraction of a device
    // pixel at each.
    QList<TextCall> phases;
    for (QRgb color : {Red, Red, Blue}) {
        // Columns 2 + 5 i leave the remainders 2, 3, 0, 1 by four within each group of four, and
        // the rows 2, 15, 28 and 41 do the same. The 16 corners thus meet each pair of remainders
        // once.
        for (int i = 0; i < 16; ++i)
            phases.append({{2 + 5 * i, 2 + 13 * (i / 4)}, QStringLiteral("N=5"), color, Face});
    }
    // At multiples of a quarter the fraction of a device pixel repeats after four logical pixels,
    // since 4 * 1.25 = 5. The ratio 1.3 does not fit that pattern and needs ten.
    for (qreal ratio : {1.25, 1.5, 1.75, 2.5, 1.3}) {
        const QByteArray at = QByteArray::number(ratio);
        QTest::addRow("every phase, ratio %s", at.data()) << ratio << false << phases;
        QTest::addRow("every phase, italic, ratio %s", at.data()) << ratio << true << phases;
    }
}

void TestSchemeCanvas::textAsDrawnByAPainter()
{
    // However TextOut arrives at its pixels (drawn afresh, copied, coloured
    // anew), they are what the canvas paints when it paints every text with a
    // painter. Lines drawn first make some texts move, shrink or be cut to
    // keep clear of them.
    QFETCH(qreal, ratio);
    QFETCH(bool, italic);
    QFETCH(QList<TextCall>, calls);

    QImage image = blankImage(90, 60, ratio);
    stripe(image);
    // Copied after the stripes are on, so both canvases start from the same ground.
    QImage painted = image.copy();
    SchemeCanvas canvas(&image);
    SchemeCanvas reference(&painted);
    // This canvas paints each text with a painter and so sets the standard for the other one.
    reference.setCopiesTexts(false);
    // Both canvases get the same calls in the same order. Overlapping texts and the lines make the
    // result depend on that order.
    for (SchemeCanvas *c : {&canvas, &reference}) {
        QFont font = c->font();
        font.setItalic(italic);
        c->setFont(font);
        c->setFontSize(8);
        c->setPenColor(QColor(Pen));
        c->Line(37, 0, 37, 60);
        c->Line(0, 33, 90, 33);
        for (const TextCall &call : calls) {
            c->setFontColor(QColor(call.color));
            c->setBrushColor(QColor(call.background));
            c->TextOut(call.at.x(), call.at.y(), call.text);
        }
        c->flush();
    }
    QCOMPARE(differingPixels(image, painted), 0);
}

void TestSchemeCanvas::textAfterFontChange()
{
    // A text drawn before in another size is drawn in the new one.
    QImage image = blankImage(60, 40);
    // Taken while the image is still blank; what paintText puts on it is the expected result.
    QImage expected = image.copy();
    SchemeCanvas canvas(&image);
    const TextCall call{{3, 3}, QStringLiteral("b=1"), qRgb(255, 0, 0), Brush};
    canvas.setFontColor(QColor(call.color));
    canvas.setBrushColor(QColor(call.background));
    canvas.setFontSize(8);
    canvas.TextOut(call.at.x(), call.at.y(), call.text);
    canvas.setFontSize(14);
    // Corner, text and colours are those of the first call and only the size differs, so a picture
    // remembered without regard to the font would be wrong here.
    canvas.TextOut(call.at.x(), call.at.y(), call.text);
    canvas.flush();
    // The canvas now has the 14-point font. Only its pixel size is set back, to the 11 that 8
    // points amount to, and the two texts are then painted in the order the canvas wrote them.
    QFont small = canvas.font();
    small.setPixelSize(11);
    paintText(expected, small, call);
    paintText(expected, canvas.font(), call);
    QCOMPARE(differingPixels(image, expected), 0);
}

namespace {

// Drawing that writes its texts with `text`, on a 140 x 60 canvas.
using TextWriter = std::function<void(int x, int y, const QString &text)>;
using TextScript = std::function<void(SchemeCanvas &, const TextWriter &text)>;

} // namespace

// The type has to be declared to Qt before the first row uses it, and outside the unnamed
// namespace, which is why that namespace is closed just above.
Q_DECLARE_METATYPE(TextScript)

void TestSchemeCanvas::textAgainAtItsCorner_data()
{
    // The scripts write through the function they are given instead of calling TextOut themselves.
    // The test can thus run one script in two ways.
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<TextScript>("script");

    QTest::newRow("the same text again") << 1.0 << TextScript([](SchemeCanvas &, const TextWriter &text) {
        text(3, 3, QStringLiteral("N=1"));
        text(3, 3, QStringLiteral("N=1"));
    });
    // The first text finds no lines. The line at column 46 then cuts its box and the one at row 17
    // cuts it again, so the place found for the earlier text cannot simply be used once more.
    const TextScript lineThrough = [](SchemeCanvas &c, const TextWriter &text) {
        text(40, 10, QStringLiteral("N=12"));
        c.Line(46, 0, 46, 40);
        text(40, 10, QStringLiteral("N=12"));
        c.Line(30, 17, 70, 17);
        text(40, 10, QStringLiteral("N=12"));
    };
    QTest::newRow("lines drawn through it between") << 1.0 << lineThrough;
    QTest::newRow("lines drawn through it between, ratio 2") << 2.0 << lineThrough;
    QTest::newRow("a line drawn away from it between") << 1.0 << TextScript([](SchemeCanvas &c, const TextWriter &text) {
        text(40, 10, QStringLiteral("Z=3"));
        c.Line(100, 0, 100, 40);
        text(40, 10, QStringLiteral("Z=3"));
    });
    // The fill takes the line at column 46 away, and the rectangle then brings new lines around
    // the text, so what limits its place changes twice.
    QTest::newRow("a fill over the line beside it between")
        << 1.0 << TextScript([](SchemeCanvas &c, const TextWriter &text) {
               c.Line(46, 0, 46, 40);
               text(40, 10, QStringLiteral("N=12"));
               c.FillRect(30, 0, 60, 40);
               text(40, 10, QStringLiteral("N=12"));
               c.Rectangle(38, 8, 70, 30);
               text(40, 10, QStringLiteral("N=12"));
           });
    // Each ends with the text in what changed, over the pixels from before.
    QTest::newRow("font colour changed between") << 1.0 << TextScript([](SchemeCanvas &c, const TextWriter &text) {
        text(5, 20, QStringLiteral("b=1"));
        c.setFontColor(QColor(255, 0, 0));
        text(5, 20, QStringLiteral("b=1"));
    });
    QTest::newRow("brush changed between") << 1.0 << TextScript([](SchemeCanvas &c, const TextWriter &text) {
        text(5, 20, QStringLiteral("b=1"));
        c.setBrushColor(QColor(White));
        text(5, 20, QStringLiteral("b=1"));
    });
    // The colours go from Pen on Brush to red on White and back, and the last text mixes them: Pen
    // on White, a pair that did not occur before.
    QTest::newRow("colours changed and put back") << 1.0 << TextScript([](SchemeCanvas &c, const TextWriter &text) {
        text(5, 20, QStringLiteral("b=1"));
        c.setFontColor(QColor(255, 0, 0));
        c.setBrushColor(QColor(White));
        text(5, 20, QStringLiteral("b=1"));
        c.setFontColor(QColor(Pen));
        c.setBrushColor(QColor(Brush));
        text(5, 20, QStringLiteral("b=1"));
        c.setBrushColor(QColor(White));
        text(5, 20, QStringLiteral("b=1"));
    });
    // The larger text comes first, so parts of it can remain around the smaller one. Both canvases
    // have to keep the same remains.
    QTest::newRow("font size changed between") << 1.0 << TextScript([](SchemeCanvas &c, const TextWriter &text) {
        c.setFontSize(14);
        text(5, 20, QStringLiteral("c=0"));
        c.setFontSize(8);
        text(5, 20, QStringLiteral("c=0"));
    });
    QTest::newRow("font changed between") << 1.0 << TextScript([](SchemeCanvas &c, const TextWriter &text) {
        text(5, 20, QStringLiteral("c=0"));
        QFont bold = c.font();
        bold.setBold(true);
        c.setFont(bold);
        text(5, 20, QStringLiteral("c=0"));
    });
    QTest::newRow("texts of one corner in turn") << 1.0 << TextScript([](SchemeCanvas &c, const TextWriter &text) {
        // The six rounds meet both texts in both colours: red for i = 0 and 3, Pen for the others.
        // The last two repeat pairs already written, with a new line drawn two rows above the
        // corner in between.
        for (int i = 0; i < 6; ++i) {
            c.setFontColor(QColor(i % 3 == 0 ? qRgb(255, 0, 0) : Pen));
            text(90, 4, i % 2 == 0 ? QStringLiteral("Sw=0") : QStringLiteral("Sw=1"));
            if (i == 3)
                c.Line(0, 2, 139, 2);
        }
    });
    // Corners 32 columns apart, more texts than are kept for them.
    QTest::newRow("many corners and texts") << 1.0 << TextScript([](SchemeCanvas &c, const TextWriter &text) {
        // Corners alternate between rows 34 and 22 and swap from round to round, and the digits
        // start at another value each time. The line after each round runs through the texts
        // written at row 34.
        for (int round = 0; round < 3; ++round) {
            for (int corner = 0; corner < 4; ++corner) {
                for (int digit = 0; digit < 3; ++digit)
                    text(1 + 32 * corner, 34 - 12 * ((corner + round) % 2), QString::number((digit + round) % 3));
            }
            c.Line(0, 40 - round, 139, 40 - round);
        }
    });
    // The first fill takes a piece out of the middle of the text. If the canvas took the text for
    // still being there, the hole would remain.
    const TextScript fillOver = [](SchemeCanvas &c, const TextWriter &text) {
        text(40, 10, QStringLiteral("N=12"));
        c.FillRect(42, 12, 50, 16);
        text(40, 10, QStringLiteral("N=12"));
        c.setBrushColor(QColor(White));
        c.Ellipse(36, 6, 48, 20);
        // The brush is put back so that the last text has the same colours as the earlier ones and
        // differs only in what lies under it.
        c.setBrushColor(QColor(Brush));
        text(40, 10, QStringLiteral("N=12"));
    };
    QTest::newRow("a fill over it between") << 1.0 << fillOver;
    QTest::newRow("a fill over it between, ratio 2") << 2.0 << fillOver;
    // Copied again where another text's pixels went over it between.
    const TextScript textOver = [](SchemeCanvas &, const TextWriter &text) {
        // The other text covers first the lower right and later the upper left of this one.
        // Between the two it is written twice in a row, the second time with nothing changed.
        text(40, 10, QStringLiteral("N=12"));
        text(46, 13, QStringLiteral("Z=7"));
        text(40, 10, QStringLiteral("N=12"));
        text(40, 10, QStringLiteral("N=12"));
        text(34, 8, QStringLiteral("Z=7"));
        text(40, 10, QStringLiteral("N=12"));
    };
    QTest::newRow("another text over it between") << 1.0 << textOver;
    QTest::newRow("another text over it between, ratio 2") << 2.0 << textOver;
    // A whole drawing between, which writes the text and draws over it
    // while it does not remember where texts went.
    const TextScript wholeDrawing = [](SchemeCanvas &c, const TextWriter &text) {
        text(40, 10, QStringLiteral("N=12"));
        // The text is written inside the whole drawing and then covered by the white fill. After
        // endWholeDrawing() it has to be drawn again, although corner, text and colours are the
        // same as before.
        c.beginWholeDrawing();
        c.FillRect(42, 12, 50, 16);
        text(40, 10, QStringLiteral("N=12"));
        c.setBrushColor(QColor(White));
        c.FillRect(38, 8, 60, 22);
        c.setBrushColor(QColor(Brush));
        c.endWholeDrawing();
        text(40, 10, QStringLiteral("N=12"));
    };
    QTest::newRow("a whole drawing between") << 1.0 << wholeDrawing;
    QTest::newRow("a whole drawing between, ratio 2") << 2.0 << wholeDrawing;
    QTest::newRow("a whole drawing between, ratio 1.5") << 1.5 << wholeDrawing;
    // After Clear() nothing of the text is left in the image, so it has to be written in full even
    // though it was just there.
    QTest::newRow("the image cleared between") << 1.0 << TextScript([](SchemeCanvas &c, const TextWriter &text) {
        c.Line(0, 14, 139, 14);
        text(20, 10, QStringLiteral("Swf=1"));
        c.Clear(QColor(White));
        text(20, 10, QStringLiteral("Swf=1"));
    });
}

void TestSchemeCanvas::textAgainAtItsCorner()
{
    // A text written at a corner again is placed and drawn as it is
    // written the first time: here against a canvas that forgets the texts
    // it has written (its font is changed and put back) before each.
    QFETCH(qreal, ratio);
    QFETCH(TextScript, script);

    QImage image = blankImage(140, 60, ratio);
    QImage fresh = image.copy();
    QList<CanvasText> log;
    QList<CanvasText> freshLog;
    SchemeCanvas canvas(&image);
    SchemeCanvas forgetting(&fresh);
    canvas.setTextLog(&log);
    forgetting.setTextLog(&freshLog);
    // Both canvases start with the same colours and size; the scripts change them from there.
    for (SchemeCanvas *c : {&canvas, &forgetting}) {
        c->setFontColor(QColor(Pen));
        c->setBrushColor(QColor(Brush));
        c->setFontSize(8);
    }

    script(canvas, [&](int x, int y, const QString &text) { canvas.TextOut(x, y, text); });
    script(forgetting, [&](int x, int y, const QString &text) {
        // Read anew for each text, because some scripts change the font themselves and that change
        // has to survive.
        const QFont font = forgetting.font();
        QFont other = font;
        // Turning italic over gives a font that differs from the current one whatever that is, so
        // setting it is a real change and not one the canvas could pass over.
        other.setItalic(!font.italic());
        forgetting.setFont(other);
        forgetting.setFont(font);
        forgetting.TextOut(x, y, text);
    });
    canvas.flush();
    forgetting.flush();
    // The logs are compared as well as the pixels: a text placed differently is then reported even
    // where the images happen to agree.
    QCOMPARE(log, freshLog);
    QCOMPARE(differingPixels(image, fresh), 0);
}

void TestSchemeCanvas::copiesKeepTheirPixels()
{
    // A copy of the image taken between two drawings keeps what it had.
    QImage image = blankImage(16, 16);
    SchemeCanvas canvas(&image);
    canvas.setBrushColor(QColor(Brush));
    canvas.FillRect(0, 0, 4, 4);
    // QImage shares its data between copies until one of them is changed. Drawing on the canvas
    // afterwards must give the image data of its own, or the copy would change with it. There is
    // no flush() before this line, and the copy is still expected to hold the first fill.
    const QImage copy = image;
    canvas.FillRect(8, 8, 12, 12);
    canvas.TextOut(0, 4, QStringLiteral("1"));
    canvas.flush();
    // The second fill covers (8, 8) to (11, 11), so this pixel is white in the copy and has the
    // brush's colour in the image.
    QCOMPARE(copy.pixel(9, 9), White);
    QCOMPARE(image.pixel(9, 9), Brush);
    QCOMPARE(copy.pixel(1, 1), Brush);
}

QTEST_MAIN(TestSchemeCanvas)
#include "tst_schemecanvas.moc"
