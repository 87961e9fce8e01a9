#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// Every key the program answers, in one table: the shortcut sheet (Ctrl+?)
// and the handbook's list of keys are written from it, and a test checks
// that every shortcut the window makes is in it. A part of the program that
// adds a key adds its row in KeyTable.cpp.
struct KeyRow {
    // The shortcuts, as QShortcut takes them; may be empty where the keys
    // are not shortcuts (a control's own keys, the wheel).
    QList<QKeySequence> Shortcuts;
    // Keys that are not shortcuts, said in words ("Left, Right"); written
    // after the shortcuts.
    QString OtherKeys;
    // What they do.
    QString Action;
    // Where they work: "Everywhere", "History chart" ...
    QString Where;
};

const QList<KeyRow> &ProgramKeys();

// The keys of a row as the sheet writes them, in the platform's words
// ("Ctrl+Tab, Ctrl+PgDown").
QString KeysText(const KeyRow &row);

// The table as HTML (a <table> with a header row), for the sheet and the
// handbook.
QString KeysHtmlTable();
