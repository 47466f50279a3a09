// The private ASIO interface without a device: the pure rules (sizes, split, channel reset, latencies, buffer
// sizes, sample types) and the request table through a recording face, from 64-bit and 32-bit processes.
#include "driver/core/AsioPrivate.h"
#include "driver/core/UsbDevice.h"
#include "driver/core/tests/EngineFakes.h"
#include "driver/host/UserIo.h"
#include "driver/host/testing/HostTest.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using enginetest::AsioFormat;

TEST(AsioRulesTest, RingSizesAndTransferSplit)
{
    struct Ring
    {
        ULONG rate;
        ULONG frameBytes;
        ULONGLONG bytes;
    } rings[] = {
        {48000, 8, 15360},          // sample type 27, stereo: 1920 frames
        {2822400 / 64, 16, 28224},  // DSD stereo
        {44100, 6, 10584},          // 24-bit packed stereo: whole frames only
        {48000, 0, 0},              // no channel of the format type
        {0xFFFFFFFF, 0xFFFF, 0xFFFFFFFFULL * 0xFFFF * 40 / 1000 / 0xFFFF * 0xFFFF},  // no 32-bit wrap
    };
    for (const Ring& r : rings)
        EXPECT_EQ(AsioRingBytes(r.rate, r.frameBytes), r.bytes) << r.rate << " " << r.frameBytes;

    struct Split
    {
        ULONG frames;
        ULONG unit;
        ULONG milliseconds;
        ULONG transfers;
    } splits[] = {{480, 48, 2, 5},  {96, 48, 1, 2},  {10, 48, 1, 2}, {960, 48, 5, 4},
                  {2400, 48, 5, 5}, {768, 48, 4, 4}, {480, 0, 5, 5}, {352, 44, 2, 4}};
    for (const Split& s : splits) {
        const AsioSplit split = AsioTransferSplit(s.frames, s.unit);
        EXPECT_EQ(split.milliseconds, s.milliseconds) << s.frames;
        EXPECT_EQ(split.transfers, s.transfers) << s.frames;
    }
}

TEST(AsioRulesTest, RenderChannelReset)
{
    struct Case
    {
        ULONG frames, unit, bytes, channels, ring;
        ULONG position, latency;
    } cases[] = {
        {480, 48, 4, 2, 15360, 0, 4 * 2 * 4 * 2 * 48},                  // n 10: m 2, n 4
        {96, 48, 4, 2, 15360, 15360 - 4 * 2 * 48, 4 * 2 * 2 * 1 * 48},  // n 2: m 1, then n 2
        {2048, 44, 8, 2, 28224, 0, 8 * 2 * 4 * 5 * 44},                 // DSD 2.8 MHz: unit 44
    };
    for (const Case& c : cases) {
        const AsioRenderStart start = AsioRenderReset(c.frames, c.unit, c.bytes, c.channels, c.ring);
        EXPECT_EQ(start.position, c.position) << c.frames;
        EXPECT_EQ(start.latency, c.latency) << c.frames;
    }
}

TEST(AsioRulesTest, LatenciesAndBufferSizes)
{
    struct Case
    {
        ULONG rate, formatType, index;
        ULONG input, output;
        NTSTATUS status;
        ULONG sizes[4];
    } cases[] = {
        {48000, kAsioFormatPcm, 4, 960, 1920, STATUS_SUCCESS, {192, 2400, 960, 1}},
        {5644800, kAsioFormatDsd, 0, 128 * 44 * 4, 128 * 88 * 4, STATUS_SUCCESS, {33792, 281600, 33792, 128}},
        {6144000, kAsioFormatDsd, 2, 128 * 48 * 8, 128 * 96 * 8, STATUS_SUCCESS, {36864, 307200, 49152, 128}},
        {44100, kAsioFormatDsd, 4, 2816 * 20, 5632 * 20, STATUS_INVALID_PARAMETER, {}},
        {48000, kAsioFormatPcm, 9, 960, 1920, STATUS_SUCCESS, {192, 2400, 960, 1}},  // outside 0..7: index 4
    };
    for (const Case& c : cases) {
        ULONG input = 0, output = 0;
        AsioLatencies(c.rate, c.formatType, c.index, &input, &output);
        EXPECT_EQ(input, c.input) << c.rate;
        EXPECT_EQ(output, c.output) << c.rate;
        ULONG sizes[4] = {};
        EXPECT_EQ(AsioBufferSizes(c.rate, c.formatType, c.index, sizes), c.status) << c.rate;
        if (NT_SUCCESS(c.status)) {
            EXPECT_EQ(std::vector<ULONG>(sizes, sizes + 4), std::vector<ULONG>(c.sizes, c.sizes + 4)) << c.rate;
        }
    }
}

TEST(AsioRulesTest, SampleTypesAndRateSupportOfFormats)
{
    struct Type
    {
        WAVEFORMATEXTENSIBLE format;
        ULONG code;
    } types[] = {{AsioFormat(2, 48000, 16, 16), 16}, {AsioFormat(2, 48000, 24, 24), 17},
                 {AsioFormat(2, 48000, 32, 16), 24}, {AsioFormat(2, 48000, 32, 24), 27},
                 {AsioFormat(2, 48000, 32, 32), 18}, {AsioFormat(2, 48000, 32, 20), 18},
                 {AsioFormat(2, 48000, 8, 8), 0}};
    for (const Type& t : types)
        EXPECT_EQ(AsioSampleTypeOfFormat(t.format), t.code) << t.format.Format.wBitsPerSample;

    struct Rate
    {
        WAVEFORMATEXTENSIBLE format;
        ULONG rate, type;
        bool carried;
    } rates[] = {
        {AsioFormat(2, 48000, 16, 16), 48000, kAsioFormatPcm, true},
        {AsioFormat(2, 48000, 16, 16), 48000, kAsioFormatDsd, false},
        {AsioFormat(2, 176400, 16, 16, true), 2822400, kAsioFormatDsd, true},  // 16-bit: r / 16
        {AsioFormat(2, 88200, 32, 32, true), 2822400, kAsioFormatDsd, true},   // r / 32 / 1
        {AsioFormat(1, 88200, 32, 32, true), 2822400, kAsioFormatDsd, false},  // one channel never matches
        {AsioFormat(2, 0, 0, 0, true), 2822400, kAsioFormatDsd, false},
        {AsioFormat(2, 48000, 16, 16), 48000, 7, false},
    };
    for (const Rate& r : rates)
        EXPECT_EQ(AsioFormatHasRate(r.format, r.rate, r.type), r.carried) << r.rate << " " << r.type;
    EXPECT_TRUE(AsioRateFitsType(2822399, kAsioFormatPcm, 1000));
    EXPECT_FALSE(AsioRateFitsType(999, kAsioFormatPcm, 1000));
    EXPECT_FALSE(AsioRateFitsType(44100, kAsioFormatDsd, 0));
    EXPECT_FALSE(AsioRateFitsType(2822400, kAsioFormatPcm, 0));
    EXPECT_FALSE(AsioRateFitsType(48000, 2, 0));
}

// ---- the request table

// Records each operation and answers as a device would for a caller whose needs it knows: a length answer of
// 10 bytes, exact lengths of 16 and 52 for the channel records.
class CRecordingFace : public IAsioPrivateRequest
{
public:
    NTSTATUS QueryInterface(REFIID, PVOID*) override { return STATUS_NOT_IMPLEMENTED; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    NTSTATUS Open(PFILE_OBJECT) override { return Call("Open"); }
    NTSTATUS Unused() override { return Call("Unused"); }
    NTSTATUS Close(PFILE_OBJECT) override { return Call("Close"); }
    NTSTATUS GetDeviceName(PFILE_OBJECT, PVOID buffer, PULONG length) override
    {
        return Length("GetDeviceName", buffer, length);
    }
    NTSTATUS GetChannels(PFILE_OBJECT, PVOID, ULONG out) override
    {
        Call("GetChannels");
        return out == 16 ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
    }
    NTSTATUS GetChannelInfo(PFILE_OBJECT, PVOID, ULONG out) override
    {
        Call("GetChannelInfo");
        return out == 52 ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
    }
    NTSTATUS SetNotifyEvent(PFILE_OBJECT, PHANDLE handle) override
    {
        handles.push_back(*handle);
        return Call("SetNotifyEvent");
    }
    NTSTATUS ClearNotifyEvent(PFILE_OBJECT) override { return Call("ClearNotifyEvent"); }
    NTSTATUS GetOwner(PFILE_OBJECT, PVOID buffer) override { return Write("GetOwner", buffer, 4); }
    NTSTATUS GetSampleRates(PFILE_OBJECT, PVOID buffer, PULONG length) override
    {
        return Length("GetSampleRates", buffer, length);
    }
    NTSTATUS GetLatencyTable(PFILE_OBJECT, PVOID buffer, PULONG length) override
    {
        return Length("GetLatencyTable", buffer, length);
    }
    NTSTATUS SetBitDepth(PFILE_OBJECT, ULONG) override { return Call("SetBitDepth"); }
    NTSTATUS SetLatency(PFILE_OBJECT, ULONG) override { return Call("SetLatency"); }
    NTSTATUS GetLatencies(PFILE_OBJECT, PVOID buffer) override { return Write("GetLatencies", buffer, 8); }
    NTSTATUS GetSampleRate(PFILE_OBJECT, PVOID buffer) override { return Write("GetSampleRate", buffer, 4); }
    NTSTATUS CanSampleRate(PFILE_OBJECT, PVOID) override { return Call("CanSampleRate"); }
    NTSTATUS SetSampleRate(PFILE_OBJECT, PVOID) override { return Call("SetSampleRate"); }
    NTSTATUS GetBufferSize(PFILE_OBJECT, PVOID buffer) override { return Write("GetBufferSize", buffer, 16); }
    NTSTATUS CreateBuffers(PFILE_OBJECT, PVOID, ULONG, PVOID output, PULONG length) override
    {
        Call("CreateBuffers");
        for (ULONG i = 0; i + 8 <= *length; i += 8) {
            const ULONGLONG address = 0x1122334400000000ULL + i;
            std::memcpy(static_cast<PUCHAR>(output) + i, &address, 8);
        }
        return STATUS_SUCCESS;
    }
    NTSTATUS DisposeBuffers(PFILE_OBJECT) override { return Call("DisposeBuffers"); }
    NTSTATUS Start(PFILE_OBJECT, PHANDLE handle) override
    {
        handles.push_back(*handle);
        return Call("Start");
    }
    NTSTATUS Stop(PFILE_OBJECT, PIRP) override { return Call("Stop"); }
    NTSTATUS CanFormatType(PFILE_OBJECT, PVOID) override { return Call("CanFormatType"); }
    NTSTATUS SetFormatType(PFILE_OBJECT, PVOID) override { return Call("SetFormatType"); }
    NTSTATUS GetFormatType(PFILE_OBJECT, PVOID buffer) override { return Write("GetFormatType", buffer, 4); }
    NTSTATUS Cleanup(PFILE_OBJECT) override { return Call("Cleanup"); }

    std::string calls;
    std::vector<HANDLE> handles;

private:
    NTSTATUS Call(const char* name)
    {
        if (!calls.empty())
            calls += ",";
        calls += name;
        return STATUS_SUCCESS;
    }
    NTSTATUS Write(const char* name, PVOID buffer, ULONG bytes)
    {
        std::memset(buffer, 0x11, bytes);
        return Call(name);
    }
    NTSTATUS Length(const char* name, PVOID buffer, PULONG length)
    {
        Call(name);
        const ULONG given = *length;
        *length = 10;
        if (!given)
            return STATUS_BUFFER_OVERFLOW;
        if (given < 10 || !buffer)
            return STATUS_BUFFER_TOO_SMALL;
        std::memset(buffer, 0x22, 10);
        return STATUS_SUCCESS;
    }
};

const GUID kTestInterface = {0x7E57A510, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

class AsioRequestTableTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_interface = std::make_unique<host::TestInterfaceDevice>(
            kTestInterface, L"RSASIOPrivateInterface", [this](PDEVICE_OBJECT device, PIRP irp) {
                if (IoGetCurrentIrpStackLocation(irp)->MajorFunction != IRP_MJ_DEVICE_CONTROL)
                    return host::CompleteByDefault(device, irp);
                irp->IoStatus.Information = 0;
                return DispatchAsioRequest(&m_face, irp);
            });
    }
    void TearDown() override
    {
        m_interface.reset();
        HostTest::TearDown();
    }

    CRecordingFace m_face;
    std::unique_ptr<host::TestInterfaceDevice> m_interface;
};

constexpr NTSTATUS kOk = STATUS_SUCCESS;
constexpr NTSTATUS kBad = STATUS_INVALID_PARAMETER;
constexpr NTSTATUS kSmall = STATUS_BUFFER_TOO_SMALL;
constexpr NTSTATUS kOverflow = STATUS_BUFFER_OVERFLOW;

TEST_F(AsioRequestTableTest, EveryCodeWithNoShortExactAndLongBuffers)
{
    // The length that varies is the input's (in) or the output's; its four values: none, exact - 1, exact,
    // exact + 4.
    struct Row
    {
        ULONG code;
        bool input;
        ULONG exact;
        const char* handler;
        NTSTATUS status[4];
        ULONG_PTR information[4];
        bool called[4];
    } rows[] = {
        {IOCTL_ASIO_GET_DEVICE_NAME,
         false,
         10,
         "GetDeviceName",
         {kOverflow, kSmall, kOk, kOk},
         {10, 0, 10, 10},
         {true, true, true, true}},
        {IOCTL_ASIO_GET_CHANNELS,
         false,
         16,
         "GetChannels",
         {kBad, kBad, kOk, kBad},
         {0, 0, 16, 0},
         {true, true, true, true}},
        {IOCTL_ASIO_GET_SAMPLE_RATES,
         false,
         10,
         "GetSampleRates",
         {kOverflow, kSmall, kOk, kOk},
         {10, 0, 10, 10},
         {true, true, true, true}},
        {IOCTL_ASIO_GET_LATENCY_TABLE,
         false,
         10,
         "GetLatencyTable",
         {kOverflow, kSmall, kOk, kOk},
         {10, 0, 10, 10},
         {true, true, true, true}},
        {IOCTL_ASIO_SET_NOTIFY_EVENT,
         true,
         8,
         "SetNotifyEvent",
         {kBad, kBad, kOk, kBad},
         {0, 0, 0, 0},
         {false, false, true, false}},
        {IOCTL_ASIO_GET_OWNER,
         false,
         4,
         "GetOwner",
         {kOverflow, kSmall, kOk, kOk},
         {4, 0, 4, 4},
         {false, false, true, true}},
        {IOCTL_ASIO_SET_BIT_DEPTH,
         true,
         4,
         "SetBitDepth",
         {kBad, kBad, kOk, kOk},
         {0, 0, 0, 0},
         {false, false, true, true}},
        {IOCTL_ASIO_SET_LATENCY,
         true,
         4,
         "SetLatency",
         {kBad, kBad, kOk, kOk},
         {0, 0, 0, 0},
         {false, false, true, true}},
        {IOCTL_ASIO_GET_LATENCIES,
         false,
         8,
         "GetLatencies",
         {kSmall, kSmall, kOk, kOk},
         {0, 0, 8, 8},
         {false, false, true, true}},
        {IOCTL_ASIO_GET_SAMPLE_RATE,
         false,
         4,
         "GetSampleRate",
         {kSmall, kSmall, kOk, kOk},
         {0, 0, 4, 4},
         {false, false, true, true}},
        {IOCTL_ASIO_CAN_SAMPLE_RATE,
         true,
         4,
         "CanSampleRate",
         {kBad, kBad, kOk, kOk},
         {0, 0, 0, 0},
         {false, false, true, true}},
        {IOCTL_ASIO_SET_SAMPLE_RATE,
         true,
         4,
         "SetSampleRate",
         {kBad, kBad, kOk, kOk},
         {0, 0, 0, 0},
         {false, false, true, true}},
        {IOCTL_ASIO_GET_BUFFER_SIZE,
         false,
         16,
         "GetBufferSize",
         {kSmall, kSmall, kOk, kOk},
         {0, 0, 16, 16},
         {false, false, true, true}},
        {IOCTL_ASIO_DISPOSE_BUFFERS,
         true,
         4,
         "DisposeBuffers",
         {kOk, kOk, kOk, kOk},
         {0, 0, 0, 0},
         {true, true, true, true}},
        {IOCTL_ASIO_START, true, 8, "Start", {kBad, kBad, kOk, kBad}, {0, 0, 0, 0}, {false, false, true, false}},
        {IOCTL_ASIO_STOP, true, 1, "Stop", {kOk, kOk, kBad, kBad}, {0, 0, 0, 0}, {true, true, false, false}},
        {IOCTL_ASIO_CLEAR_NOTIFY_EVENT,
         true,
         1,
         "ClearNotifyEvent",
         {kOk, kOk, kBad, kBad},
         {0, 0, 0, 0},
         {true, true, false, false}},
        {IOCTL_ASIO_CAN_FORMAT_TYPE,
         true,
         4,
         "CanFormatType,SetFormatType",
         {kBad, kBad, kOk, kOk},
         {0, 0, 0, 0},
         {false, false, true, true}},
        {IOCTL_ASIO_SET_FORMAT_TYPE,
         true,
         4,
         "SetFormatType",
         {kBad, kBad, kOk, kOk},
         {0, 0, 0, 0},
         {false, false, true, true}},
        {IOCTL_ASIO_GET_FORMAT_TYPE,
         false,
         4,
         "GetFormatType",
         {kSmall, kSmall, kOk, kOk},
         {0, 0, 4, 4},
         {false, false, true, true}},
        {ASIO_IOCTL(0x812, kAsioWrite),
         true,
         4,
         "",
         {STATUS_NOT_SUPPORTED, STATUS_NOT_SUPPORTED, STATUS_NOT_SUPPORTED, STATUS_NOT_SUPPORTED},
         {0, 0, 0, 0},
         {false, false, false, false}},
        {0x222000,
         true,
         4,
         "",
         {STATUS_NOT_SUPPORTED, STATUS_NOT_SUPPORTED, STATUS_NOT_SUPPORTED, STATUS_NOT_SUPPORTED},
         {0, 0, 0, 0},
         {false, false, false, false}},
    };
    host::UserProcess client;
    HANDLE file = nullptr;
    ASSERT_EQ(host::OpenFile(client, m_interface->Link(), &file), STATUS_SUCCESS);
    for (const Row& row : rows) {
        for (int column = 0; column < 4; ++column) {
            const ULONG length = column == 0 ? 0 : row.exact - 1 + (column == 1 ? 0 : column == 2 ? 1 : 5);
            SCOPED_TRACE(testing::Message() << std::hex << row.code << std::dec << " length " << length);
            std::vector<UCHAR> in(64, 0), out(64, 0);
            m_face.calls.clear();
            ULONG_PTR information = 99;
            EXPECT_EQ(host::DeviceIoControl(client, file, row.code, in.data(), row.input ? length : 0, out.data(),
                                            row.input ? 0 : length, &information),
                      row.status[column]);
            EXPECT_EQ(information, row.information[column]);
            EXPECT_EQ(m_face.calls, row.called[column] ? row.handler : "");
        }
    }
    host::CloseFile(client, file);
}

TEST_F(AsioRequestTableTest, ChannelInfoLatencyOutputAndBufferAddresses)
{
    host::UserProcess wide;
    host::UserProcess narrow(true);
    HANDLE wideFile = nullptr, narrowFile = nullptr;
    ASSERT_EQ(host::OpenFile(wide, m_interface->Link(), &wideFile), STATUS_SUCCESS);
    ASSERT_EQ(host::OpenFile(narrow, m_interface->Link(), &narrowFile), STATUS_SUCCESS);
    struct Case
    {
        bool is32bit;
        ULONG code;
        ULONG in, out;
        NTSTATUS status;
        ULONG_PTR information;
        const char* calls;
    } cases[] = {
        {false, IOCTL_ASIO_GET_CHANNEL_INFO, 52, 52, kOk, 52, "GetChannelInfo"},
        {false, IOCTL_ASIO_GET_CHANNEL_INFO, 7, 52, kBad, 0, ""},  // the channel and direction must be there
        {false, IOCTL_ASIO_GET_CHANNEL_INFO, 8, 51, kBad, 0, "GetChannelInfo"},
        {false, IOCTL_ASIO_SET_LATENCY, 4, 8, kOk, 8, "SetLatency,GetLatencies"},
        {false, IOCTL_ASIO_SET_LATENCY, 4, 7, kOk, 0, "SetLatency"},
        {false, IOCTL_ASIO_CREATE_BUFFERS, 0, 16, kBad, 0, ""},
        {false, IOCTL_ASIO_CREATE_BUFFERS, 20, 16, kOk, 16, "CreateBuffers"},
        {true, IOCTL_ASIO_CREATE_BUFFERS, 20, 8, kOk, 8, "CreateBuffers"},
        {true, IOCTL_ASIO_SET_NOTIFY_EVENT, 4, 0, kOk, 0, "SetNotifyEvent"},
        {true, IOCTL_ASIO_SET_NOTIFY_EVENT, 8, 0, kBad, 0, ""},
        {true, IOCTL_ASIO_START, 4, 0, kOk, 0, "Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " in " << c.in << " out " << c.out
                                        << (c.is32bit ? " 32-bit" : ""));
        std::vector<UCHAR> in(64, 0), out(64, 0);
        const LONG handle = -8;  // a 32-bit handle value with its top bit set
        std::memcpy(in.data(), &handle, sizeof(handle));
        m_face.calls.clear();
        m_face.handles.clear();
        ULONG_PTR information = 99;
        EXPECT_EQ(host::DeviceIoControl(c.is32bit ? narrow : wide, c.is32bit ? narrowFile : wideFile, c.code, in.data(),
                                        c.in, out.data(), c.out, &information),
                  c.status);
        EXPECT_EQ(information, c.information);
        EXPECT_EQ(m_face.calls, c.calls);
        if (c.code == IOCTL_ASIO_CREATE_BUFFERS && NT_SUCCESS(c.status)) {
            // A 32-bit caller gets the low halves, 4 bytes each.
            const ULONG step = c.is32bit ? 4 : 8;
            for (ULONG i = 0; i < c.out / step; ++i) {
                ULONGLONG value = 0;
                std::memcpy(&value, out.data() + i * step, step);
                EXPECT_EQ(value, c.is32bit ? 0x00000000ULL + 8 * i : 0x1122334400000000ULL + 8 * i) << i;
            }
        }
        if (c.is32bit && !m_face.handles.empty()) {
            EXPECT_EQ(m_face.handles[0], reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-8)));  // widened
        }
    }
    host::CloseFile(wide, wideFile);
    host::CloseFile(narrow, narrowFile);
}

}  // namespace
