/*
 * Builds a test library in memory that comes out the same on every call with the same shape. For
 * each artist and song it adds a music record, with the genre taken in turn from five names and
 * the year and length drawn from a fixed-seed pseudo-random sequence. Adverts and jingles follow,
 * told apart from music only by their comment text. Records are appended in that order, so song s
 * of artist a sits at index a * songsPerArtist + s. The default shape gives 3000 music tracks,
 * then 40 adverts and 12 jingles.
 */
#pragma once
// A library made in memory: music by many artists over several genres and decades, plus
// adverts and jingles marked in their comments, the way a station tags them.
#include <cstdint>
#include <string>
#include <vector>

#include "companions/vault/store.hpp"

namespace noctiva::test {

struct LibraryShape {
    int artists = 300;
    int songsPerArtist = 10;
    int adverts = 40;
    int jingles = 12;
};

inline std::vector<companions::vault::TrackRecord> generatedLibrary(const LibraryShape& shape = {}) {
    static const char* const kGenres[] = {"Rock", "Pop", "Jazz", "Hard Rock", "Эстрада"};
    std::vector<companions::vault::TrackRecord> tracks;
    std::uint32_t mix = 12345;
    auto next = [&mix] {
        mix = mix * 1103515245u + 12345u;
        return (mix >> 8) & 0xFFFF;
    };
    for (int a = 0; a < shape.artists; ++a) {
        for (int s = 0; s < shape.songsPerArtist; ++s) {
            companions::vault::TrackRecord t;
            t.artist = "Artist " + std::to_string(a);
            t.title = "Song " + std::to_string(s);
            t.genre = kGenres[(a + s) % 5];
            // The year is drawn before the length for each track, so swapping the two calls
            // changes every record; 1960 plus 0 to 59 gives years 1960 to 2019.
            t.year = std::to_string(1960 + static_cast<int>(next() % 60));
            t.durationMs = (150 + static_cast<int>(next() % 150)) * 1000;  // 2:30 .. 4:59
            t.path = "/music/" + std::to_string(a) + "/" + std::to_string(s) + ".mp3";
            tracks.push_back(std::move(t));
        }
    }
    for (int i = 0; i < shape.adverts; ++i) {
        companions::vault::TrackRecord t;
        t.artist = "Sponsor " + std::to_string(i);
        t.title = "Spot";
        t.comment = "adv 2026";
        t.durationMs = (20 + i % 40) * 1000;
        t.path = "/adverts/" + std::to_string(i) + ".mp3";
        tracks.push_back(std::move(t));
    }
    for (int i = 0; i < shape.jingles; ++i) {
        companions::vault::TrackRecord t;
        t.title = "Jingle " + std::to_string(i);
        t.comment = "Station JNG";
        t.durationMs = (5 + i % 10) * 1000;
        t.path = "/jingles/" + std::to_string(i) + ".mp3";
        tracks.push_back(std::move(t));
    }
    return tracks;
}

}  // namespace noctiva::test
