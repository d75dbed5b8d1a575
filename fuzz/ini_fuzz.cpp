// The INI reader on arbitrary bytes, and a write into what it read: writing a key must keep
// every section it saw and make that key readable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/ini_file.hpp"
#include "config/profile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using noctiva::config::IniFile;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniFile ini = IniFile::parse(bytes);
    noctiva::config::Profile profile = noctiva::config::defaultProfile("/data/");
    noctiva::config::readProfile(ini, "/data/", profile);
    const auto sections = ini.sectionNames().size();
    ini.writeString("Options", "SampleRate", "48000");
    if (ini.value("options", "samplerate") != "48000") {
        std::abort();
    }
    const IniFile again = IniFile::parse(ini.text());
    if (again.sectionNames().size() < sections || again.value("OPTIONS", "SampleRate") != "48000") {
        std::abort();
    }
    // The bytes a save writes (unchanged lines as they were read) read back the same way.
    const IniFile saved = IniFile::parse(ini.fileBytes());
    if (saved.sectionNames().size() < sections || saved.value("OPTIONS", "SampleRate") != "48000") {
        std::abort();
    }
    return 0;
}
