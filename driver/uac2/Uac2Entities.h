// The Audio Class 2.0 entities (input and output terminals, mixer and extension units, selector and feature
// units, the clock source), their class requests, and the parser that builds them from the AudioControl
// descriptors and links them.
#pragma once

#include "driver/audioclass/UacFamily.h"

inline constexpr ULONG kUac2EntityTag = '2CAU';  // "UAC2"
inline constexpr ULONG kUac2Tag = '02AU';        // "UA20"

// Builds the entities of the AudioControl interface: buffer starts with the 9-byte standard interface descriptor
// (protocol 0x20), followed by the class-specific descriptors.
NTSTATUS ParseUac2ControlDescriptors(IUacHost* host, PUCHAR buffer, ULONG length);

ULONG Uac2InputTerminalPinKind(USHORT terminalType);
// Whether a 32-bit control entry carries the control of the selector (low seven bits) with any of the bits of
// mask (1: present and readable, 2: host programmable).
bool Uac2EntryHas(ULONG entry, ULONG selector, ULONG mask);

class CUac2Entity : public CUacClassEntity
{
public:
    CUac2Entity(PUNKNOWN outer, ULONG provisionalId, UCHAR subtype) : CUacClassEntity(outer, provisionalId, subtype) {}

protected:
    // One class request to the AudioControl interface.
    NTSTATUS Request(IUsbDevice* usb, bool in, UCHAR request, USHORT value, PVOID buffer, ULONG length, PULONG received)
    {
        return CUacClassEntity::Request(usb, false, in, request, value, buffer, length, received);
    }
    // Reads the device's jack records; a refused request fails.
    NTSTATUS ReadJacks(IUsbDevice* usb, PULONG count, CPoolBuffer<JackRecord>& records);
    // The records with connected set from the connector mask.
    NTSTATUS ReportJacks(IUsbDevice* usb, const JackRecord* stored, ULONG count, JackRecord* out);
    // Makes the one control of a unit or clock source with the entity's kind, id and sources.
    template <class Control, class Attach>
    NTSTATUS CreateOneControl(IUacHost* host, Attach attach);
    // Kind, id and sources from count ids at offset from of the descriptor.
    NTSTATUS SetIdentity(ULONG kind, ULONG idOffset, ULONG sourceCount, ULONG sourceOffset);
};

class CUac2Terminal : public CUac2Entity, public ITerminalInfo, public IClockedTerminal
{
public:
    CUac2Terminal(PUNKNOWN outer, ULONG id, UCHAR subtype) : CUac2Entity(outer, id, subtype) {}
    DECLARE_STD_UNKNOWN()

    NTSTATUS GetPinInfo(EndpointRecord*) override { return STATUS_NOT_IMPLEMENTED; }
    NTSTATUS GetClockSourceId(PULONG id) override;

protected:
    USHORT TerminalType() const { return UacWord(m_descriptor.Get() + 4); }
    // bmControls bits 2-3: the connector control.
    bool HasConnector() const;
};

class CUac2InputTerminal : public CUacInputPinKinds<CUac2Terminal>
{
public:
    CUac2InputTerminal(PUNKNOWN outer, ULONG id) : CUacInputPinKinds<CUac2Terminal>(outer, id, 2) {}

    NTSTATUS GetJackCount(PULONG count, ULONG typeIndex) override;
    NTSTATUS GetJackDescriptions(ULONG size, JackRecord* records, ULONG typeIndex) override;
    NTSTATUS GetPinControlId(ULONG selector, ULONG channel, PULONG controlId) override;

protected:
    ULONG PinKindOfType() override { return Uac2InputTerminalPinKind(TerminalType()); }
    NTSTATUS CreateControls(IUacHost* host) override;

    ULONG m_jackCount = 0;
    CPoolBuffer<JackRecord> m_jacks;
};

class CUac2OutputTerminal : public CUac2Terminal
{
public:
    CUac2OutputTerminal(PUNKNOWN outer, ULONG id) : CUac2Terminal(outer, id, 3) {}

    NTSTATUS GetPinKind(PULONG kind) override;
    NTSTATUS GetPinKindCount(PULONG count) override;
    NTSTATUS GetPinKinds(PULONG kinds) override;
    NTSTATUS SetPinKind(ULONG kind) override;
    NTSTATUS GetJackCount(PULONG count, ULONG typeIndex) override;
    NTSTATUS GetJackDescriptions(ULONG size, JackRecord* records, ULONG typeIndex) override;
    NTSTATUS GetPinControlId(ULONG selector, ULONG channel, PULONG controlId) override;

protected:
    NTSTATUS CreateControls(IUacHost* host) override;
    NTSTATUS QueryCurrentType(IUsbDevice* usb, PUSHORT terminalType);
    void SelectOnDevice(IUsbDevice* usb, USHORT terminalType);
    NTSTATUS ReadTypes(IUsbDevice* usb);
    void PersistCurrentKind();

    ULONG m_pinKind = 0;
    CUacOutputTypeList m_types{kUac2Tag};
};

// Mixer and extension units: one sum control over their inputs.
class CUac2Unit : public CUac2Entity
{
public:
    CUac2Unit(PUNKNOWN outer, ULONG id) : CUac2Entity(outer, id, 4) {}
    NTSTATUS InitMixerUnit(const UCHAR* descriptor, IAudioHal* device, IUacHost* host);
    NTSTATUS InitExtensionUnit(const UCHAR* descriptor, IAudioHal* device, IUacHost* host);

protected:
    NTSTATUS CreateControls(IUacHost* host) override;
};

class CUac2SelectorUnit : public CUac2Entity, public ISelector
{
public:
    CUac2SelectorUnit(PUNKNOWN outer, ULONG id) : CUac2Entity(outer, id, 5) {}
    DECLARE_STD_UNKNOWN()

    NTSTATUS GetSelected(PULONG input) override;
    NTSTATUS Select(ULONG input) override;
    NTSTATUS GetInputCount(PULONG count) override;
    NTSTATUS AddListener(IControlLink*) override { return STATUS_NOT_IMPLEMENTED; }

protected:
    NTSTATUS CreateControls(IUacHost* host) override;
};

class CUac2FeatureUnit : public CUac2Entity, public IFeatureUnitBoolean, public IFeatureUnitLevel
{
public:
    CUac2FeatureUnit(PUNKNOWN outer, ULONG id) : CUac2Entity(outer, id, 6) {}
    DECLARE_STD_UNKNOWN()

    NTSTATUS GetValue(ULONG selector, ULONG channel, PUCHAR value) override;
    NTSTATUS SetValue(ULONG selector, ULONG channel, UCHAR value) override;
    NTSTATUS GetValue(ULONG selector, ULONG channel, PLONG value) override;
    NTSTATUS SetValue(ULONG selector, ULONG channel, LONG value) override;
    NTSTATUS GetRange(ULONG selector, PLONG maximum, PLONG minimum, PLONG resolution) override;
    NTSTATUS GetChannelCount(ULONG selector, PULONG count) override;
    NTSTATUS GetPinControlId(ULONG selector, ULONG channel, PULONG controlId) override;

    BOOLEAN FeatureUnitHasControl(ULONG selector);

protected:
    void AfterDescriptor() override;
    NTSTATUS CreateControls(IUacHost* host) override;

    // Control entries (master first): the descriptor's, or the unit memory's for vendor selectors.
    ULONG EntryCount(ULONG selector) const;
    ULONG Entry(ULONG selector, ULONG index) const;
    bool EntryHas(ULONG selector, ULONG index, ULONG mask) const;
    // Channel index to the device channel for an access needing the bit (1 read, 2 write).
    NTSTATUS DeviceChannel(ULONG selector, ULONG index, ULONG bit, PULONG channel);
    // The channel lookup and the CUR request of the value requests (ReadFeatureValue, WriteFeatureValue).
    auto ChannelOf(ULONG selector, ULONG index);
    auto CurOf(ULONG selector);
    NTSTATUS Transfer(bool in, UCHAR request, ULONG selector, ULONG channel, PUCHAR bytes, ULONG length);

    CPoolBuffer<UCHAR> m_memory;  // non-paged pool, "UA20"; null when the read failed
    ULONG m_memoryLength = 0;     // the bytes of the block that arrived, at most its length L
};

class CUac2ClockSource : public CUac2Entity, public IClockSource
{
public:
    CUac2ClockSource(PUNKNOWN outer, ULONG id) : CUac2Entity(outer, id, 10) {}
    DECLARE_STD_UNKNOWN()

    // count: the capacity of rates on entry, the rates written on return. Only discrete subranges are rates.
    NTSTATUS GetRates(PULONG count, PULONG rates) override;
    NTSTATUS GetRateCount(PULONG count) override;
    NTSTATUS SetSampleRate(ULONG rate) override;
    NTSTATUS GetSampleRate(PULONG rate) override;
    NTSTATUS GetClockValid(PUCHAR valid) override;
    NTSTATUS InitRates(ULONG, PULONG) override { return STATUS_NOT_IMPLEMENTED; }

protected:
    NTSTATUS CreateControls(IUacHost* host) override;
    NTSTATUS Clock(bool in, UCHAR request, USHORT value, PVOID buffer, ULONG length, PULONG received);
};
