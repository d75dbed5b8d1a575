#pragma once

#include <string>
#include <vector>

#include "config/mix_table.hpp"
#include "config/profile.hpp"

namespace noctiva::config {

// Values read from a file are brought into the ranges of the controls that edit them before they
// reach the playout core, as the controls themselves would clamp them: a hand-edited or damaged
// profile cannot make a mix point of 1e10 seconds, a silence interval of zero, or an effect
// parameter the effect cannot take. A value that is no number (NaN) takes the control's starting
// position.

// The cross-fade spin edits: 0..10 seconds.
inline constexpr float kMaxPointSeconds = 10.0f;
// The silence interval bar: 1..600 seconds.
inline constexpr int kMinQuietInterval = 1;
inline constexpr int kMaxQuietInterval = 600;

// Clamps every numeric setting of the profile that a control edits; returns one line for each
// value that changed, naming the key, the value read and the value used. An effect record that
// is all zero (never set) is clamped without a line.
std::vector<std::string> clampToControlRanges(Profile& profile);

// The mix and fade points of the three categories; `notes` (when given) gets a line per change.
void clampCrossfade(CrossfadeSettings& settings, std::vector<std::string>* notes);

}  // namespace noctiva::config
