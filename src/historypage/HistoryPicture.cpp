#include "HistoryPicture.h"

#include "history/FrameExplanation.h"
#include "history/FrameHistory.h"
#include "history/RunHistory.h"
#include "numbertext/NumberFormat.h"
#include "simulation/RunOrigin.h"

#include <QChar>
#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// 8 inches at 300 dots per inch.
constexpr int PictureWidth = 2400;
constexpr int DotsPerMetre = 11811;
constexpr int Margin = 40;
constexpr int Gap = 40;
constexpr int TitlePixels = 34;
constexpr int TextPixels = 30;
// Enough significant digits for a value of the Data-in page, without the
// float's noise (0.8 is 0.800000012 as a float).
constexpr int ValueDigits = 7;
// A part of the title this long or shorter stays on one line.
constexpr int ShortPart = 40;

QString Value(float value, const QString &decimalSeparator)
{
    return FormatGeneral(value, ValueDigits, decimalSeparator);
}

// The title as it is drawn: broken between its parts, or inside the long
// list of values, never inside a short part ("frame 37 of 120").
QString TitleToDraw(const QString &title)
{
    const QString separator = QStringLiteral(" — ");
    QStringList parts = title.split(separator);
    for (QString &part : parts) {
        if (part.size() <= ShortPart)
            part.replace(u' ', QChar::Nbsp);
    }
    return parts.join(separator);
}

// The height of `text` wrapped to `width` in the painter's font.
int WrappedHeight(QPainter &painter, int width, const QString &text)
{
    if (text.isEmpty())
        return 0;
    return painter.boundingRect(QRect(0, 0, width, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
        .height();
}

} // namespace

PictureCaption HistoryPictureCaption(const QString &program, const RunHistory &history, int64_t frame,
                                     const QString &decimalSeparator)
{
    QStringList parts{program};
    if (history.HasRun()) {
        const RunOrigin &origin = history.Origin();
        const SimulationParameters &p = origin.Parameters;
        parts << QStringLiteral("n = %1, M = %2, L = %3, R_max = %4, R_min = %5, P(1) = %6, P(Sw) = %7, pause %8 ms")
                     .arg(p.InputCount)
                     .arg(p.M)
                     .arg(p.L)
                     .arg(Value(p.RMax, decimalSeparator), Value(p.RMin, decimalSeparator),
                          Value(p.ProbOne, decimalSeparator), Value(p.ProbSw, decimalSeparator))
                     .arg(p.PauseMs);
        parts << (origin.SeedKnown ? QStringLiteral("seed %1%2")
                                         .arg(origin.Seed)
                                         .arg(origin.Replay ? QStringLiteral(" (replay)") : QString())
                                   : QStringLiteral("seed not drawn yet"));
    }
    const FrameHistory &frames = history.Frames();
    if (!history.HasRun() || frames.Empty()) {
        parts << QStringLiteral("no frames yet");
        return {parts.join(QStringLiteral(" — ")), {}};
    }
    const int64_t shown = std::clamp(frame == 0 ? frames.LastFrame() : frame, frames.FirstFrame(), frames.LastFrame());
    parts << QStringLiteral("frame %1 of %2").arg(shown).arg(frames.LastFrame());
    return {parts.join(QStringLiteral(" — ")), ExplainFrame(history, shown - frames.FirstFrame(), decimalSeparator)};
}

HistoryPicture ComposeHistoryPicture(const PictureCaption &caption, const QImage &scheme,
                                     const std::function<void(QPainter &, QSize)> &drawChart, const QFont &font)
{
    HistoryPicture picture;
    const int width = PictureWidth - 2 * Margin;
    // Unhinted, as the scaled chart's texts: the same on every screen.
    QFont titleFont = font;
    titleFont.setHintingPreference(QFont::PreferNoHinting);
    titleFont.setPixelSize(TitlePixels);
    titleFont.setBold(true);
    QFont textFont = font;
    textFont.setHintingPreference(QFont::PreferNoHinting);
    textFont.setPixelSize(TextPixels);

    // Measured first: the picture is as high as its parts.
    QImage measure(1, 1, QImage::Format_RGB32);
    QPainter measuring(&measure);
    measuring.setFont(titleFont);
    const QString title = TitleToDraw(caption.title);
    picture.title = QRect(Margin, Margin, width, WrappedHeight(measuring, width, title));
    measuring.setFont(textFont);
    const int whyHeight = WrappedHeight(measuring, width, caption.why);
    measuring.end();

    const int top = picture.title.bottom() + 1 + Gap;
    if (!scheme.isNull())
        picture.scheme = QRect(QPoint(Margin, top), scheme.size());
    const int chartLeft = scheme.isNull() ? Margin : picture.scheme.right() + 1 + Gap;
    const int chartWidth = std::max(1, Margin + width - chartLeft);
    const int chartHeight = scheme.isNull() ? chartWidth / 2 : scheme.height();
    picture.chart = QRect(chartLeft, top, chartWidth, chartHeight);
    const int below = std::max(picture.scheme.bottom(), picture.chart.bottom()) + 1;
    picture.why = QRect(Margin, below + Gap, width, whyHeight);
    const int height = (whyHeight > 0 ? picture.why.bottom() + 1 : below) + Margin;

    QImage &image = picture.image;
    image = QImage(PictureWidth, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(DotsPerMetre);
    image.setDotsPerMeterY(DotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The texts are English sentences with the user's numbers in them,
    // written left to right whatever the locale's direction.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setPen(Qt::black);
    painter.setFont(titleFont);
    painter.drawText(picture.title, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
    if (!scheme.isNull()) {
        // Its own pixels, one for one.
        QImage pixels = scheme;
        pixels.setDevicePixelRatio(1.0);
        painter.drawImage(picture.scheme.topLeft(), pixels);
    }
    if (drawChart) {
        painter.save();
        painter.setClipRect(picture.chart);
        painter.translate(picture.chart.topLeft());
        drawChart(painter, picture.chart.size());
        painter.restore();
    }
    painter.setPen(Qt::black);
    painter.setFont(textFont);
    painter.drawText(picture.why, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption.why);
    painter.end();
    return picture;
}
