/*
 * Builds byte strings for the media tests and moves them to and from disk. readBytes and
 * writeBytes copy whole files in binary. putLe appends little-endian integers, while putBe32
 * overwrites four bytes already in place, so its target must already be long enough. id3v1Block
 * and id3v2Header produce tag bytes that a test joins to audio frames, and RecordingMessages keeps
 * every message and question it is given.
 */
#pragma once

// Small byte-level builders and helpers shared by the media tests.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/user_messages.hpp"

namespace noctiva::media::testing {

// A file that cannot be opened reads nothing, so the result is an empty string.
inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Any existing file is truncated first; a failed open or write is not reported.
inline void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes the lowest byte first: 0x1234 with bytes = 2 appends 0x34 and then 0x12.
inline void putLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Overwrites out[at] to out[at + 3] with the most significant byte first, so 1000 becomes 00 00 03
// E8; the string never grows.
inline void putBe32(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    }
}

// A 128-byte ID3v1 block.
inline std::string id3v1Block(std::string_view title, std::string_view artist,
                              std::string_view album, std::string_view year,
                              std::string_view comment, std::uint8_t genre) {
    std::string block("TAG");
    // Each field is cut to its width or padded with zero bytes, so the block is always 3 + 30 + 30
    // + 30 + 4 + 30 + 1 = 128 bytes.
    auto field = [&](std::string_view text, std::size_t width) {
        std::string f(text.substr(0, width));
        f.resize(width, '\0');
        block += f;
    };
    field(title, 30);
    field(artist, 30);
    field(album, 30);
    field(year, 4);
    field(comment, 30);
    block.push_back(static_cast<char>(genre));
    return block;
}

// An ID3v2 header declaring `size` bytes after it.
inline std::string id3v2Header(std::uint32_t size, std::uint8_t flags = 0) {
    std::string h("ID3\x03\x00", 5);
    h.push_back(static_cast<char>(flags));
    // The size goes out seven bits per byte with each top bit clear: 990 = 7 * 128 + 94 becomes 00
    // 00 07 5E.
    h.push_back(static_cast<char>((size >> 21) & 0x7F));
    h.push_back(static_cast<char>((size >> 14) & 0x7F));
    h.push_back(static_cast<char>((size >> 7) & 0x7F));
    h.push_back(static_cast<char>(size & 0x7F));
    return h;
}

// Records what the tag writer shows and answers its question with `answer`.
class RecordingMessages : public base::UserMessages {
  public:
    explicit RecordingMessages(bool answer = false) : answer_(answer) {}
    void showMessage(std::string_view text, std::string_view caption, base::MessageIcon) override {
        shown.emplace_back(text);
        captions.emplace_back(caption);
    }
    // Every question gets the answer fixed at construction, and its caption joins the same list as
    // the captions of shown messages, in call order.
    bool askYesNo(std::string_view text, std::string_view caption) override {
        asked.emplace_back(text);
        captions.emplace_back(caption);
        return answer_;
    }
    std::vector<std::string> shown;
    std::vector<std::string> asked;
    std::vector<std::string> captions;

  private:
    bool answer_;
};

}  // namespace noctiva::media::testing
