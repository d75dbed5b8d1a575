#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <string>

namespace noctiva::engine {
class AudioContext;
}

namespace noctiva::app {

class Boxes;

// Moves the sound to another device off the window's thread. Opening a device, fading the old
// one out and waiting until its last sound has been heard take the better part of a second, and
// the window's thread must not spend it: the air is watched and fed from there. The moves run one
// after another, in the order they were asked, on a thread of their own; what went wrong is told
// in a box once the move is over, on the window's thread.
class DeviceSwitcher final : public QObject {
    Q_OBJECT
  public:
    DeviceSwitcher(engine::AudioContext& context, Boxes& boxes, QObject* parent = nullptr);
    // Waits for the moves already asked: the audio system they use goes after this.
    ~DeviceSwitcher() override;

    engine::AudioContext& context() { return context_; }

    // Returns at once. `name` gives a device id the name the operator knows it by, for the box.
    void switchOutput(std::string id, std::function<QString(const std::string&)> name);
    void switchInput(std::string id);
    // A move has been asked and is not over yet.
    bool busy() const { return pending_ > 0; }

  signals:
    // A move is over (and its box, if any, shown).
    void switched();

  private:
    // `work` runs on the switching thread and returns the box's text, empty when all went well.
    void run(std::function<QString()> work);

    engine::AudioContext& context_;
    Boxes& boxes_;
    int pending_ = 0;
    QThreadPool pool_;
};

}  // namespace noctiva::app
