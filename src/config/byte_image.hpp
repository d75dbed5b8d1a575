#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace noctiva::config {

// Records that the profile and the presets store byte for byte (little-endian, no padding, as the
// records' own static_asserts guarantee). Byte images are copied, never reinterpreted in place.

template <typename Record>
std::vector<std::uint8_t> byteImage(const Record& record) {
    static_assert(std::is_trivially_copyable_v<Record>);
    std::vector<std::uint8_t> bytes(sizeof(Record));
    std::memcpy(bytes.data(), &record, sizeof(Record));
    return bytes;
}

// Copies the bytes present over the leading bytes of the record; a short image leaves the rest of
// the record as it was, a long one has its surplus ignored. Returns the number of bytes copied.
template <typename Record>
std::size_t copyIntoRecord(std::span<const std::uint8_t> bytes, Record& record) {
    static_assert(std::is_trivially_copyable_v<Record>);
    const std::size_t n = std::min(bytes.size(), sizeof(Record));
    if (n > 0) {  // an empty value may come without any storage behind it
        std::memcpy(&record, bytes.data(), n);
    }
    return n;
}

}  // namespace noctiva::config
