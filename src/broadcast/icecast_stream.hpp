#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/stereo_frame.hpp"
#include "broadcast/audio_encoder.hpp"

namespace noctiva::broadcast {

struct StreamSettings {
    std::string host = "localhost";
    int port = 8000;
    std::string mount = "/live";
    std::string user = "source";
    std::string password;
    Codec codec = Codec::Mp3;
    int bitrateKbps = 128;
    std::string name;  // the station's name shown by the server
    // Ask for an encrypted connection first and fall back to plain only when the server has none.
    bool tls = false;
};

enum class StreamState { Connecting, Connected, Retrying };

struct StreamStatus {
    StreamState state = StreamState::Connecting;
    // Why the last attempt failed or the last connection ended, in the operator's words
    // ("точка монтирования занята"); never holds the password.
    std::string message;
    int retrySeconds = 0;             // the wait before the next attempt, while Retrying
    std::uint64_t droppedFrames = 0;  // frames not sent: while not connected, or the queue full
    int connections = 0;              // successful connections so far
    std::string title;                // what the server was last told is on air
};

// The stream to an Icecast server on its own thread: the air is queued here (bounded, never
// waiting), encoded, and sent without blocking. A connection over which nothing could be sent
// for five seconds (a server that stopped reading) is dropped. A server that is gone, refuses
// the login or stalls is tried again after a wait that grows from one second to five while its
// host answers at all (the server restarting, a busy mount), and on to half a minute while it
// does not; meanwhile the air is discarded, so the listeners rejoin at the live point. The title
// of each entry goes once to the server's metadata (MP3) or starts a new Ogg stream whose
// comments carry it; an empty title is never sent.
class IcecastStream {
  public:
    IcecastStream(StreamSettings settings, int sampleRate);
    ~IcecastStream();
    IcecastStream(const IcecastStream&) = delete;
    IcecastStream& operator=(const IcecastStream&) = delete;

    // Any thread but the audio thread: queues frames for sending; drops them when the queue
    // holds two seconds already. Never waits for the network.
    void feed(const audio::StereoFrame* frames, std::size_t count);
    // The entry on air; ignored when both are empty or when they are what was set last.
    void setTitle(const std::string& artist, const std::string& title);
    StreamStatus status() const;

  private:
    void run();
    // `hostAnswered`: the server's host answered TCP (connected, or refused the port).
    bool connect(std::string& message, bool& hostAnswered);
    void explainFailure(int code, const std::string& libraryError, bool timedOut,
                        std::string& message, bool& hostAnswered) const;
    // Sends the air until the connection fails or the stream stops; returns why it ended.
    std::string sendUntilFailure();
    void disconnect();
    bool startEncoder(std::string& message);
    bool sendTitleMetadata();
    void waitRetry(int seconds);

    StreamSettings settings_;
    int rate_;
    std::size_t maxQueued_;

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::vector<audio::StereoFrame>> queue_;
    std::size_t queuedFrames_ = 0;
    bool stop_ = false;
    std::string artist_;
    std::string title_;
    bool titleChanged_ = false;
    StreamStatus status_;

    // Stream thread only.
    struct ShoutHandle;
    std::unique_ptr<ShoutHandle> shout_;
    std::unique_ptr<AudioEncoder> encoder_;
    int socket_ = -1;  // libshout's connection, when it could be found
    bool sendFailed_ = false;
    std::thread thread_;
};

// Reads "icecast://[user@]host[:port]/mount" ("icecasts://" asks for an encrypted connection;
// user and port default to "source" and 8000); returns an empty text or what is wrong. The
// password never comes with the address: a command line is readable by every user.
std::string parseStreamUrl(const std::string& url, StreamSettings& out);

}  // namespace noctiva::broadcast
