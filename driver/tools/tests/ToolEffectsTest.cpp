// The tool on the effects headset, run as a process: the nodes it lists, the settings it takes, and what the
// device receives of an 8-channel stream against the same input run here through the driver's own render path
// (the effect controls in the engine's order, the engine's conversions and limiter, the channel cut).
#include "driver/effects/UpDownMix.h"
#include "driver/effects/tests/StereoRenderPath.h"
#include "driver/host/testing/HostTest.h"
#include "driver/tools/WavFile.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

constexpr ULONG kRate = 48000;
constexpr USHORT kChannels = 8;
constexpr ULONG kTransferFrames = 240;  // the wave stream's 5 ms transfers
constexpr ULONG kPrefillFrames = 3 * kTransferFrames;

std::string Slurp(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<uint8_t> PcmFormat(uint16_t channels)
{
    return k4210tool::PcmFormatRecord(channels, kRate, 16);
}

// 8-channel frames of a signal function (channel, frame) in full-scale units.
std::vector<SHORT> Signal(size_t frames, const std::function<double(int, size_t)>& signal)
{
    std::vector<SHORT> samples(frames * kChannels);
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < kChannels; ++c)
            samples[f * kChannels + c] =
                static_cast<SHORT>(std::lround(std::max(-1.0, std::min(32767.0 / 32768, signal(c, f))) * 32768));
    return samples;
}

class ToolEffectsTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        char pattern[] = "/tmp/k4210tool-fx-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + m_dir + "'").c_str());
        HostTest::TearDown();
    }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    int Run(const std::string& arguments, std::string* out = nullptr)
    {
        const std::string command = std::string("'") + K4210TOOL_PATH + "' " + arguments
            + " --fast --device velmaro-fx >'" + Path("stdout.txt") + "' 2>'" + Path("stderr.txt") + "'";
        const int status = std::system(command.c_str());
        if (out)
            *out = Slurp(Path("stdout.txt"));
        EXPECT_EQ(Slurp(Path("stderr.txt")), "");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The device's stereo frames for the input, played with the switches.
    std::vector<SHORT> Play(const std::vector<SHORT>& input, const std::string& switches)
    {
        std::vector<uint8_t> data(input.size() * 2);
        std::memcpy(data.data(), input.data(), data.size());
        const std::vector<uint8_t> wav = k4210tool::BuildWav(PcmFormat(kChannels), data);
        std::ofstream(Path("in.wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        EXPECT_EQ(Run("play '" + Path("in.wav") + "' --device-out '" + Path("out.wav") + "'"
                      + (switches.empty() ? "" : " --switch " + switches)),
                  0);
        const std::string bytes = Slurp(Path("out.wav"));
        k4210tool::WavFile out;
        std::string error;
        EXPECT_TRUE(k4210tool::ParseWav(std::vector<uint8_t>(bytes.begin(), bytes.end()), &out, &error)) << error;
        EXPECT_EQ(out.format, PcmFormat(2));
        std::vector<SHORT> frames(out.data.size() / 2);
        std::memcpy(frames.data(), out.data.data(), frames.size() * 2);
        return frames;
    }

    // The input after the prefill's silence through the render path here: the stereo frames.
    std::vector<SHORT> Reference(const std::vector<SHORT>& input, bool surround, bool headphone)
    {
        std::vector<SHORT> stream(kPrefillFrames * kChannels, 0);
        stream.insert(stream.end(), input.begin(), input.end());
        WAVEFORMATEXTENSIBLE format = {};
        format.Format.wFormatTag = WAVE_FORMAT_PCM;
        format.Format.nChannels = kChannels;
        format.Format.nSamplesPerSec = kRate;
        format.Format.wBitsPerSample = 16;
        format.Format.nBlockAlign = 2 * kChannels;
        format.Format.nAvgBytesPerSec = kRate * 2 * kChannels;
        dsppath::CStereoRenderPath path(format, true, surround, headphone);
        std::vector<SHORT> out;
        for (size_t at = 0; at < stream.size(); at += kTransferFrames * kChannels) {
            const size_t frames = std::min<size_t>(kTransferFrames, (stream.size() - at) / kChannels);
            std::vector<SHORT> transfer(stream.begin() + at, stream.begin() + at + frames * kChannels);
            path.Run(reinterpret_cast<PUCHAR>(transfer.data()), static_cast<ULONG>(frames));
            out.insert(out.end(), transfer.begin(), transfer.begin() + 2 * frames);
        }
        return out;
    }

    std::string m_dir;
};

TEST_F(ToolEffectsTest, ListShowsTheEffectNodesAndTheEightChannelRangeAndSetReadsBack)
{
    std::string out;
    ASSERT_EQ(Run("list", &out), 0);
    EXPECT_NE(out.find("name {ac02e636-cb62-42ef-a97c-5f4c1cfdec13}"), std::string::npos) << out;
    EXPECT_NE(out.find("name {c7600b33-1aa6-4383-918d-30d848bbad3e}"), std::string::npos);
    EXPECT_NE(out.find("KSDATAFORMAT_SUBTYPE_PCM, up to 8 channels, 16..16 bits, 48000..48000 Hz"), std::string::npos);
    const std::pair<const char*, const char*> sets[] = {{"surround on", "surround on\n"},
                                                        {"headphone off", "headphone off\n"},
                                                        {"room 2", "room 2\n"},
                                                        {"variant 1", "variant 1\n"}};
    for (const auto& s : sets) {
        ASSERT_EQ(Run(std::string("set ") + s.first, &out), 0) << s.first;
        EXPECT_EQ(out, s.second);
    }
}

TEST_F(ToolEffectsTest, SurroundOnTheDeviceGetsTheRenderPathsStereo)
{
    const std::vector<SHORT> input = Signal(kRate / 2, [](int c, size_t f) {
        return 0.2 * std::sin(0.013 * (c + 1) * static_cast<double>(f)) + 0.05 * std::sin(0.0007 * f * c);
    });
    const std::vector<SHORT> device = Play(input, "surround:on@0");
    const std::vector<SHORT> reference = Reference(input, true, false);
    ASSERT_GE(device.size(), reference.size());
    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_EQ(device[i], reference[i]) << "frame " << i / 2 << " channel " << i % 2;
}

TEST_F(ToolEffectsTest, AFoldFarAboveFullScaleIsLimitedAndAQuietOneArrivesAsThePlainFold)
{
    // Every channel at full scale in phase: the plain fold reaches about four times full scale.
    const std::vector<SHORT> loud =
        Signal(kRate / 2, [](int, size_t f) { return 0.99 * std::sin(0.02 * static_cast<double>(f)); });
    const std::vector<SHORT> limited = Play(loud, "");
    // Peaks reach full scale but never stay there: a clipped fold would hold the rail for many frames.
    size_t flat = 0;
    int peak = 0;
    for (size_t i = 2; i < limited.size(); ++i) {
        const bool railed = limited[i] >= 32767 || limited[i] <= -32768;
        flat += railed && limited[i] == limited[i - 2];
        peak = std::max(peak, std::abs(static_cast<int>(limited[i])));
    }
    EXPECT_EQ(flat, 0u) << "the fold is clipped, not limited";
    EXPECT_GT(peak, 30000);

    // Quiet: each limiter a pure delay (256 frames each: the two controls' bypass limiters and the engine's).
    const std::vector<SHORT> quiet =
        Signal(kRate / 2, [](int c, size_t f) { return 0.01 * std::sin(0.01 * (c + 1) * static_cast<double>(f)); });
    const std::vector<SHORT> device = Play(quiet, "");
    const size_t delay = kPrefillFrames + 3 * 256;
    for (size_t f = 0; f + delay < device.size() / 2 && f < quiet.size() / kChannels; ++f) {
        float planes[8][1];
        float* table[8];
        for (int c = 0; c < 8; ++c) {
            planes[c][0] = quiet[f * kChannels + c] / 32768.0f;
            table[c] = planes[c];
        }
        CUpDownMix(table, 8, 2, 1, true);
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_NEAR(device[2 * (f + delay) + ch], planes[ch][0] * 32768.0f, 1.0f) << "frame " << f;
    }
}

TEST_F(ToolEffectsTest, ASurroundSwitchFadesTheBypassOutAndTheNetworkIn)
{
    const std::vector<SHORT> input =
        Signal(kRate / 2, [](int c, size_t f) { return 0.25 * std::sin(0.011 * (c + 2) * static_cast<double>(f)); });
    const std::vector<SHORT> device = Play(input, "surround:on@0.25");
    const std::vector<SHORT> bypass = Reference(input, false, false);
    const std::vector<SHORT> effect = Reference(input, true, false);
    // The fade's first frame is the bypass whole; the next differs.
    size_t start = 0;
    while (start + 1 < bypass.size() / 2 && std::abs(device[2 * (start + 1)] - bypass[2 * (start + 1)]) <= 1)
        ++start;
    ASSERT_GT(start, kRate / 8);
    ASSERT_LT(start + 2 * 96, bypass.size() / 2);
    const float divisor = 95.0f;
    for (size_t i = 0; i < 2 * 96; ++i)
        for (int ch = 0; ch < 2; ++ch) {
            const size_t at = 2 * (start + i) + ch;
            const float expected = i < 96 ? bypass[at] * (1.0f - i / divisor) : effect[at] * ((i - 96.0f) / divisor);
            ASSERT_NEAR(device[at], expected, 1.5f) << "fade frame " << i << " channel " << ch;
        }
    for (size_t at = 2 * (start + 192); at < effect.size(); ++at)
        ASSERT_NEAR(device[at], effect[at], 1.0f) << "after the fade, frame " << at / 2;
}

}  // namespace
