#include "ExperimentCsv.h"

#include "ExperimentSummary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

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
    explicit Record(std::string &out) : m_out(out) {}
    ~Record()
    {
        while (m_fields < FieldCount)
            field({});
        m_out.append("\r\n");
    }
    void field(std::string_view text)
    {
        if (m_fields++ > 0)
            m_out.push_back(',');
        const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos;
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
        field(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    }
    void empty() { field({}); }

private:
    std::string &m_out;
    std::size_t m_fields = 0;
};

std::string ValueText(const ExperimentDefinition &definition, int32_t index)
{
    const int32_t value = SweptValue(definition, index);
    switch (definition.Swept) {
    case SweptParameter::InputCount:
    case SweptParameter::M:
    case SweptParameter::L:
        return std::to_string(value);
    default: {
        char digits[32];
        const auto result = std::to_chars(digits, digits + sizeof digits, FromHundredths(value));
        return std::string(digits, result.ptr);
    }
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
    record.field(ValueText(definition, index));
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

std::string ExperimentCsv(const ExperimentTable &table, const std::string &program, const std::string &version)
{
    const ExperimentDefinition &definition = table.Definition;
    std::vector<RunResult> results = table.Results;
    std::sort(results.begin(), results.end(), [](const RunResult &a, const RunResult &b) {
        return a.ValueIndex != b.ValueIndex ? a.ValueIndex < b.ValueIndex : a.Run < b.Run;
    });

    std::string out;
    out.reserve(results.size() * 120 + 1024);
    {
        Record header(out);
        for (const char *name : Fields)
            header.field(name);
    }
    for (const RunResult &result : results) {
        Record record(out);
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
        Record record(out);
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
