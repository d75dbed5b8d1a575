/*
 * Makes audio files whose headers misstate their length: each maker has ffmpeg encode a tone or
 * noise through runProgram, then either joins whole files byte for byte or finds a header field in
 * the bytes read back by readAll and overwrites it in place. Failures are reported as non-fatal
 * test expectations, and the path is returned either way.
 */
#include "support/length_fixtures.hpp"

#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace noctiva::test {
namespace {

std::string readAll(const std::string& path) {
    std::string bytes;
    // An unreadable file yields an empty string, which the callers' searches then fail to match.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::array<char, 65536> block{};
        std::size_t got = 0;
        while ((got = std::fread(block.data(), 1, block.size(), f)) > 0) {
            bytes.append(block.data(), got);
        }
        std::fclose(f);
    }
    return bytes;
}

bool ffmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"ffmpeg", "-v", "error", "-y"});
    return runProgram(args) == 0;
}

std::string seconds(double s) {
    // std::to_string prints six decimals: 1.5 becomes "1.500000", which goes into the filter
    // options as the duration.
    return std::to_string(s);
}

std::uint32_t oggCrc(const std::string& bytes) {
    // Bitwise CRC-32 taken most significant bit first, starting from zero with no final inversion,
    // over the polynomial used in the loop.
    std::uint32_t crc = 0;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 24;
        for (int i = 0; i < 8; ++i) {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
}

}  // namespace

std::string makeVbrMp3WithoutXing(const std::string& path, double loudSeconds,
                                  double quietSeconds) {
    // Noise at half amplitude for the loud part, then a 440 Hz tone at 0.3 volume, concatenated
    // into one audio stream; -q:a 0 makes the encoding VBR and -write_xing 0 leaves out the header
    // that would give the true length.
    const std::string graph = "anoisesrc=d=" + seconds(loudSeconds) +
                              ":a=0.5:seed=1[a];sine=f=440:d=" + seconds(quietSeconds) +
                              ",volume=0.3[b];[a][b]concat=n=2:v=0:a=1";
    EXPECT_TRUE(ffmpeg({"-filter_complex", graph, "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame",
                        "-q:a", "0", "-write_xing", "0", path}))
        << path;
    return path;
}

std::string makeMp3WithXingFrames(const std::string& path, double secs, std::uint32_t frames) {
    EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=" + seconds(secs), "-ac", "2", "-c:a",
                        "libmp3lame", "-b:a", "128k", path}))
        << path;
    std::string bytes = readAll(path);
    // The first "Info" is preferred; "Xing" is searched only when no "Info" occurs.
    std::size_t at = bytes.find("Info");
    if (at == std::string::npos) {
        at = bytes.find("Xing");
    }
    EXPECT_NE(at, std::string::npos) << "no Xing/Info header in " << path;
    if (at != std::string::npos) {
        // Overwrites the four big-endian bytes at tag + 8, past the tag and its flags word: frames
        // 1000 is written 00 00 03 E8.
        for (int i = 0; i < 4; ++i) {
            bytes[at + 8 + static_cast<std::size_t>(i)] =
                static_cast<char>((frames >> (24 - 8 * i)) & 0xFF);
        }
        writeFile(path, bytes);
    }
    return path;
}

std::string makeJoinedVbrMp3(const std::string& path, double firstSeconds, double secondSeconds) {
    std::string all;
    int n = 0;
    for (const double secs : {firstSeconds, secondSeconds}) {
        const std::string part = path + ".part" + std::to_string(n++) + ".mp3";
        EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=" + seconds(secs), "-ac", "2",
                            "-c:a", "libmp3lame", "-q:a", "2", part}))
            << part;
        // Plain concatenation keeps the first part's header at the front, describing only that
        // part.
        all += readAll(part);
    }
    writeFile(path, all);
    return path;
}

std::string makeChainedOgg(const std::string& path,
                           const std::vector<std::pair<double, int>>& chains) {
    std::string all;
    int n = 0;
    for (const auto& [secs, rate] : chains) {
        const std::string part = path + ".part" + std::to_string(n) + ".ogg";
        // Tone n sounds at 440 + 110n Hz, so chains 0, 1 and 2 are 440, 550 and 660 Hz.
        EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i",
                            "sine=f=" + std::to_string(440 + 110 * n) + ":d=" + seconds(secs) +
                                ":sample_rate=" + std::to_string(rate),
                            "-ac", "2", "-c:a", "libvorbis", part}))
            << part;
        all += readAll(part);
        std::remove(part.c_str());
        ++n;
    }
    writeFile(path, all);
    return path;
}

std::string makeOggWithLastGranule(const std::string& path, double secs, std::uint64_t granule) {
    EXPECT_TRUE(
        ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=" + seconds(secs), "-c:a", "libvorbis", path}))
        << path;
    std::string bytes = readAll(path);
    const std::size_t last = bytes.rfind("OggS");
    EXPECT_NE(last, std::string::npos) << path;
    if (last != std::string::npos) {
        // The granule position is 8 little-endian bytes at page offset 6; granule 44100 (0xAC44)
        // becomes 44 AC 00 00 00 00 00 00.
        for (int i = 0; i < 8; ++i) {
            bytes[last + 6 + static_cast<std::size_t>(i)] =
                static_cast<char>((granule >> (8 * i)) & 0xFF);
        }
        std::string page = bytes.substr(last);
        // The checksum is computed over the bytes from the last page's start to the end of the
        // file with the four checksum bytes at offset 22 set to zero, then stored little-endian
        // there.
        page.replace(22, 4, 4, '\0');
        const std::uint32_t crc = oggCrc(page);
        for (int i = 0; i < 4; ++i) {
            bytes[last + 22 + static_cast<std::size_t>(i)] =
                static_cast<char>((crc >> (8 * i)) & 0xFF);
        }
        writeFile(path, bytes);
    }
    return path;
}

std::string makeWmaClaimingLess(const std::string& path, double secs, double lessSeconds) {
    EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=" + seconds(secs), "-ac", "2", "-c:a",
                        "wmav2", "-b:a", "128k", path}))
        << path;
    std::string bytes = readAll(path);
    // The File Properties Object: play and send durations (100 ns units) at offsets 64 and 72.
    static const char kFileProperties[] =
        "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65";
    const std::size_t at = bytes.find(std::string(kFileProperties, 16));
    EXPECT_NE(at, std::string::npos) << path;
    if (at != std::string::npos) {
        // Durations count 100 ns units: lessSeconds 0.5 is 5,000,000 units.
        const auto less = static_cast<std::uint64_t>(lessSeconds * 1e7);
        for (const std::size_t field : {std::size_t{64}, std::size_t{72}}) {
            std::uint64_t value = 0;
            for (int i = 7; i >= 0; --i) {
                value = (value << 8) |
                        static_cast<std::uint8_t>(bytes[at + field + static_cast<std::size_t>(i)]);
            }
            // Both fields are read little-endian, reduced by that amount and clamped at zero
            // rather than wrapping.
            value = value > less ? value - less : 0;
            for (int i = 0; i < 8; ++i) {
                bytes[at + field + static_cast<std::size_t>(i)] =
                    static_cast<char>((value >> (8 * i)) & 0xFF);
            }
        }
        writeFile(path, bytes);
    }
    return path;
}

}  // namespace noctiva::test
