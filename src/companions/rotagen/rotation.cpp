/*
 * Turns the text of a rotation rules file into a Rotation, and writes a sample rules file into a
 * data folder that has none. parseRotation reads the text line by line. A line whose first word is
 * music, advert, jingle or file, not followed directly by '=', becomes a ClockSlot, and
 * SlotScanner splits its filters into key=value terms. Any other non-comment line must be a "key =
 * value" setting. Every fault is thrown as a RulesError carrying its 1-based line. After the last
 * line, checks that need the whole file run: a non-empty clock, a jingle-id when jingle-every is
 * set, and a way to tell adverts and jingles from music.
 */
#include "companions/rotagen/rotation.hpp"

#include <charconv>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "base/atomic_file.hpp"
#include "companions/rotagen/text_fold.hpp"

namespace noctiva::companions::rotagen {

namespace {

// The three bytes of the UTF-8 byte-order mark, stripped from the front of the text before the
// first line is read.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string lineMessage(int line, const std::string& what) {
    return line > 0 ? "строка " + std::to_string(line) + ": " + what : what;
}

// Strips blanks and tabs at both ends and a trailing carriage return, so files with CRLF line ends
// parse like LF ones; blanks inside the text are kept.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Accepts only a string that is wholly a decimal int: "12" gives 12, while "", "12a", " 12" and a
// value too big for int give nullopt. from_chars takes a leading minus, so "-3" gives -3 and is
// left to the caller's range check.
std::optional<int> wholeNumber(std::string_view s) {
    int value = 0;
    const auto* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (s.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Both bounds are included; the thrown message quotes the text and the allowed range.
int numberIn(std::string_view s, int low, int high, int line) {
    const auto value = wholeNumber(s);
    if (!value || *value < low || *value > high) {
        throw RulesError(line, "«" + std::string(s) + "» — не целое число от " +
                                   std::to_string(low) + " до " + std::to_string(high));
    }
    return *value;
}

// The hour's length: whole minutes ("60") or minutes and seconds ("59:30").
std::int64_t hourLength(std::string_view s, int line) {
    // With a colon, the seconds must be exactly two digits and the minutes may be 0. "59:30" gives
    // 59*60000 + 30*1000 = 3,570,000 ms, while "0:45" passes both parts but is refused below as
    // 45,000 ms.
    const std::size_t colon = s.find(':');
    std::int64_t ms = 0;
    if (colon == std::string_view::npos) {
        ms = std::int64_t{numberIn(s, 1, 600, line)} * 60'000;
    } else {
        const std::string_view secondsText = s.substr(colon + 1);
        if (secondsText.size() != 2) {
            throw RulesError(
                line, "длина часа пишется как минуты или «мм:сс», а не «" + std::string(s) + "»");
        }
        ms = std::int64_t{numberIn(s.substr(0, colon), 0, 600, line)} * 60'000 +
             std::int64_t{numberIn(secondsText, 0, 59, line)} * 1000;
    }
    // Bare minutes start at 1, so only the mm:ss form can reach this check; the largest hour is
    // 600 minutes plus 59 seconds.
    if (ms < 60'000) {
        throw RulesError(line, "час короче минуты не заполнить");
    }
    return ms;
}

// Reads one term of a slot line: key=value, where the value is one or more alternatives
// separated by "|", each bare (up to a blank or "|") or in double quotes.
struct Term {
    std::string key;
    std::vector<std::string> values;
};

// Walks the text of one slot line after its kind word with a single position pos_. Every method
// moves pos_ only forward, and term() relies on word() stopping at '=' to find the separator.
class SlotScanner {
  public:
    SlotScanner(std::string_view text, int line) : text_(text), line_(line) {}

    bool atEnd() {
        skipBlanks();
        return pos_ >= text_.size();
    }

    std::string word() {
        skipBlanks();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '\t' &&
               text_[pos_] != '=') {
            ++pos_;
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    // Reads one alternative starting exactly at pos_, with no blanks skipped. A quoted value runs
    // to the next double quote, with no escapes, so it may hold blanks and '|'. A bare value ends
    // at a blank, tab or '|', and a quote inside it is refused. An empty bare value comes back as
    // "" for the caller to reject.
    std::string value() {
        std::string out;
        if (pos_ < text_.size() && text_[pos_] == '"') {
            const std::size_t close = text_.find('"', pos_ + 1);
            if (close == std::string_view::npos) {
                throw RulesError(line_, "кавычка не закрыта");
            }
            out = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
        } else {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '\t' &&
                   text_[pos_] != '|') {
                if (text_[pos_] == '"') {
                    throw RulesError(line_, "кавычка посреди значения");
                }
                ++pos_;
            }
            out = std::string(text_.substr(start, pos_ - start));
        }
        return out;
    }

    // Example: genre=Pop|"Hard Rock" gives key genre with values Pop and Hard Rock. "genre = Pop"
    // is refused because a blank follows the key, and a value that is blank or only spaces is
    // refused. After the last alternative only a blank, a tab or the end may follow, so
    // genre="Pop"Rock fails.
    Term term() {
        Term t;
        t.key = word();
        if (pos_ >= text_.size() || text_[pos_] != '=') {
            throw RulesError(line_, "ожидается фильтр вида ключ=значение, а не «" + t.key + "»");
        }
        ++pos_;
        for (;;) {
            std::string v = value();
            if (trim(v).empty()) {
                throw RulesError(line_, "у фильтра «" + t.key + "» пустое значение");
            }
            t.values.push_back(std::move(v));
            if (pos_ < text_.size() && text_[pos_] == '|') {
                ++pos_;
                continue;
            }
            break;
        }
        if (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '\t') {
            throw RulesError(line_, "после значения фильтра «" + t.key + "» ожидается пробел");
        }
        return t;
    }

    // A file slot takes exactly one path, bare or quoted. A path containing blanks must be quoted,
    // because any text left after the path is refused.
    std::string path() {
        skipBlanks();
        std::string p = value();
        if (trim(p).empty()) {
            throw RulesError(line_, "у позиции file нет пути к файлу");
        }
        if (!atEnd()) {
            throw RulesError(line_, "после пути к файлу лишний текст");
        }
        return p;
    }

  private:
    void skipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
            ++pos_;
        }
    }

    std::string_view text_;
    int line_;
    std::size_t pos_ = 0;
};

// Takes a single year such as 1985, which sets both bounds to 1985, or a range such as 1980-1999.
// Alternatives given with '|' are refused. A reversed range is refused too, so after a successful
// call yearFrom <= yearTo and both are at least 1, leaving 0 free to mean no bound.
void addYearRange(TrackFilter& filter, const std::vector<std::string>& values, int line) {
    if (values.size() != 1) {
        throw RulesError(line, "год задаётся одним годом или диапазоном «1980-1999»");
    }
    const std::string_view v = values.front();
    const std::size_t dash = v.find('-');
    if (dash == std::string_view::npos) {
        filter.yearFrom = filter.yearTo = numberIn(v, 1, 9999, line);
    } else {
        filter.yearFrom = numberIn(v.substr(0, dash), 1, 9999, line);
        filter.yearTo = numberIn(v.substr(dash + 1), 1, 9999, line);
    }
    if (filter.yearFrom > filter.yearTo) {
        throw RulesError(line, "в диапазоне лет начало позже конца");
    }
}

// Each alternative becomes its own folded word list. A value made only of punctuation, such as
// "--", has no words and is refused.
void addWordAlternatives(std::vector<std::vector<std::string>>& into,
                         const std::vector<std::string>& values, int line) {
    for (const auto& v : values) {
        auto words = foldedWords(v);
        if (words.empty()) {
            throw RulesError(line, "в значении «" + v + "» нет ни одного слова");
        }
        into.push_back(std::move(words));
    }
}

// `rest` starts at the blank after the kind word, or is empty; `whole` is the trimmed line, kept
// for the log. A slot with no terms, such as a bare "music", keeps an empty filter, which does not
// narrow the choice.
ClockSlot parseSlot(SlotKind kind, std::string_view rest, std::string_view whole, int line) {
    ClockSlot slot;
    slot.kind = kind;
    slot.line = line;
    slot.text = std::string(whole);
    SlotScanner scan(rest, line);
    if (kind == SlotKind::File) {
        slot.path = scan.path();
        return slot;
    }
    // Records the keys already used on this line, so a second genre= is refused instead of
    // replacing or merging the first.
    std::map<std::string, bool> seen;
    while (!scan.atEnd()) {
        Term term = scan.term();
        if (seen[term.key]) {
            throw RulesError(line, "фильтр «" + term.key + "» задан дважды");
        }
        seen[term.key] = true;
        if (term.key == "genre") {
            addWordAlternatives(slot.filter.genres, term.values, line);
        } else if (term.key == "artist") {
            addWordAlternatives(slot.filter.artists, term.values, line);
        } else if (term.key == "title") {
            addWordAlternatives(slot.filter.titles, term.values, line);
        } else if (term.key == "comment") {
            // Comment values are searched as folded text anywhere in the comment rather than as
            // words, so they are only case-folded and trimmed.
            for (const auto& v : term.values) {
                slot.filter.comments.push_back(foldCase(trim(v)));
            }
        } else if (term.key == "year") {
            addYearRange(slot.filter, term.values, line);
        } else {
            throw RulesError(line, "неизвестный фильтр «" + term.key +
                                       "» (бывают genre, year, artist, title, comment)");
        }
    }
    return slot;
}

// Only these four exact lower-case words start a slot. "Music" is not one of them and goes to the
// setting branch.
std::optional<SlotKind> slotKind(std::string_view word) {
    if (word == "music") {
        return SlotKind::Music;
    }
    if (word == "advert") {
        return SlotKind::Advert;
    }
    if (word == "jingle") {
        return SlotKind::Jingle;
    }
    if (word == "file") {
        return SlotKind::File;
    }
    return std::nullopt;
}

}  // namespace

RulesError::RulesError(int line, const std::string& what)
    : std::runtime_error(lineMessage(line, what)), line_(line) {}

Rotation parseRotation(std::string_view text) {
    // Editors on other systems save UTF-8 with a byte-order mark; it is no part of the first key.
    if (text.starts_with(kUtf8Bom)) {
        text.remove_prefix(kUtf8Bom.size());
    }
    Rotation rotation;
    std::map<std::string, int> settingLines;
    int line = 0;
    std::size_t pos = 0;
    // Using <= runs the loop once more when the text ends with a newline (pos == size); that empty
    // last line is skipped. An empty text becomes one empty line and ends in the empty-clock
    // fault.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view whole = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++line;
        if (whole.empty() || whole.front() == '#') {
            continue;
        }
        // The first word ends at a blank, a tab or '='. "music genre=Pop" is a slot, while
        // "music=Pop" goes to the setting branch and is refused there as an unknown setting.
        const std::size_t blank = whole.find_first_of(" \t=");
        const std::string_view first = whole.substr(0, blank);
        if (const auto kind = slotKind(first);
            kind && (blank == std::string_view::npos || whole[blank] != '=')) {
            const std::string_view rest =
                blank == std::string_view::npos ? std::string_view{} : whole.substr(blank);
            rotation.clock.push_back(parseSlot(*kind, rest, whole, line));
            continue;
        }
        // The first '=' splits key from value, so a value may itself contain '='. Both sides are
        // trimmed, so "hour=60" and "hour = 60" read the same.
        const std::size_t equals = whole.find('=');
        if (equals == std::string_view::npos) {
            throw RulesError(line, "непонятная строка «" + std::string(whole) +
                                       "»: ожидается настройка «ключ = значение» или позиция "
                                       "часа (music, advert, jingle, file)");
        }
        const std::string key(trim(whole.substr(0, equals)));
        const std::string_view value = trim(whole.substr(equals + 1));
        // Each setting may appear only once. The map keeps the line of its first appearance, so
        // the error can name both lines.
        if (const auto it = settingLines.find(key); it != settingLines.end()) {
            throw RulesError(
                line, "настройка «" + key + "» уже задана в строке " + std::to_string(it->second));
        }
        settingLines[key] = line;
        if (key == "name") {
            rotation.name = std::string(value);
        } else if (key == "hour") {
            rotation.hourMs = hourLength(value, line);
        } else if (key == "artist-tracks") {
            rotation.artistTracks = numberIn(value, 0, 1000, line);
        } else if (key == "artist-minutes") {
            rotation.artistMinutes = numberIn(value, 0, 24 * 60, line);
        } else if (key == "title-hours") {
            rotation.titleHours = numberIn(value, 0, 24 * 14, line);
        } else if (key == "jingle-every") {
            rotation.jingleEvery = numberIn(value, 0, 1000, line);
        } else if (key == "advert-id" || key == "jingle-id") {
            // Besides this line, the check matters later: an empty advertId or jingleId is what
            // the checks after the loop read as "not set".
            if (value.empty()) {
                throw RulesError(line, "у настройки «" + key + "» пустое значение");
            }
            (key == "advert-id" ? rotation.advertId : rotation.jingleId) = foldCase(value);
        } else {
            throw RulesError(line, "неизвестная настройка «" + key + "»");
        }
    }
    // These checks need the whole file, so they run after the last line. The empty clock has no
    // line of its own and reports 0.
    if (rotation.clock.empty()) {
        throw RulesError(0, "в часе нет ни одной позиции (music, advert, jingle, file)");
    }
    // settingLines["jingle-every"] holds that setting's line here, because jingleEvery can be
    // above 0 only when that setting was read.
    if (rotation.jingleEvery > 0 && rotation.jingleId.empty()) {
        throw RulesError(settingLines["jingle-every"],
                         "для джинглов через каждые N треков нужна настройка jingle-id");
    }
    // An advert or jingle slot needs a way to be told from music: either the rotation's identifier
    // or a comment filter of its own. With no advert-id, a bare "advert" is refused at its line,
    // while "advert comment=spot" passes.
    for (const auto& slot : rotation.clock) {
        const bool hasComment = !slot.filter.comments.empty();
        if (slot.kind == SlotKind::Advert && rotation.advertId.empty() && !hasComment) {
            throw RulesError(slot.line,
                             "рекламу не отличить от музыки: задайте advert-id или "
                             "фильтр comment=");
        }
        if (slot.kind == SlotKind::Jingle && rotation.jingleId.empty() && !hasComment) {
            throw RulesError(slot.line,
                             "джингл не отличить от музыки: задайте jingle-id или "
                             "фильтр comment=");
        }
    }
    return rotation;
}

// This text is written by ensureSampleRotation, so it has to stay acceptable to parseRotation. Its
// jingle-every and its advert and jingle slots depend on the advert-id and jingle-id it sets.
std::string_view sampleRotationText() {
    return "# Ротация: правила одного часа эфира.\n"
           "# Строки «ключ = значение» задают настройки, строки music, advert, jingle, file —\n"
           "# позиции часа по порядку. Когда позиции кончаются, а час ещё не заполнен,\n"
           "# они идут по кругу сначала.\n"
           "#\n"
           "# Фильтры позиции: genre=, artist=, title= (слова, с которых начинаются слова поля),\n"
           "# comment= (текст внутри комментария), year=1985 или year=1980-1999.\n"
           "# Несколько вариантов через «|»: genre=Rock|Pop. Значение с пробелами — в кавычках.\n"
           "\n"
           "name = Дневной эфир\n"
           "hour = 60:00\n"
           "# один исполнитель не чаще, чем через 6 треков и 45 минут\n"
           "artist-tracks = 6\n"
           "artist-minutes = 45\n"
           "# одна песня не чаще, чем раз в 8 часов\n"
           "title-hours = 8\n"
           "# джингл после каждых 4 музыкальных треков\n"
           "jingle-every = 4\n"
           "# идентификаторы в комментарии, как в профиле плеера\n"
           "advert-id = ADV\n"
           "jingle-id = JNG\n"
           "\n"
           "jingle\n"
           "music genre=Pop|Rock\n"
           "music\n"
           "music year=1980-1999\n"
           "advert\n"
           "music\n"
           "music genre=Pop|Rock\n"
           "music\n"
           "advert\n"
           "music\n";
}

// Returns true as soon as the folder holds any file with the rotation extension, so a folder with
// existing rotations never gets the sample. Only a folder with none gets Default.rot, written
// atomically. create_directories reports no error for a folder that already exists.
bool ensureSampleRotation(const std::string& dataFolder) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(dataFolder) / kRotationsFolder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        return false;
    }
    // This directory_iterator overload sets ec and yields nothing when the folder cannot be
    // listed; the check after the loop turns that into false.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == kRotationExtension) {
            return true;
        }
    }
    if (ec) {
        return false;
    }
    return base::writeFileAtomically(
               (folder / (std::string("Default") + kRotationExtension)).string(),
               sampleRotationText())
        .ok();
}

}  // namespace noctiva::companions::rotagen
