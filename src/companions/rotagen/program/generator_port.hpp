#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QSocketNotifier>

#include "companions/ports/messages.hpp"
#include "companions/ports/port.hpp"
#include "companions/rotagen/generator.hpp"

namespace noctiva::companions::rotagen {

// The generator's mailbox, found by the player under the class "TRotagenWnd": it answers the
// player's ping with 1000, keeps the handle the player registers, and hands a list over as the
// player's stack.
class GeneratorPort : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* kClass = "TRotagenWnd";

    // Throws ports::PortError when the port cannot be opened.
    GeneratorPort(ports::PortFolder folder, const std::string& caption, QObject* parent = nullptr);

    ports::Handle handle() const { return port_.handle(); }
    std::optional<ports::Handle> player() const { return player_; }

    // Writes <dataFolder>/Temp/Stack.m3u and tells the registered player to load it. Empty on
    // success, else what went wrong, for the operator.
    std::string sendToPlayer(const std::string& dataFolder, const GeneratedList& list);

  signals:
    void playerRegistered();

  private:
    std::int32_t onMessage(const ports::Message& message);

    ports::Port port_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::optional<ports::Handle> player_;
};

}  // namespace noctiva::companions::rotagen
