/*
 * Sends the air to an Icecast server from a thread of its own. feed() and setTitle() touch only
 * the queue and the title under lock_ and wake the thread. run() loops: it connects through
 * libshout, starts an AudioEncoder whose output goes to shout_send, and lets sendUntilFailure()
 * move queued frames through the encoder until the connection fails or stop_ is set. It then
 * disconnects and waits, doubling the wait up to a cap. Failures become messages through
 * explainFailure(), which questions the server, and status() copies out the status kept under
 * lock_.
 */
#include "broadcast/icecast_stream.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "broadcast/stream_connection.hpp"

#include <csignal>

#include <pthread.h>
#include <shout/shout.h>

namespace noctiva::broadcast {

namespace {

using namespace std::chrono_literals;

// The longest wait between attempts while the server's host answers (a restart, a busy mount)
// and while it does not.
constexpr int kMaxRetryAnswering = 5;
// With doubling from 1, the waits run 1, 2, 4, 5, 5 seconds when the host answers, and 1, 2, 4, 8,
// 16, 30 when it does not.
constexpr int kMaxRetrySilent = 30;
// A login the server does not answer, and a connection over which nothing goes out, for this
// long count as a stalled server.
constexpr auto kStall = 5s;
// The questions asked to explain a failure.
constexpr auto kProbeTimeout = 1500ms;

void initLibrary() {
    static std::once_flag once;
    // shout_init runs once per process, however many streams are built.
    std::call_once(once, [] { shout_init(); });
}

std::string joinTitle(const std::string& artist, const std::string& title) {
    // Worked example: ("A", "B") gives "A - B", ("", "B") gives "B" and ("A", "") gives "A".
    return artist.empty() ? title : title.empty() ? artist : artist + " - " + title;
}

}  // namespace

// Resetting the owning pointer closes the connection and frees it, in that order.
struct IcecastStream::ShoutHandle {
    shout_t* shout = nullptr;
    ~ShoutHandle() {
        if (shout != nullptr) {
            shout_close(shout);
            shout_free(shout);
        }
    }
};

IcecastStream::IcecastStream(StreamSettings settings, int sampleRate)
    : settings_(std::move(settings)),
      rate_(sampleRate),
      maxQueued_(static_cast<std::size_t>(sampleRate) * 2) {
    initLibrary();
    // The thread starts last, so every member it reads is already initialised.
    thread_ = std::thread([this] { run(); });
}

IcecastStream::~IcecastStream() {
    {
        // stop_ is set under the lock, so none of the thread's wait predicates can miss it; the
        // join then waits for run() to disconnect.
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void IcecastStream::feed(const audio::StereoFrame* frames, std::size_t count) {
    {
        std::lock_guard guard(lock_);
        // A block that does not fit is dropped whole. Worked example: with 88000 of 88200 frames
        // queued, a block of 1024 is counted as dropped.
        if (queuedFrames_ + count > maxQueued_) {
            status_.droppedFrames += count;
            return;
        }
        queue_.emplace_back(frames, frames + count);
        queuedFrames_ += count;
    }
    wake_.notify_one();
}

void IcecastStream::setTitle(const std::string& artist, const std::string& title) {
    if (artist.empty() && title.empty()) {
        // Nothing to announce: the listeners keep the last title rather than a blank one.
        return;
    }
    {
        std::lock_guard guard(lock_);
        // Repeating the same entry raises no flag, so no new metadata or, for Ogg, no new logical
        // stream is started.
        if (artist == artist_ && title == title_) {
            return;  // the same entry told twice
        }
        artist_ = artist;
        title_ = title;
        titleChanged_ = true;
    }
    wake_.notify_one();
}

StreamStatus IcecastStream::status() const {
    std::lock_guard guard(lock_);
    return status_;
}

bool IcecastStream::connect(std::string& message, bool& hostAnswered) {
    hostAnswered = false;
    // Each attempt gets a new handle, which moves into shout_ only on success; on any early
    // return, its destructor closes and frees it.
    auto handle = std::make_unique<ShoutHandle>();
    handle->shout = shout_new();
    shout_t* s = handle->shout;
    if (s == nullptr) {
        message = "нет памяти";
        return false;
    }
    const unsigned format = settings_.codec == Codec::Mp3 ? SHOUT_FORMAT_MP3 : SHOUT_FORMAT_OGG;
    const std::string bitrate = std::to_string(settings_.bitrateKbps);
    // What the listeners get: Opus runs at 48 kHz whatever the air's rate.
    const std::string rate = std::to_string(encodedSampleRate(settings_.codec, rate_));
    if (shout_set_host(s, settings_.host.c_str()) != SHOUTERR_SUCCESS ||
        shout_set_port(s, static_cast<unsigned short>(settings_.port)) != SHOUTERR_SUCCESS ||
        shout_set_mount(s, settings_.mount.c_str()) != SHOUTERR_SUCCESS ||
        shout_set_user(s, settings_.user.c_str()) != SHOUTERR_SUCCESS ||
        shout_set_password(s, settings_.password.c_str()) != SHOUTERR_SUCCESS ||
        shout_set_protocol(s, SHOUT_PROTOCOL_HTTP) != SHOUTERR_SUCCESS ||
        shout_set_content_format(s, format, SHOUT_USAGE_AUDIO, nullptr) != SHOUTERR_SUCCESS ||
        shout_set_tls(s, settings_.tls ? SHOUT_TLS_AUTO : SHOUT_TLS_DISABLED) != SHOUTERR_SUCCESS ||
        shout_set_audio_info(s, SHOUT_AI_BITRATE, bitrate.c_str()) != SHOUTERR_SUCCESS ||
        shout_set_audio_info(s, SHOUT_AI_SAMPLERATE, rate.c_str()) != SHOUTERR_SUCCESS ||
        shout_set_audio_info(s, SHOUT_AI_CHANNELS, "2") != SHOUTERR_SUCCESS ||
        shout_set_nonblocking(s, SHOUT_BLOCKING_NONE) != SHOUTERR_SUCCESS) {
        message = std::string("настройка соединения: ") + shout_get_error(s);
        return false;
    }
    if (!settings_.name.empty()) {
        (void)shout_set_meta(s, SHOUT_META_NAME, settings_.name.c_str());
    }
    const std::vector<int> before = socketsToPort(settings_.port);
    int rc = shout_open(s);
    const auto deadline = std::chrono::steady_clock::now() + kStall;
    bool timedOut = false;
    // In non-blocking mode, opening reports BUSY or RETRY until the login completes. It is polled
    // every 20 ms, and the wait doubles as a check for stop_; after kStall it counts as a stall.
    while (rc == SHOUTERR_BUSY || rc == SHOUTERR_RETRY) {
        {
            std::unique_lock guard(lock_);
            if (wake_.wait_for(guard, 20ms, [this] { return stop_; })) {
                message = "остановлено";
                return false;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            timedOut = true;
            break;
        }
        rc = shout_get_connected(s);
    }
    // CONNECTED is taken as success as well as SUCCESS.
    if (timedOut || (rc != SHOUTERR_SUCCESS && rc != SHOUTERR_CONNECTED)) {
        explainFailure(rc, shout_get_error(s), timedOut, message, hostAnswered);
        return false;
    }
    hostAnswered = true;
    // libshout does not show its socket; the one to the server's port that was not there
    // before is it. Without it, a stall shows only once the kernel's buffers are full.
    socket_ = -1;
    std::vector<int> opened;
    for (const int fd : socketsToPort(settings_.port)) {
        if (std::find(before.begin(), before.end(), fd) == before.end()) {
            opened.push_back(fd);
        }
    }
    if (opened.size() == 1) {
        socket_ = opened.front();
    }
    shout_ = std::move(handle);
    return true;
}

// hostAnswered tells run() which cap to use for the wait before the next attempt.
void IcecastStream::explainFailure(int code, const std::string& libraryError, bool timedOut,
                                   std::string& message, bool& hostAnswered) const {
    if (code == SHOUTERR_NOLOGIN) {
        hostAnswered = true;
        // libshout says only that the login failed; the server's own answer tells a busy mount
        // from a wrong password. Asked again in the clear only where the login was in the
        // clear anyway.
        const int status =
            settings_.tls ? 0
                          : sourceLoginStatus(settings_.host, settings_.port, settings_.mount,
                                              settings_.user, settings_.password, kProbeTimeout);
        // A status below 300, including the 0 used under TLS, gives the plain refusal message.
        if (status == 403 || status == 409) {
            message = "точка монтирования занята";
        } else if (status == 401) {
            message = "сервер не принял имя или пароль источника";
        } else if (status >= 300) {
            message = "сервер отказал во входе (HTTP " + std::to_string(status) + ")";
        } else {
            message = "сервер отказал во входе";
        }
        return;
    }
    if (code == SHOUTERR_NOTLS || code == SHOUTERR_TLSBADCERT) {
        hostAnswered = true;
        message = code == SHOUTERR_NOTLS ? "сервер не поддерживает шифрованное соединение"
                                         : "сертификат сервера не принят";
        return;
    }
    // For any other failure, a TCP probe tells a closed port, a silent host and an unknown name
    // apart.
    switch (probeTcp(settings_.host, settings_.port, kProbeTimeout)) {
        case TcpAnswer::Refused:
            hostAnswered = true;
            message = "сервер не отвечает (порт закрыт)";
            break;
        case TcpAnswer::Silent:
            message = "сервер не отвечает";
            break;
        case TcpAnswer::UnknownHost:
            message = "сервер не найден: " + settings_.host;
            break;
        case TcpAnswer::Accepted:
            hostAnswered = true;
            message = timedOut ? "сервер не ответил на вход источника"
                               : "ошибка соединения: " + libraryError;
            break;
    }
}

void IcecastStream::disconnect() {
    // The encoder goes first because its write callback uses shout_; the encoder's State
    // destructor writes nothing more.
    encoder_.reset();
    shout_.reset();
    socket_ = -1;
}

bool IcecastStream::startEncoder(std::string& message) {
    EncoderSettings encoding;
    encoding.codec = settings_.codec;
    encoding.sampleRate = rate_;
    encoding.bitrateKbps = settings_.bitrateKbps;
    {
        // The title is taken under the lock because setTitle() writes it from another thread. For
        // Ogg the status shows it now, since the new stream's comments carry it.
        std::lock_guard guard(lock_);
        encoding.artist = artist_;
        encoding.title = title_;
        if (settings_.codec != Codec::Mp3) {
            status_.title = joinTitle(artist_, title_);
        }
    }
    sendFailed_ = false;
    std::string error;
    encoder_ = AudioEncoder::toStream(
        [this](const std::uint8_t* data, std::size_t size) {
            if (shout_ == nullptr || sendFailed_) {
                return false;
            }
            const int rc = shout_send(shout_->shout, data, size);
            // A non-blocking connection answers BUSY while libshout queues the data, so that
            // counts as success; any other failure sticks in sendFailed_ until the next encoder.
            if (rc != SHOUTERR_SUCCESS && rc != SHOUTERR_BUSY) {
                sendFailed_ = true;
                return false;
            }
            return true;
        },
        encoding, error);
    if (encoder_ == nullptr) {
        // A callback that failed while the header was written means the connection, not the
        // encoder, is at fault.
        message = sendFailed_ ? "соединение разорвано" : "кодировщик: " + error;
    }
    return encoder_ != nullptr;
}

bool IcecastStream::sendTitleMetadata() {
    std::string text;
    {
        std::lock_guard guard(lock_);
        text = joinTitle(artist_, title_);
        status_.title = text;
    }
    // For Ogg, the result is whether the new encoder started; the old stream is ended even if its
    // finish() fails.
    if (settings_.codec != Codec::Mp3) {
        // Ogg carries its titles in the stream: a new logical stream starts with new comments.
        if (encoder_) {
            encoder_->finish();
        }
        std::string message;
        return startEncoder(message);
    }
    shout_metadata_t* metadata = shout_metadata_new();
    // Without a metadata object the title is skipped and the sound goes on.
    if (metadata == nullptr) {
        return true;
    }
    int rc = shout_metadata_add(metadata, "song", text.c_str());
    if (rc == SHOUTERR_SUCCESS) {
        rc = shout_set_metadata_utf8(shout_->shout, metadata);
    }
    shout_metadata_free(metadata);
    if (rc != SHOUTERR_SUCCESS) {
        // The sound goes on; only the title is missing until the next start.
        std::lock_guard guard(lock_);
        status_.message = std::string("название не принято: ") + shout_get_error(shout_->shout);
    }
    return true;
}

void IcecastStream::waitRetry(int seconds) {
    {
        std::lock_guard guard(lock_);
        status_.state = StreamState::Retrying;
        status_.retrySeconds = seconds;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::unique_lock guard(lock_);
    // The loop wakes on every notification, such as feed()'s, and empties the queue each time, so
    // the air arriving during the wait is counted as dropped rather than kept. It ends at `until`
    // or on stop_.
    while (!stop_ && std::chrono::steady_clock::now() < until) {
        wake_.wait_until(guard, until);
        // The air goes on while we wait; what is not sent is dropped.
        for (const auto& block : queue_) {
            status_.droppedFrames += block.size();
        }
        queue_.clear();
        queuedFrames_ = 0;
    }
}

std::string IcecastStream::sendUntilFailure() {
    // Returns an empty string on stop, or else why the connection ended.
    SendProgress progress(socket_);
    auto lastMoved = std::chrono::steady_clock::now();
    std::vector<audio::StereoFrame> work;
    for (;;) {
        bool newTitle = false;
        {
            std::unique_lock guard(lock_);
            // The 100 ms bound lets the stall check below run even when no air arrives.
            wake_.wait_for(guard, 100ms,
                           [this] { return stop_ || !queue_.empty() || titleChanged_; });
            if (stop_) {
                return {};
            }
            newTitle = titleChanged_;
            titleChanged_ = false;
            // The queue is moved out under the lock, and the encoding runs without it, so feed()
            // is never held up by the encoder or the network.
            work.clear();
            for (const auto& block : queue_) {
                work.insert(work.end(), block.begin(), block.end());
            }
            queue_.clear();
            queuedFrames_ = 0;
        }
        // The title goes first, so a new Ogg stream starts before these frames rather than after
        // them.
        if (newTitle && !sendTitleMetadata()) {
            return sendFailed_ ? "соединение разорвано" : "кодировщик не запустился";
        }
        if (!work.empty() && !encoder_->encode(work.data(), work.size())) {
            return sendFailed_ ? "соединение разорвано" : "кодировщик: " + encoder_->error();
        }
        // Whatever libshout still holds goes out as far as the connection takes it.
        const int rc = shout_send(shout_->shout, nullptr, 0);
        if (rc != SHOUTERR_SUCCESS && rc != SHOUTERR_BUSY && rc != SHOUTERR_RETRY) {
            return "соединение разорвано";
        }
        const auto now = std::chrono::steady_clock::now();
        const ssize_t queued = shout_queuelen(shout_->shout);
        // Progress is judged from libshout's queue length; when it shows no movement for kStall,
        // the connection counts as stalled.
        if (progress.moved(queued > 0 ? static_cast<std::size_t>(queued) : 0)) {
            lastMoved = now;
        } else if (now - lastMoved >= kStall) {
            return "сервер перестал принимать поток";
        }
    }
}

void IcecastStream::run() {
    // A server that goes away would otherwise end the whole program with SIGPIPE on the next
    // send; blocked on this thread, the send fails with EPIPE and the stream reconnects.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    // After a failed attempt the wait doubles up to its cap. After a connection that worked, the
    // first wait is 1 and the next starts at 2.
    int wait = 1;
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if (stop_) {
                break;
            }
            status_.state = StreamState::Connecting;
        }
        std::string message;
        bool hostAnswered = false;
        if (!connect(message, hostAnswered) || !startEncoder(message)) {
            disconnect();
            {
                std::lock_guard guard(lock_);
                // stop_ is checked before the message is set, so stopping from the destructor ends
                // the loop during a failed attempt as well.
                if (stop_) {
                    break;
                }
                status_.message = message;
            }
            waitRetry(wait);
            wait = std::min(wait * 2, hostAnswered ? kMaxRetryAnswering : kMaxRetrySilent);
            continue;
        }
        {
            std::lock_guard guard(lock_);
            status_.state = StreamState::Connected;
            status_.message.clear();
            status_.retrySeconds = 0;
            ++status_.connections;
            // Frames queued while connecting are old by now.
            for (const auto& block : queue_) {
                status_.droppedFrames += block.size();
            }
            queue_.clear();
            queuedFrames_ = 0;
            // An MP3 mount learns the title from the metadata; a new Ogg stream already carries
            // it in its comments. Before the first entry there is no title to send.
            titleChanged_ = settings_.codec == Codec::Mp3 && !(artist_.empty() && title_.empty());
        }
        message = sendUntilFailure();
        disconnect();
        {
            std::lock_guard guard(lock_);
            if (stop_) {
                break;
            }
            status_.message = message;
        }
        // The server was there a moment ago: straight back.
        waitRetry(1);
        wait = 2;
    }
    disconnect();
}

std::string parseStreamUrl(const std::string& url, StreamSettings& out) {
    const std::string scheme = "icecast://";
    const std::string secure = "icecasts://";
    std::string rest;
    if (url.rfind(scheme, 0) == 0) {
        rest = url.substr(scheme.size());
        out.tls = false;
    } else if (url.rfind(secure, 0) == 0) {
        rest = url.substr(secure.size());
        out.tls = true;
    } else {
        return "the stream is given as icecast://[user[:password]@]host[:port]/mount";
    }
    // The '@' is searched for only before the first slash, so an '@' in the mount is not taken for
    // credentials; with no slash, the whole rest is searched.
    const std::size_t at = rest.rfind('@', rest.find('/'));
    if (at != std::string::npos) {
        const std::string credentials = rest.substr(0, at);
        if (credentials.find(':') != std::string::npos) {
            // Every user of the machine can read a command line.
            return "the stream's password cannot be part of the address; give it in a file "
                   "readable only by you";
        }
        out.user = credentials;
        rest = rest.substr(at + 1);
    }
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash + 1 >= rest.size()) {
        return "the stream needs a mount point (icecast://host:port/mount)";
    }
    out.mount = rest.substr(slash);
    std::string hostPort = rest.substr(0, slash);
    const std::size_t colon = hostPort.rfind(':');
    // A host containing ']' is a bracketed address, so its colons are not taken for a port
    // separator.
    if (colon != std::string::npos && hostPort.find(']') == std::string::npos) {
        const std::string port = hostPort.substr(colon + 1);
        // The length and digit checks come first, so std::stoi only ever sees up to five digits
        // and cannot throw.
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(port) < 1 || std::stoi(port) > 65535) {
            return "the stream's port is not a number from 1 to 65535";
        }
        out.port = std::stoi(port);
        hostPort = hostPort.substr(0, colon);
    }
    if (hostPort.empty() || out.user.empty()) {
        return "the stream needs a host and a user";
    }
    out.host = hostPort;
    return {};
}

}  // namespace noctiva::broadcast
