// The faces of the audio-class model: the interfaces entities offer their controls, the interfaces controls
// offer the topology, the audio-object kinds, and what a descriptor parser needs of the HAL that runs it.
#pragma once

#include "driver/core/AudioHal.h"
#include "driver/core/EndpointReinstall.h"
#include "driver/core/EngineInterfaces.h"
#include "driver/core/LinkInterfaces.h"

inline constexpr GUID IID_IFeatureUnitBoolean = {
    0xAE45E80C, 0xA8A3, 0x4E59, {0xB8, 0xDF, 0xC0, 0xEC, 0x0B, 0x62, 0xF3, 0xCC}};
inline constexpr GUID IID_IFeatureUnitLevel = {
    0x934E9EE1, 0x3402, 0x4AE4, {0xB5, 0x20, 0xE1, 0xE4, 0x92, 0x5F, 0xAC, 0x8E}};
inline constexpr GUID IID_IClockSource = {0xE1A6E8A0, 0x3C43, 0x4950, {0x90, 0x1B, 0x9E, 0x84, 0xF6, 0xC3, 0xC2, 0xEC}};
inline constexpr GUID IID_IClockedTerminal = {
    0xE2FABFB5, 0xCA88, 0x4F28, {0xAF, 0xF8, 0x48, 0x50, 0x5F, 0xDC, 0x23, 0x4B}};
inline constexpr GUID IID_IBooleanControl = {
    0x8EDE1D42, 0x90E4, 0x4B08, {0x96, 0xEF, 0x7C, 0xBB, 0xC4, 0x72, 0xF9, 0xED}};
inline constexpr GUID IID_ILevelControl = {
    0xB0446B44, 0x06EB, 0x403F, {0x8B, 0x78, 0xE1, 0xE9, 0x63, 0xDE, 0xA3, 0xCD}};
inline constexpr GUID IID_IChannelControl = {
    0x03449A8C, 0x92DC, 0x45CA, {0x85, 0x9F, 0xAC, 0x21, 0xAD, 0x70, 0xC5, 0x9F}};
inline constexpr GUID IID_ISumControl = {0x9E3FB612, 0xFCD2, 0x4C51, {0x88, 0xBA, 0xB1, 0xBD, 0x37, 0x34, 0xF1, 0xB5}};
inline constexpr GUID IID_IVendorControl = {
    0x34480E1C, 0xF752, 0x41EE, {0x81, 0xAE, 0x70, 0x17, 0x4C, 0x8F, 0xB3, 0xB3}};

// Audio-object kinds of controls.
enum : ULONG
{
    ControlKindInputTerminal = 0,
    ControlKindOutputTerminal = 1,
    ControlKindMute = 2,
    ControlKindVolume = 3,
    ControlKindSelector = 4,
    ControlKindSum = 5,
    ControlKindAgc = 6,
    ControlKindLoudness = 7,
    ControlKindVendorLevel = 8,
    ControlKindBass = 9,
    ControlKindMid = 10,
    ControlKindTreble = 11,
    ControlKindClock = 12,
    ControlKindTerminalType = 13,
    ControlKindVendorSwitch = 18,
    ControlKindVendorToggle = 22,
    ControlKindVendor = 23,
};

// Entity kinds: the bDescriptorSubtype of the entity's descriptor.
enum : ULONG
{
    EntityKindInputTerminal = 2,
    EntityKindOutputTerminal = 3,
    EntityKindMixerUnit = 4,
    EntityKindSelectorUnit = 5,
    EntityKindFeatureUnit = 6,
    EntityKindExtensionUnit = 9,
    EntityKindClockSource = 10,
};

// Pin kinds (also the indexes of the endpoint-name prefixes).
enum : ULONG
{
    PinKindStream = 0,
    PinKindSpeakers = 1,
    PinKindHeadphones = 2,
    PinKindSpdif = 3,
    PinKindHdmi = 4,
    PinKindDisplayPort = 5,
    PinKindLine = 6,
    PinKindMic = 7,
    PinKindAux = 8,
    PinKindStereoMix = 16,
};

inline constexpr ULONG kJackRecordSize = sizeof(JackRecord);

// What the HAL's callback object receives when a control's value changed on the device's side.
struct ControlChangeRecord
{
    ULONG Type;     // 1
    ULONG SubType;  // 1
    ULONG ControlId;
    ULONG Reserved;
    ULONGLONG Value;  // 0
};

// Per-channel on/off values of a feature unit; channel indexes count only the channels carrying the selector.
class IFeatureUnitBoolean : public IUnknown
{
public:
    virtual NTSTATUS GetValue(ULONG selector, ULONG channel, PUCHAR value) = 0;
    virtual NTSTATUS SetValue(ULONG selector, ULONG channel, UCHAR value) = 0;
    virtual NTSTATUS GetChannelCount(ULONG selector, PULONG count) = 0;

protected:
    ~IFeatureUnitBoolean() = default;
};

// Per-channel levels of a feature unit in 1/65536 dB.
class IFeatureUnitLevel : public IUnknown
{
public:
    virtual NTSTATUS GetValue(ULONG selector, ULONG channel, PLONG value) = 0;
    virtual NTSTATUS SetValue(ULONG selector, ULONG channel, LONG value) = 0;
    virtual NTSTATUS GetRange(ULONG selector, PLONG maximum, PLONG minimum, PLONG resolution) = 0;
    virtual NTSTATUS GetChannelCount(ULONG selector, PULONG count) = 0;

protected:
    ~IFeatureUnitLevel() = default;
};

// A control with per-channel values that follows the output type of the terminal downstream.
class IChannelControl : public IUnknown
{
public:
    virtual NTSTATUS SetOutputType(ULONG outputType, PVOID callbackObject) = 0;

protected:
    ~IChannelControl() = default;
};

class IBooleanControl : public IUnknown
{
public:
    virtual NTSTATUS Get(ULONG channel, PUCHAR value) = 0;
    virtual NTSTATUS Set(ULONG channel, UCHAR value) = 0;
    virtual NTSTATUS GetChannelCount(PULONG count) = 0;
    virtual NTSTATUS InitChannels(ULONG sourceId, ULONG channelCount) = 0;

protected:
    ~IBooleanControl() = default;
};

class ILevelControl : public IUnknown
{
public:
    virtual NTSTATUS Get(ULONG channel, PLONG value) = 0;
    virtual NTSTATUS Set(ULONG channel, LONG value) = 0;
    virtual NTSTATUS GetRange(PLONG maximum, PLONG minimum, PLONG resolution) = 0;
    virtual NTSTATUS GetChannelCount(PULONG count) = 0;
    virtual NTSTATUS InitChannels(ULONG sourceId, ULONG channelCount, LONG maximum, LONG minimum, LONG resolution) = 0;

protected:
    ~ILevelControl() = default;
};

// The sample rates of a clock. InitRates belongs to the clock control only.
class IClockSource : public IUnknown
{
public:
    // count is in/out: at least the rate count on entry, the rate count on return.
    virtual NTSTATUS GetRates(PULONG count, PULONG rates) = 0;
    virtual NTSTATUS GetRateCount(PULONG count) = 0;
    virtual NTSTATUS SetSampleRate(ULONG rate) = 0;
    virtual NTSTATUS GetSampleRate(PULONG rate) = 0;
    virtual NTSTATUS GetClockValid(PUCHAR valid) = 0;
    virtual NTSTATUS InitRates(ULONG count, PULONG rates) = 0;

protected:
    ~IClockSource() = default;
};

// A terminal that runs on a clock source: the HAL finds the terminal's clock through it.
class IClockedTerminal : public IUnknown
{
public:
    virtual NTSTATUS GetClockSourceId(PULONG id) = 0;

protected:
    ~IClockedTerminal() = default;
};

class ISumControl : public IUnknown
{
public:
    virtual NTSTATUS SetBypass(BOOLEAN bypass) = 0;

protected:
    ~ISumControl() = default;
};

class IVendorControl : public IUnknown
{
public:
    virtual NTSTATUS GetNodeGuid(GUID* identifier) = 0;
    virtual NTSTATUS SetValue(UCHAR value) = 0;
    virtual NTSTATUS GetValue(PUCHAR value) = 0;
    virtual NTSTATUS GetValueCount(PULONG count) = 0;
    virtual NTSTATUS GetValues(ULONG first, ULONG count, PULONG values) = 0;
    virtual NTSTATUS SetValues(ULONG first, ULONG count, PULONG values) = 0;
    virtual NTSTATUS GetValueRange(ULONG index, PULONG minimum, PULONG maximum, PULONG step) = 0;
    virtual NTSTATUS SetSourceId(ULONG id) = 0;

protected:
    ~IVendorControl() = default;
};

// What a descriptor parser and its entities need of the HAL that builds the device. The entity list holds one
// reference per entity; lookups give borrowed pointers.
class IUacHost
{
public:
    virtual IAudioHal* GetAudioHal() = 0;
    // Registers a control in the HAL's audio-object list (one reference).
    virtual NTSTATUS RegisterControl(IAudioObject* control) = 0;
    virtual NTSTATUS AddEntity(IAudioObject* entity) = 0;
    // STATUS_UNSUCCESSFUL and a null pointer when no entity has the id.
    virtual NTSTATUS FindEntity(ULONG id, IAudioObject** entity) = 0;
    virtual ULONG GetEntityCount() = 0;
    virtual NTSTATUS GetEntity(ULONG index, IAudioObject** entity) = 0;
    virtual USHORT GetVendorId() = 0;
    virtual USHORT GetProductId() = 0;

protected:
    ~IUacHost() = default;
};
