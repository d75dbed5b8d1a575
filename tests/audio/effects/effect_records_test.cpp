/*
 * Checks the byte images of the effect parameter records. Each field is written little-endian in
 * declaration order at four bytes. Every record type must survive toBytes then fromBytes, a buffer
 * of the wrong size yields no record, and each effect starts with a default record of its own
 * type.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "audio/effect.hpp"
#include "audio/effect_records.hpp"

namespace noctiva::audio {
namespace {

// Each value is cast straight to one byte, so only values up to 0xFF come out as written.
std::vector<std::byte> bytesOf(std::initializer_list<unsigned> values) {
    std::vector<std::byte> out;
    for (unsigned v : values) {
        out.push_back(static_cast<std::byte>(v));
    }
    return out;
}

TEST(EffectRecords, ByteImagesAreLittleEndianFieldsInOrder) {
    // 1.0f = 00 00 80 3F, 333.0f = 00 80 A6 43, -1 = FF FF FF FF.
    EXPECT_EQ(toBytes(EchoRecord{1.0f, 0.0f, 333.0f, 333.0f, -1}),
              bytesOf({0x00, 0x00, 0x80, 0x3F, 0,    0,    0,    0,    0x00, 0x80,
                       0xA6, 0x43, 0x00, 0x80, 0xA6, 0x43, 0xFF, 0xFF, 0xFF, 0xFF}));
    // 1000 is 0x3E8, written as E8 03 00 00 and followed by the 1 as a second four-byte field.
    EXPECT_EQ(toBytes(GargleRecord{1000, 1}), bytesOf({0xE8, 0x03, 0, 0, 1, 0, 0, 0}));
}

TEST(EffectRecords, EveryTypeRoundTripsThroughItsByteImage) {
    // The values sit at the edges of their ranges, such as 4294967295, the largest 32-bit unsigned
    // value.
    const std::vector<EffectRecord> records = {
        ParamEqRecord{80, 24, -10},
        CompressorRecord{6, 0.01f, 50, -10, 10, 0},
        ReverbRecord{-3, -96, 2999.999f, 0.001f},
        FlangerRecord{50, 25, -99, 10, 1, 4, 4},
        EchoRecord{100, 100, 1, 2000, -1},
        GargleRecord{4294967295u, 1},
    };
    for (const EffectRecord& record : records) {
        const EffectType type = typeOf(record);
        const auto bytes = toBytes(record);
        // toBytes must produce exactly recordSize bytes, because fromBytes rejects any other size.
        ASSERT_EQ(bytes.size(), recordSize(type));
        const auto back = fromBytes(type, bytes);
        ASSERT_TRUE(back.has_value());
        // The test compares byte images rather than records, so a float such as 2999.999f must
        // come back bit for bit.
        EXPECT_EQ(toBytes(*back), bytes);
        EXPECT_EQ(typeOf(*back), type);
    }
    // Four-byte fields: reverb 4 × 4, flanger 7 × 4, echo 5 × 4, gargle 2 × 4.
    EXPECT_EQ(recordSize(EffectType::Reverb), 16u);
    EXPECT_EQ(recordSize(EffectType::Flanger), 28u);
    EXPECT_EQ(recordSize(EffectType::Echo), 20u);
    EXPECT_EQ(recordSize(EffectType::Gargle), 8u);
}

TEST(EffectRecords, AWrongSizeGivesNoRecord) {
    const auto echo = toBytes(EchoRecord{});
    // 19 bytes is one short of an echo record's 20.
    EXPECT_FALSE(fromBytes(EffectType::Echo, std::span(echo).first(19)).has_value());
    // A 20-byte echo image does not fit a 16-byte reverb record.
    EXPECT_FALSE(fromBytes(EffectType::Reverb, echo).has_value());
    EXPECT_FALSE(fromBytes(EffectType::Gargle, {}).has_value());
}

TEST(EffectRecords, EachEffectStartsWithItsDefaultRecordOfItsOwnType) {
    for (EffectType type : {EffectType::ParamEq, EffectType::Compressor, EffectType::Reverb,
                            EffectType::Flanger, EffectType::Echo, EffectType::Gargle}) {
        EXPECT_EQ(typeOf(defaultRecord(type)), type);
        auto effect = createEffect(type, 44100);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->type(), type);
    }
    // The compressor values the decks keep: firm but natural broadcast settings, within range.
    const auto comp = std::get<CompressorRecord>(defaultRecord(EffectType::Compressor));
    EXPECT_GE(comp.fAttack, 0.01f);
    EXPECT_GE(comp.fRelease, 50.0f);
    EXPECT_GT(comp.fRatio, 1.0f);
    EXPECT_LE(comp.fPredelay, 4.0f);
}

}  // namespace
}  // namespace noctiva::audio
