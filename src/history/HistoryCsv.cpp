#include "HistoryCsv.h"

#include "FrameHistory.h"
#include "FrameRecord.h"
#include "RunHistory.h"

#include "files/FileSaver.h"
#include "files/SaveTarget.h"
#include "simulation/SimulationParameters.h"

#include <QIODevice>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

constexpr const char *LineEnd = "\r\n";
// Written in pieces of about this size.
constexpr std::size_t FlushBytes = 1 << 16;

// Takes each piece of the text; false when it could not be written.
using CsvOutput = std::function<bool(const char *data, std::size_t size)>;

class CsvWriter {
public:
    explicit CsvWriter(CsvOutput output) : m_output(std::move(output)) { m_buffer.reserve(FlushBytes + 256); }

    void word(std::string_view text)
    {
        separate();
        m_buffer.append(text);
    }
    void text(const QString &text) { word(escaped(text)); }
    void number(int64_t value)
    {
        separate();
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        m_buffer.append(digits, result.ptr);
    }
    template <typename Real>
    void real(Real value)
    {
        separate();
        char digits[64];
        // Shortest text that reads back as the same value of this type.
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        m_buffer.append(digits, result.ptr);
    }
    void endRecord()
    {
        m_buffer.append(LineEnd);
        m_first = true;
        if (m_buffer.size() >= FlushBytes)
            flush();
    }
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
    std::string &raw() { return m_buffer; }
    void separate()
    {
        if (!m_first)
            m_buffer.push_back(',');
        m_first = false;
    }

private:
    // A field as RFC 4180 has it: quoted, with quotes doubled, when it holds
    // a comma, a quote or a line break.
    static std::string escaped(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        std::string plain(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        if (plain.find_first_of(",\"\r\n") == std::string::npos)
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

    CsvOutput m_output;
    std::string m_buffer;
    bool m_first = true;
    bool m_ok = true;
};

void WriteHeader(CsvWriter &csv, const RunSnapshot &history, const CsvProgram &program)
{
    csv.word("program");
    csv.text(program.Name);
    csv.word("version");
    csv.text(program.Version);
    csv.endRecord();

    const SimulationParameters &p = history.Origin.Parameters;
    csv.word("parameters");
    csv.word("n");
    csv.number(int64_t{p.InputCount});
    csv.word("M");
    csv.number(int64_t{p.M});
    csv.word("L");
    csv.number(int64_t{p.L});
    csv.word("R_min");
    csv.real(p.RMin);
    csv.word("R_max");
    csv.real(p.RMax);
    csv.word("P(1)");
    csv.real(p.ProbOne);
    csv.word("P(Sw)");
    csv.real(p.ProbSw);
    csv.word("pause_ms");
    csv.number(int64_t{p.PauseMs});
    csv.endRecord();

    csv.word("seed");
    if (history.Origin.SeedKnown)
        csv.number(int64_t{history.Origin.Seed});
    else
        csv.word("");
    csv.word("replay");
    csv.number(int64_t{history.Origin.Replay ? 1 : 0});
    csv.word("dropped_frames");
    csv.number(history.Frames.Dropped());
    csv.endRecord();

    for (const char *name :
         {"frame", "inputs", "ones", "fraction", "R", "b", "N", "trained", "c", "Z", "Swf", "Sw", "Ob"})
        csv.word(name);
    csv.endRecord();
}

void WriteFrame(CsvWriter &csv, int64_t number, const FrameRecord &record, int32_t n)
{
    csv.number(number);
    csv.separate();
    std::string &out = csv.raw();
    out.push_back('"');
    for (int32_t i = 1; i <= n; ++i)
        out.push_back(record.input(i) ? '1' : '0');
    out.push_back('"');
    csv.number(int64_t{record.Ones});
    csv.real(static_cast<double>(record.Ones) / static_cast<double>(n));
    csv.real(record.R);
    csv.number(int64_t{record.has(FrameRecord::B)});
    csv.number(int64_t{record.N});
    csv.number(int64_t{record.has(FrameRecord::Trained)});
    csv.number(int64_t{record.has(FrameRecord::C)});
    csv.number(int64_t{record.Z});
    csv.number(int64_t{record.has(FrameRecord::Swf)});
    csv.number(int64_t{record.has(FrameRecord::Sw)});
    csv.number(int64_t{record.has(FrameRecord::Ob)});
    csv.endRecord();
}

// Frames between two looks at the cancel flag and two progress reports.
constexpr int64_t FramesPerReport = 4096;

bool WriteAll(CsvWriter &csv, const RunSnapshot &history, const CsvProgram &program,
              std::atomic<double> *progress, const FileSink *sink)
{
    WriteHeader(csv, history, program);
    const FrameSnapshot &frames = history.Frames;
    const int32_t n = history.Origin.Parameters.InputCount;
    for (int64_t i = 0; i < frames.Count(); ++i) {
        WriteFrame(csv, frames.FirstFrame() + i, frames.At(i), n);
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

bool WriteHistoryCsv(QIODevice &device, const RunHistory &history, const CsvProgram &program)
{
    CsvWriter csv([&device](const char *data, std::size_t size) {
        const auto length = static_cast<qint64>(size);
        return device.write(data, length) == length;
    });
    return WriteAll(csv, history.Snapshot(), program, nullptr, nullptr);
}

bool WriteHistoryCsv(FileSink &sink, const RunSnapshot &run, const CsvProgram &program,
                     std::atomic<double> *progress)
{
    CsvWriter csv([&sink](const char *data, std::size_t size) { return sink.write(data, size); });
    return WriteAll(csv, run, program, progress, &sink);
}

bool SaveHistoryCsv(const QString &path, const RunHistory &history, const CsvProgram &program, QString *error)
{
    const SaveTarget target = SaveTarget::Inspect(path);
    SaveOutcome outcome;
    if (target.isLink()) {
        outcome.reason = QStringLiteral("it is a link to “%1”, which is not followed").arg(target.linkText());
    } else {
        const RunSnapshot run = history.Snapshot();
        outcome = SaveFile(target, [&](FileSink &sink) { return WriteHistoryCsv(sink, run, program); });
    }
    if (!outcome.saved() && error)
        *error = outcome.reason;
    return outcome.saved();
}
