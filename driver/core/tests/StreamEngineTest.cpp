// CStreamEngine: block processing, conversions, formats, endpoint types and names.
#include "driver/core/StreamEngine.h"
#include "driver/core/tests/EngineFakes.h"
#include "driver/host/testing/HostTest.h"

#include <xmmintrin.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace enginetest;

namespace {

class StreamEngineTest : public host::HostTest
{
protected:
    void TearDown() override
    {
        if (m_engine)
            m_engine->Release();
        for (IUnknown* object : m_objects)
            object->Release();
        host::HostTest::TearDown();
    }

    CStreamEngine* NewEngine(ULONG capture = 0)
    {
        m_engine = Make<CStreamEngine>(nullptr, 1);
        EXPECT_EQ(STATUS_SUCCESS, m_engine->Init(capture));
        return m_engine;
    }
    // An engine running format with one processor.
    CRecordingProcessor* Running(const WAVEFORMATEXTENSIBLE& format)
    {
        NewEngine();
        EXPECT_EQ(STATUS_SUCCESS, m_engine->AllocateScratch());
        EXPECT_EQ(STATUS_SUCCESS, m_engine->AddFormat(&format));
        m_engine->SetCurrentFormat(format);
        auto* processor = Keep(Make<CRecordingProcessor>(40));
        EXPECT_EQ(STATUS_SUCCESS, m_engine->AddControl(processor));
        return processor;
    }
    template <typename T>
    T* Keep(T* object)
    {
        m_objects.push_back(static_cast<IAudioObject*>(object));
        return object;
    }

    CStreamEngine* m_engine = nullptr;
    std::vector<IUnknown*> m_objects;
};

TEST_F(StreamEngineTest, LongBufferGoesInChunksOf512AndRoundTripsUnchanged)
{
    CRecordingProcessor* processor = Running(Format(2, 48000, 16));
    std::vector<int16_t> samples(2000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i * 37 - 30000);
    std::vector<int16_t> original = samples;

    ASSERT_EQ(STATUS_SUCCESS, m_engine->ProcessBuffer(samples.data(), 4000));
    EXPECT_EQ((std::vector<ULONG>{512, 488}), processor->chunks);
    // PCM reaches processors as channel buffers, never as the interleaved data.
    EXPECT_NE(static_cast<PVOID>(samples.data()), processor->dataSeen[0]);
    EXPECT_NE(static_cast<PVOID>(samples.data() + 1024), processor->dataSeen[1]);
    EXPECT_EQ(original, samples);
}

TEST_F(StreamEngineTest, LengthNotWholeFramesFailsAndLeavesDataUntouched)
{
    CRecordingProcessor* processor = Running(Format(2, 48000, 16));
    std::vector<uint8_t> bytes(1001, 0x5A);
    EXPECT_EQ(STATUS_UNSUCCESSFUL, m_engine->ProcessBuffer(bytes.data(), 1001));
    EXPECT_EQ(STATUS_UNSUCCESSFUL, m_engine->ProcessBufferUnlocked(bytes.data(), 1001));
    EXPECT_TRUE(processor->chunks.empty());
    EXPECT_EQ(std::vector<uint8_t>(1001, 0x5A), bytes);
}

TEST_F(StreamEngineTest, ConversionsScaleRoundTripAndSaturate)
{
    struct Case
    {
        USHORT bits;
        int32_t sample;
        float gain;
        float seen;      // what the processor reads
        int32_t result;  // what comes back
    } cases[] = {
        {16, 16384, 1.0f, 0.5f, 16384},
        {16, -32768, 1.0f, -1.0f, -32768},
        {16, 20000, 2.0f, 20000 / 32768.0f, 32767},
        {16, -20000, 2.0f, -20000 / 32768.0f, -32768},
        {16, 3, 0.5f, 3 / 32768.0f, 1},  // toward zero
        {24, 0x400000, 1.0f, 0.5f, 0x400000},
        {24, -0x123456, 1.0f, -0x123456 / 8388608.0f, -0x123456},
        {24, 0x600000, 2.0f, 0.75f, 0x7FFFFF},
        {24, -0x600000, 2.0f, -0.75f, -0x800000},
        {32, 0x40000000, 1.0f, 0.5f, 0x40000000},
        {32, 0x60000000, 2.0f, 0.75f, 0x7FFFFFFF},
        {32, -0x60000000, 2.0f, -0.75f, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, sample " << c.sample << ", gain " << c.gain);
        CRecordingProcessor* processor = Running(Format(1, 48000, c.bits));
        processor->gain = c.gain;
        uint8_t frame[4] = {};
        ULONG bytes = c.bits / 8;
        memcpy(frame, &c.sample, bytes);  // little-endian: the low bytes
        ASSERT_EQ(STATUS_SUCCESS, m_engine->ProcessBuffer(frame, bytes));
        EXPECT_FLOAT_EQ(c.seen, processor->firstSample);
        int32_t result = 0;
        memcpy(&result, frame, bytes);
        if (bytes < 4)
            result = static_cast<int32_t>(static_cast<uint32_t>(result) << (32 - 8 * bytes)) >> (32 - 8 * bytes);
        EXPECT_EQ(c.result, result);
        m_engine->Release();
        m_engine = nullptr;
    }
}

TEST_F(StreamEngineTest, FloatStreamGivesProcessorsTheInterleavedBuffer)
{
    CRecordingProcessor* processor = Running(Format(2, 48000, 32, WAVE_FORMAT_IEEE_FLOAT));
    std::vector<float> samples(2 * 600, 0.25f);
    ASSERT_EQ(STATUS_SUCCESS, m_engine->ProcessBuffer(samples.data(), 2 * 600 * 4));
    ASSERT_EQ((std::vector<ULONG>{512, 88}), processor->chunks);
    EXPECT_EQ(static_cast<PVOID>(samples.data()), processor->dataSeen[0]);
    EXPECT_EQ(static_cast<PVOID>(samples.data() + 1024), processor->dataSeen[1]);
}

TEST_F(StreamEngineTest, BlocksTheBuffersCannotHoldPassThrough)
{
    // Ten channels would overrun the eight channel buffers; a short block align would overrun the data.
    WAVEFORMATEXTENSIBLE tenChannels = Format(10, 48000, 16);
    WAVEFORMATEXTENSIBLE shortAlign = Format(2, 48000, 16);
    shortAlign.Format.nBlockAlign = 2;
    for (const WAVEFORMATEXTENSIBLE& format : {tenChannels, shortAlign}) {
        SCOPED_TRACE(testing::Message() << format.Format.nChannels << " channels");
        CRecordingProcessor* processor = Running(format);
        std::vector<int16_t> samples(10 * 64, 1234);
        ASSERT_EQ(STATUS_SUCCESS, m_engine->ProcessBuffer(samples.data(), 64 * format.Format.nBlockAlign));
        EXPECT_TRUE(processor->chunks.empty());
        EXPECT_EQ(std::vector<int16_t>(10 * 64, 1234), samples);
        m_engine->Release();
        m_engine = nullptr;
    }
}

TEST_F(StreamEngineTest, UnlockedProcessingWithoutProcessorsConvertsNothing)
{
    NewEngine();
    WAVEFORMATEXTENSIBLE format = Format(2, 48000, 24);
    ASSERT_EQ(STATUS_SUCCESS, m_engine->AddFormat(&format));
    m_engine->SetCurrentFormat(format);
    // No scratch either: nothing may be touched.
    std::vector<uint8_t> bytes(600, 0x7F);
    EXPECT_EQ(STATUS_SUCCESS, m_engine->ProcessBufferUnlocked(bytes.data(), 600));
    EXPECT_EQ(STATUS_SUCCESS, m_engine->ProcessBuffer(bytes.data(), 600));
    EXPECT_EQ(std::vector<uint8_t>(600, 0x7F), bytes);
}

// The processing entry points run at DISPATCH_LEVEL: a block handed to them from paged pool is a violation
// (any pointer into the block, as a ring position is), one from non-paged pool or outside the pool is not.
TEST_F(StreamEngineTest, ProcessingEntryPointsReportPagedBuffers)
{
    Running(Format(2, 48000, 16));
    const ULONG bytes = 64 * 4;
    auto* paged = static_cast<PUCHAR>(ExAllocatePoolWithTag(PagedPool, 2 * bytes, 'tseT'));
    auto* resident = static_cast<PUCHAR>(ExAllocatePoolWithTag(NonPagedPoolNx, bytes, 'tseT'));
    std::memset(paged, 0, 2 * bytes);
    std::memset(resident, 0, bytes);
    std::vector<UCHAR> foreign(bytes);
    struct Case
    {
        const char* where;
        NTSTATUS (CStreamEngine::*call)(PVOID, ULONG);
    };
    const Case cases[] = {
        {"ProcessBuffer", &CStreamEngine::ProcessBuffer},
        {"ProcessBufferUnlocked", &CStreamEngine::ProcessBufferUnlocked},
        {"RunListB", &CStreamEngine::RunListB},
        {"RunListC", &CStreamEngine::RunListC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        (m_engine->*c.call)(resident, bytes);
        (m_engine->*c.call)(foreign.data(), bytes);
        EXPECT_TRUE(host::TakeViolations().empty());
        (m_engine->*c.call)(paged + bytes, bytes);
        // The entry point reports first; the stages it hands the block to may report it again.
        const std::vector<std::string> violations = host::TakeViolations();
        ASSERT_FALSE(violations.empty());
        EXPECT_EQ(violations[0], std::string("paged buffer in the data path: ") + c.where);
    }
    ExFreePoolWithTag(paged, 'tseT');
    ExFreePoolWithTag(resident, 'tseT');
}

TEST_F(StreamEngineTest, FloatingPointControlWordIsRestoredOnEveryExit)
{
    const unsigned kRoundTowardZero = 0x6000;
    const unsigned kFlushToZero = 0x8000;
    struct Case
    {
        const char* name;
        USHORT tag;
        NTSTATUS status;
        bool unlocked;
    } cases[] = {
        {"pcm", WAVE_FORMAT_PCM, STATUS_SUCCESS, false},
        {"pcm failing", WAVE_FORMAT_PCM, STATUS_DEVICE_BUSY, false},
        {"float", WAVE_FORMAT_IEEE_FLOAT, STATUS_SUCCESS, false},
        {"float failing, unlocked", WAVE_FORMAT_IEEE_FLOAT, STATUS_DEVICE_BUSY, true},
        {"pcm, unlocked", WAVE_FORMAT_PCM, STATUS_SUCCESS, true},
    };
    unsigned saved = _mm_getcsr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingProcessor* processor = Running(Format(2, 48000, 32, c.tag));
        processor->processStatus = c.status;
        unsigned caller = (saved & ~(kRoundTowardZero | kFlushToZero)) | kRoundTowardZero;
        _mm_setcsr(caller);
        std::vector<int32_t> samples(2 * 1000);
        NTSTATUS status = c.unlocked ? m_engine->ProcessBufferUnlocked(samples.data(), 8000)
                                     : m_engine->ProcessBuffer(samples.data(), 8000);
        unsigned after = _mm_getcsr();
        _mm_setcsr(saved);
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(caller, after);
        ASSERT_FALSE(processor->controlWords.empty());
        // The first failure ends the processing.
        EXPECT_EQ(NT_SUCCESS(c.status) ? 2u : 1u, processor->controlWords.size());
        EXPECT_EQ(kFlushToZero, processor->controlWords[0] & (kFlushToZero | kRoundTowardZero));
        m_engine->Release();
        m_engine = nullptr;
    }
}

TEST_F(StreamEngineTest, StereoOnlyEndpointsOfferTheTwoChannelFormats)
{
    struct Case
    {
        ULONG capture;
        ULONG pinKind;
        ULONG count;
    } cases[] = {
        {0, EndpointTypeHeadphones, 2},
        {0, EndpointTypeSpdif, 2},
        {0, EndpointTypeHeadset, 2},
        {0, EndpointTypeFrontHeadphones, 2},
        {0, 1, 3},
        {1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "capture " << c.capture << ", pin kind " << c.pinKind);
        NewEngine(c.capture);
        ULONG kind = c.capture ? AudioObjectKindInputTerminal : AudioObjectKindOutputTerminal;
        ASSERT_EQ(STATUS_SUCCESS, m_engine->AddControl(Keep(Make<CFakeTerminal>(7, kind, c.pinKind))));
        WAVEFORMATEXTENSIBLE formats[] = {Format(2, 48000, 16), Format(6, 48000, 16), Format(2, 96000, 24)};
        for (const auto& format : formats)
            ASSERT_EQ(STATUS_SUCCESS, m_engine->AddFormat(&format));
        ASSERT_EQ(c.count, m_engine->GetFormatCount());
        WAVEFORMATEXTENSIBLE out;
        ASSERT_EQ(STATUS_SUCCESS, m_engine->GetFormat(1, &out));
        EXPECT_EQ(0, memcmp(&out, &formats[c.count == 2 ? 2 : 1], sizeof(out)));
        EXPECT_EQ(STATUS_INVALID_PARAMETER, m_engine->GetFormat(c.count, &out));
        m_engine->Release();
        m_engine = nullptr;
    }
}

TEST_F(StreamEngineTest, EndpointTypeFollowsTheTerminals)
{
    struct Terminal
    {
        ULONG kind;
        ULONG pinKind;
    };
    struct Case
    {
        const char* name;
        ULONG capture;
        std::vector<Terminal> terminals;
        ULONG type;
    } cases[] = {
        {"render, last output terminal wins", 0, {{1, 1}, {1, 2}, {0, 5}}, 2},
        {"render, type control decides", 0, {{1, 1}, {13, 14}, {1, 2}}, 14},
        {"render, nothing", 0, {{0, 5}}, 0},
        {"capture, one microphone", 1, {{0, 0}, {0, 7}}, 7},
        {"capture, microphone and line", 1, {{0, 7}, {0, 6}}, 18},
        // Two input terminals with a pin kind always make 18, S/PDIF first or not.
        {"capture, S/PDIF then microphone", 1, {{0, 3}, {0, 7}}, 18},
        {"capture, S/PDIF only", 1, {{0, 3}, {1, 7}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewEngine(c.capture);
        ULONG id = 1;
        for (const Terminal& t : c.terminals) {
            IAudioObject* object = t.kind == AudioObjectKindTerminalType
                ? static_cast<IAudioObject*>(Keep(Make<CFakeTypeControl>(id++, t.pinKind)))
                : Keep(Make<CFakeTerminal>(id++, t.kind, t.pinKind));
            ASSERT_EQ(STATUS_SUCCESS, m_engine->AddControl(object));
        }
        EXPECT_EQ(c.type, m_engine->GetEndpointType());
        m_engine->Release();
        m_engine = nullptr;
    }
}

TEST_F(StreamEngineTest, ControlsAreUniqueByIdAndProcessorsJoinTheProcessorList)
{
    CRecordingProcessor* processor = Running(Format(2, 48000, 16));
    CRecordingProcessor* twin = Keep(Make<CRecordingProcessor>(40));
    EXPECT_EQ(STATUS_SUCCESS, m_engine->AddControl(twin));
    EXPECT_EQ(1u, m_engine->GetTerminalCount());
    IAudioObject* terminal;
    ASSERT_EQ(STATUS_SUCCESS, m_engine->GetTerminal(0, &terminal));
    EXPECT_EQ(static_cast<IAudioObject*>(processor), terminal);
    EXPECT_EQ(STATUS_INVALID_PARAMETER, m_engine->GetTerminal(1, &terminal));
    int16_t frame[2] = {};
    ASSERT_EQ(STATUS_SUCCESS, m_engine->ProcessBuffer(frame, 4));
    EXPECT_EQ(1u, processor->chunks.size());
    EXPECT_TRUE(twin->chunks.empty());
}

TEST_F(StreamEngineTest, PlainRequestMatchesAListedFormatAndIsRewritten)
{
    NewEngine();
    WAVEFORMATEXTENSIBLE listed[] = {Format(2, 44100, 16), Format(2, 48000, 16), Format(2, 48000, 24)};
    for (const auto& format : listed)
        ASSERT_EQ(STATUS_SUCCESS, m_engine->AddFormat(&format));

    // A plain request owns exactly its 18 bytes: the check must neither read nor write past them.
    auto plain = std::make_unique<uint8_t[]>(sizeof(WAVEFORMATEX));
    WAVEFORMATEX request = {WAVE_FORMAT_PCM, 2, 48000, 0, 0, 16, 0};
    memcpy(plain.get(), &request, sizeof(request));
    ASSERT_EQ(STATUS_SUCCESS, m_engine->IsFormatSupported(reinterpret_cast<PWAVEFORMATEXTENSIBLE>(plain.get())));
    memcpy(&request, plain.get(), sizeof(request));
    EXPECT_EQ(WAVE_FORMAT_PCM, request.wFormatTag);
    EXPECT_EQ(4, request.nBlockAlign);
    EXPECT_EQ(192000u, request.nAvgBytesPerSec);
    EXPECT_EQ(0, request.cbSize);

    WAVEFORMATEX unlisted = {WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 0, 0, 16, 0};
    memcpy(plain.get(), &unlisted, sizeof(unlisted));
    EXPECT_EQ(STATUS_NO_MATCH, m_engine->IsFormatSupported(reinterpret_cast<PWAVEFORMATEXTENSIBLE>(plain.get())));

    WAVEFORMATEXTENSIBLE extensible = listed[2];
    EXPECT_EQ(STATUS_SUCCESS, m_engine->IsFormatSupported(&extensible));
    extensible.dwChannelMask = 4;
    EXPECT_EQ(STATUS_NO_MATCH, m_engine->IsFormatSupported(&extensible));
    // A size claim beyond the record matches nothing rather than reading on.
    extensible = listed[2];
    extensible.Format.cbSize = 0xFFFF;
    EXPECT_EQ(STATUS_NO_MATCH, m_engine->IsFormatSupported(&extensible));
}

TEST_F(StreamEngineTest, FormatsWithoutBlockAlignAreRefused)
{
    NewEngine();
    WAVEFORMATEXTENSIBLE format = Format(2, 48000, 16);
    format.Format.nBlockAlign = 0;
    EXPECT_EQ(STATUS_INVALID_PARAMETER, m_engine->AddFormat(&format));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, m_engine->AddFormat(nullptr));
    EXPECT_EQ(0u, m_engine->GetFormatCount());
    // Nothing is running yet: a block is refused, not divided by zero.
    uint8_t bytes[4] = {};
    EXPECT_EQ(STATUS_UNSUCCESSFUL, m_engine->ProcessBuffer(bytes, 4));
}

TEST_F(StreamEngineTest, NamesUpTo50CharactersAreKept)
{
    NewEngine();
    WCHAR fifty[51] = {};
    WCHAR fiftyOne[52] = {};
    for (int i = 0; i < 50; ++i)
        fifty[i] = fiftyOne[i] = static_cast<WCHAR>(L'a' + i % 26);
    fiftyOne[50] = L'z';
    WCHAR name[100];
    EXPECT_EQ(STATUS_SUCCESS, m_engine->SetName(fifty));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, m_engine->SetName(fiftyOne));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, m_engine->SetName(nullptr));
    ASSERT_EQ(STATUS_SUCCESS, m_engine->GetName(name));
    EXPECT_EQ(0, memcmp(fifty, name, sizeof(fifty)));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, m_engine->GetName(nullptr));
}

TEST_F(StreamEngineTest, EngineIsFoundByItsIdAndCallbackName)
{
    NewEngine();
    PVOID face = nullptr;
    ASSERT_EQ(STATUS_SUCCESS, m_engine->QueryInterface(IID_IStreamEngine, &face));
    EXPECT_EQ(static_cast<IStreamEngine*>(m_engine), face);
    m_engine->Release();
    WCHAR name[64];
    RtlStringCbPrintfW(name, sizeof(name), L"\\Callback\\StreamEngineAddr%p", static_cast<PVOID>(m_engine));
    EXPECT_TRUE(host::CallbackObjectExists(name));
    m_engine->Release();
    m_engine = nullptr;
    EXPECT_FALSE(host::CallbackObjectExists(name));
}

}  // namespace
