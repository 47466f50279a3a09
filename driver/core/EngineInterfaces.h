// The faces a stream engine calls on the objects it holds: block processors, terminals, the terminal type
// control and the miniports' subdevice information.
#pragma once

#include "driver/core/AudioObject.h"

inline constexpr GUID IID_IDspProcessor = {
    0x1EDBBC0C, 0xAA74, 0x4046, {0x91, 0x1E, 0xC8, 0xBD, 0xE6, 0x4A, 0x66, 0xFF}};
inline constexpr GUID IID_ITerminalInfo = {
    0x540C5664, 0x4620, 0x4FDB, {0x9B, 0x81, 0x7E, 0x21, 0x45, 0xD9, 0x5B, 0xE3}};
inline constexpr GUID IID_ITerminalTypeSelect = {
    0xDC7604D8, 0xC1F4, 0x4EA1, {0x81, 0x8C, 0xF7, 0x44, 0x19, 0x1B, 0x5B, 0x18}};
inline constexpr GUID IID_ISubdeviceInfo = {
    0x8B0E2D51, 0x3F6A, 0x4C1D, {0x9E, 0x27, 0x5A, 0x41, 0xC8, 0x03, 0x7B, 0x6E}};

// Audio-object kinds the engine looks at.
inline constexpr ULONG AudioObjectKindInputTerminal = 0;
inline constexpr ULONG AudioObjectKindOutputTerminal = 1;
inline constexpr ULONG AudioObjectKindTerminalType = 13;

// A processor of the audio path. Blocks are at most 512 frames. For integer PCM, data is an array of one
// float pointer per channel (planar, scaled to +-1.0); for any other sample format it is the interleaved buffer.
class IDspProcessor : public IUnknown
{
public:
    virtual NTSTATUS Reserved1() = 0;
    virtual NTSTATUS Reserved2() = 0;
    // The running stream's format, given when it starts.
    virtual NTSTATUS SetFormat(PWAVEFORMATEXTENSIBLE format) = 0;
    virtual NTSTATUS Reset() = 0;
    virtual NTSTATUS Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames) = 0;
    // The stream paused: clear the processor's state.
    virtual NTSTATUS Stop() = 0;

protected:
    ~IDspProcessor() = default;
};

// 36-byte jack record; connected is the field the engine reads.
struct JackRecord
{
    ULONG ChannelMapping;
    ULONG Color;
    ULONG ConnectionType;
    ULONG GeoLocation;
    ULONG GenLocation;
    ULONG PortConnection;
    ULONG PresenceUnavailable;
    ULONG Connected;
    ULONG PresenceDetected;
};
static_assert(sizeof(JackRecord) == 36, "jack record layout");

struct EndpointRecord;

class ITerminalInfo : public IUnknown
{
public:
    virtual NTSTATUS GetPinKind(PULONG kind) = 0;
    virtual NTSTATUS GetPinKindCount(PULONG count) = 0;
    virtual NTSTATUS GetPinKinds(PULONG kinds) = 0;
    virtual NTSTATUS SetPinKind(ULONG kind) = 0;
    virtual NTSTATUS GetJackCount(PULONG count, ULONG typeIndex) = 0;
    // Copies the smaller of size and count x 36 bytes.
    virtual NTSTATUS GetJackDescriptions(ULONG size, JackRecord* records, ULONG typeIndex) = 0;
    virtual NTSTATUS GetPinInfo(EndpointRecord* record) = 0;

protected:
    ~ITerminalInfo() = default;
};

class IChannelControl;

class ITerminalTypeSelect : public IUnknown
{
public:
    virtual NTSTATUS GetCurrentType(PULONG type) = 0;
    virtual NTSTATUS GetTypeCount(PULONG count) = 0;
    virtual NTSTATUS GetTypes(PULONG types) = 0;
    virtual NTSTATUS SelectType(ULONG type) = 0;
    virtual BOOLEAN IsTypeChanged() = 0;
    virtual NTSTATUS ClearTypeChanged() = 0;
    virtual NTSTATUS AddListener(IChannelControl* listener) = 0;
    virtual NTSTATUS InitTypes(ULONG sourceId, ULONG count, PULONG types) = 0;

protected:
    ~ITerminalTypeSelect() = default;
};

// Offered by the wave and topology miniports.
class ISubdeviceInfo : public IUnknown
{
public:
    // Wave miniport: writes the id of its streaming terminal. Topology miniport: turns a terminal id into its
    // connection (pin) number.
    virtual NTSTATUS LookupNodeIndex(PULONG index) = 0;
    virtual NTSTATUS GetSubdeviceName(PCWSTR* name) = 0;

protected:
    ~ISubdeviceInfo() = default;
};
