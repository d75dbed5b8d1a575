/*
 * Builds a broadcast list hour by hour from a rotation's clock and a track library.
 * PreparedLibrary folds the library once and numbers its artists and songs. Each clock slot then
 * gets a pool of matching tracks. Adverts and clock jingles walk their pool in shuffled rounds
 * through a Rotor, while music is drawn at random under separation rules that are loosened only
 * when nothing passes. Jingles are also put between music every jingleEvery music items. Generator
 * keeps the running end of the list, the music count and the last start of each artist and song;
 * append updates these and allowed reads them.
 */
#include "companions/rotagen/generator.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <unordered_map>

#include "companions/rotagen/seeded_random.hpp"
#include "companions/rotagen/text_fold.hpp"

namespace noctiva::companions::rotagen {

namespace {

// Last-play value for anything not yet played. A quarter of the lowest int64 lies far enough back
// to pass every separation, yet now_ or musicOrdinal_ minus it cannot overflow.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min() / 4;
constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kHourMs = 3'600'000;
// Separations are relaxed in quarters of the rule: 100 %, 75 %, 50 %, 25 %; then only the song
// and the artist just played are kept apart; then nothing is.
constexpr int kRelaxSteps = 4;
// Steps 0 to 3 keep 4, 3, 2 and 1 quarters of the rule, step 4 keeps only the last song and artist
// apart, and step 5 keeps nothing. kLastStep, 6, lies one past them and marks the final fallback
// in relaxedStep_.
constexpr int kLastStep = kRelaxSteps + 2;
// Random tries before a pick looks through every candidate of its slot.
constexpr int kProbes = 24;

// The library folded once, so that filters and separations compare numbers and words only.
struct PreparedTrack {
    std::string genre;    // foldedWordText
    std::string artist;   // foldedWordText
    std::string title;    // foldedWordText
    std::string comment;  // folded
    int year = 0;         // 0 when the year text is no number
    // artistId and titleId are dense indices into the Generator's last-play vectors; folded
    // artists that are equal share one id.
    int artistId = -1;    // -1: no artist, never separated
    int titleId = 0;
};

// The year is the first four characters after leading spaces, and counts only when all four parse
// as one number: "1987-05-01" gives 1987, while "87" and "19x7" give 0.
int leadingYear(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    // "1987", "1987-05-01" and "1987/88" are all of 1987.
    const std::string_view digits = text.substr(0, std::min<std::size_t>(4, text.size()));
    int year = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), year);
    return ec == std::errc() && ptr == digits.data() + digits.size() && digits.size() == 4 ? year
                                                                                           : 0;
}

class PreparedLibrary {
  public:
    explicit PreparedLibrary(std::span<const vault::TrackRecord> library) {
        tracks_.resize(library.size());
        std::unordered_map<std::string, int> artistIds;
        std::unordered_map<std::string, int> titleIds;
        artistIds.reserve(library.size() / 4);
        titleIds.reserve(library.size());
        for (std::size_t i = 0; i < library.size(); ++i) {
            const auto& record = library[i];
            auto& t = tracks_[i];
            t.genre = foldedWordText(record.genre);
            t.artist = foldedWordText(record.artist);
            t.title = foldedWordText(record.title);
            t.comment = foldCase(record.comment);
            t.year = leadingYear(record.year);
            if (!t.artist.empty()) {
                // try_emplace offers the next free number but keeps the existing one for a known
                // key, so ids stay dense: artists a, b, a get 0, 1, 0.
                t.artistId = artistIds.try_emplace(t.artist, static_cast<int>(artistIds.size()))
                                 .first->second;
            }
            // The same song in two files is still the same song on air.
            const std::string titleKey =
                t.title.empty() ? "\x01" + record.path : t.artist + "\x1f" + t.title;
            // An untitled track is keyed by its own path, so it is never merged with another
            // untitled track; a titled track is keyed by its folded artist and title.
            t.titleId =
                titleIds.try_emplace(titleKey, static_cast<int>(titleIds.size())).first->second;
        }
        artistCount_ = artistIds.size();
        titleCount_ = titleIds.size();
    }

    const PreparedTrack& operator[](std::size_t i) const { return tracks_[i]; }
    std::size_t size() const { return tracks_.size(); }
    std::size_t artistCount() const { return artistCount_; }
    std::size_t titleCount() const { return titleCount_; }

  private:
    std::vector<PreparedTrack> tracks_;
    std::size_t artistCount_ = 0;
    std::size_t titleCount_ = 0;
};

// Alternatives are or-ed, and the words inside one alternative are and-ed, each matched as a word
// start. For example, {{"hard", "rock"}, {"pop"}} takes a text with both hard and rock, or one
// with pop. An empty list takes everything.
bool anyAlternative(const std::vector<std::vector<std::string>>& alternatives,
                    const std::string& wordText) {
    return alternatives.empty() ||
           std::any_of(alternatives.begin(), alternatives.end(), [&](const auto& wanted) {
               return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& word) {
                   return wordTextHasWordStart(wordText, word);
               });
           });
}

// An empty id matches no comment, so an unset advert or jingle id marks no track.
bool commentHas(const std::string& comment, const std::string& id) {
    return !id.empty() && comment.find(id) != std::string::npos;
}

bool matches(const Rotation& rotation, const ClockSlot& slot, const PreparedTrack& t) {
    const TrackFilter& f = slot.filter;
    switch (slot.kind) {
        case SlotKind::Music:
            // Music is what the player would not take for an advert or a jingle.
            if (commentHas(t.comment, rotation.advertId) ||
                commentHas(t.comment, rotation.jingleId)) {
                return false;
            }
            break;
        case SlotKind::Advert:
            // When an advert slot has a comment filter of its own, that filter replaces the advert
            // id as the test of what the slot may take; the jingle case below works the same way.
            if (f.comments.empty() && !commentHas(t.comment, rotation.advertId)) {
                return false;
            }
            break;
        case SlotKind::Jingle:
            if (f.comments.empty() && !commentHas(t.comment, rotation.jingleId)) {
                return false;
            }
            break;
        case SlotKind::File:
            // A File slot names one path and is resolved by fixedFile, never through a pool.
            return false;
    }
    if (!f.comments.empty() &&
        std::none_of(f.comments.begin(), f.comments.end(), [&](const std::string& c) {
            return t.comment.find(c) != std::string::npos;
        })) {
        return false;
    }
    // A positive lower bound also turns away tracks of unknown year, since their year is 0; an
    // upper bound turns them away outright.
    if ((f.yearFrom != 0 && t.year < f.yearFrom) ||
        (f.yearTo != 0 && (t.year == 0 || t.year > f.yearTo))) {
        return false;
    }
    return anyAlternative(f.genres, t.genre) && anyAlternative(f.artists, t.artist) &&
           anyAlternative(f.titles, t.title);
}

// The tracks a slot may take, in library order.
std::vector<std::uint32_t> candidatesOf(const Rotation& rotation, const ClockSlot& slot,
                                        const PreparedLibrary& library) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < library.size(); ++i) {
        if (matches(rotation, slot, library[i])) {
            out.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return out;
}

// Adverts and jingles go round their pool in a shuffled order, so each plays before any repeats.
class Rotor {
  public:
    // The pool must not be empty when next is called; every caller checks empty first.
    explicit Rotor(std::vector<std::uint32_t> pool) : order_(std::move(pool)) {}

    bool empty() const { return order_.empty(); }

    std::uint32_t next(SeededRandom& random) {
        // next_ is 0 only before the first draw and equals the size once a round is used up. Both
        // cases start a fresh shuffle, though the first has no previous item to avoid.
        if (next_ == 0 || next_ >= order_.size()) {
            const std::uint32_t last = next_ == 0 ? UINT32_MAX : order_.back();
            random.shuffle(order_);
            // A new round does not start with the item that ended the last one.
            if (order_.size() > 1 && order_.front() == last) {
                // Swapping with a random later position moves the repeat off the front: with [X,
                // Y, Z] after X ended the last round, X goes to position 1 or 2.
                std::swap(order_.front(), order_[1 + random.below(order_.size() - 1)]);
            }
            next_ = 0;
        }
        return order_[next_++];
    }

  private:
    std::vector<std::uint32_t> order_;
    std::size_t next_ = 0;
};

struct Separation {
    // tracks is how many other music items must come between two tracks by one artist. The time
    // limits are measured from the last start to now_, where the next item would begin.
    int tracks = 0;
    std::int64_t artistMs = 0;
    std::int64_t titleMs = 0;
    bool notTheLastSong = false;
};

std::string separationText(const Separation& s) {
    return "исполнитель — через " + std::to_string(s.tracks) + " тр. и " +
           std::to_string(s.artistMs / kMinuteMs) + " мин, песня — через " +
           std::to_string(s.titleMs / kMinuteMs) + " мин";
}

class Generator {
  public:
    // The three last-play vectors are sized from library_, so library_ must stay declared above
    // them for its counts to exist when they are built.
    Generator(const Rotation& rotation, std::span<const vault::TrackRecord> library,
              const GenerateOptions& options)
        : rotation_(rotation),
          records_(library),
          options_(options),
          library_(library),
          random_(options.seed),
          artistLastOrdinal_(library_.artistCount(), kNever),
          artistLastStart_(library_.artistCount(), kNever),
          titleLastStart_(library_.titleCount(), kNever) {
        for (const auto& slot : rotation.clock) {
            pools_.emplace_back(candidatesOf(rotation, slot, library_));
            // Each Rotor shuffles its own copy of the pool, while pools_ stays in library order
            // for music picks.
            rotors_.emplace_back(pools_.back());
        }
        if (rotation.jingleEvery > 0) {
            ClockSlot between;
            between.kind = SlotKind::Jingle;
            // The between-music rotor exists only when jingleEvery is positive; pickBetween is
            // reached only through jingleDue, which requires the same.
            betweenRotor_.emplace(candidatesOf(rotation, between, library_));
        }
        emptyLogged_.assign(rotation.clock.size(), false);
        relaxedStep_.assign(rotation.clock.size(), 0);
    }

    GeneratedList run() {
        // A negative hour count gives an empty list. run hands over out_, so it serves one call.
        const int hours = std::max(0, options_.hours);
        for (int h = 0; h < hours; ++h) {
            fillHour(h);
        }
        return std::move(out_);
    }

  private:
    void fillHour(int hour) {
        PlannedHour planned;
        planned.startMs = now_;
        planned.first = out_.items.size();
        const std::int64_t target = rotation_.hourMs;
        std::size_t slotIndex = 0;
        // Sums only the clock's own items of the current round, not inserted jingles, so it can
        // catch a round that adds no time.
        std::int64_t addedThisRound = 0;
        while (planned.lengthMs < target) {
            const ClockSlot& slot = rotation_.clock[slotIndex];
            // A jingle straight after a jingle (one put between music at the end of the last
            // hour, say) says nothing new, so the clock's jingle gives way.
            const bool jingleJustPlayed =
                !out_.items.empty() && out_.items.back().kind == SlotKind::Jingle;
            std::optional<PlannedItem> item;
            if (!(slot.kind == SlotKind::Jingle && jingleJustPlayed)) {
                item = pick(slotIndex, hour);
            }
            if (item) {
                // An item that does not fit ends the hour here, and the next hour restarts the
                // clock at its first slot.
                if (!fits(planned.lengthMs, item->durationMs, target)) {
                    break;
                }
                append(std::move(*item), planned);
                addedThisRound += out_.items.back().durationMs;
                // A jingle the clock puts next anyway is not doubled by one between music.
                const bool clockJingleNext =
                    rotation_.clock[(slotIndex + 1) % rotation_.clock.size()].kind ==
                    SlotKind::Jingle;
                // musicSinceJingle_ is reset by a jingle of either kind, so a clock jingle also
                // postpones the next inserted one.
                if (slot.kind == SlotKind::Music && jingleDue() && !clockJingleNext) {
                    if (auto jingle = pickBetween(hour)) {
                        if (!fits(planned.lengthMs, jingle->durationMs, target)) {
                            break;
                        }
                        append(std::move(*jingle), planned);
                    }
                }
            }
            if (++slotIndex == rotation_.clock.size()) {
                slotIndex = 0;
                if (addedThisRound == 0) {
                    // Nothing the clock asks for has any length: going round again would
                    // never fill the hour.
                    log(hour, "час не заполнен: ни одна позиция не дала трека с длительностью");
                    break;
                }
                addedThisRound = 0;
            }
        }
        planned.count = out_.items.size() - planned.first;
        out_.hours.push_back(planned);
    }

    // An item that would carry the hour past its target is played only when that leaves the
    // hour nearer its target than stopping before it.
    static bool fits(std::int64_t length, std::int64_t duration, std::int64_t target) {
        // Take a one-hour target with 3,500,000 ms filled. A 180,000 ms item runs 80,000 over
        // against 100,000 short, so it is played. A 240,000 ms item runs 140,000 over, so it is
        // not.
        if (length + duration <= target) {
            return true;
        }
        return length + duration - target <= target - length;
    }

    bool jingleDue() const {
        return rotation_.jingleEvery > 0 && musicSinceJingle_ >= rotation_.jingleEvery;
    }

    void append(PlannedItem item, PlannedHour& hour) {
        item.startMs = now_;
        now_ += item.durationMs;
        hour.lengthMs += item.durationMs;
        // Only music from the library feeds the separation state, and the ordinal is stored before
        // it is incremented. Adverts and File items neither count as music nor reset the jingle
        // count.
        if (item.kind == SlotKind::Music && item.track != kNoTrack) {
            const auto& t = library_[item.track];
            if (t.artistId >= 0) {
                artistLastOrdinal_[t.artistId] = musicOrdinal_;
                artistLastStart_[t.artistId] = item.startMs;
            }
            titleLastStart_[t.titleId] = item.startMs;
            lastSong_ = t.titleId;
        }
        if (item.kind == SlotKind::Music) {
            ++musicOrdinal_;
            ++musicSinceJingle_;
        } else if (item.kind == SlotKind::Jingle) {
            musicSinceJingle_ = 0;
        }
        out_.items.push_back(std::move(item));
    }

    PlannedItem itemOf(std::size_t track, SlotKind kind, int hour) const {
        const auto& r = records_[track];
        PlannedItem item;
        item.kind = kind;
        item.track = track;
        item.path = r.path;
        item.artist = r.artist;
        item.title = r.title;
        // A negative stored duration counts as 0, so an item never shortens the hour.
        item.durationMs = std::max<std::int64_t>(0, r.durationMs);
        item.hour = hour;
        return item;
    }

    std::optional<PlannedItem> pick(std::size_t slotIndex, int hour) {
        const ClockSlot& slot = rotation_.clock[slotIndex];
        if (slot.kind == SlotKind::File) {
            return fixedFile(slot, hour);
        }
        if (pools_[slotIndex].empty()) {
            if (!emptyLogged_[slotIndex]) {
                emptyLogged_[slotIndex] = true;
                log(hour, "позиция «" + slot.text + "» (строка " + std::to_string(slot.line) +
                              ") не нашла в базе ни одного трека и пропускается");
            }
            return std::nullopt;
        }
        if (slot.kind != SlotKind::Music) {
            // Adverts and clock jingles ignore the separation rules and simply follow their rotor.
            return itemOf(rotors_[slotIndex].next(random_), slot.kind, hour);
        }
        return itemOf(pickMusic(slot, pools_[slotIndex], hour), SlotKind::Music, hour);
    }

    std::optional<PlannedItem> pickBetween(int hour) {
        if (betweenRotor_->empty()) {
            if (!betweenEmptyLogged_) {
                betweenEmptyLogged_ = true;
                log(hour, "в базе нет джинглов (jingle-id = " + rotation_.jingleId +
                              "): джинглы между треками не вставляются");
            }
            return std::nullopt;
        }
        PlannedItem item = itemOf(betweenRotor_->next(random_), SlotKind::Jingle, hour);
        item.betweenMusic = true;
        return item;
    }

    std::optional<PlannedItem> fixedFile(const ClockSlot& slot, int hour) {
        // The path index is built at the first File slot only, and try_emplace keeps the first
        // record of a duplicated path.
        if (!pathIndex_) {
            pathIndex_.emplace();
            for (std::size_t i = 0; i < records_.size(); ++i) {
                pathIndex_->try_emplace(records_[i].path, i);
            }
        }
        if (const auto it = pathIndex_->find(slot.path); it != pathIndex_->end()) {
            return itemOf(it->second, SlotKind::File, hour);
        }
        // &slot - clock.data() gives the slot's index, because slot refers into rotation_.clock.
        // File slots share emptyLogged_ with empty pools, since pick sends a File slot here before
        // any pool check.
        if (!emptyLogged_[static_cast<std::size_t>(&slot - rotation_.clock.data())]) {
            emptyLogged_[static_cast<std::size_t>(&slot - rotation_.clock.data())] = true;
            log(hour, "файла «" + slot.path + "» (строка " + std::to_string(slot.line) +
                          ") нет в базе: его длительность неизвестна");
        }
        // A file outside the library is still played, with length 0 and track kNoTrack.
        PlannedItem item;
        item.kind = SlotKind::File;
        item.path = slot.path;
        item.hour = hour;
        return item;
    }

    Separation separationAt(int step) const {
        Separation s;
        // Step 4 keeps at most one track of artist spacing plus the last-song rule, and sets every
        // time limit to 0.
        if (step == kRelaxSteps) {
            s.tracks = std::min(rotation_.artistTracks, 1);
            s.notTheLastSong = true;
            return s;
        }
        if (step > kRelaxSteps) {
            return s;
        }
        const int quarters = kRelaxSteps - step;
        // Quarters round down: artistTracks 3 gives 3, 2, 1, 0 over steps 0 to 3, and 60 artist
        // minutes give 60, 45, 30, 15.
        s.tracks = rotation_.artistTracks * quarters / kRelaxSteps;
        s.artistMs = std::int64_t{rotation_.artistMinutes} * kMinuteMs * quarters / kRelaxSteps;
        s.titleMs = std::int64_t{rotation_.titleHours} * kHourMs * quarters / kRelaxSteps;
        return s;
    }

    bool allowed(std::uint32_t track, const Separation& s) const {
        const auto& t = library_[track];
        if (s.notTheLastSong && t.titleId == lastSong_) {
            return false;
        }
        // A song or artist never played holds kNever here, so every time limit passes for it.
        if (now_ - titleLastStart_[t.titleId] < s.titleMs) {
            return false;
        }
        if (t.artistId < 0) {
            return true;
        }
        // musicOrdinal_ already counts the artist's last track. With tracks 2 and that track at
        // ordinal 5, the difference must exceed 2, so ordinal 8 is the first allowed, after two
        // other music items.
        return musicOrdinal_ - artistLastOrdinal_[t.artistId] > s.tracks &&
               now_ - artistLastStart_[t.artistId] >= s.artistMs;
    }

    std::size_t pickMusic(const ClockSlot& slot, const std::vector<std::uint32_t>& pool, int hour) {
        // relaxedStep_ starts at 0 for each slot, so full-separation picks log nothing until the
        // slot first relaxes, and a later return to step 0 is logged.
        int& loggedStep = relaxedStep_[static_cast<std::size_t>(&slot - rotation_.clock.data())];
        // The first step that yields any allowed track wins, so the strictest rule the pool can
        // meet is the one applied.
        for (int step = 0; step < kLastStep; ++step) {
            const Separation s = separationAt(step);
            if (auto track = pickAllowed(pool, s)) {
                // Said once when a slot's relaxation changes, not at every pick.
                if (step != loggedStep) {
                    logRelaxed(slot, hour, step, s);
                    loggedStep = step;
                }
                return *track;
            }
        }
        if (loggedStep != kLastStep) {
            logRelaxed(slot, hour, kLastStep, {});
            loggedStep = kLastStep;
        }
        // With no separation left any candidate is allowed; the pool is not empty.
        return pool[random_.below(pool.size())];
    }

    void logRelaxed(const ClockSlot& slot, int hour, int step, const Separation& s) {
        std::string what;
        if (step == 0) {
            what = "разнесение снова полное";
        } else if (step < kRelaxSteps) {
            // Step 1 reads 75 %, step 2 reads 50 % and step 3 reads 25 %.
            what = "разнесение ослаблено до " +
                   std::to_string(100 * (kRelaxSteps - step) / kRelaxSteps) +
                   " %: " + separationText(s);
        } else if (step == kRelaxSteps) {
            what = "разнесение снято, кроме повтора той же песни или исполнителя подряд";
        } else {
            what = "разнесение снято полностью";
        }
        log(hour,
            "позиция «" + slot.text + "» (строка " + std::to_string(slot.line) + "): " + what);
    }

    std::optional<std::uint32_t> pickAllowed(const std::vector<std::uint32_t>& pool,
                                             const Separation& s) {
        // Random probes are cheap when most of the pool is allowed. The full scan then finds the
        // few allowed tracks exactly, or shows there are none. Both draw from random_ in a fixed
        // order, which keeps the list reproducible.
        for (int probe = 0; probe < kProbes; ++probe) {
            const std::uint32_t track = pool[random_.below(pool.size())];
            if (allowed(track, s)) {
                return track;
            }
        }
        // scratch_ is a member so its buffer is reused across picks.
        scratch_.clear();
        for (const std::uint32_t track : pool) {
            if (allowed(track, s)) {
                scratch_.push_back(track);
            }
        }
        if (scratch_.empty()) {
            return std::nullopt;
        }
        return scratch_[random_.below(scratch_.size())];
    }

    void log(int hour, const std::string& text) {
        // The log numbers hours from 1, and its time is the list's current end shifted by
        // startOfDayMs.
        out_.log.push_back("час " + std::to_string(hour + 1) + ", " +
                           clockText(options_.startOfDayMs + now_) + ": " + text);
    }

    const Rotation& rotation_;
    std::span<const vault::TrackRecord> records_;
    GenerateOptions options_;
    PreparedLibrary library_;
    SeededRandom random_;
    std::vector<std::vector<std::uint32_t>> pools_;
    std::vector<Rotor> rotors_;
    std::optional<Rotor> betweenRotor_;
    std::vector<bool> emptyLogged_;
    std::vector<int> relaxedStep_;
    bool betweenEmptyLogged_ = false;
    std::optional<std::unordered_map<std::string, std::size_t>> pathIndex_;
    std::vector<std::int64_t> artistLastOrdinal_;
    std::vector<std::int64_t> artistLastStart_;
    std::vector<std::int64_t> titleLastStart_;
    std::vector<std::uint32_t> scratch_;
    std::int64_t now_ = 0;
    std::int64_t musicOrdinal_ = 0;
    int musicSinceJingle_ = 0;
    int lastSong_ = -1;
    GeneratedList out_;
};

}  // namespace

GeneratedList generateList(const Rotation& rotation, std::span<const vault::TrackRecord> library,
                           const GenerateOptions& options) {
    // The Generator lives only for this call, so its reference to rotation never outlives the
    // caller's object.
    return Generator(rotation, library, options).run();
}

std::string clockText(std::int64_t msOfDay) {
    constexpr std::int64_t kDayMs = 24 * kHourMs;
    // The double modulo also wraps negatives: -1000 gives 23:59:59, and 90,000,000 gives 01:00:00.
    const std::int64_t ms = ((msOfDay % kDayMs) + kDayMs) % kDayMs;
    const std::int64_t s = ms / 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return text;
}

}  // namespace noctiva::companions::rotagen
