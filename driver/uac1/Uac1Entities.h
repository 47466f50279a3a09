// The Audio Class 1.0 entities (input and output terminals, mixer, selector and feature units), their class
// requests, and the parser that builds them from the AudioControl descriptors and links them.
#pragma once

#include "driver/audioclass/UacFamily.h"

inline constexpr ULONG kUac1EntityTag = '1CAU';  // "UAC1"
inline constexpr ULONG kUac1Tag = '01AU';        // "UA10"

// Builds the entities of the AudioControl interface: buffer starts with the 9-byte standard interface descriptor,
// followed by the class-specific descriptors. A device quirk may rewrite a terminal type in the buffer.
NTSTATUS ParseUac1ControlDescriptors(IUacHost* host, PUCHAR buffer, ULONG length);

// Creates the effect control of a vendor feature-unit selector (0x8B, 0x8C); null until the effects layer fills it.
// On success the control has one reference for the caller and has not been registered.
typedef NTSTATUS (*DspControlFactory)(IUnknown* unit, ULONG selector, ULONG id, IAudioHal* hal, IAudioObject** control);
void SetDspControlFactory(DspControlFactory factory);

// Device channels 5 and 6 are wired as 7 and 8 and the other way round.
ULONG ExchangeSurroundChannel(ULONG channel);
// Pin kinds of terminal types.
ULONG InputTerminalPinKind(USHORT terminalType);

// The Audio Class 1.0 entities: the common Init, and the jack reads of the terminals.
class CUac1Entity : public CUacClassEntity
{
public:
    CUac1Entity(PUNKNOWN outer, ULONG provisionalId, UCHAR subtype) : CUacClassEntity(outer, provisionalId, subtype) {}

protected:
    bool DescriptorIs(UCHAR subtype) const
    {
        return m_descriptor && m_descriptorLength >= 3 && m_descriptor[1] == 0x24 && m_descriptor[2] == subtype;
    }
    // Reads the jack records of the device into a record array (non-paged pool, "UA10").
    NTSTATUS ReadJacks(IUsbDevice* usb, PULONG count, CPoolBuffer<JackRecord>& records);
    // The jack records with the device's connection state.
    NTSTATUS ReportJacks(IUsbDevice* usb, JackRecord* stored, ULONG count, ULONG size, JackRecord* out);
};

// The terminal face of the input and output terminals; wTerminalType read from the descriptor.
class CUac1Terminal : public CUac1Entity, public ITerminalInfo
{
public:
    CUac1Terminal(PUNKNOWN outer, ULONG id, UCHAR subtype) : CUac1Entity(outer, id, subtype) {}
    DECLARE_STD_UNKNOWN()

    NTSTATUS GetPinInfo(EndpointRecord*) override { return STATUS_NOT_IMPLEMENTED; }

protected:
    USHORT TerminalType() const { return static_cast<USHORT>(m_descriptor[4] | m_descriptor[5] << 8); }
};

class CUac1InputTerminal : public CUacInputPinKinds<CUac1Terminal>
{
public:
    CUac1InputTerminal(PUNKNOWN outer, ULONG id) : CUacInputPinKinds<CUac1Terminal>(outer, id, 2) {}

    NTSTATUS GetJackCount(PULONG count, ULONG typeIndex) override;
    NTSTATUS GetJackDescriptions(ULONG size, JackRecord* records, ULONG typeIndex) override;
    NTSTATUS GetPinControlId(ULONG selector, ULONG channel, PULONG controlId) override;

protected:
    ULONG PinKindOfType() override { return InputTerminalPinKind(TerminalType()); }
    NTSTATUS CreateControls(IUacHost* host) override;

    ULONG m_jackCount = 0;
    CPoolBuffer<JackRecord> m_jacks;  // m_jackCount records
};

class CUac1OutputTerminal : public CUac1Terminal
{
public:
    CUac1OutputTerminal(PUNKNOWN outer, ULONG id) : CUac1Terminal(outer, id, 3) {}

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
    CUacOutputTypeList m_types{kUac1Tag};
};

class CUac1MixerUnit : public CUac1Entity
{
public:
    CUac1MixerUnit(PUNKNOWN outer, ULONG id) : CUac1Entity(outer, id, 4) {}

protected:
    NTSTATUS CreateControls(IUacHost* host) override;
};

class CUac1SelectorUnit : public CUac1Entity, public ISelector
{
public:
    CUac1SelectorUnit(PUNKNOWN outer, ULONG id) : CUac1Entity(outer, id, 5) {}
    DECLARE_STD_UNKNOWN()

    NTSTATUS GetSelected(PULONG input) override;
    NTSTATUS Select(ULONG input) override;
    NTSTATUS GetInputCount(PULONG count) override;
    NTSTATUS AddListener(IControlLink*) override { return STATUS_NOT_IMPLEMENTED; }

protected:
    NTSTATUS CreateControls(IUacHost* host) override;
};

class CUac1FeatureUnit : public CUac1Entity, public IFeatureUnitBoolean, public IFeatureUnitLevel
{
public:
    CUac1FeatureUnit(PUNKNOWN outer, ULONG id) : CUac1Entity(outer, id, 6) {}
    DECLARE_STD_UNKNOWN()

    NTSTATUS GetValue(ULONG selector, ULONG channel, PUCHAR value) override;
    NTSTATUS SetValue(ULONG selector, ULONG channel, UCHAR value) override;
    NTSTATUS GetValue(ULONG selector, ULONG channel, PLONG value) override;
    NTSTATUS SetValue(ULONG selector, ULONG channel, LONG value) override;
    NTSTATUS GetRange(ULONG selector, PLONG maximum, PLONG minimum, PLONG resolution) override;
    NTSTATUS GetChannelCount(ULONG selector, PULONG count) override;
    NTSTATUS GetPinControlId(ULONG, ULONG, PULONG) override { return STATUS_SUCCESS; }

    BOOLEAN FeatureUnitHasControl(ULONG selector);

protected:
    void AfterDescriptor() override;
    NTSTATUS CreateControls(IUacHost* host) override;
    // Makes and attaches the control of one selector present on the unit; the caller registers it. A null control
    // with STATUS_INSUFFICIENT_RESOURCES skips the selector (the mute excepted, whose absence fails the unit).
    virtual NTSTATUS CreateSelectorControl(ULONG selector, ULONG id, IAudioHal* hal, IAudioObject** made);
    // The pool tag of the controls the unit makes.
    virtual ULONG ControlTag() const { return kUac1Tag; }

    // Descriptor entries (master first) and unit-memory entries for vendor selectors.
    ULONG DescriptorEntryCount() const;
    ULONG DescriptorEntry(ULONG index) const;
    bool MemoryUsable() const;
    ULONG MemoryEntryCount() const;
    ULONG MemoryEntry(ULONG index) const;
    bool EntryCarries(ULONG selector, ULONG index) const;
    ULONG EntryCount(ULONG selector) const;
    // Channel index to the device channel; STATUS_INVALID_PARAMETER when no entry carries the selector.
    NTSTATUS DeviceChannel(ULONG selector, ULONG index, PULONG channel);
    // The logical channel of the index as the descriptor lists it: no channel-1 retry, no exchange.
    NTSTATUS ListedChannel(ULONG selector, ULONG index, PULONG channel);
    // One byte of an on/off selector on channel 0 (the only channel accepted), as the chips that keep such
    // selectors on the master alone take it.
    NTSTATUS GetMasterByte(ULONG selector, ULONG channel, PUCHAR value);
    NTSTATUS SetMasterByte(ULONG selector, ULONG channel, UCHAR value);
    // The channel lookup and the CUR request of the value requests (ReadFeatureValue, WriteFeatureValue).
    auto ChannelOf(ULONG selector, ULONG index);
    auto CurOf(ULONG selector);
    NTSTATUS Transfer(bool in, UCHAR request, ULONG selector, ULONG channel, PUCHAR bytes, ULONG length);

    CPoolBuffer<UCHAR> m_memory;  // non-paged pool, "UA10"
    ULONG m_memoryLength = 0;     // bytes the device delivered
};
