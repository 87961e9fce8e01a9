#pragma once

#include "simulation/SimulationParameters.h"

#include <QString>
#include <QStringList>

// The handbook: one HTML document in sections (What it is; How it works; How
// to use it; Things to notice; Things to try; The CSV's columns; Reproducing
// a run), whose numbers (the table of R, the worked examples, a CSV's first
// lines) are worked out by the model itself as the handbook is made. Every
// section and every control's part has an anchor (<a name="...">) that
// links, F1 and What's This lead to.
struct HandbookValues {
    // The values the window starts with, for the table and the examples.
    SimulationParameters Designed;
    // Numbers are written with it.
    QString DecimalSeparator;
    // The program's name and version, as the CSV writes them.
    QString ProgramName;
    QString ProgramVersion;
};

QString HandbookHtml(const HandbookValues &values);

// The anchors of the handbook's sections, in order (for the contents).
QStringList HandbookSectionAnchors();
