#pragma once

#include <QWidget>
#include <string>

#include "config/broadcast_settings.hpp"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace noctiva::app {

class Boxes;

// The stream to an Icecast server and the air logger, kept in "system.ini" (sections
// "Streaming" and "Logger") with the password in a file of its own that only the user can read.
// The password is never shown again once entered: the field stays empty with a note that one is
// stored, and only a newly typed one replaces it.
class StreamingPage final : public QWidget {
    Q_OBJECT
  public:
    // dataFolder ends in "/".
    StreamingPage(std::string dataFolder, Boxes& boxes, QWidget* parent = nullptr);

    void load();
    // Whether the settings as they stand can be used (a stream needs a server and a password, a
    // bit rate in range); when not, the operator is told why and true is not returned.
    bool check();
    // Checks and writes the settings (settings left as they were leave "system.ini" untouched).
    // False, with a message shown and nothing written, when they cannot be used (a stream without a
    // server or a password) or a file fails.
    bool save();

  signals:
    // The settings were written: the running outputs are restarted with them.
    void saved();

  private:
    void collect(config::StreamingSettings& s, config::LoggerSettings& l) const;

    std::string dataFolder_;
    Boxes& boxes_;
    bool passwordStored_ = false;
    config::StreamingSettings loadedStream_;
    config::LoggerSettings loadedLogger_;
    QCheckBox* cbStream_ = nullptr;
    QLineEdit* edHost_ = nullptr;
    QSpinBox* edPort_ = nullptr;
    QLineEdit* edMount_ = nullptr;
    QLineEdit* edUser_ = nullptr;
    QLineEdit* edPassword_ = nullptr;
    QComboBox* cbStreamCodec_ = nullptr;
    QComboBox* cbStreamBitrate_ = nullptr;
    QLineEdit* edStation_ = nullptr;
    QCheckBox* cbTls_ = nullptr;
    QCheckBox* cbLogger_ = nullptr;
    QComboBox* cbLoggerCodec_ = nullptr;
    QComboBox* cbLoggerBitrate_ = nullptr;
    QSpinBox* edKeepDays_ = nullptr;
};

}  // namespace noctiva::app
