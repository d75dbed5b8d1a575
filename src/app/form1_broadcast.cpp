// The stream to an Icecast server and the air logger: started from "system.ini" once the window
// is up and again whenever their settings are saved, told the title of each start, and shown in
// a status bar panel of their own.
#include "app/form1.hpp"
#include "broadcast/air_output_config.hpp"
#include "ui/ws_status_bar.hpp"

namespace noctiva::app {

namespace {

QString airStatusText(const broadcast::AirOutputsStatus& status) {
    QStringList parts;
    if (status.streaming) {
        switch (status.stream.state) {
            case broadcast::StreamState::Connected:
                parts << QStringLiteral("Вещание: в эфире");
                break;
            case broadcast::StreamState::Connecting:
                parts << QStringLiteral("Вещание: соединение…");
                break;
            case broadcast::StreamState::Retrying:
                parts << QStringLiteral("Вещание: нет связи (%1), повтор через %2 с")
                             .arg(QString::fromStdString(status.stream.message))
                             .arg(status.stream.retrySeconds);
                break;
        }
    }
    if (status.logging) {
        parts << (!status.loggerError.empty()
                      ? QStringLiteral("Запись: %1").arg(QString::fromStdString(status.loggerError))
                  : status.loggerFile.empty() ? QStringLiteral("Запись: ожидание")
                                              : QStringLiteral("Запись: идёт"));
    }
    return parts.join(QStringLiteral(" | "));
}

}  // namespace

void TForm1::startAirOutputs() {
    // The previous outputs are dropped before "system.ini" is read again, so each call rebuilds
    // them from the saved settings. If the device failed, or neither stream nor logger is set,
    // none are left running.
    airOutputs_.reset();
    broadcast::AirOutputSettings settings =
        broadcast::airOutputsFromDataFolder(dataFolder_, airSetupError_);
    if (deviceOk_ && (settings.stream || settings.logger)) {
        // Offline (tests) there is no thread: what renders the air pumps the outputs.
        airOutputs_ = std::make_unique<broadcast::AirOutputs>(
            context_.Audio(), clock_, settings,
            context_.Options().backend != audio::Backend::Offline);
        // The title starts empty and changes only when airTitleChanged passes on a start's text.
        airOutputs_->setTitle({}, {});
    }
    // The timer is connected only on the first call. Later calls, such as those after each
    // settings save, find it active and so add no second connection.
    if (!airStatusTimer_.isActive()) {
        airStatusTimer_.setInterval(1000);
        connect(&airStatusTimer_, &QTimer::timeout, this, &TForm1::showAirStatus);
        airStatusTimer_.start();
    }
    // The panel updates at once instead of waiting for the first tick.
    showAirStatus();
}

void TForm1::showAirStatus() {
    QString text = airOutputs_ ? airStatusText(airOutputs_->status()) : QString();
    // A setup error is shown even when no outputs exist, joined after any stream and logger text.
    if (!airSetupError_.empty()) {
        text += (text.isEmpty() ? QString() : QStringLiteral(" | ")) +
                QString::fromStdString(airSetupError_);
    }
    // The panel is created only on the first non-empty text. Once made it stays, and later empty
    // text blanks it rather than removing it.
    if (airPanel_ < 0) {
        if (text.isEmpty()) {
            return;
        }
        airPanel_ = StatusBar1_->addPanel(260);
        StatusBar1_->panelLabel(airPanel_)->setObjectName(QStringLiteral("AirStatus"));
        StatusBar1_->panelLabel(airPanel_)->setAccessibleName(
            QStringLiteral("Вещание и запись эфира"));
    }
    StatusBar1_->setPanelText(airPanel_, text);
    StatusBar1_->panelLabel(airPanel_)->setToolTip(text);
}

void TForm1::airTitleChanged(const std::string& text) {
    // An empty text is ignored, so the previous title stays on the stream and in the logger.
    if (!airOutputs_ || text.empty()) {
        return;
    }
    std::string artist;
    std::string title;
    // One on-air text is split into artist and title fields.
    broadcast::splitOnAirText(text, artist, title);
    airOutputs_->setTitle(artist, title);
}

}  // namespace noctiva::app
