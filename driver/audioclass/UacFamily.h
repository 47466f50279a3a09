// What the device families (Audio Class 1.0, 2.0) share: minimum descriptor lengths by rule, terminal-type
// mappings, jack records and wire conversions of feature-unit values, and the common Init of their entities.
#pragma once

#include "driver/audioclass/Answers.h"
#include "driver/audioclass/UacControls.h"
#include "driver/audioclass/UacEntity.h"
#include "driver/host/usb/Usb.h"

#include <cstddef>

// The least bLength of a class-specific AudioControl descriptor: minimum, plus the count byte at countOffset
// when countOffset is not 0 (the variable tail of source ids).
struct DescriptorLengthRule
{
    USHORT classVersion;  // bcdADC family: 0x0100, 0x0200
    UCHAR subtype;
    UCHAR minimum;
    UCHAR countOffset;
};
// The least bLength of a descriptor by the family's rules; 3 for a subtype without a rule (the parser refuses
// those itself), 2 for descriptors of another type. Reads no byte beyond bLength.
ULONG MinimumLengthByRules(const DescriptorLengthRule* rules, size_t count, const USB_COMMON_DESCRIPTOR* descriptor);

// A range of USB terminal types and what it maps to; the first matching row wins, the last row is the default.
struct TerminalTypeRow
{
    USHORT first;
    USHORT last;
    ULONG value;
};
const TerminalTypeRow* FindTerminalRow(const TerminalTypeRow* rows, size_t count, USHORT type);
extern const TerminalTypeRow kInputEndpointTypes[];
extern const size_t kInputEndpointTypeCount;
extern const TerminalTypeRow kOutputTypes[];
extern const size_t kOutputTypeCount;
// Input terminal types whose jacks the device reports.
extern const TerminalTypeRow kJackedInputTypes[];
extern const size_t kJackedInputTypeCount;
extern const ULONG kJackColours[16];

// Wire conversions of feature-unit values (driver values in 1/65536 dB).
bool IsToneSelector(ULONG selector);
LONG FeatureWireToLevel(ULONG selector, const UCHAR* bytes);
void FeatureLevelToWire(ULONG selector, LONG value, PUCHAR bytes);  // 1 byte for tone selectors, else 2
ULONG FeatureWireLength(ULONG selector);

// The CUR value requests of a feature unit, alike in every family. channelOf(write, &channel) gives the device
// channel of the caller's channel index for a read or a write; cur(in, channel, bytes, length) is one CUR request
// of the selector on that channel.
// Value: UCHAR for on/off selectors (one byte), LONG for levels (the selector's wire format).
template <class ChannelOf, class Cur, class Value>
NTSTATUS ReadFeatureValue(ChannelOf channelOf, Cur cur, ULONG selector, Value* value)
{
    ULONG channel = 0;
    NTSTATUS status = channelOf(false, &channel);
    if (!NT_SUCCESS(status))
        return status;
    if (!value)
        return STATUS_INVALID_PARAMETER;
    UCHAR bytes[2] = {};
    constexpr bool boolean = sizeof(Value) == 1;
    status = cur(true, channel, bytes, boolean ? 1 : FeatureWireLength(selector));
    if (NT_SUCCESS(status))
        *value = boolean ? static_cast<Value>(bytes[0]) : static_cast<Value>(FeatureWireToLevel(selector, bytes));
    return status;
}

template <class ChannelOf, class Cur, class Value>
NTSTATUS WriteFeatureValue(ChannelOf channelOf, Cur cur, ULONG selector, Value value)
{
    ULONG channel = 0;
    const NTSTATUS status = channelOf(true, &channel);
    if (!NT_SUCCESS(status))
        return status;
    UCHAR bytes[2] = {static_cast<UCHAR>(value)};
    if (sizeof(Value) == 1)
        return cur(false, channel, bytes, 1);
    FeatureLevelToWire(selector, static_cast<LONG>(value), bytes);
    return cur(false, channel, bytes, FeatureWireLength(selector));
}
// The 0x00RRGGBB colour of a jack colour code.
ULONG JackColour(ULONG code);
// Kind of an input terminal's pin-information request, and the output type of a terminal type.
ULONG InputTerminalEndpointType(USHORT terminalType);
ULONG OutputTypeOfTerminal(USHORT terminalType, bool streamingRow = true);

inline USHORT UacWord(const UCHAR* bytes)
{
    return static_cast<USHORT>(bytes[0] | bytes[1] << 8);
}
inline ULONG UacDword(const UCHAR* bytes)
{
    return static_cast<ULONG>(bytes[0]) | static_cast<ULONG>(bytes[1]) << 8 | static_cast<ULONG>(bytes[2]) << 16
        | static_cast<ULONG>(bytes[3]) << 24;
}

// A pin takes at most this many kinds, so an output terminal keeps at most this many output types.
inline constexpr ULONG kMaxOutputTypes = 5;

// Device jack records: 8 bytes each (channel mapping, configuration).
inline constexpr ULONG kDeviceJackSize = 8;
JackRecord MakeDeviceJack(const UCHAR* device);

// The settings device of a HAL, and a 4-byte persisted value read through it (absent: unchanged).
PDEVICE_OBJECT SettingsDevice(IAudioHal* hal);
NTSTATUS ReadSettingValue(IAudioHal* hal, PCWSTR name, PULONG value);

// A new control with the one reference that AdoptAttached takes over, or null.
template <class Control, class... Args>
Control* NewUacControl(ULONG tag, ULONG id, Args... args)
{
    auto* control = new (NonPagedPoolNx, tag) Control(nullptr, id, args...);
    if (control)
        control->AddRef();
    return control;
}

// The output types an output terminal can be switched to, each with its jacks.
struct UacOutputType
{
    ULONG PinKind;
    USHORT TerminalType;
    ULONG JackCount;
    JackRecord* Jacks;  // JackCount records, non-paged, freed with the list
};
class CUacOutputTypeList
{
public:
    explicit CUacOutputTypeList(ULONG tag) : m_tag(tag) {}
    ~CUacOutputTypeList() { Free(); }
    // count zeroed types in place of the old ones.
    NTSTATUS Allocate(ULONG count);
    void Free();
    ULONG Count() const { return m_count; }
    UacOutputType& operator[](ULONG index) { return m_types[index]; }
    // The pin kinds of all types; the caller's array holds Count() entries.
    NTSTATUS CopyKinds(PULONG kinds) const;

private:
    ULONG m_tag;
    ULONG m_count = 0;
    CPoolBuffer<UacOutputType> m_types;
};

// Makes one entity of a parser (provisional id: the entity count), Inits it through init and lists it with the
// host, which keeps its own reference.
template <class Entity, class Init>
NTSTATUS BuildUacEntity(IUacHost* host, const UCHAR* descriptor, ULONG tag, Init init)
{
    PAGED_CODE();
    auto* made = new (NonPagedPoolNx, tag) Entity(nullptr, host->GetEntityCount());
    if (!made)
        return STATUS_INSUFFICIENT_RESOURCES;
    made->AddRef();
    CRef<Entity> entity;
    entity.Attach(made);
    IAudioHal* hal = host->GetAudioHal();
    NTSTATUS status = (entity.Get()->*init)(descriptor, hal, host);
    if (NT_SUCCESS(status))
        status = host->AddEntity(static_cast<IAudioObject*>(entity.Get()));
    return status;
}

// Common Init of the family entities: checks, descriptor copy, control creation and chaining.
class CUacClassEntity : public CUacEntity
{
public:
    CUacClassEntity(PUNKNOWN outer, ULONG provisionalId, UCHAR subtype)
        : CUacEntity(outer, provisionalId), m_subtype(subtype)
    {}
    NTSTATUS Init(const UCHAR* descriptor, IAudioHal* device, IUacHost* host);

protected:
    virtual void AfterDescriptor() {}
    virtual NTSTATUS CreateControls(IUacHost* host) = 0;
    // Takes over the one reference of a control (null allowed when attached failed) and gives it up on every
    // path: once its attach succeeded, registers it and appends it; otherwise returns the attach status.
    NTSTATUS AdoptAttached(IUacHost* host, IAudioObject* control, NTSTATUS attached, PULONG nextId);
    // Sends one class or vendor request of this entity; received: the bytes the device sent (IN), at most length.
    NTSTATUS Request(IUsbDevice* usb, bool vendor, bool in, UCHAR request, USHORT value, PVOID buffer, ULONG length,
                     PULONG received);
    // A selector unit's CUR, the 1-based input, in one byte; the family's request and wValue.
    NTSTATUS GetSelectorInput(UCHAR request, USHORT value, PULONG input);
    NTSTATUS SetSelectorInput(UCHAR request, USHORT value, ULONG input);
    // One output terminal control per output type, then the output-type control when there are two or more.
    NTSTATUS CreateOutputTerminalControls(IUacHost* host, ITerminalInfo* terminal, CUacOutputTypeList& types,
                                          ULONG tag);
    // SaveState of the controls of the kind (of the first only, if so asked); the first of them (borrowed) or null.
    IAudioObject* SaveControlsOfKind(ULONG kind, bool firstOnly);
    UCHAR EntityId() const { return m_descriptor ? m_descriptor[3] : 0; }
    bool DescriptorIs(UCHAR subtype) const
    {
        return m_descriptor && m_descriptorLength >= 3 && m_descriptor[1] == 0x24 && m_descriptor[2] == subtype;
    }

    UCHAR m_subtype;
};

// The pin kinds of an input terminal, alike in every family: the one kind of its terminal type (PinKindOfType).
template <class Terminal>
class CUacInputPinKinds : public Terminal
{
public:
    using Terminal::Terminal;

    NTSTATUS GetPinKind(PULONG kind) override
    {
        PAGED_CODE();
        return AnswerValue(kind, PinKindOfType());
    }
    NTSTATUS GetPinKindCount(PULONG count) override
    {
        PAGED_CODE();
        return AnswerValue(count, ULONG{1});
    }
    NTSTATUS GetPinKinds(PULONG kinds) override { return GetPinKind(kinds); }
    NTSTATUS SetPinKind(ULONG kind) override
    {
        PAGED_CODE();
        return kind == PinKindOfType() ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
    }

protected:
    virtual ULONG PinKindOfType() = 0;
};
