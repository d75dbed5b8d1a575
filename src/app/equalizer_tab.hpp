#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "automation/playout.hpp"
#include "base/user_messages.hpp"
#include "config/presets.hpp"
#include "config/profile.hpp"

class QAbstractButton;
class QLabel;
class QSlider;

namespace noctiva::ui {
class TLevelMeter;
}

namespace noctiva::app {

class PresetBox;

// The equaliser tab: ten band bars with their values and frequencies, the equaliser switch,
// "Reset", the equaliser preset row, the compressor's output gain, the panning, the two level
// meters of the deck on air and "Дополнительно..." for the further effects.
//
// Every control goes straight into the core's effect settings and from there to both decks; the
// tab keeps nothing of its own but the preset name it shows, which it writes into the profile's
// last-preset field so that a saved profile remembers it.
class EqualizerTab final : public QWidget {
  public:
    EqualizerTab(automation::Playout& playout, config::PresetStore& presets,
                 base::UserMessages& messages, config::Profile& profile,
                 std::function<void()> moreEffects, QWidget* parent);

    // Shows the core's settings and the profile's last preset again (after a profile load).
    void refresh();

    ui::TLevelMeter* leftMeter() const { return left_; }
    ui::TLevelMeter* rightMeter() const { return right_; }

  private:
    QWidget* buildBands();
    QWidget* buildCompressorAndPanning();
    QWidget* buildMeters();

    // A band bar moved: the gains follow all ten bars (a bar's top end is +10 dB).
    void TrackBar0Change(int band);
    void SpeedButton1Click(bool down);
    void SpeedButton13Click();
    void GainChange(int position);
    void tbPanningChange(int position);
    // A preset's ten gains put on the bars, each move running the band change.
    void applyPreset(std::span<const std::uint8_t> bytes);
    // Any manual change: the settings no longer match a stored preset.
    void markDefault();

    automation::Playout& playout_;
    config::Profile& profile_;
    std::array<QSlider*, 10> TrackBar_{};
    std::array<QLabel*, 10> leq_{};
    QAbstractButton* SpeedButton1_ = nullptr;
    QSlider* Gain_ = nullptr;
    QLabel* lbcmgain_ = nullptr;
    QSlider* tbPanning_ = nullptr;
    QLabel* Label13_ = nullptr;
    PresetBox* eq_preset_ = nullptr;
    ui::TLevelMeter* left_ = nullptr;
    ui::TLevelMeter* right_ = nullptr;
    // Set while the controls are being shown from the core: the core already holds these values.
    bool showing_ = false;
};

}  // namespace noctiva::app
