// A wave filter for the miniport tests: a HAL with one stream engine of given formats, on a device object that
// carries the driver's extension, and the miniport installed in a wave-cyclic port.
#pragma once

#include "driver/core/AudioHal.h"
#include "driver/core/DeviceExtension.h"
#include "driver/core/tests/EngineFakes.h"
#include "driver/filters/MiniportWaveCyclic.h"
#include "driver/host/testing/HostTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace wavetest {

inline constexpr ULONG kTestTag = 'vaWT';

class CFormatHal : public CAudioHal
{
public:
    CFormatHal(std::vector<WAVEFORMATEXTENSIBLE> formats, ULONG capture)
        : CAudioHal(nullptr), m_formats(std::move(formats)), m_capture(capture)
    {}

    NTSTATUS BuildDevice() override
    {
        auto* engine = enginetest::Make<CStreamEngine>(nullptr, 1);
        NTSTATUS status = engine->Init(m_capture);
        if (NT_SUCCESS(status))
            status = engine->SetName(L"HPOut00");
        for (const WAVEFORMATEXTENSIBLE& format : m_formats)
            if (NT_SUCCESS(status))
                status = engine->AddFormat(&format);
        if (NT_SUCCESS(status))
            status = AddStreamEngine(engine);
        engine->Release();
        return status;
    }
    void SetEndpointRecord(const EndpointRecord& record) { m_endpointRecord = record; }

private:
    std::vector<WAVEFORMATEXTENSIBLE> m_formats;
    ULONG m_capture;
};

inline WAVEFORMATEXTENSIBLE Dsd(USHORT channels, ULONG rate)
{
    WAVEFORMATEXTENSIBLE format = enginetest::Format(channels, rate, 64);
    format.SubFormat = KSDATAFORMAT_SUBTYPE_CHIP_DSD;
    return format;
}
inline WAVEFORMATEXTENSIBLE Float(USHORT channels, ULONG rate)
{
    return enginetest::Format(channels, rate, 32, WAVE_FORMAT_IEEE_FLOAT);
}

class WaveFilterTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        host::HostTest::SetUp();
        driver = host::CreateDriverObject(L"KALVOR4210");
    }
    void TearDown() override
    {
        Remove();
        host::DeleteDriverObject(driver);
        host::HostTest::TearDown();
    }

    // Builds the HAL and a port whose Init runs the miniport's; the status of the port's Init.
    NTSTATUS Install(std::vector<WAVEFORMATEXTENSIBLE> formats, ULONG capture = 0, bool extension = true)
    {
        Remove();
        EXPECT_EQ(
            STATUS_SUCCESS,
            IoCreateDevice(driver, extension ? DriverExtensionSize() : 0, nullptr, FILE_DEVICE_KS, 0, FALSE, &fdo));
        if (extension)
            InitializeDriverExtension(fdo);
        hal = new (NonPagedPoolNx, kTestTag) CFormatHal(std::move(formats), capture);
        hal->AddRef();
        EXPECT_EQ(STATUS_SUCCESS, hal->Init(nullptr, fdo, nullptr, nullptr));
        EXPECT_EQ(STATUS_SUCCESS, PcNewPort(&port, CLSID_PortWaveCyclic));
        EXPECT_EQ(STATUS_SUCCESS, CreateMiniportWaveCyclic(&unknown, GUID{}, nullptr, NonPagedPool, 0));
        NTSTATUS status = port->Init(fdo, nullptr, unknown, static_cast<IAudioHal*>(hal), nullptr);
        if (NT_SUCCESS(status))
            miniport = static_cast<CMiniportWaveCyclic*>(Face<IMiniportWaveCyclic>(IID_IMiniportWaveCyclic));
        return status;
    }

    // A borrowed face of the miniport.
    template <class T>
    T* Face(REFIID iid)
    {
        PVOID face = nullptr;
        EXPECT_EQ(STATUS_SUCCESS, unknown->QueryInterface(iid, &face));
        static_cast<T*>(face)->Release();
        return static_cast<T*>(face);
    }

    // The miniport goes with its port, as port class lets it go at removal.
    void Remove()
    {
        if (unknown)
            unknown->Release();
        unknown = nullptr;
        miniport = nullptr;
        if (port) {
            host::ReleasePortMiniport(port);
            port->Release();
        }
        port = nullptr;
        if (hal)
            hal->Release();
        hal = nullptr;
        if (fdo)
            IoDeleteDevice(fdo);
        fdo = nullptr;
    }

    PDRIVER_OBJECT driver = nullptr;
    PDEVICE_OBJECT fdo = nullptr;
    CFormatHal* hal = nullptr;
    PPORT port = nullptr;
    PUNKNOWN unknown = nullptr;
    CMiniportWaveCyclic* miniport = nullptr;  // borrowed from unknown
};

// A KSDATAFORMAT of size bytes (the heap block is exactly that long) with a wave format at offset.
inline std::vector<UCHAR> DataFormat(ULONG size, ULONG flags, ULONG offset, const WAVEFORMATEXTENSIBLE& wave,
                                     ULONG waveBytes)
{
    std::vector<UCHAR> bytes(size);
    KSDATAFORMAT header = {};
    header.FormatSize = size;
    header.Flags = flags;
    header.MajorFormat = KSDATAFORMAT_TYPE_AUDIO;
    header.SubFormat = wave.SubFormat;
    header.Specifier = KSDATAFORMAT_SPECIFIER_WAVEFORMATEX;
    memcpy(bytes.data(), &header, std::min<size_t>(size, sizeof(header)));
    if (offset < size)
        memcpy(bytes.data() + offset, &wave, std::min<size_t>(waveBytes, size - offset));
    return bytes;
}
inline std::vector<UCHAR> DataFormat(const WAVEFORMATEXTENSIBLE& wave)
{
    return DataFormat(104, 0, 64, wave, sizeof(wave));
}
inline PKSDATAFORMAT AsFormat(std::vector<UCHAR>& bytes)
{
    return reinterpret_cast<PKSDATAFORMAT>(bytes.data());
}

// The faces NewStream hands out, each with its reference, released together.
struct StreamFaces
{
    IMiniportWaveCyclicStream* stream = nullptr;
    IDmaChannel* dma = nullptr;
    IServiceGroup* group = nullptr;

    NTSTATUS Open(CMiniportWaveCyclic* miniport, std::vector<UCHAR>& format, BOOLEAN capture = FALSE)
    {
        return miniport->NewStream(&stream, nullptr, NonPagedPool, 0, capture, AsFormat(format), &dma, &group);
    }
    void Release()
    {
        for (IUnknown* face :
             {static_cast<IUnknown*>(group), static_cast<IUnknown*>(dma), static_cast<IUnknown*>(stream)})
            if (face)
                face->Release();
        *this = {};
    }
};

}  // namespace wavetest
