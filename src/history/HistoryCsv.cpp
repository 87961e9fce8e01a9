#include "HistoryCsv.h"

#include "FrameHistory.h"
#include "FrameRecord.h"
#include "RunHistory.h"

#include "files/FileSaver.h"
#include "files/SaveTarget.h"
#include "simulation/SimulationParameters.h"

#include <QChar>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr const char *LineEnd = "\r\n";
// Written in pieces of about this size.
constexpr std::size_t FlushBytes = 1 << 16;
// Enough significant digits to tell every 32-bit float from its neighbours.
constexpr int FloatDigits = 9;
// Frames between two looks at the cancel flag and two progress reports.
constexpr int64_t FramesPerReport = 4096;

// Takes each piece of the text; false when it could not be written.
using CsvOutput = std::function<bool(const char *data, std::size_t size)>;

// A real's text (as std::to_chars writes it, with ".") appended to `out`
// with the format's decimal separator, quoted where the format asks for it.
void AppendReal(std::string &out, const CsvFormat &format, const char *begin, const char *end)
{
    if (format.DecimalSeparator == ".") {
        out.append(begin, end);
        return;
    }
    const bool quoted = format.QuoteReals && std::find(begin, end, '.') != end;
    if (quoted)
        out.push_back('"');
    for (const char *c = begin; c != end; ++c) {
        if (*c == '.')
            out.append(format.DecimalSeparator.constData(), static_cast<std::size_t>(format.DecimalSeparator.size()));
        else
            out.push_back(*c);
    }
    if (quoted)
        out.push_back('"');
}

// The fewest digits that read back as the same value of this type.
template <typename Real>
void AppendShortest(std::string &out, const CsvFormat &format, Real value)
{
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    AppendReal(out, format, digits, result.ptr);
}

// A 32-bit float with FloatDigits significant digits: its decimal value as
// far as it tells the float from its neighbours.
void AppendFloatDigits(std::string &out, const CsvFormat &format, float value)
{
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, FloatDigits);
    AppendReal(out, format, digits, result.ptr);
}

class CsvWriter {
public:
    CsvWriter(CsvOutput output, const CsvFormat &format) : m_output(std::move(output)), m_format(format)
    {
        m_buffer.reserve(FlushBytes + 1024);
    }

    // A field as RFC 4180 has it: quoted, with quotes doubled, when it holds
    // the field separator, a quote or a line break.
    std::string escaped(const QString &text) const
    {
        const QByteArray utf8 = text.toUtf8();
        std::string plain(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        const char special[] = {m_format.FieldSeparator, '"', '\r', '\n', '\0'};
        if (plain.find_first_of(special) == std::string::npos)
            return plain;
        std::string quoted = "\"";
        for (char c : plain) {
            if (c == '"')
                quoted += '"';
            quoted += c;
        }
        quoted += '"';
        return quoted;
    }

    void raw(std::string_view text)
    {
        separate();
        m_buffer.append(text);
    }
    void text(const QString &text) { raw(escaped(text)); }
    void number(int64_t value)
    {
        separate();
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        m_buffer.append(digits, result.ptr);
    }
    void bit(bool value)
    {
        separate();
        m_buffer.push_back(value ? '1' : '0');
    }
    template <typename Real>
    void shortest(Real value)
    {
        separate();
        AppendShortest(m_buffer, m_format, value);
    }
    void endRecord()
    {
        m_buffer.append(LineEnd);
        m_first = true;
        if (m_buffer.size() >= FlushBytes)
            flush();
    }
    // A whole record written straight into the text: room for at most
    // `bytes` characters, where the record is written from the pointer
    // returned, and endRecord(end) with the end of what was written (the
    // line end included).
    char *room(std::size_t bytes)
    {
        const std::size_t at = m_buffer.size();
        m_buffer.resize(at + bytes);
        return m_buffer.data() + at;
    }
    void endRecord(const char *end)
    {
        m_buffer.resize(static_cast<std::size_t>(end - m_buffer.data()));
        m_first = true;
        if (m_buffer.size() >= FlushBytes)
            flush();
    }
    char separator() const { return m_format.FieldSeparator; }
    bool flush()
    {
        if (!m_ok)
            return false;
        if (!m_buffer.empty()) {
            m_ok = m_output(m_buffer.data(), m_buffer.size());
            m_buffer.clear();
        }
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    void separate()
    {
        if (!m_first)
            m_buffer.push_back(m_format.FieldSeparator);
        m_first = false;
    }

    CsvOutput m_output;
    const CsvFormat &m_format;
    std::string m_buffer;
    bool m_first = true;
    bool m_ok = true;
};

void WriteHeader(CsvWriter &csv, int32_t n)
{
    csv.raw("frame");
    for (int32_t i = 1; i <= n; ++i)
        csv.raw("input_" + std::to_string(i));
    for (const char *name : {"ones", "fraction", "R_used", "b", "N_after", "trained_after", "c", "Z_after", "Swf", "Sw",
                             "Ob_after", "seed", "replay", "n", "M", "L", "R_min", "R_max", "P_one", "P_Sw", "pause_ms",
                             "program", "version"})
        csv.raw(name);
    csv.endRecord();
}

// The fields that every record of the run ends with: its seed, parameters
// and program, written once.
std::string RunFields(const RunSnapshot &run, const CsvProgram &program, const CsvFormat &format)
{
    std::string fields;
    CsvWriter csv(
        [&fields](const char *data, std::size_t size) {
            fields.append(data, size);
            return true;
        },
        format);
    const RunOrigin &origin = run.Origin;
    const SimulationParameters &p = origin.Parameters;
    if (origin.SeedKnown)
        csv.number(int64_t{origin.Seed});
    else
        csv.raw("");
    csv.bit(origin.Replay);
    csv.number(int64_t{p.InputCount});
    csv.number(int64_t{p.M});
    csv.number(int64_t{p.L});
    csv.shortest(p.RMin);
    csv.shortest(p.RMax);
    csv.shortest(p.ProbOne);
    csv.shortest(p.ProbSw);
    csv.number(int64_t{p.PauseMs});
    csv.text(program.Name);
    csv.text(program.Version);
    csv.flush();
    return fields;
}

// The texts of a frame's two reals, each worked out once: the fraction of
// active inputs takes one of n + 1 values, and R changes only when the unit
// fires (and then stays for the frames after).
class RealTexts {
public:
    RealTexts(const CsvFormat &format, int32_t n) : m_format(format), m_n(n)
    {
        for (int32_t ones = 0; ones <= n; ++ones) {
            std::string text;
            AppendShortest(text, format, fraction(ones));
            m_fractions.push_back(std::move(text));
        }
    }

    std::string_view fractionText(int32_t ones)
    {
        if (ones >= 0 && static_cast<std::size_t>(ones) < m_fractions.size())
            return m_fractions[static_cast<std::size_t>(ones)];
        m_other.clear();
        AppendShortest(m_other, m_format, fraction(ones));
        return m_other;
    }

    std::string_view thresholdText(float r)
    {
        // Compared bit for bit: the same bits give the same text.
        const uint32_t bits = std::bit_cast<uint32_t>(r);
        if (!m_thresholdKnown || bits != m_thresholdBits) {
            m_threshold.clear();
            AppendFloatDigits(m_threshold, m_format, r);
            m_thresholdBits = bits;
            m_thresholdKnown = true;
        }
        return m_threshold;
    }

private:
    double fraction(int32_t ones) const { return static_cast<double>(ones) / static_cast<double>(m_n); }

    const CsvFormat &m_format;
    int32_t m_n;
    std::vector<std::string> m_fractions;
    std::string m_other;
    std::string m_threshold;
    uint32_t m_thresholdBits = 0;
    bool m_thresholdKnown = false;
};

// A frame's record, written straight into the writer's text: tens of
// thousands of frames are written, with a few fields each that are but a
// digit.
void WriteFrame(CsvWriter &csv, RealTexts &reals, int64_t number, const FrameRecord &record, int32_t n,
                const std::string &runFields)
{
    constexpr std::size_t NumberBytes = 24; // a separator and an int64_t's digits, with room to spare
    const std::string_view fraction = reals.fractionText(record.Ones);
    const std::string_view threshold = reals.thresholdText(record.R);
    const auto inputs = static_cast<std::size_t>(std::max<int32_t>(n, 0));
    char *out = csv.room(4 * NumberBytes + 2 * inputs + 2 * 7 + (fraction.size() + 1) + (threshold.size() + 1) +
                         (runFields.size() + 1) + 2);
    const char separator = csv.separator();
    const auto whole = [&out](int64_t value) { out = std::to_chars(out, out + NumberBytes, value).ptr; };
    const auto bit = [&out, separator](bool value) {
        *out++ = separator;
        *out++ = value ? '1' : '0';
    };
    const auto text = [&out, separator](std::string_view field) {
        *out++ = separator;
        out = std::copy(field.begin(), field.end(), out);
    };
    whole(number);
    for (int32_t i = 1; i <= n; ++i)
        bit(record.input(i) != 0);
    *out++ = separator;
    whole(int64_t{record.Ones});
    text(fraction);
    text(threshold);
    bit(record.has(FrameRecord::B));
    *out++ = separator;
    whole(int64_t{record.N});
    bit(record.has(FrameRecord::Trained));
    bit(record.has(FrameRecord::C));
    *out++ = separator;
    whole(int64_t{record.Z});
    bit(record.has(FrameRecord::Swf));
    bit(record.has(FrameRecord::Sw));
    bit(record.has(FrameRecord::Ob));
    text(runFields);
    out = std::copy_n(LineEnd, 2, out);
    csv.endRecord(out);
}

bool WriteAll(CsvWriter &csv, const RunSnapshot &run, const CsvProgram &program, const CsvFormat &format,
              std::atomic<double> *progress, const FileSink *sink)
{
    const int32_t n = run.Origin.Parameters.InputCount;
    const std::string runFields = RunFields(run, program, format);
    WriteHeader(csv, n);
    RealTexts reals(format, n);
    const FrameSnapshot &frames = run.Frames;
    for (int64_t i = 0; i < frames.Count(); ++i) {
        WriteFrame(csv, reals, frames.FirstFrame() + i, frames.At(i), n, runFields);
        if (!csv.ok())
            return false;
        if ((i + 1) % FramesPerReport == 0) {
            if (progress)
                progress->store(static_cast<double>(i + 1) / static_cast<double>(frames.Count()),
                                std::memory_order_relaxed);
            if (sink && sink->cancelled())
                return false;
        }
    }
    if (!csv.flush())
        return false;
    if (progress)
        progress->store(1.0, std::memory_order_relaxed);
    return true;
}

} // namespace

CsvFormat CsvFormat::ForSpreadsheet(const QLocale &locale)
{
    CsvFormat format;
    format.FieldSeparator = ';';
    format.DecimalSeparator = locale.decimalPoint().toUtf8();
    if (format.DecimalSeparator.isEmpty() || format.DecimalSeparator == ";")
        format.DecimalSeparator = ".";
    format.QuoteReals = format.DecimalSeparator.contains(',');
    return format;
}

bool WriteHistoryCsv(QIODevice &device, const RunHistory &history, const CsvProgram &program,
                     const CsvFormat &format)
{
    CsvWriter csv(
        [&device](const char *data, std::size_t size) {
            const auto length = static_cast<qint64>(size);
            return device.write(data, length) == length;
        },
        format);
    return WriteAll(csv, history.Snapshot(), program, format, nullptr, nullptr);
}

bool WriteHistoryCsv(FileSink &sink, const RunSnapshot &run, const CsvProgram &program, std::atomic<double> *progress,
                     const CsvFormat &format)
{
    CsvWriter csv([&sink](const char *data, std::size_t size) { return sink.write(data, size); }, format);
    return WriteAll(csv, run, program, format, progress, &sink);
}

bool SaveHistoryCsv(const QString &path, const RunHistory &history, const CsvProgram &program, QString *error,
                    const CsvFormat &format)
{
    const SaveTarget target = SaveTarget::Inspect(path);
    SaveOutcome outcome;
    if (target.isLink()) {
        outcome.reason = QStringLiteral("it is a link to “%1”, which is not followed").arg(target.linkText());
    } else {
        const RunSnapshot run = history.Snapshot();
        outcome =
            SaveFile(target, [&](FileSink &sink) { return WriteHistoryCsv(sink, run, program, nullptr, format); });
    }
    if (!outcome.saved() && error)
        *error = outcome.reason;
    return outcome.saved();
}

QString CsvForProgramsFilter()
{
    return QStringLiteral("CSV for programs — pandas, R, Python: “.” as decimal point, “,” between fields (*.csv)");
}

QString CsvForSpreadsheetFilter()
{
    const CsvFormat format = CsvFormat::ForSpreadsheet(QLocale());
    return QStringLiteral("CSV for a spreadsheet in your language — LibreOffice, Excel: “%1” as decimal point, "
                          "“%2” between fields (*.csv)")
        .arg(QString::fromUtf8(format.DecimalSeparator), QChar::fromLatin1(format.FieldSeparator));
}
