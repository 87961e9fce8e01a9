#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>

class FileSink;
class QIODevice;
class RunHistory;
struct RunSnapshot;

// The run's frames as CSV (RFC 4180: CRLF line ends, UTF-8, "." as decimal
// point), for programs and spreadsheets alike. Three header records name the
// program and its version, the parameter set, and the seed (with the count of
// frames dropped beyond the history's capacity); then a record naming the
// columns and one record per frame:
//
//   program,Velmora_1,version,1.0.0
//   parameters,n,5,M,5,L,5,R_min,0.7,R_max,0.75,P(1),0.5,P(Sw),0.2,pause_ms,200
//   seed,45296789,replay,0,dropped_frames,0
//   frame,inputs,ones,fraction,R,b,N,trained,c,Z,Swf,Sw,Ob
//   1,"01101",3,0.6,1,0,0,0,0,0,0,0,0
//
// Reals are written with the fewest digits that read back as the same
// number (R and the parameters as 32-bit floats); the inputs are quoted, so
// that their leading zeros stay.
struct CsvProgram {
    QString Name;
    QString Version;
};

// Writes the whole history to `device`. False when a write fails.
bool WriteHistoryCsv(QIODevice &device, const RunHistory &history, const CsvProgram &program);

// Writes the frames of `run` into a save's sink (FileSaver), storing the
// share written so far (0 to 1) into `progress` as it goes (for a progress
// bar on another thread). Stops, false, once the save is cancelled
// or a write fails. Safe on any thread: the snapshot does not change.
bool WriteHistoryCsv(FileSink &sink, const RunSnapshot &run, const CsvProgram &program,
                     std::atomic<double> *progress = nullptr);

// Writes the history to `path` through FileSaver: whole or not at all. On
// failure nothing is left behind (an existing file at `path` stays as it
// was), `error` says why in the system's words and the result is false. A
// `path` that is a symbolic link is refused (never followed): the window
// asks first, and saves onto the link's destination.
bool SaveHistoryCsv(const QString &path, const RunHistory &history, const CsvProgram &program, QString *error);
