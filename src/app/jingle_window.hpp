#pragma once

#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWidget>
#include <functional>

class QKeyEvent;
class QProgressBar;

namespace noctiva::automation {
class JinglePlayer;
class Playout;
}  // namespace noctiva::automation

namespace noctiva::app {

// "Джингл": the small window of one fired jingle. The core plays the jingle on a deck of its own
// and closes it when its sound ends; this window shows how far it has come, sets its volume
// (and so the volume later jingles start with), cancels it, and hands every key to the main
// window, so that digits fire further jingles from here too.
class TfrmJinPlay final : public QWidget {
    Q_OBJECT
  public:
    // The main window's key handler; true when it used the key.
    using KeyHandler = std::function<bool(QKeyEvent*)>;

    TfrmJinPlay(automation::Playout& playout, automation::JinglePlayer& player,
                KeyHandler mainWindowKeys, QWidget* parent);
    ~TfrmJinPlay() override;
    TfrmJinPlay(const TfrmJinPlay&) = delete;
    TfrmJinPlay& operator=(const TfrmJinPlay&) = delete;

    const automation::JinglePlayer* player() const { return player_; }
    // The core let the player go: the window forgets it and closes.
    void playerClosed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void Timer1Timer();
    void tbVolumeChange(int position);

    automation::Playout& playout_;
    // Null once the core has let the player go.
    automation::JinglePlayer* player_;
    KeyHandler mainWindowKeys_;
    QProgressBar* pb_ = nullptr;
    QSlider* tbVolume_ = nullptr;
    QPushButton* Button1_ = nullptr;
    QTimer Timer1_;
};

}  // namespace noctiva::app
