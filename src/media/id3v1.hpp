#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/user_messages.hpp"
#include "media/byte_source.hpp"
#include "media/tag_record.hpp"

namespace noctiva::media {

inline constexpr std::size_t kId3v1Size = 128;

// Whether the source ends in an ID3v1 block; no value when its last 128 bytes cannot be read
// (a shorter file included).
std::optional<bool> hasId3v1(ByteSource& source);
std::optional<bool> hasId3v1(const std::string& path);

// Clears `record`, then fills it from the ID3v1 block at the end of the file: bytes 0..126 as
// they stand and the genre name of the index byte (empty above 147). True when the block exists;
// a missing or unreadable file gives false and an empty record.
bool ReadListTag(const std::string& path, TagRecord& record);
bool readListTag(ByteSource& source, TagRecord& record);

// Writes the record as the file's ID3v1 block, as the tag editor saves:
//  - record "TAG", file tagged: update; a field whose first byte is zero keeps the stored one;
//    the genre byte is written when it is 0..147 or 255 (any other value keeps the stored byte);
//  - record "TAG", file without a tag: append the 128-byte block;
//  - record marker other than "TAG", file tagged: cut the block off;
//  - otherwise nothing is written.
// A missing file, a read-only file (the user is asked whether to make it writable) and any
// input/output failure are reported through `messages`. True when the file now holds what was
// asked (also when nothing had to be written).
bool WriteListTag(const std::string& path, const TagRecord& record, std::uint8_t genre,
                  base::UserMessages& messages);

inline constexpr const char* kTagEditorCaption = "Vault tag editor";

}  // namespace noctiva::media
