#include "app/jingle_window.hpp"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "automation/jingle_player.hpp"
#include "automation/playout.hpp"

namespace noctiva::app {

TfrmJinPlay::TfrmJinPlay(automation::Playout& playout, automation::JinglePlayer& player,
                         KeyHandler mainWindowKeys, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      playout_(playout),
      player_(&player),
      mainWindowKeys_(std::move(mainWindowKeys)) {
    setObjectName(QStringLiteral("frmJinPlay"));
    setWindowTitle(QStringLiteral("Джингл"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A jingle fired from the main window leaves the keyboard there: the operator's next key
    // goes where it went before.
    setAttribute(Qt::WA_ShowWithoutActivating);
    const QString file = QString::fromStdString(player.FileName());
    setToolTip(file);
    setAccessibleDescription(file);

    pb_ = new QProgressBar(this);
    pb_->setObjectName(QStringLiteral("pb"));
    pb_->setRange(0, 1000);
    pb_->setValue(0);
    pb_->setTextVisible(false);
    pb_->setAccessibleName(QStringLiteral("Ход джингла"));

    tbVolume_ = new QSlider(Qt::Horizontal, this);
    tbVolume_->setObjectName(QStringLiteral("tbVolume"));
    tbVolume_->setRange(0, 100);
    tbVolume_->setValue(100);
    tbVolume_->setAccessibleName(QStringLiteral("Громкость джингла"));
    tbVolume_->setToolTip(QStringLiteral("Громкость джингла"));

    Button1_ = new QPushButton(QStringLiteral("cancel"), this);
    Button1_->setObjectName(QStringLiteral("Button1"));
    Button1_->setAccessibleName(QStringLiteral("cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(pb_);
    auto* row = new QHBoxLayout;
    row->addWidget(tbVolume_, 1);
    row->addWidget(Button1_);
    layout->addLayout(row);
    setMinimumWidth(260);

    // The volume the jingle started with, which is the one the last window left.
    {
        const QSignalBlocker quiet(tbVolume_);
        tbVolume_->setValue(playout_.JinglVolume);
    }
    connect(tbVolume_, &QSlider::valueChanged, this, &TfrmJinPlay::tbVolumeChange);
    connect(Button1_, &QPushButton::clicked, this, &QWidget::close);
    Timer1_.setInterval(50);
    connect(&Timer1_, &QTimer::timeout, this, &TfrmJinPlay::Timer1Timer);
    Timer1_.start();

    // The window sees every key of its controls first, as the main window does its own.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
    }
}

TfrmJinPlay::~TfrmJinPlay() {
    Timer1_.stop();
}

void TfrmJinPlay::Timer1Timer() {
    if (player_ != nullptr) {
        pb_->setValue(player_->Progress());
    }
}

void TfrmJinPlay::tbVolumeChange(int position) {
    if (player_ != nullptr) {
        playout_.SetJingleVolume(*player_, position);
    }
}

void TfrmJinPlay::playerClosed() {
    if (player_ == nullptr) {
        // Closed here first; the core's answer has nothing left to do.
        return;
    }
    player_ = nullptr;
    Timer1_.stop();
    close();
}

bool TfrmJinPlay::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Each key once, where it arrives first: at the control that has the focus here (the
        // window itself when none has); a key it leaves unused travels on to its parents.
        QWidget* receiver = focusWidget() != nullptr ? focusWidget() : this;
        if (watched == receiver) {
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                if (mainWindowKeys_) {
                    mainWindowKeys_(key);
                }
                close();
                return true;
            }
            if (mainWindowKeys_ && mainWindowKeys_(key)) {
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmJinPlay::closeEvent(QCloseEvent* event) {
    // A window closed by the operator stops its jingle; the core's answer (playerClosed) finds
    // the window already on its way out.
    if (player_ != nullptr) {
        automation::JinglePlayer* player = player_;
        player_ = nullptr;
        Timer1_.stop();
        playout_.CloseJingle(*player);
    }
    QWidget::closeEvent(event);
}

}  // namespace noctiva::app
