/*
 * Tests of the port layer, driven from one process: ports opened in a fresh temporary folder send
 * each other messages, are found by class and caption, vanish when closed, time out, serve nested
 * sends, refuse bad bytes and peers of other users, and keep their folder private. A port only
 * serves requests when something calls its processPending, so each test picks who does: a PortLoop
 * thread, the port's own send, or the test itself through rawExchange or a poll loop. onlySocket
 * finds a port's socket file so that raw bytes can be written to it with no client port.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "companions/ports/messages.hpp"
#include "companions/ports/port.hpp"
#include "companions/ports/port_error.hpp"
#include "companions/ports/wire.hpp"
#include "port_test_support.hpp"

namespace noctiva::companions::ports {
namespace {

using namespace std::chrono_literals;
using test::LogLines;
using test::PortLoop;
using test::TempPortFolder;

// The one socket file in the folder.
std::filesystem::path onlySocket(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        found.push_back(entry.path());
    }
    // Zero or several entries give an empty path, so the later connect fails rather than picking a
    // socket at random.
    return found.size() == 1 ? found.front() : std::filesystem::path();
}

// Connects to a port the low way and writes raw bytes; `closeWrite` ends the stream after them.
// Returns what came back before the port closed the connection.
std::vector<std::byte> rawExchange(Port& port, const std::filesystem::path& socketPath,
                                   std::span<const std::byte> bytes, bool closeWrite) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    if (!bytes.empty()) {
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    if (closeWrite) {
        ::shutdown(fd, SHUT_WR);
    }
    // No loop serves the port here, so it must take the request on this thread before the read
    // below, or that read would block forever.
    port.processPending();
    std::vector<std::byte> answer(64);
    const ssize_t got = ::read(fd, answer.data(), answer.size());
    ::close(fd);
    // A failed or empty read gives an empty answer, which the malformed-input cases expect.
    answer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return answer;
}

// The server is served by its PortLoop thread while the client's send blocks on this thread.
TEST(Ports, SendReturnsTheAnswerAndPassesTheParameters) {
    TempPortFolder temp;
    std::vector<Message> seen;
    Port server(temp.folder(), "TVault_main_window", "DatabaseWindow42", [&](const Message& m) {
        seen.push_back(m);
        // A positive answer for a ping and a negative one otherwise check that both signs of the
        // 32-bit answer come back intact.
        return m.msg == MSG_PING ? 1000 : -7;
    });
    Port client(temp.folder(), "TForm1", "Noctiva", [](const Message&) { return 0; });
    PortLoop loop(server);

    EXPECT_EQ(client.send(server.handle(), {MSG_PING, 0, 0}), std::optional<std::int32_t>(1000));
    EXPECT_EQ(client.send(server.handle(), {MSG_REGISTER, client.handle(), 5}),
              std::optional<std::int32_t>(-7));
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[1].msg, MSG_REGISTER);
    EXPECT_EQ(seen[1].wParam, client.handle());
    EXPECT_EQ(seen[1].lParam, 5);
    EXPECT_NE(server.handle(), client.handle());
    EXPECT_GT(server.handle(), 0);
}

TEST(Ports, FindsAPortByClassAndCaptionAsAWindowIsFound) {
    TempPortFolder temp;
    Port vault(temp.folder(), "TVault_main_window", "DatabaseWindow1312", nullptr);
    Port generator(temp.folder(), "TRotagenWnd", "Генератор плейлистов", nullptr);

    EXPECT_EQ(findPort(temp.folder(), "TVault_main_window", "DatabaseWindow1312"), vault.handle());
    // Captions must match in full: a prefix of the real caption finds nothing.
    EXPECT_EQ(findPort(temp.folder(), "TVault_main_window", "DatabaseWindow131"), std::nullopt);
    // With no caption given, any caption matches the class; the class itself must match in full,
    // as the next line shows.
    EXPECT_EQ(findPort(temp.folder(), "TRotagenWnd"), generator.handle());
    EXPECT_EQ(findPort(temp.folder(), "TRotagen"), std::nullopt);
    EXPECT_TRUE(portExists(temp.folder(), vault.handle()));

    EXPECT_TRUE(portExists(temp.folder(), generator.handle()));
    // No port has this handle, so the send fails within its 100ms.
    EXPECT_EQ(sendMessage(temp.folder(), 12345678, {MSG_PING, 0, 0}, 100ms), std::nullopt);
}

TEST(Ports, AClosedPortIsGoneAndStaleSocketsOfDeadProcessesAreRemoved) {
    TempPortFolder temp;
    Handle closed = 0;
    {
        // Leaving this scope closes the port, which must take its socket file with it.
        Port port(temp.folder(), "TRotagenWnd", "", nullptr);
        closed = port.handle();
    }
    EXPECT_FALSE(portExists(temp.folder(), closed));
    EXPECT_EQ(findPort(temp.folder(), "TRotagenWnd"), std::nullopt);

    // A socket left by a process that has ended (a child that is reaped has no process).
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    // The handle puts the reaped child's pid above the low 8 bits, so it names a port of a process
    // that no longer exists; pid 4000, for instance, gives 1024001.
    const Handle dead = static_cast<Handle>((child << 8) | 1);
    const auto stale =
        temp.path() / ("TVault_main_window~0000000000000000~" + std::to_string(dead) + ".sock");
    // A plain file with one byte, named as a socket would be; it is still counted as a stale port.
    std::ofstream(stale).put('x');
    EXPECT_EQ(findPort(temp.folder(), "TVault_main_window"), std::nullopt);
    EXPECT_FALSE(portExists(temp.folder(), dead));

    Port fresh(temp.folder(), "TForm1", "Noctiva", nullptr);
    // Opening any new port in the folder sweeps away the stale file.
    EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST(Ports, ASendToAPortThatDoesNotAnswerFailsAfterTheTimeOut) {
    TempPortFolder temp;
    // Its handler is null and no loop serves it, so a request to it is never answered.
    Port silent(temp.folder(), "TVault_main_window", "DatabaseWindow1", nullptr);
    Port client(temp.folder(), "TForm1", "Noctiva", nullptr);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.send(silent.handle(), {MSG_SEARCH, 0, 0}, 300ms), std::nullopt);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The send must wait out the whole 300ms, yet give up well before 3s.
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 3s);
}

// The database answers a search by sending the player its results while the player's own send
// is still waiting: the player must serve that message, not wait for it.
TEST(Ports, APeerMaySendToTheSenderBeforeItAnswers) {
    TempPortFolder temp;
    std::vector<std::int64_t> playerGot;
    Port player(temp.folder(), "TForm1", "Noctiva", [&](const Message& m) {
        playerGot.push_back(m.wParam);
        return m.msg == MSG_PING ? kPlayerPingAnswer : 0;
    });
    // The player has no PortLoop: it can only serve the nested message from inside its own send.
    Handle playerHandle = player.handle();
    std::optional<std::int32_t> nestedAnswer;
    Port database(temp.folder(), "TVault_main_window", "DatabaseWindow", [&](const Message& m) {
        if (m.msg == MSG_SEARCH) {
            // Runs on the database's loop thread while the player is still blocked in its send;
            // the player's handler answers a search with 0.
            nestedAnswer = sendMessage(temp.folder(), playerHandle, {MSG_SEARCH, 17, 0}, 2s);
        }
        return 1;
    });
    PortLoop loop(database);

    EXPECT_EQ(player.send(database.handle(), {MSG_SEARCH, 3, 0}, 3s),
              std::optional<std::int32_t>(1));
    EXPECT_EQ(nestedAnswer, std::optional<std::int32_t>(0));
    EXPECT_EQ(playerGot, std::vector<std::int64_t>{17});
    // Once its send has returned, the player's port is served by nothing, so a ping goes
    // unanswered.
    EXPECT_EQ(sendMessage(temp.folder(), playerHandle, {MSG_PING, 0, 0}, 50ms), std::nullopt)
        << "nothing serves the player's port outside its own loop or send";
}

// Each input must be refused and logged without reaching the handler or being answered.
TEST(Ports, MalformedMessagesAreRefusedAndLogged) {
    // A well-formed request is 24 bytes, as the one-byte-short case logging 23 shows; the broken
    // variants are built from it.
    const auto request = wire::encodeRequest({MSG_PING, 0, 0});
    std::vector<std::byte> badMagic(request.begin(), request.end());
    badMagic[0] = std::byte{'X'};
    std::vector<std::byte> tooLong(request.begin(), request.end());
    // 25 bytes: one good request followed by one extra byte.
    tooLong.push_back(std::byte{0});
    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
        bool closeWrite;
        const char* logged;
    };
    // The stalled case keeps the write side open, so only the request time-out ends it.
    const std::vector<Case> cases = {
        {"nothing", {}, true, "short message of 0 bytes"},
        {"a few bytes", {request.begin(), request.begin() + 10}, true, "short message of 10"},
        {"one byte short", {request.begin(), request.end() - 1}, true, "short message of 23"},
        {"stalled half way", {request.begin(), request.begin() + 12}, false, "short message of 12"},
        {"wrong magic", badMagic, true, "malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so onlySocket finds just this port's socket.
        TempPortFolder temp;
        LogLines log;
        int handled = 0;
        PortOptions options;
        options.log = log.sink();
        // Keeps the stalled case from waiting long.
        options.requestTimeout = 100ms;
        Port port(
            temp.folder(), "TForm1", "Noctiva", [&](const Message&) { return ++handled; }, options);
        EXPECT_TRUE(rawExchange(port, onlySocket(temp.path()), c.bytes, c.closeWrite).empty());
        EXPECT_EQ(handled, 0);
        // On failure, shows the first logged line to explain what the port did instead.
        EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "" : log.lines().front());
    }
    // A request with trailing bytes is one good request: the rest is never read.
    TempPortFolder temp;
    Port port(temp.folder(), "TForm1", "Noctiva", [](const Message&) { return 10000; });
    // The port answers the first 24 bytes and never reads the extra one.
    EXPECT_EQ(wire::decodeAnswer(rawExchange(port, onlySocket(temp.path()), tooLong, true)),
              std::optional<std::int32_t>(10000));
}

TEST(Ports, APeerOfAnotherUserIsRefused) {
    TempPortFolder temp;
    LogLines log;
    int handled = 0;
    PortOptions options;
    options.log = log.sink();
    // Our own connection now comes from a user the port does not allow; the log must name our real
    // uid.
    options.allowedUid = getuid() + 1;  // as if we were someone else
    Port port(
        temp.folder(), "TForm1", "Noctiva", [&](const Message&) { return ++handled; }, options);
    PortLoop loop(port);
    EXPECT_EQ(sendMessage(temp.folder(), port.handle(), {MSG_PING, 0, 0}, 1s), std::nullopt);
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(log.contains("refused a peer of user " + std::to_string(getuid())));
}

// With the rights to change users, a real peer under another uid connects and is refused.
TEST(Ports, APeerRunningAsAnotherUserIsRefused) {
    if (geteuid() != 0) {
        // Only root may switch the child to another user.
        GTEST_SKIP() << "needs root to run a peer as another user";
    }
    TempPortFolder temp;
    LogLines log;
    int handled = 0;
    PortOptions options;
    options.log = log.sink();
    Port port(
        temp.folder(), "TForm1", "Noctiva", [&](const Message&) { return ++handled; }, options);
    const auto socketPath = onlySocket(temp.path());
    // Opened up for this test only, so that the other user reaches the socket at all.
    ::chmod(temp.path().c_str(), 0711);
    ::chmod(socketPath.c_str(), 0666);
    const pid_t child = fork();
    if (child == 0) {
        // The child drops to uid and gid 65534, exiting with 3 if it cannot.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            _exit(4);
        }
        const auto request = wire::encodeRequest({MSG_PING, 0, 0});
        // The port may close before the request is even written: that is a refusal too.
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::array<std::byte, 8> answer{};
        // Exit 0 means nothing came back, 1 means the port answered, and 3 or 4 mean the setup
        // failed; only 0 passes.
        _exit(::read(fd, answer.data(), answer.size()) > 0 ? 1 : 0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    // The parent serves the port itself, polling its socket, and checks for the child's exit
    // without blocking, until the child has been refused and ended.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        pollfd one{port.fd(), POLLIN, 0};
        if (::poll(&one, 1, 20) > 0) {
            port.processPending();
        }
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(log.contains("refused a peer of user 65534"));
}

TEST(PortFolder, IsMadePrivateAndRefusedWhenNotOurFolder) {
    TempPortFolder temp;
    const auto fresh = temp.path() / "ports";
    // A folder that does not exist yet is created with owner-only rights, 0700.
    PortFolder made(fresh);
    EXPECT_EQ(std::filesystem::status(fresh).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    const auto loose = temp.path() / "loose";
    std::filesystem::create_directory(loose);
    ::chmod(loose.c_str(), 0755);
    // An existing folder open to others, 0755 here, is narrowed to 0700.
    PortFolder tightened(loose);
    EXPECT_EQ(std::filesystem::status(loose).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    const auto file = temp.path() / "file";
    std::ofstream(file).put('x');
    // A path that is a plain file, not a folder, is refused with PortError.
    EXPECT_THROW(PortFolder{file}, PortError);
    const auto link = temp.path() / "link";
    std::filesystem::create_directory_symlink(fresh, link);
    // A symlink is refused even though it points to a valid private folder.
    EXPECT_THROW(PortFolder{link}, PortError);
    // A class holding a space and a slash is rejected before any socket is made.
    EXPECT_THROW(Port(temp.folder(), "T Form/1", "", nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace noctiva::companions::ports
