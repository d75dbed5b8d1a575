#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/explorer_tab.hpp"
#include "automation/playout.hpp"
#include "base/user_messages.hpp"
#include "config/presets.hpp"
#include "config/profile.hpp"

class QTabWidget;
class QWidget;

namespace noctiva::ui {
class TLevelMeter;
}

namespace noctiva::app {

// What each tab adds to be shown again from the core's settings (after a profile load).
using TabRefreshers = std::vector<std::function<void()>>;

// What the equaliser and cross-fade tabs work with besides the core: the preset rows' store and
// messages, the profile whose last-preset names they show and keep, and "Дополнительно...".
struct SoundTabsInput {
    config::PresetStore& presets;
    base::UserMessages& messages;
    config::Profile& profile;
    std::function<void()> moreEffects;
};

// The controls of the side panel the window keeps a hand on.
struct SideTabs {
    ui::TLevelMeter* left = nullptr;
    ui::TLevelMeter* right = nullptr;
    // Shows the core's settings again (after a profile load).
    std::function<void()> refresh;
};

// Fills the side panel's seven tabs, shown as icons with their hints: the folder tree, the quick
// search, the tag editor, the schedule, the equaliser with the level meters, the (disabled)
// plug-in list and the mix and fade points.
// `explorer` takes what the folder tree hands on (a double-clicked file, an unreadable folder);
// `makeResults` makes the quick search's result list inside the given parent.
SideTabs buildSideTabs(QTabWidget* tabs, automation::Playout& playout, SoundTabsInput sound,
                       ExplorerHooks explorer,
                       const std::function<QWidget*(QWidget*)>& makeResults);

}  // namespace noctiva::app
