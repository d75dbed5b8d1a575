/*
 * Turns port messages and answers into fixed byte images and back by copying each field to a fixed
 * offset. Decoding refuses anything of the wrong size or magic before it reads a single field.
 */
#include "companions/ports/wire.hpp"

#include <bit>
#include <cstring>

namespace noctiva::companions::ports::wire {

// put and get copy the host's own byte order, so the images are little-endian only because the
// build refuses any other host.
static_assert(std::endian::native == std::endian::little,
              "the port messages are little-endian byte images");

namespace {

// memcpy lets a field sit at any offset regardless of alignment; sizeof value decides how many
// bytes are written.
template <typename T>
void put(std::byte* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

template <typename T>
T get(const std::byte* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

// Offsets: magic at 0, msg at 4, wParam at 8 and lParam at 16, which fills exactly the 24 bytes
// decodeRequest expects.
std::array<std::byte, kRequestSize> encodeRequest(const Message& message) {
    std::array<std::byte, kRequestSize> bytes{};
    put(bytes.data(), kRequestMagic);
    put(bytes.data() + 4, message.msg);
    put(bytes.data() + 8, message.wParam);
    put(bytes.data() + 16, message.lParam);
    return bytes;
}

std::optional<Message> decodeRequest(std::span<const std::byte> bytes) {
    if (bytes.size() != kRequestSize || get<std::uint32_t>(bytes.data()) != kRequestMagic) {
        return std::nullopt;
    }
    Message message;
    message.msg = get<std::uint32_t>(bytes.data() + 4);
    message.wParam = get<std::int64_t>(bytes.data() + 8);
    message.lParam = get<std::int64_t>(bytes.data() + 16);
    return message;
}

std::array<std::byte, kAnswerSize> encodeAnswer(std::int32_t result) {
    std::array<std::byte, kAnswerSize> bytes{};
    put(bytes.data(), kAnswerMagic);
    put(bytes.data() + 4, result);
    return bytes;
}

std::optional<std::int32_t> decodeAnswer(std::span<const std::byte> bytes) {
    if (bytes.size() != kAnswerSize || get<std::uint32_t>(bytes.data()) != kAnswerMagic) {
        return std::nullopt;
    }
    return get<std::int32_t>(bytes.data() + 4);
}

}  // namespace noctiva::companions::ports::wire
