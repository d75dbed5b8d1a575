#include "audio/effect_records.hpp"

#include <bit>
#include <cstring>
#include <type_traits>

namespace noctiva::audio {

namespace {

template <typename Record>
constexpr EffectType typeOfRecord() {
    if constexpr (std::is_same_v<Record, ParamEqRecord>) {
        return EffectType::ParamEq;
    } else if constexpr (std::is_same_v<Record, CompressorRecord>) {
        return EffectType::Compressor;
    } else if constexpr (std::is_same_v<Record, ReverbRecord>) {
        return EffectType::Reverb;
    } else if constexpr (std::is_same_v<Record, FlangerRecord>) {
        return EffectType::Flanger;
    } else if constexpr (std::is_same_v<Record, EchoRecord>) {
        return EffectType::Echo;
    } else {
        static_assert(std::is_same_v<Record, GargleRecord>);
        return EffectType::Gargle;
    }
}

// Every field of every record is a 32-bit word, and the records have no padding, so a record's
// byte image is its words in order, each little-endian.
template <typename Record>
std::vector<std::byte> imageOf(const Record& record) {
    static_assert(sizeof(Record) % 4 == 0 && std::is_trivially_copyable_v<Record>);
    std::vector<std::byte> bytes(sizeof(Record));
    std::memcpy(bytes.data(), &record, sizeof(Record));
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            std::swap(bytes[i], bytes[i + 3]);
            std::swap(bytes[i + 1], bytes[i + 2]);
        }
    }
    return bytes;
}

template <typename Record>
Record recordFrom(std::span<const std::byte> bytes) {
    std::vector<std::byte> words(bytes.begin(), bytes.end());
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < words.size(); i += 4) {
            std::swap(words[i], words[i + 3]);
            std::swap(words[i + 1], words[i + 2]);
        }
    }
    Record record;
    std::memcpy(&record, words.data(), sizeof(Record));
    return record;
}

template <typename Record>
std::optional<EffectRecord> parse(std::span<const std::byte> bytes) {
    if (bytes.size() != sizeof(Record)) {
        return std::nullopt;
    }
    return EffectRecord{recordFrom<Record>(bytes)};
}

}  // namespace

EffectType typeOf(const EffectRecord& record) {
    return std::visit([](const auto& r) { return typeOfRecord<std::decay_t<decltype(r)>>(); },
                      record);
}

EffectRecord defaultRecord(EffectType type) {
    switch (type) {
        case EffectType::ParamEq:
            // A band starts flat; the deck sets its centre and width right after installing it.
            return ParamEqRecord{1000.0f, 12.0f, 0.0f};
        case EffectType::Compressor:
            // Broadcast defaults. The decks only ever change the make-up gain and the threshold,
            // so attack, release, ratio and look-ahead stay as set here:
            //  - 10 ms attack: fast enough to hold back a loud entry, slow enough to keep the
            //    transients of speech and drums;
            //  - 200 ms release: recovers between phrases without audible pumping;
            //  - 3:1 ratio: a firm but natural density for music and speech;
            //  - no look-ahead: a look-ahead delays the whole deck, and every transition is
            //    placed on the exact sample of the mix point, so the decks must not lag;
            //  - threshold -20 dB, no make-up gain until the deck sets its own.
            return CompressorRecord{0.0f, 10.0f, 200.0f, -20.0f, 3.0f, 0.0f};
        case EffectType::Reverb:
            // A medium hall, added at -10 dB under the dry signal, highs dying at half the time.
            return ReverbRecord{0.0f, -10.0f, 1000.0f, 0.5f};
        case EffectType::Flanger:
            // Half wet, full sweep from 2 ms, inverted feedback, slow sine, channels 90 degrees
            // apart.
            return FlangerRecord{50.0f, 100.0f, -50.0f, 0.25f, 1, 2.0f, 3};
        case EffectType::Echo:
            return EchoRecord{50.0f, 50.0f, 500.0f, 500.0f, 0};
        case EffectType::Gargle:
            return GargleRecord{20, 0};
    }
    return ParamEqRecord{1000.0f, 12.0f, 0.0f};
}

std::vector<std::byte> toBytes(const EffectRecord& record) {
    return std::visit([](const auto& r) { return imageOf(r); }, record);
}

std::optional<EffectRecord> fromBytes(EffectType type, std::span<const std::byte> bytes) {
    switch (type) {
        case EffectType::ParamEq:
            return parse<ParamEqRecord>(bytes);
        case EffectType::Compressor:
            return parse<CompressorRecord>(bytes);
        case EffectType::Reverb:
            return parse<ReverbRecord>(bytes);
        case EffectType::Flanger:
            return parse<FlangerRecord>(bytes);
        case EffectType::Echo:
            return parse<EchoRecord>(bytes);
        case EffectType::Gargle:
            return parse<GargleRecord>(bytes);
    }
    return std::nullopt;
}

std::size_t recordSize(EffectType type) {
    switch (type) {
        case EffectType::ParamEq:
            return sizeof(ParamEqRecord);
        case EffectType::Compressor:
            return sizeof(CompressorRecord);
        case EffectType::Reverb:
            return sizeof(ReverbRecord);
        case EffectType::Flanger:
            return sizeof(FlangerRecord);
        case EffectType::Echo:
            return sizeof(EchoRecord);
        case EffectType::Gargle:
            return sizeof(GargleRecord);
    }
    return 0;
}

}  // namespace noctiva::audio
