// WAVE parsing and building: round trips of plain and extensible formats, chunks skipped and padded, and the
// files refused with their reasons.
#include "driver/tools/WavFile.h"

#include <gtest/gtest.h>

namespace {

using k4210tool::BuildWav;
using k4210tool::ParseWav;
using k4210tool::WavFile;

std::vector<uint8_t> PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t tag = 1)
{
    const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
    const uint32_t byteRate = rate * block;
    return {static_cast<uint8_t>(tag),
            static_cast<uint8_t>(tag >> 8),
            static_cast<uint8_t>(channels),
            0,
            static_cast<uint8_t>(rate),
            static_cast<uint8_t>(rate >> 8),
            static_cast<uint8_t>(rate >> 16),
            0,
            static_cast<uint8_t>(byteRate),
            static_cast<uint8_t>(byteRate >> 8),
            static_cast<uint8_t>(byteRate >> 16),
            0,
            static_cast<uint8_t>(block),
            0,
            static_cast<uint8_t>(bits),
            0,
            0,
            0};
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(WavFileTest, RoundTripsPlainAndExtensibleFormatsAndSkipsOtherChunks)
{
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> pcm = BuildWav(PcmFormat(2, 48000, 16), data);
    EXPECT_EQ(pcm.size(), 44u + data.size()) << "a plain PCM file has the 16-byte format chunk";
    WavFile wav;
    std::string error;
    ASSERT_TRUE(ParseWav(pcm, &wav, &error)) << error;
    EXPECT_EQ(wav.data, data);
    EXPECT_EQ(wav.format, PcmFormat(2, 48000, 16));
    EXPECT_EQ(wav.Channels(), 2);
    EXPECT_EQ(wav.SampleRate(), 48000u);
    EXPECT_EQ(wav.ValidBits(), 16);

    // Extensible, 24 valid bits in 32, an odd-sized chunk before the data (padded) and an odd data size.
    std::vector<uint8_t> extensible = PcmFormat(1, 44100, 32, 0xFFFE);
    extensible[16] = 22;
    extensible.insert(extensible.end(),
                      {24, 0, 4, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71});
    std::vector<uint8_t> file = BuildWav(extensible, {9, 8, 7});
    EXPECT_EQ(file.size() % 2, 0u);
    std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    file.insert(file.begin() + 12 + 8 + 40, list.begin(), list.end());
    Put32(file, 4, static_cast<uint32_t>(file.size() - 8));
    ASSERT_TRUE(ParseWav(file, &wav, &error)) << error;
    EXPECT_EQ(wav.data, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(wav.format, extensible);
    EXPECT_EQ(wav.ValidBits(), 24);
    EXPECT_EQ(wav.SubFormatTag(), 3);
}

TEST(WavFileTest, RefusesFilesWhoseChunksDoNotFitTheFile)
{
    const std::vector<uint8_t> good = BuildWav(PcmFormat(2, 48000, 16), std::vector<uint8_t>(16, 1));
    auto with = [&](auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "empty"},
        {"no RIFF header", with([](auto& b) { b[0] = 'X'; }), "not a RIFF WAVE"},
        {"cut inside the data", with([](auto& b) { b.resize(b.size() - 4); }), "truncated"},
        {"data past the end", with([](auto& b) { Put32(b, 40, 20); }), "data chunk of 20 bytes"},
        {"chunk header cut", with([](auto& b) {
             b.resize(40);
             Put32(b, 4, 32);
         }),
         "chunk header"},
        {"short format chunk", with([](auto& b) { Put32(b, 16, 12); }), "fewer than 16"},
        {"cbSize past the chunk", with([](auto& b) { Put32(b, 16, 18); }), "extra size"},
        {"no data chunk", with([](auto& b) { b[36] = 'x'; }), "no data chunk"},
        {"no channels", with([](auto& b) { b[22] = 0; }), "no channels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavFile wav;
        std::string error;
        EXPECT_FALSE(ParseWav(c.bytes, &wav, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
