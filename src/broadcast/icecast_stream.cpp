#include "broadcast/icecast_stream.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>

#include <csignal>

#include <pthread.h>
#include <shout/shout.h>

namespace noctiva::broadcast {

namespace {

constexpr int kMaxRetrySeconds = 30;
constexpr auto kConnectTimeout = std::chrono::seconds(10);
// Seconds of encoded sound the connection may hold unsent before the server counts as stalled.
constexpr int kStallSeconds = 5;

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { shout_init(); });
}

}  // namespace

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
    thread_ = std::thread([this] { run(); });
}

IcecastStream::~IcecastStream() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void IcecastStream::feed(const audio::StereoFrame* frames, std::size_t count) {
    {
        std::lock_guard guard(lock_);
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
    {
        std::lock_guard guard(lock_);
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

bool IcecastStream::connect(std::string& message) {
    auto handle = std::make_unique<ShoutHandle>();
    handle->shout = shout_new();
    shout_t* s = handle->shout;
    if (s == nullptr) {
        message = "out of memory";
        return false;
    }
    const unsigned format = settings_.codec == Codec::Mp3 ? SHOUT_FORMAT_MP3 : SHOUT_FORMAT_OGG;
    const std::string bitrate = std::to_string(settings_.bitrateKbps);
    const std::string rate = std::to_string(rate_);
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
        message = shout_get_error(s);
        return false;
    }
    if (!settings_.name.empty()) {
        (void)shout_set_meta(s, SHOUT_META_NAME, settings_.name.c_str());
    }
    int rc = shout_open(s);
    const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
    while (rc == SHOUTERR_BUSY || rc == SHOUTERR_RETRY) {
        {
            std::unique_lock guard(lock_);
            if (wake_.wait_for(guard, std::chrono::milliseconds(20), [this] { return stop_; })) {
                message = "stopped";
                return false;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            message = "no answer from the server";
            return false;
        }
        rc = shout_get_connected(s);
    }
    if (rc != SHOUTERR_SUCCESS && rc != SHOUTERR_CONNECTED) {
        message = rc == SHOUTERR_NOLOGIN ? "the server refused the login" : shout_get_error(s);
        return false;
    }
    shout_ = std::move(handle);
    return true;
}

void IcecastStream::disconnect() {
    encoder_.reset();
    shout_.reset();
}

bool IcecastStream::startEncoder(std::string& message) {
    EncoderSettings encoding;
    encoding.codec = settings_.codec;
    encoding.sampleRate = rate_;
    encoding.bitrateKbps = settings_.bitrateKbps;
    {
        std::lock_guard guard(lock_);
        encoding.artist = artist_;
        encoding.title = title_;
        if (settings_.codec != Codec::Mp3) {
            status_.title = artist_.empty()  ? title_
                            : title_.empty() ? artist_
                                             : artist_ + " - " + title_;
        }
    }
    sendFailed_ = false;
    encoder_ = AudioEncoder::toStream(
        [this](const std::uint8_t* data, std::size_t size) {
            if (shout_ == nullptr || sendFailed_) {
                return false;
            }
            const int rc = shout_send(shout_->shout, data, size);
            if (rc != SHOUTERR_SUCCESS && rc != SHOUTERR_BUSY) {
                sendFailed_ = true;
                return false;
            }
            return true;
        },
        encoding, message);
    return encoder_ != nullptr;
}

bool IcecastStream::sendTitleMetadata() {
    std::string text;
    {
        std::lock_guard guard(lock_);
        text = artist_.empty() ? title_ : title_.empty() ? artist_ : artist_ + " - " + title_;
        status_.title = text;
    }
    if (settings_.codec != Codec::Mp3) {
        // Ogg carries its titles in the stream: a new logical stream starts with new comments.
        if (encoder_) {
            encoder_->finish();
        }
        std::string message;
        return startEncoder(message);
    }
    shout_metadata_t* metadata = shout_metadata_new();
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
        status_.message = std::string("title not accepted: ") + shout_get_error(shout_->shout);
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

void IcecastStream::run() {
    // A server that goes away would otherwise end the whole program with SIGPIPE on the next
    // send; blocked on this thread, the send fails with EPIPE and the stream reconnects.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    int backoff = 1;
    std::vector<audio::StereoFrame> work;
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if (stop_) {
                break;
            }
            status_.state = StreamState::Connecting;
        }
        std::string message;
        if (!connect(message) || !startEncoder(message)) {
            disconnect();
            {
                std::lock_guard guard(lock_);
                if (stop_) {
                    break;
                }
                status_.message = message;
            }
            waitRetry(backoff);
            backoff = std::min(backoff * 2, kMaxRetrySeconds);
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
            // it in its comments.
            titleChanged_ = settings_.codec == Codec::Mp3;
        }
        const std::size_t stallBytes =
            static_cast<std::size_t>(settings_.bitrateKbps) * 1000 / 8 * kStallSeconds;
        bool failed = false;
        while (!failed) {
            bool newTitle = false;
            {
                std::unique_lock guard(lock_);
                wake_.wait_for(guard, std::chrono::milliseconds(100),
                               [this] { return stop_ || !queue_.empty() || titleChanged_; });
                if (stop_) {
                    break;
                }
                newTitle = titleChanged_;
                titleChanged_ = false;
                work.clear();
                for (const auto& block : queue_) {
                    work.insert(work.end(), block.begin(), block.end());
                }
                queue_.clear();
                queuedFrames_ = 0;
            }
            if (newTitle && !sendTitleMetadata()) {
                message = "the encoder failed";
                failed = true;
                break;
            }
            if (!work.empty() && !encoder_->encode(work.data(), work.size())) {
                message = sendFailed_ ? shout_get_error(shout_->shout) : encoder_->error();
                failed = true;
                break;
            }
            // Sending whatever libshout still holds; a server that takes nothing stalls.
            if (shout_send(shout_->shout, nullptr, 0) < SHOUTERR_BUSY) {
                message = shout_get_error(shout_->shout);
                failed = true;
            } else if (shout_queuelen(shout_->shout) > static_cast<ssize_t>(stallBytes)) {
                message = "the server stopped taking the stream";
                failed = true;
            }
        }
        disconnect();
        {
            std::lock_guard guard(lock_);
            if (stop_) {
                break;
            }
            status_.message = message;
        }
        backoff = 1;
        waitRetry(backoff);
        backoff = 2;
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
    if (colon != std::string::npos && hostPort.find(']') == std::string::npos) {
        const std::string port = hostPort.substr(colon + 1);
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
