/*
 * Stores named presets, one INI file each, holding a record's bytes as hex. kKinds gives each
 * PresetKind its folder, extension, section and record size. PresetStore resolves folders and
 * files without regard to letter case, and every lookup, list, read, save and remove goes through
 * folderOf and fileOf. select hands back the raw bytes without checks, while read checks the
 * length and the hex digits and describes any fault for the operator. The apply functions copy
 * preset bytes over the live settings records and clamp crossfade and equaliser values into the
 * ranges the controls allow.
 */
#include "config/presets.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/text_paths.hpp"
#include "config/byte_image.hpp"
#include "config/control_ranges.hpp"
#include "config/ini_file.hpp"
#include "config/ini_update.hpp"

namespace noctiva::config {

namespace {

// Indexed by the PresetKind value, so the rows must stay in enum order. 40 and 48 are
// sizeof(EqGains) and sizeof(MixTable). The Echo section is spelt "echo".
constexpr PresetKindInfo kKinds[] = {
    {"Presets/Equalizer", ".eqp", "Equalizer", 40},
    {"Presets/Crossfade", ".crp", "Crossfade", 48},
    {"Presets/Reverb", ".prs", "Reverb", sizeof(audio::ReverbRecord)},
    {"Presets/Flanger", ".prs", "Flanger", sizeof(audio::FlangerRecord)},
    {"Presets/Echo", ".prs", "echo", sizeof(audio::EchoRecord)},
    {"Presets/Gargle", ".prs", "Gargle", sizeof(audio::GargleRecord)},
};
// Pins the record sizes, so the stored hex length of an effect preset cannot change silently.
static_assert(sizeof(audio::ReverbRecord) == 16 && sizeof(audio::FlangerRecord) == 28 &&
              sizeof(audio::EchoRecord) == 20 && sizeof(audio::GargleRecord) == 8);

constexpr const char* kKey = "Settings";

// The error_code overload turns a missing or unreadable path into false instead of an exception.
bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// Does no range check, so kind must be one of the six enumerators.
const PresetKindInfo& presetKindInfo(PresetKind kind) {
    return kKinds[static_cast<int>(kind)];
}

// Adds the trailing slash so later paths can be joined by concatenation. An empty folder stays
// empty, which leaves every preset path relative.
PresetStore::PresetStore(std::string dataFolder, base::UserMessages& messages)
    : dataFolder_(std::move(dataFolder)), messages_(messages) {
    if (!dataFolder_.empty() && dataFolder_.back() != '/') {
        dataFolder_ += '/';
    }
}

// Splits "Presets/Echo" into parent "Presets" and leaf "Echo". Only the leaf is matched without
// regard to case. With just "echo" and "ECHO" on disk the result is "ECHO", because uppercase
// sorts first in byte order.
std::string PresetStore::folderOf(PresetKind kind) const {
    const std::string wanted = presetKindInfo(kind).folder;
    const std::size_t slash = wanted.find('/');
    const std::string parent = dataFolder_ + wanted.substr(0, slash);
    const std::string leaf = wanted.substr(slash + 1);
    std::error_code ec;
    std::string best;
    // An iteration error, such as a missing parent, ends the scan and leaves best empty.
    for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (!base::equalsIgnoreCase(name, leaf) || !it->is_directory(typeError)) {
            continue;
        }
        // The usual spelling wins when both exist; otherwise the first in name order.
        if (name == leaf) {
            best = name;
            break;
        }
        if (best.empty() || name < best) {
            best = name;
        }
    }
    // For example, the result is "<data>/Presets/echo/" when only that spelling exists.
    return parent + "/" + (best.empty() ? leaf : best) + "/";
}

std::string PresetStore::fileOf(PresetKind kind, std::string_view name) const {
    // An empty result makes select, read and remove do nothing. save never gets here with such a
    // name because nameProblem stops it first.
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        return {};
    }
    // The list offers "Rock" for "Rock.EQP" as well, so the extension is matched the same way
    // here: an existing file with the extension in any letter case is the preset's file, the
    // usual spelling first.
    const std::string folder = folderOf(kind);
    // An exact "<name><ext>" file wins without a directory scan.
    const std::string usual = std::string(name) + presetKindInfo(kind).extension;
    if (isFile(folder + usual)) {
        return folder + usual;
    }
    const std::string wanted = base::asciiLower(presetKindInfo(kind).extension);
    std::error_code ec;
    std::string found;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string file = it->path().filename().string();
        std::error_code typeError;
        // The name part must match byte for byte, and only the extension's case may differ.
        // "Rock.EQP" matches name "Rock", and among several case variants the smallest in byte
        // order is used.
        if (file.size() == usual.size() && file.starts_with(name) &&
            base::asciiLower(file.substr(name.size())) == wanted &&
            it->is_regular_file(typeError) && (found.empty() || file < found)) {
            found = file;
        }
    }
    // When nothing exists this is the path a new preset is created at.
    return folder + (found.empty() ? usual : found);
}

std::vector<std::string> PresetStore::list(PresetKind kind) const {
    // Any regular file whose name ends in the extension, in any case, counts. The folder decides
    // the kind, since four kinds share ".prs".
    const std::string extension = base::asciiLower(presetKindInfo(kind).extension);
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folderOf(kind), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string file = it->path().filename().string();
        std::error_code typeError;
        if (file.size() < extension.size() || !it->is_regular_file(typeError) ||
            base::asciiLower(file.substr(file.size() - extension.size())) != extension) {
            continue;
        }
        names.push_back(file.substr(0, file.size() - extension.size()));
    }
    // Compares case-folded names first and breaks ties in byte order, so "rock" and "Rock" keep a
    // fixed order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string fa = base::foldCase(a);
        const std::string fb = base::foldCase(b);
        return fa != fb ? fa < fb : a < b;
    });
    return names;
}

// An unreadable file gives none, the same as a missing one. A missing key gives an empty vector.
std::optional<std::vector<std::uint8_t>> PresetStore::select(PresetKind kind,
                                                             std::string_view name) const {
    const std::string path = fileOf(kind, name);
    if (path.empty() || !isFile(path)) {
        return std::nullopt;
    }
    IniFile ini;
    if (!ini.load(path)) {
        return std::nullopt;
    }
    return ini.readBinary(presetKindInfo(kind).section, kKey).value_or(std::vector<std::uint8_t>{});
}

PresetStore::Read PresetStore::read(PresetKind kind, std::string_view name) const {
    Read result;
    const std::string path = fileOf(kind, name);
    if (path.empty() || !isFile(path)) {
        return result;
    }
    // Set as soon as the file exists, so every problem below is reported with found true.
    result.found = true;
    const PresetKindInfo& info = presetKindInfo(kind);
    IniFile ini;
    if (!ini.load(path)) {
        result.problem = "Не удалось прочитать пресет " + path;
        return result;
    }
    const std::optional<std::string> value = ini.value(info.section, kKey);
    if (!value) {
        result.problem =
            "В пресете " + path + " нет значения Settings в разделе [" + info.section + "]";
        return result;
    }
    const auto hexDigit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    // The length is checked before decoding. A Gargle preset (8 bytes) needs exactly 16 digits,
    // and 15 digits is reported as 7 bytes.
    if (value->size() != info.size * 2) {
        result.problem = "Пресет " + path + " повреждён: в нём " +
                         std::to_string(value->size() / 2) + " байт вместо " +
                         std::to_string(info.size);
        return result;
    }
    result.bytes.reserve(info.size);
    // Each digit pair becomes one byte, so "1F" gives 1*16+15 = 31.
    for (std::size_t i = 0; i < value->size(); i += 2) {
        const int high = hexDigit((*value)[i]);
        const int low = hexDigit((*value)[i + 1]);
        if (high < 0 || low < 0) {
            result.problem =
                "Пресет " + path + " повреждён: значение Settings не шестнадцатеричное";
            // Clearing drops the bytes already decoded, so a caller never receives part of a
            // record.
            result.bytes.clear();
            return result;
        }
        result.bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return result;
}

// Only checks the name. Whether it is empty is left to the caller.
std::optional<std::string> PresetStore::nameProblem(std::string_view name) {
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        return "Имя пресета не может содержать символ «/»";
    }
    // Leaves room for the longest extension within the usual 255-byte file-name limit.
    if (name.size() > 250) {
        // 250 bytes plus a four-byte extension such as ".eqp" comes to 254.
        return "Имя пресета слишком длинное";
    }
    return std::nullopt;
}

bool PresetStore::save(PresetKind kind, std::string_view name,
                       std::span<const std::uint8_t> bytes) {
    if (const auto problem = nameProblem(name)) {
        messages_.showMessage(*problem, "Error", base::MessageIcon::Error);
        return false;
    }
    // fileOf returns an existing file in any extension case, so saving "Rock" over "Rock.EQP"
    // rewrites that file instead of adding "Rock.eqp".
    const std::string path = fileOf(kind, name);
    // An existing file keeps its other lines.
    return UpdateIniFile(path, messages_, [&](IniFile& ini) {
        ini.writeBinary(presetKindInfo(kind).section, kKey, bytes);
    });
}

// A failed removal is ignored, and nothing is shown to the operator.
void PresetStore::remove(PresetKind kind, std::string_view name) {
    const std::string path = fileOf(kind, name);
    if (!path.empty() && isFile(path)) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
}

// The MixTable starts zeroed, so entry 0 is 12 zero bytes. Reserved bytes copied in from the
// settings are cleared so two equal settings always give the same bytes.
std::vector<std::uint8_t> crossfadePresetBytes(const CrossfadeSettings& settings) {
    MixTable table;
    table.entries[1] = settings.Music;
    table.entries[2] = settings.Advert;
    table.entries[3] = settings.Jingle;
    for (auto& entry : table.entries) {
        entry.Reserved[0] = entry.Reserved[1] = 0;
    }
    return byteImage(table);
}

void applyCrossfadePreset(std::span<const std::uint8_t> bytes, CrossfadeSettings& settings) {
    // Skips entry 0. A 48-byte value puts bytes 12 to 47 over the 36-byte CrossfadeSettings, and a
    // value of 12 bytes or fewer leaves the settings as they were before the clamp.
    constexpr std::size_t kEntry0 = sizeof(MixTableEntry);
    if (bytes.size() > kEntry0) {
        copyIntoRecord(bytes.subspan(kEntry0), settings);
    }
    // The spin edits hold 0..10 seconds; a damaged preset gets no further.
    clampCrossfade(settings, nullptr);
}

void applyEqualizerPreset(std::span<const std::uint8_t> bytes, EqGains& gains) {
    copyIntoRecord(bytes, gains);
    // The bars reach -10..10 dB.
    for (auto& gain : gains) {
        // A stored 25 becomes 10, and a stored -40 becomes -10.
        gain = std::clamp(gain, -10, 10);
    }
}

// Effect records get no range check here. The bytes land exactly as stored.
void applyEffectPreset(std::span<const std::uint8_t> bytes, audio::ReverbRecord& record) {
    copyIntoRecord(bytes, record);
}
void applyEffectPreset(std::span<const std::uint8_t> bytes, audio::FlangerRecord& record) {
    copyIntoRecord(bytes, record);
}
void applyEffectPreset(std::span<const std::uint8_t> bytes, audio::EchoRecord& record) {
    copyIntoRecord(bytes, record);
}
void applyEffectPreset(std::span<const std::uint8_t> bytes, audio::GargleRecord& record) {
    copyIntoRecord(bytes, record);
}

}  // namespace noctiva::config
