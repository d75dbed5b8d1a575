#pragma once

#include "automation/playout.hpp"
#include "config/profile.hpp"

namespace noctiva::automation {

// The inverse of ApplyProfile: the settings the playout core holds written over `profile`, whose
// other fields (fonts, the folder tree's path, presets the window shows) the caller keeps. A
// profile applied and captured again comes back unchanged.
config::Profile CaptureProfile(const Playout& playout, config::Profile profile);

}  // namespace noctiva::automation
