/*
 * Turns the desktop's date and time patterns into patterns the schedule can both write and read
 * back, and converts between those texts and the day-number scale that due times use. `tokenize`
 * splits a pattern into field and literal tokens. `format` writes a `LocalTime` through those
 * tokens, and `parse` reads a text against them into `Fields`. `dateBy` and `timeBy` then check
 * the fields and turn them into a day number or a fraction of a day. The public readers try the
 * chosen pattern first and then fixed fallbacks, so texts written under another desktop's settings
 * still load.
 */
#include "automation/schedule_texts.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/text_paths.hpp"

namespace noctiva::automation {

namespace {

constexpr std::int64_t kEpoch1899 = -25569;  // 1899-12-30 relative to 1970-01-01

// Days from 1899-12-30 to a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
    // Counts the year from March so that a leap day falls last and the month offsets do not depend
    // on it. Example: 1970-01-01 gives 719468 before the epoch shift and 25569 after it, the day
    // number of that date.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const auto mp = static_cast<unsigned>(m + (m > 2 ? -3 : 9));
    const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 - kEpoch1899;
}

// Rejects years before 1900, which would give negative day numbers, and after 9999. February is
// first allowed 29 days; the leap rule below then cuts it to 28.
bool validDate(int y, int m, int d) {
    static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1 ||
        d > kDays[static_cast<std::size_t>(m - 1)]) {
        return false;
    }
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m != 2 || d <= 28 || leap;
}

// One piece of a pattern: a field letter repeated `count` times, or literal text.
struct Token {
    // Zero marks a literal token; then `count` is unused and `literal` holds the text.
    char field = 0;
    int count = 0;
    std::string literal;
};

bool isFieldLetter(char c) {
    return c == 'd' || c == 'M' || c == 'y' || c == 'h' || c == 'H' || c == 'm' || c == 's' ||
           c == 'z' || c == 't' || c == 'A' || c == 'a';
}

std::vector<Token> tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    // Runs of literal characters merge into one token, so "', '" between two fields becomes a
    // single literal.
    auto addLiteral = [&tokens](std::string_view text) {
        if (tokens.empty() || tokens.back().field != 0) {
            tokens.emplace_back();
        }
        tokens.back().literal += text;
    };
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            // Quoted text; two quotes stand for one.
            std::size_t j = i + 1;
            std::string text;
            while (j < pattern.size()) {
                if (pattern[j] == '\'') {
                    if (j + 1 < pattern.size() && pattern[j + 1] == '\'') {
                        text += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += pattern[j++];
            }
            // A pair of quotes with nothing between them is one quote.
            addLiteral(text.empty() ? std::string_view("'") : std::string_view(text));
            // Steps past the closing quote. An unterminated quote runs to the end of the pattern,
            // and `j + 1` then ends the loop.
            i = j + 1;
            continue;
        }
        if (!isFieldLetter(c)) {
            addLiteral(pattern.substr(i, 1));
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < pattern.size() && pattern[j] == c) {
            ++j;
        }
        Token token;
        token.field = c;
        token.count = static_cast<int>(j - i);
        // The am/pm field is written "AP" or "ap": one following P or p is swallowed here, so
        // "h:mm AP" gives the tokens h, ":", mm, " ", A.
        if ((c == 'A' || c == 'a') && j < pattern.size() &&
            (pattern[j] == 'P' || pattern[j] == 'p')) {
            ++j;
        }
        tokens.push_back(token);
        i = j;
    }
    return tokens;
}

// The white space a desktop puts between fields, the no-break kinds included.
std::size_t spaceAt(std::string_view text, std::size_t p) {
    // Returns the byte length of the space at `p`, or 0. The multi-byte sequences count as one
    // space of two or three bytes.
    if (p >= text.size()) {
        return 0;
    }
    if (text[p] == ' ' || text[p] == '\t') {
        return 1;
    }
    if (text.substr(p, 2) == "\xC2\xA0") {
        return 2;
    }
    if (text.substr(p, 3) == "\xE2\x80\xAF" || text.substr(p, 3) == "\xE2\x80\x89") {
        return 3;
    }
    return 0;
}

std::string trimSpace(std::string text) {
    while (!text.empty()) {
        std::size_t n = 0;
        // Tries each possible width at the end and keeps the widest that ends exactly there, so a
        // trailing multi-byte space is cut whole rather than byte by byte.
        for (std::size_t k = 1; k <= 3 && k <= text.size(); ++k) {
            if (spaceAt(text, text.size() - k) == k) {
                n = k;
            }
        }
        if (n == 0) {
            break;
        }
        text.resize(text.size() - n);
    }
    std::size_t p = 0;
    while (const std::size_t n = spaceAt(text, p)) {
        p += n;
    }
    return text.substr(p);
}

// Rebuilds a pattern that `tokenize` reads back into the same tokens. Am/pm always becomes a
// two-letter "AP" or "ap" whatever its count.
std::string serialize(const std::vector<Token>& tokens) {
    std::string pattern;
    for (const Token& token : tokens) {
        if (token.field == 'A' || token.field == 'a') {
            pattern += token.field == 'A' ? "AP" : "ap";
        } else if (token.field != 0) {
            pattern.append(static_cast<std::size_t>(token.count), token.field);
        } else {
            bool plain = true;
            for (const char c : token.literal) {
                // A literal is quoted if it holds a field letter, a quote, or P/p; a bare P after
                // an am/pm field would otherwise be swallowed as part of it.
                plain = plain && !isFieldLetter(c) && c != '\'' && c != 'P' && c != 'p';
            }
            if (plain) {
                pattern += token.literal;
            } else {
                pattern += '\'';
                for (const char c : token.literal) {
                    pattern += c == '\'' ? std::string("''") : std::string(1, c);
                }
                pattern += '\'';
            }
        }
    }
    return pattern;
}

int countOf(const std::vector<Token>& tokens, char field) {
    int n = 0;
    for (const Token& token : tokens) {
        n += token.field == field ? 1 : 0;
    }
    return n;
}

// Only numeric forms pass: a day or month of at most two letters (three or four would be names)
// and a two- or four-digit year, each exactly once.
bool usableDate(const std::vector<Token>& tokens) {
    for (const Token& token : tokens) {
        const bool ok = token.field == 0 ||
                        ((token.field == 'd' || token.field == 'M') && token.count <= 2) ||
                        (token.field == 'y' && (token.count == 2 || token.count == 4));
        if (!ok) {
            return false;
        }
    }
    return countOf(tokens, 'd') == 1 && countOf(tokens, 'M') == 1 && countOf(tokens, 'y') == 1;
}

bool usableTime(const std::vector<Token>& tokens) {
    for (const Token& token : tokens) {
        const bool ok = token.field == 0 || token.field == 'A' || token.field == 'a' ||
                        ((token.field == 'h' || token.field == 'H' || token.field == 'm' ||
                          token.field == 's') &&
                         token.count <= 2);
        if (!ok) {
            return false;
        }
    }
    const int hours12 = countOf(tokens, 'h');
    const int ampm = countOf(tokens, 'A') + countOf(tokens, 'a');
    // Needs exactly one hour field, one minute and one second field, and as many am/pm fields as
    // 12-hour fields. So "h:mm:ss" without AP fails, and so does "H:mm:ss AP".
    return hours12 + countOf(tokens, 'H') == 1 && countOf(tokens, 'm') == 1 &&
           countOf(tokens, 's') == 1 && ampm == hours12;
}

std::string twoDigits(int value, int count) {
    char text[16];
    // The precision in "%.2d" pads to two digits: 5 gives "05" for "dd", but "5" for "d".
    std::snprintf(text, sizeof text, count >= 2 ? "%.2d" : "%d", value);
    return text;
}

std::string format(std::string_view pattern, const base::LocalTime& t,
                   const ScheduleFormats& formats) {
    std::string out;
    for (const Token& token : tokenize(pattern)) {
        switch (token.field) {
            case 0:
                out += token.literal;
                break;
            case 'd':
                out += twoDigits(t.day, token.count);
                break;
            case 'M':
                out += twoDigits(t.month, token.count);
                break;
            case 'y': {
                char text[16];
                // "yy" writes the year modulo 100 in two digits (2025 gives "25"); every other
                // count writes four.
                std::snprintf(text, sizeof text, "%.*d", token.count == 2 ? 2 : 4,
                              token.count == 2 ? t.year % 100 : t.year);
                out += text;
                break;
            }
            case 'H':
                out += twoDigits(t.hour, token.count);
                break;
            case 'h':
                // Hours 0 and 12 both show as 12: 00:30 gives "12" with the am text, and 13:00
                // gives "1" with the pm text.
                out += twoDigits(t.hour % 12 == 0 ? 12 : t.hour % 12, token.count);
                break;
            case 'm':
                out += twoDigits(t.minute, token.count);
                break;
            case 's':
                out += twoDigits(t.second, token.count);
                break;
            case 'A':
            case 'a': {
                // A time-zone field ('t') reaches the default case and writes nothing.
                const std::string& text = t.hour < 12 ? formats.amText : formats.pmText;
                out += token.field == 'a' ? base::asciiLower(text) : text;
                break;
            }
            default:
                break;
        }
    }
    return out;
}

// The fields read from a text; -1 where the pattern has none.
struct Fields {
    int day = -1;
    int month = -1;
    int year = -1;
    int hour = -1;
    int minute = -1;
    // Seconds default to 0, so "H:mm" patterns parse. The other fields stay -1 when absent, so
    // `validDate` and `timeBy` reject a pattern that lacks them.
    int second = 0;
    int pm = -1;  // 12-hour clock: 0 am, 1 pm
};

bool matches(std::string_view text, std::size_t& p, const std::string& word) {
    // An empty word never matches; otherwise an empty am text would match every text at once. The
    // comparison ignores ASCII case.
    if (word.empty() || text.size() - p < word.size()) {
        return false;
    }
    if (base::asciiLower(text.substr(p, word.size())) != base::asciiLower(word)) {
        return false;
    }
    p += word.size();
    return true;
}

std::optional<Fields> parse(std::string_view text, std::string_view pattern,
                            const ScheduleFormats& formats) {
    Fields f;
    std::size_t p = 0;
    while (const std::size_t n = spaceAt(text, p)) {
        p += n;
    }
    for (const Token& token : tokenize(pattern)) {
        if (token.field == 0) {
            for (std::size_t i = 0; i < token.literal.size();) {
                // A space in the pattern matches any run of spaces in the text, none included, so
                // "1:00PM" reads against "h:mm AP".
                if (const std::size_t n = spaceAt(token.literal, i)) {
                    i += n;
                    while (const std::size_t m = spaceAt(text, p)) {
                        p += m;
                    }
                } else if (p < text.size() && text[p] == token.literal[i]) {
                    ++i;
                    ++p;
                } else {
                    return std::nullopt;
                }
            }
            continue;
        }
        if (token.field == 't') {
            continue;
        }
        if (token.field == 'A' || token.field == 'a') {
            // The configured texts are tried before the English ones, so a text written under
            // another locale's am/pm words may fail unless it uses AM or PM.
            if (matches(text, p, formats.amText) || matches(text, p, "AM")) {
                f.pm = 0;
            } else if (matches(text, p, formats.pmText) || matches(text, p, "PM")) {
                f.pm = 1;
            } else {
                return std::nullopt;
            }
            continue;
        }
        // Digits are read greedily up to two, or four for years, whatever the field's count. So
        // "dd" accepts "5" and "d" accepts "05".
        const std::size_t most = token.field == 'y' ? 4 : 2;
        std::size_t digits = 0;
        int value = 0;
        while (p < text.size() && digits < most && text[p] >= '0' && text[p] <= '9') {
            value = value * 10 + (text[p] - '0');
            ++p;
            ++digits;
        }
        if (digits == 0) {
            return std::nullopt;
        }
        switch (token.field) {
            case 'd':
                f.day = value;
                break;
            case 'M':
                f.month = value;
                break;
            case 'y':
                // A two-digit year is of this century: the schedule looks ahead, not back.
                if (digits == 3) {
                    return std::nullopt;
                }
                // "25" gives 2025; a four-digit year stands as written.
                f.year = digits <= 2 ? 2000 + value : value;
                break;
            case 'H':
            case 'h':
                f.hour = value;
                break;
            case 'm':
                f.minute = value;
                break;
            case 's':
                f.second = value;
                break;
            default:
                return std::nullopt;
        }
    }
    // Trailing spaces are allowed; any other leftover text fails the whole parse, so "12:00:00x"
    // is no time.
    while (const std::size_t n = spaceAt(text, p)) {
        p += n;
    }
    if (p != text.size()) {
        return std::nullopt;
    }
    return f;
}

std::optional<double> dateBy(const std::string& text, std::string_view pattern,
                             const ScheduleFormats& formats) {
    const auto f = parse(text, pattern, formats);
    if (!f || !validDate(f->year, f->month, f->day)) {
        return std::nullopt;
    }
    // Example: "01.01.1970" under "dd.MM.yyyy" gives 25569.
    return static_cast<double>(daysFromCivil(f->year, f->month, f->day));
}

std::optional<double> timeBy(const std::string& text, std::string_view pattern,
                             const ScheduleFormats& formats) {
    const auto f = parse(text, pattern, formats);
    if (!f) {
        return std::nullopt;
    }
    int hour = f->hour;
    if (f->pm != -1) {
        if (hour < 1 || hour > 12) {
            return std::nullopt;
        }
        // The 12-hour reading maps 12 AM to 0 and 12 PM to 12: "12:30:00 AM" gives 0:30, about
        // 0.0208 of a day, and "1:00:00 PM" gives 13/24.
        hour = hour % 12 + (f->pm == 1 ? 12 : 0);
    }
    if (hour < 0 || hour > 23 || f->minute < 0 || f->minute > 59 || f->second < 0 ||
        f->second > 59) {
        return std::nullopt;
    }
    // Hours, minutes and seconds are range-checked above, so the result lies in [0, 1).
    return (hour * 3600.0 + f->minute * 60.0 + f->second) / 86400.0;
}

}  // namespace

ScheduleFormats ScheduleFormats::FromDesktop(const std::string& date, const std::string& time,
                                             const std::string& amText, const std::string& pmText) {
    ScheduleFormats formats;
    // The am/pm texts are taken only as a pair; if either is empty both keep "AM" and "PM".
    if (!amText.empty() && !pmText.empty()) {
        formats.amText = amText;
        formats.pmText = pmText;
    }
    const std::vector<Token> dateTokens = tokenize(date);
    if (usableDate(dateTokens)) {
        formats.date = trimSpace(serialize(dateTokens));
    }
    std::vector<Token> timeTokens;
    // Time-zone fields are dropped before the check. `trimSpace` below removes the space they
    // leave, as in "H:mm:ss t" becoming "H:mm:ss".
    for (Token& token : tokenize(time)) {
        if (token.field != 't') {
            timeTokens.push_back(std::move(token));
        }
    }
    if (usableTime(timeTokens)) {
        formats.time = trimSpace(serialize(timeTokens));
    }
    return formats;
}

// Milliseconds count here, so two instants within one second differ in the fraction, which is what
// `Schedule` compares against its windows.
double DayNumber(const base::LocalTime& t) {
    return static_cast<double>(daysFromCivil(t.year, t.month, t.day)) +
           (t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0) / 86400.0;
}

std::string ScheduleDateText(const base::LocalTime& t, const ScheduleFormats& formats) {
    return format(formats.date, t, formats);
}

std::string ScheduleTimeText(const base::LocalTime& t, const ScheduleFormats& formats) {
    return format(formats.time, t, formats);
}

// Each fallback reads one- or two-digit days and months, so "5.3.2025" and "2025-03-05" both pass.
std::optional<double> ParseScheduleDate(const std::string& text, const ScheduleFormats& formats) {
    for (const std::string_view pattern :
         {std::string_view(formats.date), std::string_view("d.M.yyyy"),
          std::string_view("yyyy-M-d")}) {
        if (const auto date = dateBy(text, pattern, formats)) {
            return date;
        }
    }
    // Month first or day first: taken only when the other order is no date or the same one.
    const auto monthFirst = dateBy(text, "M/d/yyyy", formats);
    const auto dayFirst = dateBy(text, "d/M/yyyy", formats);
    // Example: "3/4/2025" is a date in both orders and they differ, so none is returned.
    // "13/4/2025" has only the day-first reading and gives 13 April, while "4/4/2025" reads the
    // same either way.
    if (monthFirst && dayFirst && *monthFirst != *dayFirst) {
        return std::nullopt;
    }
    return monthFirst ? monthFirst : dayFirst;
}

std::optional<double> ParseScheduleTime(const std::string& text, const ScheduleFormats& formats) {
    // The first pattern that parses wins. A text in the configured form never reaches the
    // fallbacks, and an empty configured pattern only matches empty text.
    for (const std::string_view pattern :
         {std::string_view(formats.time), std::string_view("H:mm:ss"), std::string_view("H:mm"),
          std::string_view("h:mm:ss AP"), std::string_view("h:mm AP")}) {
        if (const auto time = timeBy(text, pattern, formats)) {
            return time;
        }
    }
    return std::nullopt;
}

base::LocalTime LocalTimeOfDayNumber(double dayNumber) {
    const double whole = std::floor(dayNumber);
    // Rounds to whole seconds; a fraction close enough to 1 rounds to 86400 and is carried into
    // the next day below, so 25569.999999 gives 1970-01-02 00:00:00.
    auto seconds = static_cast<std::int64_t>(std::llround((dayNumber - whole) * 86400.0));
    std::int64_t z = static_cast<std::int64_t>(whole) + kEpoch1899 + 719468;
    if (seconds >= 86400) {
        seconds -= 86400;
        ++z;
    }
    // Civil date of a day count (proleptic Gregorian).
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    // Undoes `daysFromCivil`: the year again starts in March, and January and February belong to
    // the next calendar year, hence the `+1` for months up to 2.
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    base::LocalTime t;
    // Example: 25569.5 gives 1970-01-01 12:00:00.
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (t.month <= 2 ? 1 : 0));
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    return t;
}

}  // namespace noctiva::automation
