#pragma once

#include <QWidget>
#include <string>

#include "config/integration_settings.hpp"

class QCheckBox;

namespace noctiva::app {

class Boxes;

// "Интеграция": the now-playing files, the desktop's media-player interface and resuming the air
// after a crash without asking, kept in "system.ini".
class IntegrationPage final : public QWidget {
    Q_OBJECT
  public:
    // dataFolder ends in "/".
    IntegrationPage(std::string dataFolder, Boxes& boxes, QWidget* parent = nullptr);

    // Shows what "system.ini" holds.
    void load();
    // Writes the choice, every other key as it was. False when the file could not be written
    // (the message has been shown).
    bool save();
    config::IntegrationSettings chosen() const;

  private:
    std::string dataFolder_;
    Boxes& boxes_;
    QCheckBox* cbNowPlaying_ = nullptr;
    QCheckBox* cbMpris_ = nullptr;
    QCheckBox* cbResume_ = nullptr;
    config::IntegrationSettings loaded_;
};

}  // namespace noctiva::app
