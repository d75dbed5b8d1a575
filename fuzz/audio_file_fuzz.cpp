// Opens arbitrary bytes as a file stream and decodes them: no crash, no hang, whatever the bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_system.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("noctiva-fuzz", 0);
    if (fd < 0) {
        return 0;
    }
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    noctiva::audio::AudioSystem system;
    const noctiva::audio::ChannelId ch = system.openFile(
        path, noctiva::audio::StreamFlags{noctiva::audio::SampleFormat::Int16, true});
    if (ch != 0) {
        std::vector<std::byte> buf(16384);
        // Bounded: a few megabytes of output at most, so a tiny file cannot decode for ever.
        for (int i = 0; i < 256 && system.readDecoded(ch, buf) > 0; ++i) {
        }
        system.setPosition(ch, 4096);
        system.readDecoded(ch, buf);
        system.freeChannel(ch);
    }
    close(fd);
    return 0;
}
