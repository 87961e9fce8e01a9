#include "ExperimentCsv.h"

#include "ExperimentSummary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string_view>
#include <type_traits>

const char *ParameterName(SweptParameter parameter)
{
    switch (parameter) {
    case SweptParameter::InputCount:
        return "n";
    case SweptParameter::M:
        return "M";
    case SweptParameter::L:
        return "L";
    case SweptParameter::RMax:
        return "R_max";
    case SweptParameter::RMin:
        return "R_min";
    case SweptParameter::ProbOne:
        return "P(1)";
    case SweptParameter::ProbSw:
        return "P(Sw)";
    }
    return "";
}

const char *MeasureName(ExperimentMeasure measure)
{
    switch (measure) {
    case ExperimentMeasure::FramesUntilTrained:
        return "frames_until_trained";
    case ExperimentMeasure::FramesUntilSwf:
        return "frames_until_Swf";
    case ExperimentMeasure::Firings:
        return "firings_in_F";
    case ExperimentMeasure::TrainedFirings:
        return "trained_firings_in_F";
    case ExperimentMeasure::ObFrames:
        return "Ob_frames_in_F";
    }
    return "";
}

namespace {

constexpr const char *Fields[] = {
    "record", "program", "version", "experiment_seed", "varied", "value", "n", "M", "L", "R_min", "R_max", "P(1)",
    "P(Sw)", "measure", "cap", "F", "run", "seed", "result", "censored", "runs", "censored_runs", "mean", "sd",
    "lower_quartile", "median", "upper_quartile", "theory", "theory_mean", "theory_median",
};
constexpr std::size_t FieldCount = sizeof Fields / sizeof Fields[0];

class Record {
public:
    Record(std::string &out, const ExperimentCsvFormat &format) : m_out(out), m_format(format) {}
    ~Record()
    {
        while (m_fields < FieldCount)
            field({});
        m_out.append("\r\n");
    }
    void field(std::string_view text)
    {
        if (m_fields++ > 0)
            m_out.push_back(m_format.FieldSeparator);
        const char special[] = {m_format.FieldSeparator, '"', '\r', '\n', '\0'};
        const bool quote = text.find_first_of(special) != std::string_view::npos;
        if (!quote) {
            m_out.append(text);
            return;
        }
        m_out.push_back('"');
        for (const char c : text) {
            if (c == '"')
                m_out.push_back('"');
            m_out.push_back(c);
        }
        m_out.push_back('"');
    }
    template <typename Number>
    void number(Number value)
    {
        char digits[64];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        const std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
        if constexpr (std::is_floating_point_v<Number>)
            real(text);
        else
            field(text);
    }
    void empty() { field({}); }

private:
    // A real as std::to_chars writes it, with the format's decimal separator
    // and quoted where the format asks for it.
    void real(std::string_view text)
    {
        const std::size_t point = text.find('.');
        if (point == std::string_view::npos || m_format.DecimalSeparator == ".") {
            field(text);
            return;
        }
        std::string local(text.substr(0, point));
        local += m_format.DecimalSeparator;
        local += text.substr(point + 1);
        if (!m_format.QuoteReals) {
            field(local);
            return;
        }
        if (m_fields++ > 0)
            m_out.push_back(m_format.FieldSeparator);
        m_out.push_back('"');
        m_out.append(local);
        m_out.push_back('"');
    }

    std::string &m_out;
    const ExperimentCsvFormat &m_format;
    std::size_t m_fields = 0;
};

// The varied value: a count as it is, a real in hundredths as the real.
void Value(Record &record, const ExperimentDefinition &definition, int32_t index)
{
    const int32_t value = SweptValue(definition, index);
    switch (definition.Swept) {
    case SweptParameter::InputCount:
    case SweptParameter::M:
    case SweptParameter::L:
        record.number(value);
        return;
    default:
        record.number(FromHundredths(value));
        return;
    }
}

// The fields every record starts with, up to F.
void Common(Record &record, const char *kind, const ExperimentDefinition &definition, int32_t index,
            const std::string &program, const std::string &version)
{
    const SimulationParameters p = ParametersForValue(definition, index);
    record.field(kind);
    record.field(program);
    record.field(version);
    record.number(definition.Seed);
    record.field(ParameterName(definition.Swept));
    Value(record, definition, index);
    record.number(p.InputCount);
    record.number(p.M);
    record.number(p.L);
    record.number(p.RMin);
    record.number(p.RMax);
    record.number(p.ProbOne);
    record.number(p.ProbSw);
    record.field(MeasureName(definition.Measure));
    if (MeasureWaitsForEvent(definition.Measure)) {
        record.number(definition.Cap);
        record.empty();
    } else {
        record.empty();
        record.number(definition.CountFrames);
    }
}

void Quantile(Record &record, const RunQuantile &quantile)
{
    if (quantile.BeyondCap)
        record.empty();
    else
        record.number(quantile.Value);
}

} // namespace

std::string ExperimentCsv(const ExperimentTable &table, const std::string &program, const std::string &version,
                          const ExperimentCsvFormat &format)
{
    const ExperimentDefinition &definition = table.Definition;
    std::vector<RunResult> results = table.Results;
    std::sort(results.begin(), results.end(), [](const RunResult &a, const RunResult &b) {
        return a.ValueIndex != b.ValueIndex ? a.ValueIndex < b.ValueIndex : a.Run < b.Run;
    });

    std::string out;
    out.reserve(results.size() * 120 + 1024);
    {
        Record header(out, format);
        for (const char *name : Fields)
            header.field(name);
    }
    for (const RunResult &result : results) {
        Record record(out, format);
        Common(record, "run", definition, result.ValueIndex, program, version);
        record.number(result.Run + 1);
        record.number(result.Seed);
        record.number(result.Value);
        record.number(result.Censored ? 1 : 0);
    }
    const bool waits = MeasureWaitsForEvent(definition.Measure);
    for (int32_t index = 0; index < ValueCount(definition); ++index) {
        std::vector<RunResult> runs;
        for (const RunResult &result : results) {
            if (result.ValueIndex == index)
                runs.push_back(result);
        }
        const ValueSummary summary = Summarise(runs);
        Record record(out, format);
        Common(record, "summary", definition, index, program, version);
        record.empty();
        record.empty();
        record.empty();
        record.empty();
        record.number(summary.Runs);
        if (waits)
            record.number(summary.Censored);
        else
            record.empty();
        if (summary.Runs > 0) {
            record.number(summary.Mean);
            record.number(summary.StandardDeviation);
            Quantile(record, summary.LowerQuartile);
            Quantile(record, summary.Median);
            Quantile(record, summary.UpperQuartile);
        } else {
            for (int i = 0; i < 5; ++i)
                record.empty();
        }
        const std::optional<WaitTheory> *theory = static_cast<std::size_t>(index) < table.Theories.size()
                                                      ? &table.Theories[static_cast<std::size_t>(index)]
                                                      : nullptr;
        if (!theory || !theory->has_value()) {
            record.field("none");
        } else if ((*theory)->Never) {
            record.field("never");
        } else {
            record.field("exact");
            record.number(static_cast<double>((*theory)->Mean));
            if ((*theory)->Median > 0 || (*theory)->Counts)
                record.number((*theory)->Median);
        }
    }
    return out;
}
