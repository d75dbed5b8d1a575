#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "companions/ports/messages.hpp"

namespace noctiva::companions::ports::wire {

// One send is one connection: the sender writes a request, the port answers with one int32
// and closes. Both are fixed little-endian byte images that begin with a magic number, so a
// stray or truncated write is recognised and refused.
inline constexpr std::uint32_t kRequestMagic = 0x5654434E;  // "NCTV"
inline constexpr std::uint32_t kAnswerMagic = 0x5241434E;   // "NCAR"
inline constexpr std::size_t kRequestSize = 24;             // magic, msg, wParam, lParam
inline constexpr std::size_t kAnswerSize = 8;               // magic, result

std::array<std::byte, kRequestSize> encodeRequest(const Message& message);
// None unless `bytes` is exactly one request with the right magic.
std::optional<Message> decodeRequest(std::span<const std::byte> bytes);

std::array<std::byte, kAnswerSize> encodeAnswer(std::int32_t result);
std::optional<std::int32_t> decodeAnswer(std::span<const std::byte> bytes);

}  // namespace noctiva::companions::ports::wire
