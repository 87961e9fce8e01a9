#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while the
// application starts.
//
// The first text that the window measures makes Qt read the font
// configuration and the font caches (fontconfig's FcInit): several
// milliseconds at every start, on the main thread, between building the form
// and its first paint. Begun here, before the application object is made, the
// reading overlaps the loading of Qt's platform plugin and the connection to
// the display, and Qt finds it done. fontconfig makes its configuration once
// for the process, and a second caller waits for or takes the first one's.
//
// Where no thread can be started, nothing is read ahead and Qt reads it as
// before.
class FontConfigurationPreload
{
public:
    FontConfigurationPreload();
    ~FontConfigurationPreload();

    FontConfigurationPreload(const FontConfigurationPreload &) = delete;
    FontConfigurationPreload &operator=(const FontConfigurationPreload &) = delete;

    // Returns once the configuration has been read (at once if it has been).
    void wait();

private:
    std::thread m_reader;
};
