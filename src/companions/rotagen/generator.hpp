#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "companions/rotagen/rotation.hpp"
#include "companions/vault/store.hpp"

namespace noctiva::companions::rotagen {

inline constexpr std::size_t kNoTrack = static_cast<std::size_t>(-1);

// One entry of the generated list.
struct PlannedItem {
    SlotKind kind = SlotKind::Music;
    bool betweenMusic = false;     // a jingle put in by "jingle-every", not by the clock
    std::size_t track = kNoTrack;  // index into the library; kNoTrack for a file outside it
    std::string path;
    std::string artist;
    std::string title;
    std::int64_t durationMs = 0;
    std::int64_t startMs = 0;  // from the start of the list
    int hour = 0;              // 0 for the first hour of the list
};

// One hour of the list: its items are items[first, first + count).
struct PlannedHour {
    std::int64_t startMs = 0;
    std::int64_t lengthMs = 0;
    std::size_t first = 0;
    std::size_t count = 0;
};

struct GeneratedList {
    std::vector<PlannedItem> items;
    std::vector<PlannedHour> hours;
    // What the generator had to give up or bend to fill the hours, one line each.
    std::vector<std::string> log;
};

struct GenerateOptions {
    int hours = 1;
    std::uint64_t seed = 1;
    std::int64_t startOfDayMs = 0;  // wall-clock time of the list's start, for the log's times
};

// Fills the hours from the library by the rotation's clock. The same rotation, library (in the
// same order), and options give the same list. A rule the library cannot meet is relaxed step
// by step and logged; the generator never fails and never loops.
GeneratedList generateList(const Rotation& rotation, std::span<const vault::TrackRecord> library,
                           const GenerateOptions& options);

// "hh:mm:ss" of a time of day (wrapping at midnight).
std::string clockText(std::int64_t msOfDay);

}  // namespace noctiva::companions::rotagen
