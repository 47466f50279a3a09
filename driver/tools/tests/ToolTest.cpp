// The k4210tool program itself, run as a process on files in a fresh folder: play bit-exact after the prefill,
// real time and free run alike, capture of the device's sine, the list against its golden file, and the WAV
// files it refuses.
#include "driver/host/usb/SimUsbDevice.h"
#include "driver/tools/WavFile.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct RunResult
{
    int exitCode;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void Spit(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::vector<uint8_t> Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    const uint16_t block = static_cast<uint16_t>(channels * bits / 8 ? channels * bits / 8 : 1);
    const uint32_t byteRate = rate * block;
    std::vector<uint8_t> format(18, 0);
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            format[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put(0, tag, 2);
    put(2, channels, 2);
    put(4, rate, 4);
    put(8, byteRate, 4);
    put(12, block, 2);
    put(14, bits, 2);
    return format;
}

// Stereo 16-bit samples that differ in every frame, so that any shift or drop shows.
std::vector<uint8_t> Samples(size_t frames)
{
    std::vector<uint8_t> data(frames * 4);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 37 + i / 4096 + 1);
    return data;
}

class ToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/k4210tool-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    RunResult Run(const std::string& arguments)
    {
        const std::string out = Path("stdout.txt");
        const std::string err = Path("stderr.txt");
        const std::string command =
            std::string("'") + K4210TOOL_PATH + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
        int status = std::system(command.c_str());
        RunResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = Slurp(out);
        result.err = Slurp(err);
        return result;
    }

    // Plays the file and answers the OUT endpoint's recording (its data chunk).
    std::vector<uint8_t> Play(const std::vector<uint8_t>& data, const char* mode)
    {
        Spit(Path("in.wav"), k4210tool::BuildWav(Format(1, 2, 48000, 16), data));
        std::remove(Path("out.wav").c_str());
        RunResult result = Run("play '" + Path("in.wav") + "' --device-out '" + Path("out.wav") + "' " + mode);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        std::string bytes = Slurp(Path("out.wav"));
        k4210tool::WavFile wav;
        std::string error;
        EXPECT_TRUE(k4210tool::ParseWav(std::vector<uint8_t>(bytes.begin(), bytes.end()), &wav, &error)) << error;
        EXPECT_EQ(wav.format, Format(1, 2, 48000, 16));
        return wav.data;
    }

    std::string m_dir;
};

TEST_F(ToolTest, PlayGivesThePrefillsSilenceThenTheFileByteForByte)
{
    const std::vector<uint8_t> data = Samples(48000 / 2 + 77);  // not a whole number of transfers
    std::vector<uint8_t> recording = Play(data, "--fast");
    const size_t prefill = 2880;  // 3 transfers of 5 ms
    ASSERT_GE(recording.size(), prefill + data.size());
    EXPECT_EQ(std::vector<uint8_t>(recording.begin(), recording.begin() + prefill), std::vector<uint8_t>(prefill, 0));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), recording.begin() + prefill)) << "the play is not bit-exact";
}

TEST_F(ToolTest, RealTimeAndFreeRunningRecordingsAreIdentical)
{
    const std::vector<uint8_t> data = Samples(2 * 48000);
    std::vector<uint8_t> fast = Play(data, "--fast");
    std::vector<uint8_t> realTime = Play(data, "");
    ASSERT_GE(fast.size(), 2880 + data.size());
    EXPECT_TRUE(fast == realTime) << "sizes " << fast.size() << " and " << realTime.size();
}

TEST_F(ToolTest, CaptureHoldsTheDevicesSineFromTheInEndpointsFirstFrame)
{
    RunResult result = Run("capture '" + Path("mic.wav") + "' --seconds 1 --fast");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string bytes = Slurp(Path("mic.wav"));
    k4210tool::WavFile wav;
    std::string error;
    ASSERT_TRUE(k4210tool::ParseWav(std::vector<uint8_t>(bytes.begin(), bytes.end()), &wav, &error)) << error;
    ASSERT_EQ(wav.Channels(), 1);
    ASSERT_EQ(wav.SampleRate(), 48000u);
    ASSERT_EQ(wav.BitsPerSample(), 16);
    ASSERT_EQ(wav.data.size(), 96000u);
    host::SimSignal signal;  // the headset's microphone: a 1 kHz sine at half scale, mono 16-bit
    for (size_t frame = 0; frame < wav.data.size() / 2; ++frame) {
        auto sample = static_cast<int16_t>(wav.data[2 * frame] | wav.data[2 * frame + 1] << 8);
        ASSERT_EQ(sample, host::SimSignalSample(signal, frame, 0)) << "frame " << frame;
    }
}

TEST_F(ToolTest, ListShowsTheFiltersAndInterfacesAsTheGoldenFile)
{
    RunResult result = Run("list");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* expected : {"filter GlobalTopo\n", "filter HPOut00Wave\n", "filter MicIn00Wave\n",
                                 "interface enumeration: enabled\n", "interface ASIO: disabled\n"})
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected;
    EXPECT_EQ(result.out, Slurp(TOOL_TESTS_DIR "/list.golden"));
}

TEST_F(ToolTest, WavFilesTheDeviceCannotTakeAreRefusedWithOneMessageAndNoOutput)
{
    const std::vector<uint8_t> good = k4210tool::BuildWav(Format(1, 2, 48000, 16), Samples(480));
    std::vector<uint8_t> truncated(good.begin(), good.end() - 100);
    std::vector<uint8_t> pastEnd = good;
    pastEnd[40] = 0xFF;  // the data chunk's size, past the end of the file
    pastEnd[41] = 0xFF;
    struct Case
    {
        const char* name;
        bool create;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"missing", false, {}, "cannot read"},
        {"empty", true, {}, "empty"},
        {"truncated", true, truncated, "truncated"},
        {"data past the end", true, pastEnd, "past the end"},
        {"8-bit", true, k4210tool::BuildWav(Format(1, 2, 48000, 8), std::vector<uint8_t>(960, 0x80)), "not offered"},
        {"ADPCM", true, k4210tool::BuildWav(Format(2, 2, 48000, 4), std::vector<uint8_t>(960, 0)), "not offered"},
        {"6 channels", true, k4210tool::BuildWav(Format(1, 6, 48000, 16), std::vector<uint8_t>(1152, 0)),
         "not offered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = Path("bad.wav");
        std::remove(in.c_str());
        if (c.create)
            Spit(in, c.bytes);
        RunResult result = Run("play '" + in + "' --device-out '" + Path("bad-out.wav") + "' --fast");
        EXPECT_NE(result.exitCode, 0);
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(Exists(Path("bad-out.wav")));
        EXPECT_FALSE(Exists(Path("bad-out.wav.part")));
    }
}

}  // namespace
