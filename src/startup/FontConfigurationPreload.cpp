#include "FontConfigurationPreload.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

FontConfigurationPreload::FontConfigurationPreload()
{
    try {
        m_reader = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // No thread: the first font Qt loads reads the configuration itself.
    }
}

FontConfigurationPreload::~FontConfigurationPreload()
{
    wait();
}

void FontConfigurationPreload::wait()
{
    if (m_reader.joinable())
        m_reader.join();
}
