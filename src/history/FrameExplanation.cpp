#include "FrameExplanation.h"

#include "FrameHistory.h"
#include "FrameRecord.h"
#include "numbertext/NumberFormat.h"
#include "RunHistory.h"
#include "simulation/SimulationParameters.h"

#include <QStringList>

#include <algorithm>

namespace {

// Enough to tell the thresholds of neighbouring counts apart ("0,7786").
constexpr int ShownDigits = 4;
// Where a fraction and a threshold differ only beyond ShownDigits, digits are
// added until they differ in writing too; a 32-bit float needs at most 9.
constexpr int MostDigits = 17;

QString Number(long double value, int digits, const QString &separator)
{
    return FormatGeneral(static_cast<double>(value), digits, separator);
}

// `value` with at least `digits` digits. A value that is not 1 is never
// written "1": where those digits would round it to 1, it gets the digits
// that tell its 32-bit float from every other (0.99999994, 0.99998903).
QString NotOneUnlessOne(long double value, int digits, const QString &separator)
{
    const QString one = QStringLiteral("1");
    QString text = Number(value, digits, separator);
    if (value == 1.0L || Number(value, std::min(digits, ShownDigits), separator) != one)
        return text;
    const float single = static_cast<float>(value);
    for (int more = digits; more <= MostDigits; ++more) {
        text = Number(value, more, separator);
        if (text != one && Number(value, more, QStringLiteral(".")).toFloat() == single)
            break;
    }
    return text;
}

// The digits that tell the fraction from the threshold in writing.
int DigitsToTellApart(long double fraction, long double threshold, const QString &separator)
{
    int digits = ShownDigits;
    if (fraction != threshold) {
        while (digits < MostDigits && Number(fraction, digits, separator) == Number(threshold, digits, separator))
            ++digits;
    }
    return digits;
}

// "4/5 = 0,8 ≥ R = 0,7786", with as many digits as it takes to show that two
// unequal numbers differ.
QString Comparison(int32_t ones, int32_t n, float r, bool fires, int digits, const QString &separator)
{
    const long double fraction = static_cast<long double>(ones) / static_cast<long double>(n);
    QString text = QStringLiteral("%1/%2 = %3 %4 R = %5")
                       .arg(ones)
                       .arg(n)
                       .arg(NotOneUnlessOne(fraction, digits, separator),
                            fires ? QStringLiteral("≥") : QStringLiteral("<"),
                            NotOneUnlessOne(r, digits, separator));
    if (fraction == static_cast<long double>(r))
        text += QStringLiteral(" (equal is enough)");
    return text;
}

QString ThresholdSentence(const FrameRecord &record, const SimulationParameters &p, const QString &separator)
{
    const bool fires = record.has(FrameRecord::B);
    const int32_t nBefore = fires ? record.N - 1 : record.N;
    const int32_t n = p.InputCount;
    const long double fraction = static_cast<long double>(record.Ones) / static_cast<long double>(n);
    const int digits = DigitsToTellApart(fraction, record.R, separator);
    const QString inputs = record.Ones == 1 ? QStringLiteral("%1 of %2 inputs is 1").arg(record.Ones).arg(n)
                                            : QStringLiteral("%1 of %2 inputs are 1").arg(record.Ones).arg(n);
    QString text = ThresholdWorking(p, nBefore, record.R, separator, digits) + u' ' + inputs + QStringLiteral("; ")
                   + Comparison(record.Ones, n, record.R, fires, digits, separator);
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

// Said at a run's first frame, where the scheme showed the Ob of the run before.
QString FirstFrameNote(int64_t frame)
{
    if (frame != 1)
        return {};
    return QStringLiteral(" A run starts with Ob=0; until this frame the scheme still showed the last run's Ob, "
                          "if any.");
}

} // namespace

QString ThresholdValueText(float r, const QString &decimalSeparator)
{
    return NotOneUnlessOne(r, ShownDigits, decimalSeparator);
}

QString ThresholdWorking(const SimulationParameters &p, int32_t nBefore, float r, const QString &separator,
                         int digits)
{
    const QString value = NotOneUnlessOne(r, std::max(digits, ShownDigits), separator);
    if (nBefore == 0)
        return QStringLiteral("R = %1 from N = 0 before this frame: the unit fires only when every input is 1.")
            .arg(value);
    // As the model works it out, in extended precision from the 32-bit values.
    const long double rMin = p.RMin;
    const long double rMax = p.RMax;
    if (rMin >= 1.0L)
        return QStringLiteral("R = %1 from N = %2 before this frame, as R_min = 1 keeps R at 1.")
            .arg(value)
            .arg(nBefore);
    const long double q = 1.0L - (rMax - rMin) / (1.0L - rMin);
    if (q <= 0.0L)
        return QStringLiteral("R = %1 from N = %2 before this frame, as R_max = 1 keeps R at 1.")
            .arg(value)
            .arg(nBefore);
    return QStringLiteral("R = %1 + %2 · (1 − %3^(%4/%5)) = %6 from N = %5 before this frame.")
        .arg(NotOneUnlessOne(rMin, ShownDigits, separator), NotOneUnlessOne(1.0L - rMin, ShownDigits, separator),
             NotOneUnlessOne(q, ShownDigits, separator))
        .arg(p.M)
        .arg(nBefore)
        .arg(value);
}

QString ExplainFrame(const FrameRecord &record, int64_t frame, bool obBefore, const SimulationParameters &parameters,
                     const QString &decimalSeparator)
{
    return QStringLiteral("Frame %1: ").arg(frame) + ThresholdSentence(record, parameters, decimalSeparator) + u' '
           + TrainingSentence(record, parameters) + u' ' + LatchSentence(record, obBefore) + FirstFrameNote(frame);
}

QString ExplainFrame(const RunHistory &history, int64_t index, const QString &decimalSeparator)
{
    const FrameHistory &frames = history.Frames();
    return ExplainFrame(frames.At(index), frames.FirstFrame() + index, frames.ObBefore(index),
                        history.Origin().Parameters, decimalSeparator);
}
