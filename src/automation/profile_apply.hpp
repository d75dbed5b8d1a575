#pragma once

#include <string>
#include <vector>

#include "automation/playout.hpp"
#include "config/profile.hpp"
#include "config/schedule_file.hpp"

namespace noctiva::automation {

// Puts a loaded profile into the playout core: the cross-fade table, the equaliser, compressor
// and additional effects (applied to both decks at once), the category identifiers, the silence
// detector, the report and tag switches, the break button's one-track setting, the jingle slots
// and their volume, and the schedule with its rows and due times. The window applies what is
// its own (fonts, the folder tree, presets shown) itself.
//
// Numeric values outside the ranges of the controls that edit them are clamped first (see
// config::clampToControlRanges), so a damaged or hand-edited profile cannot drive the core out of
// its range.
struct ApplyProfileResult {
    // Schedule rows whose date or time cannot be read: they never fire.
    std::vector<int> badScheduleRows;
    // One line for each value that was clamped, for the caller to tell the operator once.
    std::vector<std::string> clampedValues;
};
ApplyProfileResult ApplyProfile(const config::Profile& profile,
                                const std::vector<config::ScheduleEntry>& schedule,
                                Playout& playout);

}  // namespace noctiva::automation
