#include "FrameExplanation.h"

#include "FrameRecord.h"
#include "numbertext/NumberFormat.h"
#include "RunHistory.h"
#include "simulation/SimulationParameters.h"

#include <QStringList>

namespace {

// Enough to tell the thresholds of neighbouring counts apart ("0,7786").
constexpr int ShownDigits = 4;
// Where a fraction and a threshold differ only beyond ShownDigits, digits are
// added until they differ in writing too; a 32-bit float needs at most 9.
constexpr int MostDigits = 17;

QString Number(long double value, int digits, const QString &separator)
{
    return FormatGeneral(value, digits, separator);
}

// "4/5 = 0,8 ≥ R = 0,7786", with as many digits as it takes to show that two
// unequal numbers differ, and `note` on where R comes from.
QString Comparison(int32_t ones, int32_t n, float r, bool fires, const QString &note, const QString &separator)
{
    const long double fraction = static_cast<long double>(ones) / static_cast<long double>(n);
    const long double threshold = r;
    int digits = ShownDigits;
    if (fraction != threshold) {
        while (digits < MostDigits && Number(fraction, digits, separator) == Number(threshold, digits, separator))
            ++digits;
    }
    QString text = QStringLiteral("%1/%2 = %3 %4 R = %5")
                       .arg(ones)
                       .arg(n)
                       .arg(Number(fraction, digits, separator), fires ? QStringLiteral("≥") : QStringLiteral("<"),
                            Number(threshold, digits, separator));
    QStringList notes;
    if (!note.isEmpty())
        notes << note;
    if (fraction == threshold)
        notes << QStringLiteral("equal is enough");
    if (!notes.isEmpty())
        text += QStringLiteral(" (") + notes.join(QStringLiteral("; ")) + u')';
    return text;
}

// Where R = 1 comes from when the formula does not relax it.
QString ThresholdNote(const FrameRecord &record, int32_t nBefore, const SimulationParameters &p)
{
    if (record.R != 1.0f)
        return {};
    if (nBefore == 0)
        return QStringLiteral("N = 0: the unit fires only when every input is 1");
    if (p.RMin >= 1.0f)
        return QStringLiteral("R_min = 1 keeps R at 1");
    if (p.RMax >= 1.0f)
        return QStringLiteral("R_max = 1 keeps R at 1");
    return {};
}

QString ThresholdSentence(const FrameRecord &record, const SimulationParameters &p, const QString &separator)
{
    const bool fires = record.has(FrameRecord::B);
    const int32_t nBefore = fires ? record.N - 1 : record.N;
    const int32_t n = p.InputCount;
    const QString inputs = record.Ones == 1 ? QStringLiteral("%1 of %2 inputs is 1").arg(record.Ones).arg(n)
                                            : QStringLiteral("%1 of %2 inputs are 1").arg(record.Ones).arg(n);
    QString text = inputs + QStringLiteral("; ")
                   + Comparison(record.Ones, n, record.R, fires, ThresholdNote(record, nBefore, p), separator);
    if (fires)
        text += QStringLiteral(", so the unit fires (b=1) and N becomes %1.").arg(record.N);
    else
        text += QStringLiteral(", so the unit does not fire (b=0) and N stays %1.").arg(record.N);
    return text;
}

QString TrainingSentence(const FrameRecord &record, const SimulationParameters &p)
{
    if (!record.has(FrameRecord::Trained))
        return QStringLiteral("N ≤ M = %1, so it is not trained yet (c=0).").arg(p.M);
    if (!record.has(FrameRecord::C))
        return QStringLiteral("N > M = %1: trained, but without a firing c=0 and Z stays %2.").arg(p.M).arg(record.Z);

    QString text;
    if (record.N == p.M + 1)
        text = QStringLiteral("N = %1 > M = %2: trained from this frame on, so this firing counts (c=1) and Z "
                              "becomes %3.")
                   .arg(record.N)
                   .arg(p.M)
                   .arg(record.Z);
    else
        text =
            QStringLiteral("N > M = %1: trained, so this firing counts (c=1) and Z becomes %2.").arg(p.M).arg(record.Z);
    if (record.has(FrameRecord::Swf))
        text += QStringLiteral(" Z = %1 > L = %2, so Swf=1.").arg(record.Z).arg(p.L);
    else
        text += QStringLiteral(" Z ≤ L = %1, so Swf=0.").arg(p.L);
    return text;
}

QString LatchSentence(const FrameRecord &record, bool obBefore)
{
    const bool c = record.has(FrameRecord::C);
    if (record.has(FrameRecord::Sw)) {
        if (c)
            return QStringLiteral("Sw=1 has priority over c=1: Ob=0.");
        return obBefore ? QStringLiteral("Sw=1 resets the latch: Ob becomes 0.") : QStringLiteral("Sw=1: Ob stays 0.");
    }
    if (c)
        return obBefore ? QStringLiteral("Sw=0 and c=1: Ob stays 1.")
                        : QStringLiteral("Sw=0 and c=1 set the latch: Ob becomes 1.");
    return QStringLiteral("Sw=0: Ob stays %1.").arg(obBefore ? 1 : 0);
}

} // namespace

QString ExplainFrame(const FrameRecord &record, int64_t frame, bool obBefore, const SimulationParameters &parameters,
                     const QString &decimalSeparator)
{
    return QStringLiteral("Frame %1: ").arg(frame) + ThresholdSentence(record, parameters, decimalSeparator) + u' '
           + TrainingSentence(record, parameters) + u' ' + LatchSentence(record, obBefore);
}

QString ExplainFrame(const RunHistory &history, int64_t index, const QString &decimalSeparator)
{
    const FrameHistory &frames = history.Frames();
    return ExplainFrame(frames.At(index), frames.FirstFrame() + index, frames.ObBefore(index),
                        history.Origin().Parameters, decimalSeparator);
}
