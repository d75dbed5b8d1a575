#pragma once

#include <QWidget>

class QCheckBox;
class QSpinBox;

namespace noctiva::engine {
class AudioContext;
}

namespace noctiva::app {

// "Громкость": whether every track plays at one loudness, and which. The setting lives in the
// audio context (the decks read it when they open a track) and is saved with the profile.
class LoudnessPage final : public QWidget {
    Q_OBJECT
  public:
    explicit LoudnessPage(engine::AudioContext& context, QWidget* parent = nullptr);

    // Shows the setting in force.
    void load();
    // Puts the shown setting in force; it applies from the next track each deck opens.
    void save();

  private:
    void updateEnabled();

    engine::AudioContext& context_;
    QCheckBox* cbLoudness_ = nullptr;
    QSpinBox* seLoudnessTarget_ = nullptr;
};

}  // namespace noctiva::app
