#pragma once

#include <cstdint>

namespace noctiva::companions::ports {

// The messages the player and its companions exchange. The numbers are those the companions
// have always used, so a companion built elsewhere keeps talking to us.
inline constexpr std::uint32_t MSG_DISCONNECT = 0x464;  // player -> database: the link is dropped
inline constexpr std::uint32_t MSG_REGISTER = 0x467;    // player -> companion: wParam = its handle
inline constexpr std::uint32_t MSG_SEARCH = 0x468;      // both ways: a query / n results
inline constexpr std::uint32_t MSG_LOAD_STACK = 0x469;  // companion -> player: load Stack.m3u
inline constexpr std::uint32_t MSG_PING = 0x46A;        // liveness: generator 1000, player 10000

inline constexpr std::int32_t kGeneratorPingAnswer = 1000;
inline constexpr std::int32_t kPlayerPingAnswer = 10000;

// The numeric identity of a port, as a window handle was: passed on command lines and in wParam.
using Handle = std::int32_t;

struct Message {
    std::uint32_t msg = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
};

}  // namespace noctiva::companions::ports
