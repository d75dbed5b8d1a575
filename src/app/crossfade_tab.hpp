#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <span>

#include "automation/playout.hpp"
#include "base/user_messages.hpp"
#include "config/mix_table.hpp"
#include "config/presets.hpp"
#include "config/profile.hpp"

class QCheckBox;
class QDoubleSpinBox;

namespace noctiva::app {

class PresetBox;

// The cross-fade tab: the mix and auto-fade points of music, adverts and jingles, each with its
// switch, and the cross-fade preset row. Any change of the twelve controls rebuilds the music,
// advert and jingle entries of the core's mix table; the preset name shown is kept in the
// profile's last-preset field.
class CrossfadeTab final : public QWidget {
  public:
    CrossfadeTab(automation::Playout& playout, config::PresetStore& presets,
                 base::UserMessages& messages, config::Profile& profile, QWidget* parent);

    // Shows the core's mix table and the profile's last preset again (after a profile load).
    void refresh();

  private:
    struct Category {
        QCheckBox* mixOn = nullptr;
        QDoubleSpinBox* mix = nullptr;
        QCheckBox* fadeOn = nullptr;
        QDoubleSpinBox* fade = nullptr;
    };

    // The change handler of all twelve controls.
    void cbmusmixClick();
    // The controls as the three entries (switches as ticked; the core turns a 0.0 point off).
    config::CrossfadeSettings fromControls() const;
    void showSettings(const config::CrossfadeSettings& settings);
    void applyPreset(std::span<const std::uint8_t> bytes);

    automation::Playout& playout_;
    config::Profile& profile_;
    std::array<Category, 3> categories_{};  // music, advert, jingle
    PresetBox* cr_preset_ = nullptr;
    // Set while the controls are being shown from the core: the core already holds these values.
    bool showing_ = false;
};

}  // namespace noctiva::app
