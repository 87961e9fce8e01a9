#pragma once

#include <QString>

// The system's own words for an errno value ("No space left on device",
// "Permission denied" ...), as strerror gives them for the user's language.
// Safe on any thread.
QString SystemErrorText(int errorNumber);
