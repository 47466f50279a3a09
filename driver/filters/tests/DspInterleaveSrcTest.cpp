// The wave stream's format converter: the chain of each rate pair, the format checks and their messages, the
// factor-2 stage, the filter tables and allocation under pool failure.
#include "driver/core/tests/EngineFakes.h"
#include "driver/filters/DspInterleaveSrc.h"
#include "driver/filters/DspInterleaveSrcTables.h"
#include "driver/host/testing/HostTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace {

WAVEFORMATEXTENSIBLE Format(ULONG rate, WORD bits = 16, WORD channels = 2, WORD tag = WAVE_FORMAT_PCM)
{
    WAVEFORMATEXTENSIBLE f = {};
    f.Format.wFormatTag = tag;
    f.Format.nChannels = channels;
    f.Format.nSamplesPerSec = rate;
    f.Format.wBitsPerSample = bits;
    f.Format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.Format.nAvgBytesPerSec = rate * f.Format.nBlockAlign;
    return f;
}

class DspInterleaveSrcTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        src = New();
    }
    void TearDown() override
    {
        Delete(src);
        host::TakeDebugOutput();
        HostTest::TearDown();
    }
    // As the stream makes it: zeroed non-paged pool.
    static CDspInterleaveSrc* New()
    {
        void* memory = ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(CDspInterleaveSrc), kDspInterleaveSrcTag);
        RtlZeroMemory(memory, sizeof(CDspInterleaveSrc));
        return new (memory) CDspInterleaveSrc();
    }
    static void Delete(CDspInterleaveSrc*& converter)
    {
        if (!converter)
            return;
        converter->Free();
        ExFreePoolWithTag(converter, kDspInterleaveSrcTag);
        converter = nullptr;
    }
    std::string Describe(CDspInterleaveSrc* converter)
    {
        std::string text;
        for (ULONG i = 0; CRateStage* stage = converter->ChainStage(i); ++i) {
            if (!text.empty())
                text += " ";
            if (stage == converter->Split())
                text += "S";
            else
                text += std::string(stage == converter->X2()       ? "x2"
                                        : stage == converter->X4() ? "x4"
                                                                   : "F")
                    + (stage->IsUp() ? "+" : "-");
        }
        return text;
    }

    CDspInterleaveSrc* src = nullptr;
};

// Each stage of the chain must run in its direction: an input of exactly the given size (ASan sees an over-read)
// gives the expected number of outputs.
void ExpectStageRuns(CDspInterleaveSrc* converter, CRateStage* stage)
{
    ULONG inputs = 16, outputs = 0;
    if (stage == converter->X2())
        outputs = stage->IsUp() ? 32 : 8;
    else if (stage == converter->X4())
        outputs = stage->IsUp() ? 64 : 4;
    else {
        inputs = stage->IsUp() ? 147 : 160;
        outputs = stage->IsUp() ? 160 : 147;
    }
    std::vector<float> input(inputs, 0.25f);
    ULONG count = inputs;
    EXPECT_TRUE(stage->Process(0, input.data(), &count));
    EXPECT_EQ(count, inputs);
    EXPECT_EQ(stage->FillPosition(0), static_cast<LONG>(outputs));
}

TEST_F(DspInterleaveSrcTest, EachRatePairSelectsItsChain)
{
    struct Row
    {
        ULONG in, out;
        const char* chain;
    };
    // clang-format off
    const Row rows[] = {
        {44100, 44100, "S"},        {44100, 48000, "S F+"},      {44100, 88200, "S x2+"},
        {44100, 96000, "S F+ x2+"}, {44100, 176400, "S x4+"},    {44100, 192000, "S F+ x4+"},
        {48000, 44100, "S F-"},     {48000, 48000, "S"},         {48000, 88200, "S F- x2+"},
        {48000, 96000, "S x2+"},    {48000, 176400, "S F- x4+"}, {48000, 192000, "S x4+"},
        {88200, 44100, "S x2-"},    {88200, 48000, "S x2- F+"},  {88200, 88200, "S"},
        {88200, 96000, "S F+"},     {88200, 176400, "S x2+"},    {88200, 192000, "S F+ x2+"},
        {96000, 44100, "S x2- F-"}, {96000, 48000, "S x2-"},     {96000, 88200, "S F-"},
        {96000, 96000, "S"},        {96000, 176400, "S F- x2+"}, {96000, 192000, "S x2+"},
        {176400, 44100, "S x4-"},   {176400, 48000, "S x4- F+"}, {176400, 88200, "S x2-"},
        {176400, 96000, "S x2- F+"},{176400, 176400, "S"},       {176400, 192000, "S F+"},
        {192000, 44100, "S x4- F-"},{192000, 48000, "S x4-"},    {192000, 88200, "S x2- F-"},
        {192000, 96000, "S x2-"},   {192000, 176400, "S F-"},    {192000, 192000, "S"},
    };
    // clang-format on
    ASSERT_TRUE(src->Allocate());
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.in) + " -> " + std::to_string(row.out));
        ASSERT_TRUE(src->SetFormat(Format(row.in), Format(row.out)));
        EXPECT_EQ(Describe(src), row.chain);
        for (ULONG i = 1; CRateStage* stage = src->ChainStage(i); ++i)
            ExpectStageRuns(src, stage);
    }
    EXPECT_EQ(host::TakeDebugOutput(), "");
}

TEST_F(DspInterleaveSrcTest, RefusedFormatsLogTheirCheck)
{
    const std::string where = "CDspInterleaveSrc::SetFormat ";
    struct Row
    {
        const char* name;
        WAVEFORMATEXTENSIBLE in, out;
        std::string message;  // empty: refused without a message
    };
    const Row rows[] = {
        {"ADPCM input", Format(48000, 16, 2, 2), Format(48000), where + "Tag not PCM\n"},
        {"extensible ADPCM input", enginetest::Format(2, 48000, 16, 2), Format(48000), where + "Tag not PCM\n"},
        {"9 input channels", Format(48000, 16, 9), Format(48000, 16, 9),
         where + "InFormat.Format.nChannels > MAX_SOFTWARE_DSP_PROCESS_CHANNELS\n"},
        {"32 kHz input", Format(32000), Format(48000), where + "InFormat.Format.nSamplesPerSec not in List\n"},
        {"40-bit input", Format(48000, 40), Format(48000), where + "InFormat.Format.wBitsPerSample not in List\n"},
        {"ADPCM output", Format(48000), Format(48000, 16, 2, 2), where + "Output Tag not PCM\n"},
        {"channel counts differ", Format(48000, 16, 2), Format(48000, 16, 1),
         where + "Output OutFormat.Format.nChannels > MAX_SOFTWARE_DSP_PROCESS_CHANNELS\n"},
        {"22.05 kHz output", Format(48000), Format(22050), where + "OutFormat.Format.nSamplesPerSec not in List\n"},
        {"8-bit output", Format(48000), Format(48000, 8), ""},
    };
    ASSERT_TRUE(src->Allocate());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(src->SetFormat(row.in, row.out));
        EXPECT_EQ(host::TakeDebugOutput(), row.message);
    }
}

TEST_F(DspInterleaveSrcTest, ChannelConversionTakesFloatFormatsOnly)
{
    const std::string where = "CChannelConversion::SetFormat ";
    struct Row
    {
        const char* name;
        WAVEFORMATEXTENSIBLE in, out;
        std::string message;
    };
    const WAVEFORMATEXTENSIBLE f = Format(48000, 32, 2, WAVE_FORMAT_IEEE_FLOAT);
    const Row rows[] = {
        {"PCM input", Format(48000), f, where + "Tag not WAVE_FORMAT_IEEE_FLOAT\n"},
        {"PCM output", f, enginetest::Format(2, 48000, 32, WAVE_FORMAT_PCM),
         where + "Output Tag not WAVE_FORMAT_IEEE_FLOAT\n"},
        {"9 output channels", f, Format(48000, 32, 9, WAVE_FORMAT_IEEE_FLOAT),
         where + "InFormat.Format.nChannels > MAX_SOFTWARE_DSP_PROCESS_CHANNELS\n"},
    };
    CChannelConversion conversion = {};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(conversion.SetFormat(row.in, row.out));
        EXPECT_EQ(host::TakeDebugOutput(), row.message);
    }
    EXPECT_TRUE(conversion.SetFormat(f, enginetest::Format(2, 44100, 32, WAVE_FORMAT_IEEE_FLOAT)));
    EXPECT_TRUE(conversion.Allocate());
    EXPECT_FALSE(conversion.Allocate());
}

TEST_F(DspInterleaveSrcTest, SplitStageHandsOnFloatCounterparts)
{
    ASSERT_TRUE(src->Allocate());
    const WAVEFORMATEXTENSIBLE in = enginetest::Format(2, 48000, 24, WAVE_FORMAT_PCM);
    ASSERT_TRUE(src->SetFormat(in, Format(44100)));
    const WAVEFORMATEXTENSIBLE& copy = src->Split()->ChannelConversion()->InputFormat();
    EXPECT_EQ(copy.Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
    EXPECT_EQ(DspFormatTag(copy), WAVE_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(copy.Format.wBitsPerSample, 32);
    EXPECT_EQ(copy.Samples.wValidBitsPerSample, 32);
    EXPECT_EQ(copy.Format.nBlockAlign, 8);
    EXPECT_EQ(copy.Format.nAvgBytesPerSec, 384000u);
    EXPECT_EQ(copy.dwChannelMask, 3u);
    const WAVEFORMATEXTENSIBLE& out = src->Split()->ChannelConversion()->OutputFormat();
    EXPECT_EQ(out.Format.wFormatTag, WAVE_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(out.Format.wBitsPerSample, 32);
    EXPECT_EQ(out.Format.nAvgBytesPerSec, 44100u * 8);
    // The converter keeps the formats as given.
    EXPECT_EQ(src->InputFormat().Format.wBitsPerSample, 24);
}

TEST_F(DspInterleaveSrcTest, FactorTwoUpScalesAndStopsWhenFull)
{
    ASSERT_TRUE(src->Allocate());
    ASSERT_TRUE(src->SetFormat(Format(48000), Format(96000)));
    CRateStage* x2 = src->X2();
    std::vector<float> impulse(100, 0.0f);
    impulse[0] = 1.0f;
    ULONG count = 100;
    ASSERT_TRUE(x2->Process(0, impulse.data(), &count));
    EXPECT_EQ(count, 100u);
    ASSERT_EQ(x2->FillPosition(0), 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_FLOAT_EQ(x2->Output(0)[i], i < kSrcX2Taps ? 2.0f * g_srcLowpassX2[i] : 0.0f) << "output " << i;

    // Leave 150 places free: 75 inputs fit.
    std::vector<float> more((kSrcStageCapacity - 150 - 200) / 2, 0.5f);
    count = static_cast<ULONG>(more.size());
    ASSERT_TRUE(x2->Process(0, more.data(), &count));
    ASSERT_EQ(x2->FillPosition(0), kSrcStageCapacity - 150);
    count = 100;
    ASSERT_TRUE(x2->Process(0, impulse.data(), &count));
    EXPECT_EQ(count, 75u);
    EXPECT_EQ(x2->FillPosition(0), kSrcStageCapacity);
    EXPECT_FALSE(src->Split()->Process(0, impulse.data(), &count));
}

TEST_F(DspInterleaveSrcTest, FormatChangeUnderSpinLockAllocatesNothing)
{
    ASSERT_TRUE(src->Allocate());
    EXPECT_FALSE(src->Allocate());
    KSPIN_LOCK lock = 0;
    KeInitializeSpinLock(&lock);
    const size_t blocks = host::PoolBlockCount();
    KIRQL irql;
    KeAcquireSpinLock(&lock, &irql);
    EXPECT_TRUE(src->SetFormat(Format(44100), Format(192000)));
    src->Reset();
    KeReleaseSpinLock(&lock, irql);
    EXPECT_EQ(host::PoolBlockCount(), blocks);
}

// A failure at any allocation of Allocate leaves a converter that Free takes apart without touching what was
// never allocated (the fault: Free released every per-channel block, null ones included).
TEST_F(DspInterleaveSrcTest, FreeAfterEveryPartialAllocate)
{
    Delete(src);
    for (size_t n = 0;; ++n) {
        SCOPED_TRACE("allocations allowed: " + std::to_string(n));
        const size_t blocks = host::PoolBlockCount();
        CDspInterleaveSrc* converter = New();
        host::PoolFailAfter(n);
        const bool allocated = converter->Allocate();
        host::PoolFailAfter(SIZE_MAX);
        Delete(converter);
        ASSERT_EQ(host::PoolBlockCount(), blocks);
        if (allocated) {
            EXPECT_GT(n, 100u);
            break;
        }
        ASSERT_LT(n, 1000u);
    }
}

TEST(DspSrcCoefficients, MeetTheirDesign)
{
    struct Lowpass
    {
        const float* taps;
        int count;
        float centre;
    };
    for (const Lowpass& l :
         {Lowpass{g_srcLowpassX2, kSrcX2Taps, 0.456936f}, Lowpass{g_srcLowpassX4, kSrcX4Taps, 0.248206f}}) {
        SCOPED_TRACE(l.count);
        double sum = 0;
        for (int i = 0; i < l.count; ++i) {
            EXPECT_EQ(l.taps[i], l.taps[l.count - 1 - i]);
            sum += l.taps[i];
        }
        EXPECT_NEAR(l.taps[l.count / 2], l.centre, 5e-7);
        EXPECT_NEAR(sum, 1.001, 5e-4);
        EXPECT_GT(std::fabs(sum - 1.0), 5e-4);
    }
    auto rowSum = [](const float* row, int taps) {
        double sum = 0;
        for (int i = 0; i < taps; ++i)
            sum += row[i];
        return sum;
    };
    for (int p = 0; p < kSrc44To48Phases; ++p)
        ASSERT_NEAR(rowSum(g_src44To48[p], kSrc44To48Taps), 1.0, 1e-6) << "row " << p;
    for (int p = 0; p < kSrc48To44Phases; ++p)
        ASSERT_NEAR(rowSum(g_src48To44[p], kSrc48To44Taps), 1.0, 1e-6) << "row " << p;
    for (int k = 0; k < kSrc44To48Taps; ++k)
        EXPECT_EQ(g_src44To48[0][k], k == 10 ? 1.0f : 0.0f);
    EXPECT_NEAR(g_src44To48[1][0], 0.0, 5e-7);
    EXPECT_TRUE(std::signbit(g_src44To48[1][0]));
    EXPECT_NEAR(g_src44To48[1][1], 0.000004, 5e-7);
    EXPECT_NEAR(g_src44To48[1][2], -0.000019, 5e-7);
    EXPECT_NEAR(g_src44To48[1][10], 0.999934, 5e-7);
    int peak = 0;
    for (int k = 1; k < kSrc48To44Taps; ++k)
        if (g_src48To44[0][k] > g_src48To44[0][peak])
            peak = k;
    EXPECT_EQ(peak, 11);
    EXPECT_NEAR(g_src48To44[0][11], 0.927283, 5e-7);
}

}  // namespace
