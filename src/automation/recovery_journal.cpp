/*
 * Keeps a crash-recovery record of the air in two files. One is a small key=value journal naming
 * Master's file, the entry on air with its position, and the four transport switches; the other is
 * a saved copy of Master's rows. Save rewrites the Master copy only when a hash of the rows
 * changes, then writes the journal, both atomically. CloseCleanly removes the journal, or marks it
 * clean if it cannot be removed. At start-up Offer parses the journal strictly, asks the operator,
 * reloads the copy, restores the switches and restarts the entry at its saved position.
 */
#include "automation/recovery_journal.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

#include "base/atomic_file.hpp"
#include "playlists/m3u_writer.hpp"

namespace noctiva::automation {

namespace {

// The first line of a journal must equal this header exactly, or the file is rejected as no
// journal.
constexpr std::string_view kHeader = "Noctiva recovery journal 1";

// A value stays on its line: backslashes and line breaks are escaped.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// This reverses escaped. A backslash at the very end, or one followed by anything other than a
// backslash, n or r, makes the value unreadable. The output is cleared first, so a failure leaves
// partial text in it.
bool unescaped(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) {
            return false;
        }
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

// Only a complete decimal number at or above low is accepted. With low at -1, "-1" passes while
// "-2", "", "7x" and values outside the 32-bit range fail.
bool parseInt(std::string_view text, std::int32_t low, std::int32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() &&
           value >= low;
}

bool parseBool(std::string_view text, bool& value) {
    // Only exactly "0" or "1" is accepted, so "true" or "01" is rejected.
    if (text != "0" && text != "1") {
        return false;
    }
    value = text == "1";
    return true;
}

// Changes to Master's rows, without building its whole text at every save.
std::size_t hashOfRows(const playlists::Playlist& master) {
    // The hash is seeded with the row count, and then each field is folded in by a multiply
    // followed by an xor. Only file name, display name and time text count, so a change to any
    // other field of an entry does not trigger a new Master copy.
    std::size_t hash = static_cast<std::size_t>(master.size());
    const std::hash<std::string_view> h;
    for (int i = 0; i < master.size(); ++i) {
        const playlists::PlaylistEntry& row = master.fields(i);
        for (const std::string* field : {&row.FileName, &row.DisplayName, &row.TimeText}) {
            hash = hash * 1099511628211ULL ^ h(*field);
        }
    }
    return hash;
}

}  // namespace

// The lines come out in a fixed order, and every line ends in a line feed, including the last one.
// This lets the parser treat a missing final line feed as a file cut short. Text values are
// escaped, so a line break in a file name cannot start a new line.
std::string RecoveryJournalText(const RecoveryJournal& journal) {
    std::string out(kHeader);
    out += '\n';
    auto line = [&](const char* key, const std::string& value) {
        out += key;
        out += '=';
        out += value;
        out += '\n';
    };
    auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    line("clean", flag(journal.clean));
    line("master", escaped(journal.masterName));
    line("index", std::to_string(journal.index));
    line("file", escaped(journal.file));
    line("position", std::to_string(journal.positionMs));
    line("repeat", flag(journal.repeat));
    line("break", flag(journal.breakAfter));
    line("shuffle", flag(journal.shuffle));
    line("repeatList", flag(journal.repeatList));
    return out;
}

// The lines are parsed into a scratch record, and journal is overwritten only when every check
// passes. On failure, journal is left untouched and why holds the reason.
bool ParseRecoveryJournal(const std::string& text, RecoveryJournal& journal, std::string& why) {
    std::string_view rest = text;
    auto nextLine = [&](std::string_view& line) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            return false;  // every line ends in a line feed: a cut file misses its last one
        }
        line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != kHeader) {
        why = "it is no recovery journal";
        return false;
    }
    RecoveryJournal read;
    // Each key has its own parser and is erased once it has been read. A repeated key is therefore
    // reported as not one of the fields, and any key still left at the end is reported as missing.
    std::map<std::string, std::function<bool(std::string_view)>> fields = {
        {"clean", [&](std::string_view v) { return parseBool(v, read.clean); }},
        {"master", [&](std::string_view v) { return unescaped(v, read.masterName); }},
        {"index", [&](std::string_view v) { return parseInt(v, -1, read.index); }},
        {"file", [&](std::string_view v) { return unescaped(v, read.file); }},
        {"position", [&](std::string_view v) { return parseInt(v, 0, read.positionMs); }},
        {"repeat", [&](std::string_view v) { return parseBool(v, read.repeat); }},
        {"break", [&](std::string_view v) { return parseBool(v, read.breakAfter); }},
        {"shuffle", [&](std::string_view v) { return parseBool(v, read.shuffle); }},
        {"repeatList", [&](std::string_view v) { return parseBool(v, read.repeatList); }},
    };
    while (!rest.empty()) {
        if (!nextLine(line)) {
            why = "its last line is cut short";
            return false;
        }
        const std::size_t eq = line.find('=');
        // Without an '=', substr with npos takes the whole line as the key; the check below
        // rejects that case before any value is read.
        const std::string key(line.substr(0, eq));
        const auto field = fields.find(key);
        if (eq == std::string_view::npos || field == fields.end()) {
            why = "it has a line that is not one of its fields: '" + std::string(line) + "'";
            return false;
        }
        if (!field->second(line.substr(eq + 1))) {
            why = "its value of '" + key + "' cannot be read";
            return false;
        }
        fields.erase(field);
    }
    if (!fields.empty()) {
        why = "it lacks '" + fields.begin()->first + "'";
        return false;
    }
    // An index of -1 with an empty file is a valid journal with nothing on air; an index of -1
    // together with a file name is contradictory and is rejected.
    if (read.index == -1 && !read.file.empty()) {
        why = "it names a file with no entry on air";
        return false;
    }
    journal = read;
    return true;
}

RecoveryKeeper::RecoveryKeeper(std::string dataFolder, base::UserMessages& messages,
                               bool ownsFolder)
    : folder_(std::move(dataFolder)), messages_(messages), ownsFolder_(ownsFolder) {
    // A trailing slash is added unless the folder is empty or already ends in one.
    if (!folder_.empty() && folder_.back() != '/') {
        folder_ += '/';
    }
}

// An entry is recorded only when the highlighted row's file is the file the current deck holds.
// Otherwise index, file and position keep the journal's defaults.
RecoveryJournal RecoveryKeeper::Capture(Playout& playout, playlists::PlaylistSet& lists) {
    RecoveryJournal journal;
    const playlists::Playlist& master = lists.master();
    journal.masterName = lists.fileName(playlists::ListId::Master);
    const int h = master.highlighted();
    engine::TAudioEngine& deck = playout.CurrentDeck();
    if (master.validIndex(h) && deck.GetFileName() == master.fields(h).FileName) {
        journal.index = h;
        journal.file = master.fields(h).FileName;
        // A negative deck position is stored as 0, because the parser rejects negative positions.
        journal.positionMs = std::max<std::int32_t>(0, deck.GetPosition());
    }
    journal.repeat = playout.btRepeat();
    journal.breakAfter = playout.btBreak();
    journal.shuffle = playout.btShuffle();
    journal.repeatList = playout.btRepeatList();
    return journal;
}

bool RecoveryKeeper::Save(Playout& playout, playlists::PlaylistSet& lists) {
    if (!ownsFolder_) {
        return false;
    }
    const RecoveryJournal journal = Capture(playout, lists);
    const playlists::Playlist& master = lists.master();
    const std::size_t hash = hashOfRows(master);
    base::WriteOutcome outcome;
    std::string path;
    // The Master copy is always written on the first save, and after that only when the row hash
    // has changed. When a write fails, masterSaved_ and the hash are left as they were, so the
    // next save tries again.
    if (!masterSaved_ || hash != masterHash_) {
        path = MasterCopyPath();
        const std::vector<playlists::PlaylistEntry> rows = master.entries();
        outcome = base::writeFileAtomically(path, playlists::m3uText(rows));
        if (outcome.ok()) {
            masterSaved_ = true;
            masterHash_ = hash;
        }
    }
    // When the copy was skipped, outcome is still default-constructed, and the journal is written
    // only if that default reads as ok. A failed copy leaves the previous journal in place.
    if (outcome.ok()) {
        path = JournalPath();
        outcome = base::writeFileAtomically(path, RecoveryJournalText(journal));
    }
    if (!outcome.ok()) {
        if (!failureShown_) {
            // The air goes on; the operator learns once that a crash now could not be resumed.
            failureShown_ = true;
            base::reportError(messages_, outcome.error, path,
                              std::string("Recovery:") + base::writeStepName(outcome.failedStep));
        }
        return false;
    }
    // This is reset after a success, so a later failure is shown to the operator again.
    failureShown_ = false;
    return true;
}

void RecoveryKeeper::CloseCleanly() {
    if (!ownsFolder_) {
        return;
    }
    // Removing the journal is the normal clean close, and a journal that is already gone counts as
    // done. Only when removal fails some other way is a journal marked clean written over it,
    // which Offer then treats as nothing to recover.
    if (::unlink(JournalPath().c_str()) == 0 || errno == ENOENT) {
        return;
    }
    RecoveryJournal clean;
    clean.clean = true;
    base::writeFileAtomically(JournalPath(), RecoveryJournalText(clean));
}

RecoveryOutcome RecoveryKeeper::Offer(Playout& playout, playlists::PlaylistSet& lists,
                                      bool withoutAsking) {
    std::string text;
    // When the keeper does not own the folder, or there is no journal, Offer returns quietly
    // without any message.
    if (!ownsFolder_ || ::access(JournalPath().c_str(), F_OK) != 0) {
        return RecoveryOutcome::Nothing;
    }
    RecoveryJournal journal;
    std::string why = "it cannot be opened";
    if (!base::readWholeFile(JournalPath(), text) || !ParseRecoveryJournal(text, journal, why)) {
        messages_.showMessage("Журнал восстановления \"" + JournalPath() +
                                  "\" не удалось прочитать (" + why +
                                  "), он пропущен: эфир не будет возобновлён.",
                              "Noctiva", base::MessageIcon::Warning);
        return RecoveryOutcome::Unreadable;
    }
    // A clean journal, or one with no entry on air, offers nothing even though a Master copy may
    // exist.
    if (journal.clean || journal.index < 0) {
        return RecoveryOutcome::Nothing;
    }
    if (!withoutAsking &&
        !messages_.askYesNo("Плеер был закрыт аварийно, эфир прервался.\r\nВозобновить эфир с "
                            "того места, где он остановился?\r\n" +
                                journal.file,
                            "Noctiva")) {
        return RecoveryOutcome::Declined;
    }

    // Master is made the current list first, so the load below fills Master.
    lists.setCurrentList(playlists::ListId::Master);
    if (!lists.LoadPlaylistIntoList(MasterCopyPath())) {
        // The list's reader has said why.
        return RecoveryOutcome::Unreadable;
    }
    // Master's name is set back to the list it came from, instead of the path of the recovery
    // copy.
    lists.fileName(playlists::ListId::Master) = journal.masterName;
    // Each switch is cleared first and only then set from the journal, so all four start from the
    // same state before the saved values apply.
    playout.SetRepeat(false);
    playout.SetBreak(false);
    playout.SetShuffle(false);
    playout.SetRepeatList(false);
    playout.SetRepeat(journal.repeat);
    playout.SetBreak(journal.breakAfter);
    playout.SetShuffle(journal.shuffle);
    playout.SetRepeatList(journal.repeatList);

    playlists::Playlist& master = lists.master();
    int index = journal.index;
    // When the row at the saved index no longer holds the saved file, the first row with that file
    // is used; with duplicates, the earliest row wins.
    if (!master.validIndex(index) || master.fields(index).FileName != journal.file) {
        // Master was edited after the journal's last save: the entry is found by its file.
        index = -1;
        for (int i = 0; i < master.size(); ++i) {
            if (master.fields(i).FileName == journal.file) {
                index = i;
                break;
            }
        }
    }
    if (index == -1) {
        return RecoveryOutcome::MasterOnly;
    }
    master.setHighlighted(index);
    playout.aPlay();
    engine::TAudioEngine& deck = playout.CurrentDeck();
    // aPlay may skip an entry it cannot open, so the deck is checked to hold the journal's file
    // without error before the position is restored.
    if (deck.GetFileName() != journal.file || deck.LastError() != 0) {
        return RecoveryOutcome::MasterOnly;
    }
    // A saved position at or past the length is ignored and the track plays from where aPlay
    // started it; e.g. 200000 against a length of 180000 leaves it at its start.
    if (journal.positionMs < deck.GetLength()) {
        deck.SetPosition(journal.positionMs);
    }
    return RecoveryOutcome::Resumed;
}

}  // namespace noctiva::automation
