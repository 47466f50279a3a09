// CMiniportWaveCyclic: the wave-cyclic miniport of one endpoint: a two-pin filter with one DAC or ADC node, data
// ranges from the engine's formats, format negotiation and validation, and at most one stream at a time.
#pragma once

#include "driver/core/AudioHal.h"
#include "driver/core/EngineInterfaces.h"
#include "driver/core/UsbDevice.h"
#include "driver/host/PortClass.h"

#ifndef STATUS_DEVICE_CONFIGURATION_ERROR
#define STATUS_DEVICE_CONFIGURATION_ERROR ((NTSTATUS)0xC0000182L)
#endif

inline constexpr ULONG kWaveMiniportTag = 'CVAW';  // "WAVC"
inline constexpr GUID KSPROPSETID_PrivateAudio = {
    0x1B4400F0, 0x9627, 0x4EE7, {0xA5, 0x93, 0xB3, 0x7C, 0x03, 0x4E, 0xF0, 0xDE}};
inline constexpr GUID GUID_ENUM_PRIVATE_INTERFACE = {
    0x1445E567, 0x482F, 0x44AF, {0x9C, 0x3D, 0xA6, 0x12, 0x94, 0x24, 0x21, 0xA4}};
// The chip maker's DSD sub-format: the PCM sub-format with its first field set to the chip maker's vendor id.
inline constexpr GUID KSDATAFORMAT_SUBTYPE_CHIP_DSD = {
    ChipVendorId, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The factory every stream engine is given (PMINIPORTFACTORY): the non-delegating unknown with one reference.
NTSTATUS CreateMiniportWaveCyclic(PUNKNOWN* unknown, REFCLSID classId, PUNKNOWN outer, POOL_TYPE poolType,
                                  ULONG endpointIndex);

class CMiniportWaveCyclic : public IMiniportWaveCyclic, public ISubdeviceInfo, public IPowerNotify, public CUnknown
{
public:
    CMiniportWaveCyclic(PUNKNOWN outer, ULONG endpointIndex);
    // Waits for the last stream object under the device's extension mutex before it frees the tables.
    ~CMiniportWaveCyclic() override;

    DECLARE_STD_UNKNOWN()

    // IMiniport; port class calls these at PASSIVE_LEVEL.
    NTSTATUS GetDescription(PPCFILTER_DESCRIPTOR* description) override;
    NTSTATUS DataRangeIntersection(ULONG pinId, PKSDATARANGE dataRange, PKSDATARANGE matchingDataRange,
                                   ULONG outputBufferLength, PVOID resultantFormat,
                                   PULONG resultantFormatLength) override;
    // IMiniportWaveCyclic.
    NTSTATUS Init(PUNKNOWN unknownAdapter, PRESOURCELIST resourceList, PPORTWAVECYCLIC port) override;
    NTSTATUS NewStream(IMiniportWaveCyclicStream** stream, PUNKNOWN outer, POOL_TYPE poolType, ULONG pin,
                       BOOLEAN capture, PKSDATAFORMAT dataFormat, IDmaChannel** dmaChannel,
                       IServiceGroup** serviceGroup) override;
    // ISubdeviceInfo: the id of the engine's streaming terminal; the subdevice name (engine name + "Wave").
    NTSTATUS LookupNodeIndex(PULONG index) override;
    NTSTATUS GetSubdeviceName(PCWSTR* name) override;
    // IPowerNotify: keeps the new device state (D0..D3).
    void PowerChangeNotify(POWER_STATE powerState) override;

    // The wave format inside dataFormat, checked for its size and layout and accepted by the engine; *wave is
    // set whenever the engine was asked. Used by NewStream and by the stream's Init and SetFormat.
    NTSTATUS ValidateFormat(PKSDATAFORMAT dataFormat, PWAVEFORMATEX* wave);

    // For the stream: the port it notifies (borrowed) and the stream count the teardown waits on.
    PPORTWAVECYCLIC Port() const { return m_port; }
    void StreamCreated();
    void StreamDestroyed();
    void SetStreamOpen(bool open) { m_streamOpen = open ? 1 : 0; }
    ULONG DevicePowerState() const { return m_devicePowerState; }

    // The endpoint record property (KSPROPSETID_PrivateAudio id 1) of the filter.
    static NTSTATUS PropertyEndpointRecord(PPCPROPERTY_REQUEST request);

private:
    NTSTATUS BuildDataRanges();
    NTSTATUS BuildFilterDescriptor();
    NTSTATUS BuildName();
    void FreeTables();
    // Port, tables, engine, HAL and name, in that order.
    void ReleaseAll();
    // The engine format with these values, copied to *format; false when none.
    bool FindEngineFormat(ULONG channels, ULONG rate, ULONG validBits, const GUID& subFormat,
                          WAVEFORMATEXTENSIBLE* format);
    bool EngineHasSubFormat(const GUID& subFormat);

    CPoolBuffer<PCFILTER_DESCRIPTOR> m_filter;
    CPoolBuffer<PCPIN_DESCRIPTOR> m_pins;
    CPoolBuffer<PCNODE_DESCRIPTOR> m_node;
    CPoolBuffer<PCCONNECTION_DESCRIPTOR> m_connections;
    CPoolBuffer<GUID> m_categories;
    CPoolBuffer<KSPIN_INTERFACE> m_interface;
    CPoolBuffer<KSDATARANGE> m_bridgeRange;
    CPoolBuffer<PKSDATARANGE> m_bridgeRangePointer;
    PPORTWAVECYCLIC m_port = nullptr;   // referenced
    CPoolBuffer<WCHAR> m_name;          // kEngineNameChars and the terminator
    IAudioHal* m_hal = nullptr;         // referenced
    IStreamEngine* m_engine = nullptr;  // referenced
    ULONG m_endpointIndex;
    ULONG volatile m_streamOpen = 0;
    ULONG m_devicePowerState = 0;
    KEVENT m_noStreamEvent;
    LONG volatile m_streamCount = 0;
    CPoolBuffer<KSDATARANGE_AUDIO> m_ranges;
    CPoolBuffer<PKSDATARANGE> m_rangePointers;
    ULONG m_rangeCount = 0;
};
