/*
 * Measures a file's decoded length in milliseconds through a decode-only stream of the audio
 * system, mapping "TrackNN.cda" names to CD tracks.
 */
#include "media/probe_duration.hpp"

#include <cmath>

#include "audio/audio_system.hpp"
#include "base/text_paths.hpp"
#include "media/text_fields.hpp"

namespace noctiva::media {

int cdTrackNumber(const std::string& path) {
    const std::string name = base::asciiLower(base::filePart(path));
    constexpr std::string_view kPrefix = "track";
    constexpr std::string_view kSuffix = ".cda";
    // The name must be longer than prefix and suffix together so that at least one character lies
    // between them: "track7.cda" gives 7, while "track.cda" gives 0.
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix)) {
        return 0;
    }
    const std::string digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    const unsigned track = numberOrZero(digits);
    // `numberOrZero` gives 0 for anything but plain digits, and numbers above 99 are refused as
    // well.
    return track <= 99 ? static_cast<int>(track) : 0;
}

std::uint32_t ProbeDuration(audio::AudioSystem& audio, const std::string& path,
                            const std::string& cdDevice) {
    const audio::StreamFlags flags{audio::SampleFormat::Int16, /*decodeOnly=*/true};
    audio::ChannelId channel = 0;
    if (base::asciiLower(base::extensionOf(path)) == ".cda") {
        const int track = cdTrackNumber(path);
        if (track > 0) {
            channel = audio.openCdTrack(cdDevice, track, flags);
        }
    } else {
        channel = audio.openFile(path, flags);
    }
    // Channel 0 is taken as failure; it also covers a ".cda" name that holds no track number.
    if (channel == 0) {
        return 0;
    }
    // The whole 64-bit length is used: a long recording (over 2 GiB decoded) keeps its duration.
    const std::int64_t length = audio.length(channel);
    double ms = 0;
    if (length > 0) {
        // Truncated to whole milliseconds, so 3.2346 s gives 3234.
        ms = std::trunc(audio.bytesToSeconds(channel, length) * 1000.0);
    }
    // The channel is freed before any result is returned, so the zero-duration paths release it
    // too.
    audio.freeChannel(channel);
    // Written as a negated test so that a NaN from the conversion also gives 0.
    if (!(ms > 0)) {
        return 0;
    }
    // Durations beyond the 32-bit range, about 49.7 days, are clamped to its maximum.
    return ms >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(ms);
}

}  // namespace noctiva::media
