// A day of rotation from a library of 100,000 tracks: preparing the library, filtering the
// clock's slots and picking with separations. Target: well under a second.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "companions/rotagen/generator.hpp"

namespace {

using noctiva::companions::vault::TrackRecord;

// Builds the same library on every run: a linear congruential generator seeded with 2024 supplies
// the years and lengths, and `mix >> 8` drops its weakest low bits. Twelve tracks share each
// artist (artist = i / 12), so 100,000 tracks give artists 0 to 8333. Years span 1960 to 2024 and
// lengths 140 to 339 s. Tracks 0, 500, 1000 and so on carry the comment "ADV", and tracks 1, 701,
// 1401 and so on carry "JNG". These are the same ids the rules name as advert-id and jingle-id.
std::vector<TrackRecord> library(int tracks) {
    static const char* const kGenres[] = {"Rock", "Pop", "Jazz", "Hard Rock", "Эстрада", "Dance"};
    std::vector<TrackRecord> out;
    out.reserve(static_cast<std::size_t>(tracks));
    std::uint32_t mix = 2024;
    auto next = [&mix] {
        mix = mix * 1664525u + 1013904223u;
        return mix >> 8;
    };
    for (int i = 0; i < tracks; ++i) {
        TrackRecord t;
        const int artist = i / 12;
        t.artist = "Исполнитель " + std::to_string(artist);
        t.title = "Песня номер " + std::to_string(i % 12) + " из альбома";
        t.genre = kGenres[(artist + i) % 6];
        t.year = std::to_string(1960 + static_cast<int>(next() % 65));
        t.path = "/srv/music/" + std::to_string(artist) + "/" + std::to_string(i) + ".mp3";
        t.durationMs = (140 + static_cast<int>(next() % 200)) * 1000;
        if (i % 500 == 0) {
            t.comment = "ADV spot";
            t.durationMs = 30'000;
        } else if (i % 700 == 1) {
            t.comment = "JNG";
            t.durationMs = 8'000;
        }
        out.push_back(std::move(t));
    }
    return out;
}

void BM_GenerateDay(benchmark::State& state) {
    const auto tracks = library(static_cast<int>(state.range(0)));
    // Parsed once, outside the timed loop. The text gives the separations (artist, title, jingle
    // spacing), then one slot per line.
    const auto rules = noctiva::companions::rotagen::parseRotation(
        "artist-tracks = 10\nartist-minutes = 60\ntitle-hours = 12\njingle-every = 3\n"
        "advert-id = ADV\njingle-id = JNG\n"
        "jingle\nmusic genre=Rock|Pop\nmusic year=1980-1999\nadvert\nmusic\nmusic "
        "artist=исполнитель\n"
        "advert\nmusic genre=Jazz\nmusic\n");
    std::size_t items = 0;
    for (auto _ : state) {
        // Only generation is timed, over 24 hours with a fixed seed. The counter reports the item
        // count of the last list.
        const auto list =
            noctiva::companions::rotagen::generateList(rules, tracks, {.hours = 24, .seed = 7});
        items = list.items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_GenerateDay)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
