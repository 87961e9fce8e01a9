#include "PixelDifference.h"
#include "scheme/CanvasLineMap.h"
#include "scheme/TextPixelCache.h"
#include "scheme/TextPlacement.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QTest>

#include <utility>

namespace {

constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Glyph = qRgb(0, 0, 139);
constexpr QRgb Face = qRgb(239, 239, 239);
constexpr QRgb Stripe = qRgb(0, 0, 148);

// An image of `logical` pixels at `ratio`, white with a stripe on every
// third device column, so that a pixel drawn where it should not shows.
QImage stripedImage(QSize logical, qreal ratio)
{
    QImage image(QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(White);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); x += 3)
            image.setPixel(x, y, Stripe);
    return image;
}

// The text as a painter draws it straight on the image, as the canvas does
// when it does not copy: its background filled, its glyphs on it (kept to
// their area where the placement cuts them).
void drawDirectly(QImage &image, const QFont &font, QPoint corner, const QString &text, const TextPlacement &place)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, image.devicePixelRatio() > 1.0);
    QFont sized = font;
    sized.setPixelSize(place.pixelSize);
    painter.setFont(sized);
    painter.fillRect(place.background.translated(corner), QColor(Face));
    if (place.clipped)
        painter.setClipRect(place.glyphs.translated(corner));
    painter.setPen(QColor(Glyph));
    painter.drawText(corner.x() + place.textX, corner.y() + place.ascent, text);
}

// The copy's pixels put on the image one for one at its device pixel.
void paste(QImage &image, const TextPixelCache::Copy &copy)
{
    for (int y = 0; y < copy.pixels->height(); ++y)
        for (int x = 0; x < copy.pixels->width(); ++x)
            if (image.rect().contains(copy.at + QPoint(x, y)))
                image.setPixel(copy.at + QPoint(x, y), copy.pixels->pixel(x, y));
}

// The canvas's text font, as the canvas prepares it above a ratio of 1.
QFont textFont()
{
    QFont font;
    font.setPixelSize(11);
    return font;
}

} // namespace

class TestTextPixelCache : public QObject {
    Q_OBJECT

private slots:
    void copiesEqualDirectDrawing_data();
    void copiesEqualDirectDrawing();
    void pixelsOfOnePhaseAreShared_data();
    void pixelsOfOnePhaseAreShared();
    void drawsDirectlyPastTheTopLeftEdge();
    void placerFollowsEachNewFont();
};

void TestTextPixelCache::copiesEqualDirectDrawing_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("kept"); // whether the cache keeps pixels at all
    QTest::addColumn<bool>("cut");  // a line beside the corner makes the text move, shrink or be cut

    // Fractions with 2, 4 and 16 below, whole ratios, and one that is
    // neither: 1.3 puts the corners at fractions that never repeat exactly.
    for (qreal ratio : {1.25, 1.5, 1.75, 2.5, 1.5625, 1.0, 2.0, 1.3}) {
        const QByteArray at = QByteArray::number(ratio);
        const bool kept = ratio != 1.3;
        QTest::addRow("ratio %s", at.data()) << ratio << kept << false;
        QTest::addRow("ratio %s, beside a line", at.data()) << ratio << kept << true;
    }
}

void TestTextPixelCache::copiesEqualDirectDrawing()
{
    // At each corner of a square of 17 x 17 (every phase a ratio with up to
    // 16 below has, and some twice), the pixels the cache gives, put where
    // it says, are what a painter draws there directly.
    QFETCH(qreal, ratio);
    QFETCH(bool, kept);
    QFETCH(bool, cut);

    const QSize size(90, 70);
    QImage image = stripedImage(size, ratio);
    const QFont font = textFont();
    TextPixelCache cache;
    cache.reset(font, image, true);
    QCOMPARE(cache.keepsPixels(), kept);
    TextPlacer placer;
    placer.reset(font, &image);
    CanvasLineMap lines;
    lines.reset(size);

    const QString text = QStringLiteral("Sw=1");
    int copies = 0;
    for (int dy = 0; dy <= 16; ++dy) {
        for (int dx = 0; dx <= 16; ++dx) {
            const QPoint corner(30 + dx, 20 + dy);
            lines.clearAll();
            if (cut)
                lines.mark(QRect(corner + QPoint(6, -4), QSize(1, 30)));
            TextPixelCache::Entry &entry = cache.entry(text);
            const TextPlacement place = placer.place(corner.x(), corner.y(), text, entry.measures, lines);
            const TextPixelCache::Copy copy = cache.find(entry, text, QColor(Glyph), QColor(Face), place, corner);
            QCOMPARE(copy.pixels != nullptr, kept);
            if (!copy.pixels)
                continue;
            ++copies;
            QImage copied = image.copy();
            paste(copied, copy);
            QImage direct = image.copy();
            drawDirectly(direct, font, corner, text, place);
            if (differingPixels(copied, direct) != 0)
                QFAIL(qPrintable(QStringLiteral("the copy at (%1, %2) differs").arg(corner.x()).arg(corner.y())));
        }
    }
    QCOMPARE(copies > 0, kept);
}

void TestTextPixelCache::pixelsOfOnePhaseAreShared_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("apart");  // logical pixels between corners of one phase
    QTest::addColumn<int>("pixels"); // the device pixels they make

    QTest::newRow("ratio 1.25") << 1.25 << 4 << 5;
    QTest::newRow("ratio 1.5") << 1.5 << 2 << 3;
    QTest::newRow("ratio 1.75") << 1.75 << 4 << 7;
    QTest::newRow("ratio 2.5") << 2.5 << 2 << 5;
    QTest::newRow("ratio 2") << 2.0 << 1 << 2;
}

void TestTextPixelCache::pixelsOfOnePhaseAreShared()
{
    // A text written again at its corner, or at a corner of the same phase,
    // is not drawn again: it is given the same pixels, moved by whole device
    // pixels. A corner of another phase has pixels of its own.
    QFETCH(qreal, ratio);
    QFETCH(int, apart);
    QFETCH(int, pixels);

    const QSize size(120, 60);
    QImage image = stripedImage(size, ratio);
    TextPixelCache cache;
    cache.reset(textFont(), image, true);
    QCOMPARE(cache.phase(), apart);
    TextPlacer placer;
    placer.reset(textFont(), &image);
    CanvasLineMap lines;
    lines.reset(size);

    const QString text = QStringLiteral("N=12");
    const auto copyAt = [&](QPoint corner) {
        TextPixelCache::Entry &entry = cache.entry(text);
        const TextPlacement place = placer.place(corner.x(), corner.y(), text, entry.measures, lines);
        const TextPixelCache::Copy copy = cache.find(entry, text, QColor(Glyph), QColor(Face), place, corner);
        return std::pair(copy.pixels ? copy.pixels->cacheKey() : 0, copy.at);
    };
    const QPoint corner(21, 13);
    const auto [first, at] = copyAt(corner);
    QVERIFY(first != 0);
    QCOMPARE(copyAt(corner), std::pair(first, at));
    QCOMPARE(copyAt(corner + QPoint(3 * apart, 2 * apart)), std::pair(first, at + QPoint(3 * pixels, 2 * pixels)));
    if (apart > 1) {
        const auto [other, otherAt] = copyAt(corner + QPoint(1, 0));
        QVERIFY(other != 0);
        QVERIFY(other != first);
        QCOMPARE(copyAt(corner + QPoint(1 + apart, 0)).first, other);
    }
}

void TestTextPixelCache::drawsDirectlyPastTheTopLeftEdge()
{
    // Past the top or left edge the fractions round the other way: a text
    // reaching there at a ratio of 1.5 is drawn directly, one inside is not
    // (nor one that moves inside to keep clear of the edge).
    QImage image = stripedImage(QSize(60, 40), 1.5);
    TextPixelCache cache;
    cache.reset(textFont(), image, true);
    TextPlacer placer;
    placer.reset(textFont(), &image);
    CanvasLineMap lines;
    lines.reset(QSize(60, 40));
    const QString text = QStringLiteral("Ob=1");
    const QList<std::pair<QPoint, bool>> corners{
        {QPoint(-10, 10), false}, {QPoint(10, -2), false}, {QPoint(-1, 10), true}, {QPoint(3, 10), true}};
    for (const auto &[corner, inside] : corners) {
        TextPixelCache::Entry &entry = cache.entry(text);
        const TextPlacement place = placer.place(corner.x(), corner.y(), text, entry.measures, lines);
        QCOMPARE(cache.find(entry, text, QColor(Glyph), QColor(Face), place, corner).pixels != nullptr, inside);
    }
}

void TestTextPixelCache::placerFollowsEachNewFont()
{
    // The placer keeps the line's ascent and height of the font it was last
    // given: after a new font (a zoom, another ratio) they are that font's,
    // in what it tells and in the texts it places.
    QImage image = stripedImage(QSize(120, 60), 1.0);
    QImage sharper = stripedImage(QSize(120, 60), 2.0);
    CanvasLineMap lines;
    lines.reset(QSize(120, 60));
    QFont large = textFont();
    large.setPixelSize(23);
    TextPlacer placer;
    QCOMPARE(placer.ascent(), 0);
    QCOMPARE(placer.height(), 0);
    const QList<std::pair<QFont, QImage *>> fonts{
        {textFont(), &image}, {large, &image}, {large, &sharper}, {textFont(), &sharper}};
    for (const auto &[font, device] : fonts) {
        placer.reset(font, device);
        const QFontMetrics metrics(font, device);
        QCOMPARE(placer.ascent(), metrics.ascent());
        QCOMPARE(placer.height(), metrics.height());
        TextMeasures measures;
        const TextPlacement place = placer.place(10, 10, QStringLiteral("Z=7"), measures, lines);
        QCOMPARE(place.ascent, metrics.ascent());
    }
}

QTEST_MAIN(TestTextPixelCache)
#include "tst_textpixelcache.moc"
