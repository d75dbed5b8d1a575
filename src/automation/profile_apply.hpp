#pragma once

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
// Returns the indices of schedule rows whose date or time cannot be read: they never fire, and
// the caller tells the operator.
std::vector<int> ApplyProfile(const config::Profile& profile,
                              const std::vector<config::ScheduleEntry>& schedule, Playout& playout);

}  // namespace noctiva::automation
