// A day of unattended playout on the offline device: a few hundred short tracks of every
// category, shuffle and repeat list on, mix and fade points for each category. The air must
// never stall, never fall silent for more than 10 ms, and memory must stay flat.
#include <unistd.h>

#include <fstream>
#include <random>

#include "playout_fixture.hpp"

namespace noctiva::automation {
namespace {

constexpr int kSoakRate = 8000;
#ifdef NOCTIVA_SANITIZED
constexpr double kHours = 1.0;  // the sanitizers make every frame many times dearer
#else
constexpr double kHours = 24.0;
#endif

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

config::OutputSettings SoakOutput() {
    config::OutputSettings s;
    s.SampleRate = kSoakRate;
    return s;
}

class Soak : public test::PlayoutFixture {
  protected:
    Soak() : PlayoutFixture(base::LocalTime{2026, 12, 12, 6, 0, 0, 0, 0}, SoakOutput()) {}
};

TEST_F(Soak, ADayOfShuffledPlayoutNeverStallsOrFallsSilent) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> level(0.05f, 0.3f);
    std::uniform_int_distribution<int> seconds(10, 30);
    std::uniform_int_distribution<int> kind(0, 19);
    for (int i = 0; i < 200; ++i) {
        const int k = kind(random);
        const std::string comment = k < 12 ? "" : k < 17 ? "advert" : "jingle";
        Add(test::WriteLevelWav(dir_.file("t" + std::to_string(i) + ".wav"), level(random),
                                seconds(random), comment, kSoakRate));
    }
    config::CrossfadeSettings points{};
    points.Music = config::MixTableEntry{3.0f, 2.0f, 1, 1, {0, 0}};
    points.Advert = config::MixTableEntry{0.0f, 1.0f, 0, 1, {0, 0}};
    points.Jingle = config::MixTableEntry{1.0f, 0.0f, 1, 0, {0, 0}};
    playout_->SetCrossfade(points);
    playout_->SetShuffle(true);
    playout_->Report = true;
    lists_.master().setHighlighted(0);
    playout_->aPlay();

    std::uint64_t quietRun = 0, longestQuiet = 0, frames = 0;
    auto sink = [&](const float* s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i, ++frames) {
            quietRun = std::fabs(s[2 * i]) < 1e-4f ? quietRun + 1 : 0;
            longestQuiet = std::max(longestQuiet, quietRun);
        }
    };
    const auto hour = static_cast<std::uint64_t>(3600) * kSoakRate;
    driver_.RunFor(hour, sink);
    const long afterFirstHour = ResidentKb();
    recorder_.reports.clear();
    driver_.RunFor(static_cast<std::uint64_t>((kHours - 1.0) * 3600.0) * kSoakRate, sink);
    const long atTheEnd = ResidentKb();

    EXPECT_LT(longestQuiet, static_cast<std::uint64_t>(kSoakRate / 100))
        << "silence longer than 10 ms";
    // Never stalled: the starts follow each other within a track's length all day.
    const auto starts = recorder_.Of(PlayoutEvent::Kind::Start);
    ASSERT_GT(starts.size(), static_cast<std::size_t>(kHours * 3600 / 30));
    for (std::size_t i = 1; i < starts.size(); ++i) {
        ASSERT_LE(starts[i].frame - starts[i - 1].frame, static_cast<std::uint64_t>(30 * kSoakRate))
            << i;
    }
    EXPECT_TRUE(recorder_.Of(PlayoutEvent::Kind::Skip).empty());
    EXPECT_TRUE(recorder_.messages.empty());
    EXPECT_NE(lists_.master().highlighted(), -1);
    EXPECT_EQ(lists_.master().size(), 200);
    EXPECT_LT(atTheEnd - afterFirstHour, 8 * 1024) << "resident memory grew";
    // All categories had their turn.
    bool seen[4] = {false, false, false, false};
    for (const auto& s : starts) {
        seen[std::clamp(s.category, 0, 3)] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
}

}  // namespace
}  // namespace noctiva::automation
