/*
 * Keeps the generator's message port on the Qt event loop. The port is built with onMessage as its
 * callback, and a socket notifier on the port's descriptor triggers processing of pending
 * messages. onMessage answers pings and records the player's handle. sendToPlayer uses that handle
 * to write the stack and announce it.
 */
#include "companions/rotagen/program/generator_port.hpp"

#include "companions/rotagen/list_output.hpp"

namespace noctiva::companions::rotagen {

GeneratorPort::GeneratorPort(ports::PortFolder folder, const std::string& caption, QObject* parent)
    : QObject(parent),
      port_(std::move(folder), kClass, caption,
            [this](const ports::Message& message) { return onMessage(message); }) {
    // The notifier is created after port_ because it needs port_'s descriptor. Being declared
    // after port_, it is also destroyed before it.
    notifier_ = std::make_unique<QSocketNotifier>(port_.fd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { port_.processPending(); });
}

std::int32_t GeneratorPort::onMessage(const ports::Message& message) {
    switch (message.msg) {
        case ports::MSG_PING:
            return ports::kGeneratorPingAnswer;
        case ports::MSG_REGISTER:
            // Handles outside 1..INT32_MAX are ignored. A later valid registration replaces the
            // earlier handle and emits the signal again.
            if (message.wParam > 0 && message.wParam <= INT32_MAX) {
                player_ = static_cast<ports::Handle>(message.wParam);
                emit playerRegistered();
            }
            return 0;
        default:
            return 0;
    }
}

std::string GeneratorPort::sendToPlayer(const std::string& dataFolder, const GeneratedList& list) {
    if (!player_) {
        return "Плеер не подключён: откройте генератор из плеера (Плейлист → Создать...).";
    }
    if (std::string error = writeStack(dataFolder, list); !error.empty()) {
        return error;
    }
    if (!port_.send(*player_, {ports::MSG_LOAD_STACK, 0, 0})) {
        return "Плеер не ответил: список записан в " + stackPath(dataFolder) + ", но не загружен.";
    }
    return {};
}

}  // namespace noctiva::companions::rotagen
