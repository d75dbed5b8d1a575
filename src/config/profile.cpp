/*
 * Handles saving, loading and checking of the profile INI. All three are driven by one table,
 * forEachKey, which names every section, key and field with what a missing key means. A visitor is
 * passed to it, and the wrapper type of each entry picks its overload: plain string, int32 or bool
 * with a Default, StyleBits, or Binary. Writer stores values and ignores defaults, Reader fills
 * fields and falls back to the defaults, and DamageCheck only inspects the text present. A key
 * added to the table is therefore saved, loaded and checked alike.
 */
#include "config/profile.hpp"

#include "config/byte_image.hpp"

namespace noctiva::config {

namespace {

// What a missing key leaves in its field.
template <typename T>
struct Default {
    // is() gives a value that a missing key resets the field to. keep() gives none, which leaves
    // the field untouched.
    std::optional<T> value;  // none: the field keeps what it holds
};
// Callers spell the type, as in is<std::string>("Default"). Otherwise T would be deduced as const
// char* and no visitor overload would match.
template <typename T>
Default<T> is(T value) {
    return {std::move(value)};
}
template <typename T>
Default<T> keep() {
    return {};
}

// Style bits are added to those held; absent ones are not removed.
template <typename Int>
struct StyleBits {
    // Int is const std::int32_t when a const Profile is walked, which is how Writer and
    // DamageCheck receive it.
    Int& bits;
};
template <typename Int>
StyleBits<Int> styleBits(Int& bits) {
    return {bits};
}

// A record stored as its byte image.
template <typename Record>
struct Binary {
    Record& record;
    // True for the equaliser and crossfade, whose records reset to zeros when the key is missing.
    // Effects keep what they hold.
    bool zeroWhenMissing;
};
template <typename Record>
Binary<Record> binary(Record& record, bool zeroWhenMissing) {
    return {record, zeroWhenMissing};
}

// The data folder is joined without a separator, so it must already end in one.
std::string defaultVault(std::string_view dataFolder) {
    return std::string(dataFolder) + "Database/Vault.dfs";
}

// Every section and key of a profile, in the order in which they are written, with the field it
// fills and what a missing key means. Saving and loading both walk this one table.
template <typename ProfileT, typename Visit>
void forEachKey(ProfileT& p, std::string_view dataFolder, Visit&& v) {
    // ProfileT is Profile for reading and const Profile for writing and checking, so one table
    // serves both.
    v("Explorer", "Path", p.ExplorerPath, keep<std::string>());
    auto font = [&v](const char* section, auto& f) {
        v(section, "Name", f.Name, keep<std::string>());
        v(section, "Size", f.Size, keep<std::int32_t>());
        v(section, "Color", f.Color, keep<std::int32_t>());
        // Style has no default, because Reader only ORs stored bits in.
        v(section, "Style", styleBits(f.Style));
    };
    font("Font", p.Font);
    font("NotesFont", p.NotesFont);
    v("Equalizer", "Settings", binary(p.Equalizer.Gains, true));
    v("Equalizer", "On", p.Equalizer.On, is(true));
    v("Equalizer", "LastPreset", p.Equalizer.LastPreset, is<std::string>("Default"));
    auto effect = [&v](const char* section, auto& e) {
        v(section, "Settings", binary(e.Settings, false));
        v(section, "On", e.On, is(false));
        v(section, "LastPreset", e.LastPreset, is<std::string>(""));
    };
    effect("Reverb", p.Reverb);
    effect("Flanger", p.Flanger);
    effect("Echo", p.Echo);
    effect("Gargle", p.Gargle);
    v("Compressor", "Gain", p.CompressorGain, is<std::int32_t>(0));
    v("Crossfade", "Settings", binary(p.Crossfade.Settings, true));
    v("Crossfade", "LastPreset", p.Crossfade.LastPreset, is<std::string>("Default"));
    for (std::size_t slot = 0; slot < p.JinglePaths.size(); ++slot) {
        // Slot 0 becomes "Path1". The c_str pointer lives only for this call, so a visitor must
        // copy, not keep, the key.
        const std::string key = "Path" + std::to_string(slot + 1);
        v("Jingles", key.c_str(), p.JinglePaths[slot], is<std::string>(""));
    }
    v("QuietDetection", "On", p.QuietDetection.On, is(false));
    v("QuietDetection", "Interval", p.QuietDetection.Interval, is<std::int32_t>(120));
    v("QuietDetection", "Action", p.QuietDetection.Action, is<std::int32_t>(1));
    v("QuietDetection", "List", p.QuietDetection.List, is<std::string>(""));
    v("Options", "PlaylistCenter", p.Options.PlaylistCenter, is(false));
    v("Options", "Report", p.Options.Report, is(true));
    // The default depends on the data folder. Writing and checking pass an empty view, which does
    // no harm because those visitors ignore defaults.
    v("Options", "DefVault", p.Options.DefVault, is(defaultVault(dataFolder)));
    v("Options", "ID_A", p.Options.ID_A, is<std::string>("реклама"));
    v("Options", "ID_J", p.Options.ID_J, is<std::string>("джингл"));
    v("Options", "TimeShowType", p.Options.TimeShowType, is<std::int32_t>(0));
    v("Options", "JinglVolume", p.Options.JinglVolume, is<std::int32_t>(100));
    v("Options", "NotesReadTag", p.Options.NotesReadTag, is(true));
    v("Options", "Break1", p.Options.Break1, is(false));
    v("Options", "AutoupdateTag", p.Options.AutoupdateTag, is(false));
    v("TimeTable", "ScheduleState", p.TimeTable.ScheduleState, is(false));
    v("TimeTable", "StartImmediately", p.TimeTable.StartImmediately, is(false));
    v("TimeTable", "UseDate", p.TimeTable.UseDate, is(false));
    v("Loudness", "Enabled", p.Loudness.Enabled, is(false));
    v("Loudness", "Target", p.Loudness.Target, is<std::int32_t>(-16));
}

struct Writer {
    IniFile& ini;
    void operator()(const char* s, const char* k, const std::string& f,
                    const Default<std::string>&) {
        ini.writeString(s, k, f);
    }
    void operator()(const char* s, const char* k, const std::int32_t& f,
                    const Default<std::int32_t>&) {
        ini.writeInteger(s, k, f);
    }
    void operator()(const char* s, const char* k, const bool& f, const Default<bool>&) {
        ini.writeBool(s, k, f);
    }
    void operator()(const char* s, const char* k, StyleBits<const std::int32_t> style) {
        ini.writeInteger(s, k, style.bits);
    }
    template <typename Record>
    void operator()(const char* s, const char* k, Binary<const Record> binary) {
        // The record is stored as its byte image, so its layout is the file format.
        ini.writeBinary(s, k, byteImage(binary.record));
    }
};

struct Reader {
    const IniFile& ini;
    template <typename T>
    static void fallBack(T& field, const Default<T>& def) {
        if (def.value) {
            field = *def.value;
        }
    }
    // A present but empty value still replaces the field; only an absent key falls back.
    void operator()(const char* s, const char* k, std::string& f, const Default<std::string>& d) {
        if (auto value = ini.value(s, k)) {
            f = std::move(*value);
        } else {
            fallBack(f, d);
        }
    }
    void operator()(const char* s, const char* k, std::int32_t& f, const Default<std::int32_t>& d) {
        if (ini.value(s, k)) {
            // An unparsable value falls back to the key's default when it has one, and otherwise
            // to the field's current value.
            f = ini.readInteger(s, k, d.value.value_or(f));
        } else {
            fallBack(f, d);
        }
    }
    void operator()(const char* s, const char* k, bool& f, const Default<bool>& d) {
        if (ini.value(s, k)) {
            f = ini.readBool(s, k, d.value.value_or(f));
        } else {
            fallBack(f, d);
        }
    }
    void operator()(const char* s, const char* k, StyleBits<std::int32_t> style) {
        // The stored bits are ORed in: held 1 and stored 2 give 3. A missing key adds nothing.
        style.bits |= ini.readInteger(s, k, 0);
    }
    template <typename Record>
    void operator()(const char* s, const char* k, Binary<Record> binary) {
        if (const auto bytes = ini.readBinary(s, k)) {
            // copyIntoRecord decides how a value of the wrong length fills the record. This reader
            // adds no length check of its own.
            copyIntoRecord(*bytes, binary.record);
        } else if (binary.zeroWhenMissing) {
            binary.record = Record{};
        }
    }
};

// Checks each key present against its type.
struct DamageCheck {
    const IniFile& ini;
    std::vector<std::string>& problems;
    // Records whether any section of the profile exists at all, across every key visited.
    bool anySection = false;

    void seen(const char* s) { anySection = anySection || ini.hasSection(s); }
    void number(const char* s, const char* k) {
        seen(s);
        const auto text = ini.value(s, k);
        // Blank or whitespace-only values are not flagged. Booleans are checked as numbers too.
        if (text && text->find_first_not_of(" \t") != std::string::npos &&
            !ini.integerValue(s, k)) {
            problems.push_back("[" + std::string(s) + "] " + k + ": не число");
        }
    }
    void operator()(const char* s, const char*, const std::string&, const Default<std::string>&) {
        seen(s);
    }
    void operator()(const char* s, const char* k, const std::int32_t&,
                    const Default<std::int32_t>&) {
        number(s, k);
    }
    void operator()(const char* s, const char* k, const bool&, const Default<bool>&) {
        number(s, k);
    }
    void operator()(const char* s, const char* k, StyleBits<const std::int32_t>) { number(s, k); }
    template <typename Record>
    void operator()(const char* s, const char* k, Binary<const Record>) {
        seen(s);
        const auto text = ini.value(s, k);
        if (!text) {
            return;
        }
        std::string digits = *text;
        while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) {
            digits.pop_back();
        }
        // Trailing spaces and tabs are trimmed first. Equaliser gains, for example, need exactly
        // 80 digits that decode to 40 bytes.
        if (digits.size() != sizeof(Record) * 2 || fromHex(digits).size() != sizeof(Record)) {
            problems.push_back("[" + std::string(s) + "] " + k + ": ожидается " +
                               std::to_string(sizeof(Record)) + " байт шестнадцатеричными цифрами");
        }
    }
};

}  // namespace

// Only DefVault differs from the Profile defaults, because it depends on the data folder.
Profile defaultProfile(std::string_view dataFolder) {
    Profile profile;
    profile.Options.DefVault = defaultVault(dataFolder);
    return profile;
}

void writeProfile(const Profile& profile, IniFile& ini) {
    forEachKey(profile, std::string_view(), Writer{ini});
}

// Fields are updated in place. Keys without a default keep what the passed profile held, so the
// caller decides the starting values.
void readProfile(const IniFile& ini, std::string_view dataFolder, Profile& profile) {
    forEachKey(profile, dataFolder, Reader{ini});
}

std::vector<std::string> profileDamage(const IniFile& ini) {
    std::vector<std::string> problems;
    // A default Profile gives the walk its types and the number of jingle slots; its values are
    // never read.
    const Profile shape;
    DamageCheck check{ini, problems};
    forEachKey(shape, std::string_view(), check);
    if (!check.anySection) {
        // Put first so the operator sees the empty or unreadable file before any per-key problem.
        problems.insert(problems.begin(), "файл пуст или повреждён: нет ни одного раздела профиля");
    }
    return problems;
}

}  // namespace noctiva::config
