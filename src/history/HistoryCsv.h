#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>

class FileSink;
class QIODevice;
class QLocale;
class RunHistory;
struct RunSnapshot;

// The run's frames as CSV (RFC 4180: CRLF line ends, UTF-8): the first
// record names the columns, and every record after it is one frame with the
// same fields, so that pandas' read_csv, Python's csv.DictReader and a
// spreadsheet read it with their defaults. Each record also carries the
// run's parameters and seed, so that the files of several runs can be
// stacked into one table:
//
//   frame,input_1,...,input_n,ones,fraction,R_used,b,N_after,trained_after,c,
//     Z_after,Swf,Sw,Ob_after,seed,replay,n,M,L,R_min,R_max,P_one,P_Sw,
//     pause_ms,program,version
//   1,0,1,1,0,1,3,0.6,1,0,0,0,0,0,0,0,0,45296789,0,5,5,5,0.7,0.75,0.5,0.2,200,Velmora_1,1.0.0
//
// input_i is 0 or 1, one column per input; ones and fraction count the
// inputs that are 1. R_used is the threshold this frame compared the
// fraction with, written with 9 significant digits (0.800000012), enough to
// show the 32-bit float the unit used and to read back as the same float;
// the fraction and the parameters are written with the fewest digits that
// read back as the same number (the parameters as 32-bit floats). b, c, Swf
// and Sw are the frame's signals; N_after, Z_after, trained_after (N > M)
// and Ob_after the state after the frame. The seed is empty where it is not
// known; replay is 1 for a run that replays another. Frames dropped beyond
// the history's capacity show in the first frame's number.
struct CsvProgram {
    QString Name;
    QString Version;
};

// How the numbers and fields are written: for programs ("." as decimal
// point, "," between fields), or for a spreadsheet in the user's language
// (its decimal separator, ";" between fields), which a spreadsheet set to
// that language reads as numbers with its default import. There a real with
// a decimal comma is quoted ("0,800000012"): LibreOffice's import splits
// fields at commas too unless told otherwise, and reads a quoted number as
// a number.
struct CsvFormat {
    char FieldSeparator = ',';
    QByteArray DecimalSeparator = ".";
    bool QuoteReals = false;

    static CsvFormat ForPrograms() { return {}; }
    static CsvFormat ForSpreadsheet(const QLocale &locale);
};

// The two formats as a file dialog names them, with their pattern; the one
// for a spreadsheet says the separators of the user's language.
QString CsvForProgramsFilter();
QString CsvForSpreadsheetFilter();

// Writes the whole history to `device`. False when a write fails.
bool WriteHistoryCsv(QIODevice &device, const RunHistory &history, const CsvProgram &program,
                     const CsvFormat &format = CsvFormat::ForPrograms());

// Writes the frames of `run` into a save's sink (FileSaver), storing the
// share written so far (0 to 1) into `progress` as it goes (for a progress
// bar on another thread). Stops, false, once the save is cancelled
// or a write fails. Safe on any thread: the snapshot does not change.
bool WriteHistoryCsv(FileSink &sink, const RunSnapshot &run, const CsvProgram &program,
                     std::atomic<double> *progress = nullptr, const CsvFormat &format = CsvFormat::ForPrograms());

// Writes the history to `path` through FileSaver: whole or not at all. On
// failure nothing is left behind (an existing file at `path` stays as it
// was), `error` says why in the system's words and the result is false. A
// `path` that is a symbolic link is refused (never followed): the window
// asks first, and saves onto the link's destination.
bool SaveHistoryCsv(const QString &path, const RunHistory &history, const CsvProgram &program, QString *error,
                    const CsvFormat &format = CsvFormat::ForPrograms());
