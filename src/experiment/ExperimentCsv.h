#pragma once

#include "ExperimentRunner.h"

#include <optional>
#include <string>
#include <vector>

// An experiment's table as CSV, in the conventions of the run's CSV (RFC 4180:
// CRLF line ends, UTF-8, "." as decimal point, reals in the fewest digits
// that read back as the same number). One header record names the fields;
// every record after it has all of them, empty where they do not apply:
// one "run" record per run (the varied value, the run's seed, its result and
// whether it reached the cap), then one "summary" record per value (runs,
// censored, mean, standard deviation, quartiles, and the theory's mean and
// median). Each record carries the parameter set of its value and the
// experiment's seed, so that any one of them can be run again.
//
// `results` may be in any order; the records come in the order of values and
// runs. `theories` holds the theory of each value, indexed by value.
struct ExperimentTable {
    ExperimentDefinition Definition;
    std::vector<RunResult> Results;
    std::vector<std::optional<WaitTheory>> Theories;
};

// How the numbers and fields are written, as in the run's CSV: for programs
// ("." as decimal point, "," between fields), or for a spreadsheet in the
// user's language (its decimal separator, which the page gives, and ";"
// between fields), where a real with a decimal comma is quoted ("0,05"), as
// LibreOffice's import splits fields at commas too unless told otherwise and
// reads a quoted number as a number.
struct ExperimentCsvFormat {
    char FieldSeparator = ',';
    std::string DecimalSeparator = ".";
    bool QuoteReals = false;
};

std::string ExperimentCsv(const ExperimentTable &table, const std::string &program, const std::string &version,
                          const ExperimentCsvFormat &format = {});

// The names the CSV and the page give the parameters and the measures.
const char *ParameterName(SweptParameter parameter);
const char *MeasureName(ExperimentMeasure measure);
