// Runs under scripts/with-icecast.sh (ctest entry broadcast_icecast): a real server on loopback.
#include <csignal>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "broadcast/air_outputs.hpp"
#include "broadcast_helpers.hpp"
#include "support/running_program.hpp"

namespace noctiva::broadcast {
namespace {

using namespace std::chrono_literals;

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

class IcecastServer : public ::testing::Test {
  protected:
    void SetUp() override {
        port_ = env("NOCTIVA_ICECAST_PORT");
        ASSERT_FALSE(port_.empty()) << "run this through scripts/with-icecast.sh";
        ASSERT_TRUE(system_.init(audio::DeviceSettings{audio::Backend::Offline, 1, kRate, 30}));
        tone_.open(system_);
    }

    StreamSettings settings(Codec codec) const {
        StreamSettings s;
        s.host = "127.0.0.1";
        s.port = std::stoi(port_);
        s.mount = std::string("/test.") + (codec == Codec::Mp3 ? "mp3" : "ogg");
        s.user = "source";
        s.password = env("NOCTIVA_ICECAST_SOURCE_PASSWORD");
        s.codec = codec;
        s.bitrateKbps = 128;
        return s;
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + port_ + path; }

    // What the server's status page says is on air at the mount ("" while it has no source).
    std::string statusPage() const {
        std::string page;
        noctiva::test::runProgram({"curl", "-s", url("/status-json.xsl")}, &page);
        return page;
    }

    // Renders `seconds` of air in real time, 20 ms at a time, checking that the local output
    // goes on whatever the stream does.
    void play(AirOutputs& outputs, double seconds, const std::function<bool()>& until = {}) {
        std::vector<float> block(2 * kRate / 50);
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < seconds * 50; ++i) {
            ASSERT_TRUE(system_.render(block.data(), kRate / 50));
            EXPECT_GT(test::maxDifference(block, std::vector<float>(block.size())), 0.3f)
                << "the local output went silent";
            outputs.pump();
            std::this_thread::sleep_until(begin + (i + 1) * 20ms);
            if (until && until()) {
                return;
            }
        }
    }

    static constexpr int kRate = 44100;
    std::string port_;
    audio::AudioSystem system_;
    test::ToneStream tone_;
    base::VirtualClock clock_;
};

// The strongest frequency heard over each quarter second, in order, collapsed to the runs of
// each tone.
std::vector<int> toneSequence(const std::vector<float>& stereo) {
    std::vector<int> sequence;
    const std::size_t window = 44100 / 4;
    for (std::size_t from = 0; from + window <= stereo.size() / 2; from += window) {
        long crossings = 0;
        for (std::size_t i = from + 1; i < from + window; ++i) {
            crossings += stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0;
        }
        const int hz = static_cast<int>(crossings * 4);
        // Round to the test's tones, 440, 880 and 1320 Hz; anything else (silence, a
        // transition window) is skipped.
        for (const int tone : {440, 880, 1320}) {
            if (std::abs(hz - tone) <= 20 && (sequence.empty() || sequence.back() != tone)) {
                sequence.push_back(tone);
            }
        }
    }
    return sequence;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A short list of tones streamed to the server: a listener hears them in order, the server's
// title follows each start, and after the server has been away and is back the stream carries
// on by itself while the local air never stopped.
TEST_F(IcecastServer, StreamsTheAirFollowsTheTitlesAndComesBackAfterARestart) {
    AirOutputSettings settings;
    settings.stream = this->settings(Codec::Mp3);
    AirOutputs outputs(system_, clock_, settings, false);
    const auto connections = [&] { return outputs.status().stream.connections; };
    play(outputs, 5, [&] { return connections() == 1; });
    ASSERT_EQ(connections(), 1) << outputs.status().stream.message;

    noctiva::test::TempDir dir;
    const std::string first = dir.file("first.mp3");
    auto listener = std::make_unique<noctiva::test::RunningProgram>(
        std::vector<std::string>{"/usr/bin/curl", "-s", "-o", first, url("/test.mp3")},
        STDERR_FILENO);
    tone_.frequency = 440;
    outputs.setTitle("Noctiva", "Tone one");
    play(outputs, 1.5);
    EXPECT_TRUE(contains(statusPage(), "Noctiva - Tone one")) << statusPage();
    tone_.frequency = 880;
    outputs.setTitle("Noctiva", "Tone two");
    play(outputs, 1.5);
    EXPECT_TRUE(contains(statusPage(), "Noctiva - Tone two")) << statusPage();
    listener->signal(SIGTERM);
    listener->finish();

    // The server goes away; the air goes on; the stream waits and tries again.
    const std::string serverDir = env("NOCTIVA_ICECAST_DIR");
    ASSERT_EQ(noctiva::test::runProgram({"sh", serverDir + "/stop.sh"}), 0);
    play(outputs, 5, [&] { return outputs.status().stream.state == StreamState::Retrying; });
    EXPECT_EQ(outputs.status().stream.state, StreamState::Retrying);
    EXPECT_FALSE(statusText(outputs.status()).empty());
    ASSERT_EQ(noctiva::test::runProgram({"sh", serverDir + "/start.sh"}), 0);
    play(outputs, 40, [&] { return connections() == 2; });
    ASSERT_EQ(connections(), 2) << outputs.status().stream.message;

    const std::string second = dir.file("second.mp3");
    listener = std::make_unique<noctiva::test::RunningProgram>(
        std::vector<std::string>{"/usr/bin/curl", "-s", "-o", second, url("/test.mp3")},
        STDERR_FILENO);
    play(outputs, 0.5);
    tone_.frequency = 1320;
    outputs.setTitle("Noctiva", "Tone three");
    play(outputs, 1.5);
    EXPECT_TRUE(contains(statusPage(), "Noctiva - Tone three")) << statusPage();
    listener->signal(SIGTERM);
    listener->finish();

    EXPECT_EQ(outputs.status().tapDroppedFrames, 0u);
    EXPECT_EQ(toneSequence(test::decodeFile(first)), (std::vector<int>{440, 880}));
    const std::vector<int> after = toneSequence(test::decodeFile(second));
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), 1320);
}

TEST_F(IcecastServer, WrongPasswordIsRetriedAndShownWithoutThePassword) {
    AirOutputSettings settings;
    settings.stream = this->settings(Codec::Vorbis);
    settings.stream->password = "not-the-password-4711";
    AirOutputs outputs(system_, clock_, settings, false);
    play(outputs, 5, [&] { return outputs.status().stream.state == StreamState::Retrying; });
    const AirOutputsStatus status = outputs.status();
    EXPECT_EQ(status.stream.state, StreamState::Retrying);
    EXPECT_EQ(status.stream.connections, 0);
    EXPECT_EQ(status.stream.message, "сервер не принял имя или пароль источника");
    EXPECT_FALSE(contains(statusText(status), "4711")) << statusText(status);
    EXPECT_FALSE(contains(statusPage(), "/test.ogg"));
}

// A second source for a mount that has one is told the mount is busy, and keeps trying at most
// five seconds apart.
TEST_F(IcecastServer, SecondSourceOnABusyMountIsToldSo) {
    AirOutputSettings settings;
    settings.stream = this->settings(Codec::Mp3);
    AirOutputs first(system_, clock_, settings, false);
    play(first, 5, [&] { return first.status().stream.connections == 1; });
    ASSERT_EQ(first.status().stream.connections, 1) << first.status().stream.message;

    audio::AudioSystem other;
    ASSERT_TRUE(other.init(audio::DeviceSettings{audio::Backend::Offline, 1, kRate, 30}));
    AirOutputs second(other, clock_, settings, false);
    const auto begin = std::chrono::steady_clock::now();
    while (second.status().stream.state != StreamState::Retrying &&
           std::chrono::steady_clock::now() - begin < 10s) {
        play(first, 0.1);
    }
    const StreamStatus status = second.status().stream;
    EXPECT_EQ(status.state, StreamState::Retrying);
    EXPECT_EQ(status.message, "точка монтирования занята");
    EXPECT_LE(status.retrySeconds, 5);
    EXPECT_EQ(first.status().stream.state, StreamState::Connected);
}

// Opus runs at 48 kHz whatever the air's rate, and the mount says so to its listeners.
TEST_F(IcecastServer, OpusMountAnnouncesItsRealRate) {
    AirOutputSettings settings;
    settings.stream = this->settings(Codec::Opus);
    AirOutputs outputs(system_, clock_, settings, false);
    play(outputs, 5, [&] { return outputs.status().stream.connections == 1; });
    ASSERT_EQ(outputs.status().stream.connections, 1) << outputs.status().stream.message;
    play(outputs, 1);
    const std::string page = statusPage();
    EXPECT_TRUE(contains(page, "samplerate=48000")) << page;
    EXPECT_FALSE(contains(page, "44100")) << page;
}

TEST_F(IcecastServer, OggStreamCarriesTheTitleInItsComments) {
    AirOutputSettings settings;
    settings.stream = this->settings(Codec::Vorbis);
    AirOutputs outputs(system_, clock_, settings, false);
    play(outputs, 5, [&] { return outputs.status().stream.connections == 1; });
    ASSERT_EQ(outputs.status().stream.connections, 1) << outputs.status().stream.message;
    outputs.setTitle("Noctiva", "Ogg one");
    play(outputs, 1.5);
    EXPECT_TRUE(contains(statusPage(), "Ogg one")) << statusPage();
    outputs.setTitle("Noctiva", "Ogg two");
    play(outputs, 1.5);
    EXPECT_TRUE(contains(statusPage(), "Ogg two")) << statusPage();
}

}  // namespace
}  // namespace noctiva::broadcast
