#include "media/file_info.hpp"

#include "base/text_paths.hpp"
#include "media/id3v1.hpp"
#include "media/mpeg_audio.hpp"
#include "media/ogg_vorbis.hpp"
#include "media/titles.hpp"
#include "media/wav_file.hpp"
#include "media/wma_file.hpp"

namespace noctiva::media {

namespace {

std::string kbitDescription(const char* channels, unsigned kbit, unsigned hz) {
    return std::string(channels) + "   " + std::to_string(kbit) + "kbit   " + std::to_string(hz) +
           "Hz";
}

}  // namespace

bool ReadFileInfo(const std::string& path, TagRecord& record, std::string& description) {
    record.clear();
    const std::string ext = base::asciiLower(base::extensionOf(path));
    const std::string name = base::asciiLower(base::filePart(path));

    if (ext == ".mp3" || name == "line.in") {
        const bool found = ReadListTag(path, record);
        TMPEGaudio mpeg;
        mpeg.read(path);
        description = kbitDescription(mpeg.channelModeName(), mpeg.bitRate(), mpeg.sampleRate());
        return found;
    }
    if (ext == ".wav") {
        const bool found = ReadListTag(path, record);
        TWAVfile wav;
        wav.read(path);
        description = std::string(wav.channelName()) + "   " + std::to_string(wav.sampleRate()) +
                      "Hz   " + std::to_string(wav.bytesPerSecond()) + " BytesPerSec";
        return found;
    }
    if (ext == ".wma") {
        TWMAfile wma;
        if (!wma.read(path) || !wma.valid()) {
            return false;
        }
        TagRecord::setField(record.title, TagRecord::kTextWidth, wma.title());
        TagRecord::setField(record.artist, TagRecord::kTextWidth, wma.artist());
        TagRecord::setField(record.year, TagRecord::kYearWidth, wma.year());
        TagRecord::setField(record.comment, TagRecord::kTextWidth, wma.comment());
        record.setGenreName(wma.genre());
        description = kbitDescription(wma.channelName(), wma.bitRate(), wma.sampleRate());
        return true;
    }
    if (ext == ".ogg") {
        TOggVorbis ogg;
        if (!ogg.read(path) || !ogg.valid()) {
            return false;
        }
        TagRecord::setField(record.title, TagRecord::kTextWidth, ogg.title());
        TagRecord::setField(record.artist, TagRecord::kTextWidth, ogg.artist());
        TagRecord::setField(record.comment, TagRecord::kTextWidth, ogg.comment());
        record.setGenreName(ogg.genre());
        description = kbitDescription(ogg.channelName(), ogg.averageBitRate(), ogg.sampleRate());
        return true;
    }
    return false;
}

std::string displayNameOf(const std::string& path, bool tagFound, const TagRecord& record) {
    if (tagFound) {
        std::string name = ComposeTitle(record.artistText(), record.titleText());
        if (!name.empty()) {
            return name;
        }
    }
    return FileTitle(path);
}

std::string DisplayName(const std::string& path) {
    TagRecord record;
    std::string description;
    const bool found = ReadFileInfo(path, record, description);
    return displayNameOf(path, found, record);
}

}  // namespace noctiva::media
