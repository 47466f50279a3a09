// The topology filter's property and event handlers. Every handler runs through one dispatcher that finds the
// node's or pin's control, zeroes what the caller gets back and applies the handler's size rule (a row of data);
// the bodies then work through the control's interfaces.
#include "driver/core/EndpointRecord.h"
#include "driver/core/EngineInterfaces.h"
#include "driver/filters/MiniportTopology.h"
#include "driver/filters/TopologyDescriptions.h"
#include "driver/filters/TopologyTables.h"

#include <cstring>

using namespace topology;
using namespace topologydesc;

namespace {

constexpr ULONG kAudioVolumeLevel = 4;
constexpr ULONG kAudioMuxSource = 12;
constexpr ULONG kAudioMute = 13;
constexpr ULONG kAudioBass = 14;
constexpr ULONG kAudioMid = 15;
constexpr ULONG kAudioTreble = 16;
constexpr ULONG kAudioAgc = 21;
constexpr ULONG kAudioLoudness = 23;
constexpr ULONG kPrivateVersion = 2;
constexpr ULONG kPrivateLevel = 3;
constexpr ULONG kPrivateJacks = 4;
constexpr ULONG kDriverVersion = 0x00030000;
constexpr ULONG kJackTempTag = 'pmeT';  // "Temp"
constexpr ULONG kEventVerbSupport = 4;
constexpr ULONG kControlKindStereoMix = 16;
constexpr ULONG kControlKindVendorValue = 15;
constexpr ULONG kControlKindVendorSelect = 17;
constexpr ULONG kControlKindVendorSwitch2 = 19;
constexpr ULONG kControlKindVendorBlock = 20;

// What the dispatcher checks before a body runs.
enum class Target
{
    Node,  // a node of the filter: index below the node count and in the node list, else STATUS_INVALID_PARAMETER
    Pin,   // a pin instance: first u32 of the instance, below the pin count, else STATUS_INVALID_DEVICE_REQUEST
    Filter,
};
struct SizeRule
{
    Target target;
    // A GET or SET whose value (and, for channel properties, instance) is below 4 bytes fails with this status;
    // 0: the body decides (a 0-byte value asks for the needed size).
    NTSTATUS shortValue;
};

constexpr SizeRule kLevelRule = {Target::Node, STATUS_INVALID_PARAMETER};
constexpr SizeRule kBooleanRule = {Target::Node, STATUS_INVALID_PARAMETER};
constexpr SizeRule kMuxRule = {Target::Node, STATUS_INVALID_PARAMETER};
constexpr SizeRule kNodeTypeRule = {Target::Node, 0};
constexpr SizeRule kDeviceSpecificRule = {Target::Node, 0};
constexpr SizeRule kVersionRule = {Target::Filter, STATUS_INVALID_PARAMETER};
constexpr SizeRule kPinRule = {Target::Pin, 0};

struct Call
{
    PPCPROPERTY_REQUEST request;
    CMiniportTopology* miniport;
    IAudioObject* control;  // borrowed; the node's or pin's
    ULONG index;            // node or pin index
    bool get, set, support;
    // The first u32 of the instance (the channel or the pin), 0 without one.
    ULONG FirstInstance() const
    {
        return request->InstanceSize >= 4 && request->Instance ? *static_cast<const ULONG*>(request->Instance) : 0;
    }
    PULONG Value() const { return static_cast<PULONG>(request->Value); }
    bool Is(const GUID& set) const { return IsEqualGUID(*request->PropertyItem->Set, set); }
    ULONG Id() const { return request->PropertyItem->Id; }
    NTSTATUS Answer(ULONG bytes, NTSTATUS status = STATUS_SUCCESS) const
    {
        request->ValueSize = bytes;
        return status;
    }
};

CMiniportTopology* MiniportOf(PUNKNOWN target)
{
    return static_cast<CMiniportTopology*>(static_cast<IMiniportTopology*>(reinterpret_cast<IMiniport*>(target)));
}

template <class Body>
NTSTATUS Dispatch(PPCPROPERTY_REQUEST request, const SizeRule& rule, Body body)
{
    if (!request || !request->MajorTarget || !request->PropertyItem)
        return STATUS_INVALID_PARAMETER;
    Call call = {request,
                 MiniportOf(request->MajorTarget),
                 nullptr,
                 0,
                 (request->Verb & KSPROPERTY_TYPE_GET) != 0,
                 (request->Verb & KSPROPERTY_TYPE_SET) != 0,
                 (request->Verb & KSPROPERTY_TYPE_BASICSUPPORT) != 0};
    if (rule.target == Target::Node) {
        call.index = request->Node;
        call.control = call.index < call.miniport->NodeCount() ? call.miniport->NodeControl(call.index) : nullptr;
        if (!call.control)
            return STATUS_INVALID_PARAMETER;
    } else if (rule.target == Target::Pin) {
        if (request->InstanceSize < 4 || !request->Instance || call.FirstInstance() >= call.miniport->PinCount())
            return STATUS_INVALID_DEVICE_REQUEST;
        call.index = call.FirstInstance();
        call.control = call.miniport->PinControl(call.index);
    }
    // Nothing of the pool or of an earlier answer reaches the caller.
    if ((call.get || call.support) && request->Value && request->ValueSize)
        memset(request->Value, 0, request->ValueSize);
    if (rule.shortValue && !call.support && (call.get || call.set) && (!request->Value || request->ValueSize < 4))
        return rule.shortValue;
    return body(call);
}

// Channel properties also need the channel in the instance.
bool ChannelInstance(const Call& call)
{
    return call.request->InstanceSize >= 4 && call.request->Instance;
}

NTSTATUS DescribeLevels(const Call& call, ILevelControl* level)
{
    ULONG channels = 0;
    NTSTATUS status = level->GetChannelCount(&channels);
    if (!NT_SUCCESS(status))
        return status;
    LONG maximum = 0, minimum = 0, resolution = 0;
    status = level->GetRange(&maximum, &minimum, &resolution);
    if (!NT_SUCCESS(status))
        return status;
    return DescribeStepped(call.request, VtI4, channels, resolution, minimum, maximum);
}

// ---- level and on/off values ----

bool LevelPropertyFits(ULONG kind, const Call& call)
{
    if (call.Is(KSPROPSETID_PrivateAudio))
        return call.Id() == kPrivateLevel
            && (kind == ControlKindVolume || kind == ControlKindBass || kind == ControlKindMid
                || kind == ControlKindTreble);
    if (!call.Is(KSPROPSETID_Audio))
        return false;
    switch (kind) {
    case ControlKindVolume:
    case kControlKindStereoMix:
        return call.Id() == kAudioVolumeLevel;
    case ControlKindBass:
        return call.Id() == kAudioBass;
    case ControlKindMid:
        return call.Id() == kAudioMid;
    case ControlKindTreble:
        return call.Id() == kAudioTreble;
    default:
        return false;
    }
}

NTSTATUS LevelValue(const Call& call, ILevelControl* level, bool raiseEvent)
{
    if (call.support)
        return DescribeLevels(call, level);
    if (!ChannelInstance(call))
        return STATUS_INVALID_PARAMETER;
    const ULONG channel = call.FirstInstance();
    if (call.get) {
        const NTSTATUS status = level->Get(channel, reinterpret_cast<PLONG>(call.Value()));
        return call.Answer(4, status);
    }
    const NTSTATUS status = level->Set(channel, static_cast<LONG>(*call.Value()));
    if (NT_SUCCESS(status) && raiseEvent && call.miniport->PortEvents()) {
        GUID set = KSEVENTSETID_AudioControlChange;
        call.miniport->PortEvents()->GenerateEventList(&set, 0, FALSE, PCFILTER_NODE, TRUE, call.index);
    }
    return call.Answer(4, status);
}

NTSTATUS BooleanValue(const Call& call, IBooleanControl* control, ULONG channel, bool stepped)
{
    if (call.support) {
        if (!stepped)
            return DescribeBare(call.request, 0x203, VtBool);
        ULONG channels = 0;
        const NTSTATUS status = control->GetChannelCount(&channels);
        return NT_SUCCESS(status) ? DescribeStepped(call.request, VtBool, channels, 1, 0, 1) : status;
    }
    if (call.get) {
        *call.Value() = 0;
        return call.Answer(4, control->Get(channel, reinterpret_cast<PUCHAR>(call.Value())));
    }
    return call.Answer(4, control->Set(channel, *call.Value() != 0));
}

// ---- the device-specific kinds ----

// The value block instance of a SET: {first, count, count values}, exactly that long, inside the value count.
bool BlockInstanceFits(const Call& call, ULONG valueCount, PULONG* values)
{
    const ULONG size = call.request->InstanceSize;
    const auto* instance = static_cast<PULONG>(call.request->Instance);
    if (!instance || size < 12)
        return false;
    const ULONGLONG first = instance[0];
    const ULONGLONG count = instance[1];
    if (8 + 4 * count != size || first + count > valueCount)
        return false;
    *values = const_cast<PULONG>(instance + 2);
    return true;
}

NTSTATUS VendorControlSet(const Call& call, IVendorControl* vendor)
{
    ULONG valueCount = 0;
    NTSTATUS status = vendor->GetValueCount(&valueCount);
    if (!NT_SUCCESS(status))
        return status;
    auto* value = call.Value();
    const ULONG room = value ? call.request->ValueSize : 0;
    switch (call.Id()) {
    case 1:
        if (!call.get || room < 16)
            return STATUS_INVALID_PARAMETER;
        return call.Answer(16, vendor->GetNodeGuid(reinterpret_cast<GUID*>(value)));
    case 2:
        if (!call.get || room < 4)
            return STATUS_INVALID_PARAMETER;
        *value = valueCount;
        return call.Answer(4);
    case 3:
        if (!call.get || room < 12 || call.request->InstanceSize < 4)
            return STATUS_INVALID_PARAMETER;
        return call.Answer(12, vendor->GetValueRange(call.FirstInstance(), value, value + 1, value + 2));
    case 4:
        if (call.set) {
            PULONG values = nullptr;
            if (!BlockInstanceFits(call, valueCount, &values))
                return STATUS_INVALID_PARAMETER;
            const auto* instance = static_cast<const ULONG*>(call.request->Instance);
            return vendor->SetValues(instance[0], instance[1], values);
        }
        if (call.get) {
            const auto* instance = static_cast<const ULONG*>(call.request->Instance);
            if (!instance || call.request->InstanceSize < 8)
                return STATUS_INVALID_PARAMETER;
            const ULONGLONG first = instance[0];
            const ULONGLONG count = instance[1];
            const ULONGLONG needed = 8 + 4 * count;
            if (first + count > valueCount || room < needed)
                return STATUS_INVALID_PARAMETER;
            status = vendor->GetValues(instance[0], instance[1], value + 2);
            if (NT_SUCCESS(status)) {
                value[0] = static_cast<ULONG>(needed);
                value[1] = instance[1];
            }
            return call.Answer(static_cast<ULONG>(needed), status);
        }
        return STATUS_INVALID_PARAMETER;
    default:
        return STATUS_INVALID_PARAMETER;
    }
}

NTSTATUS VendorControlNode(const Call& call)
{
    if (!call.Is(KSPROPSETID_Audio) && !call.Is(KSPROPSETID_VendorControl))
        return STATUS_UNSUCCESSFUL;
    CRef<IVendorControl> vendor;
    NTSTATUS status = QueryFace(call.control, IID_IVendorControl, vendor);
    if (!NT_SUCCESS(status))
        return status;
    if (call.Is(KSPROPSETID_VendorControl))
        return VendorControlSet(call, vendor.Get());
    if (call.support)
        return DescribePrivate(call.request, VtBool, KSPROPSETID_VendorControl);
    if (!call.Value() || call.request->ValueSize < 4)
        return STATUS_INVALID_PARAMETER;
    if (call.set)
        return vendor->SetValue(*reinterpret_cast<PUCHAR>(call.Value()));
    return call.Answer(4, vendor->GetValue(reinterpret_cast<PUCHAR>(call.Value())));
}

NTSTATUS TerminalTypeSet(const Call& call, ITerminalTypeSelect* select)
{
    if (!call.get)
        return STATUS_INVALID_PARAMETER;
    if (!call.request->Value && call.request->ValueSize)
        return STATUS_INVALID_PARAMETER;
    ULONG count = 0;
    NTSTATUS status = STATUS_SUCCESS;
    ULONGLONG needed = 4;
    if (call.Id() == 1) {
        status = select->GetTypeCount(&count);
        if (!NT_SUCCESS(status))
            return status;
        needed = 8 + 4ull * count;
    } else if (call.Id() != 2) {
        return STATUS_INVALID_PARAMETER;
    }
    if (call.request->ValueSize == 0)
        return call.Answer(static_cast<ULONG>(needed), STATUS_BUFFER_OVERFLOW);
    if (call.request->ValueSize < needed)
        return STATUS_BUFFER_TOO_SMALL;
    PULONG value = call.Value();
    if (call.Id() == 2)
        return call.Answer(4, select->GetCurrentType(value));
    CPoolBuffer<ULONG> types;
    if (count && !types.AllocateZeroed(PagedPool, count, kTopologyTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    if (count)
        status = select->GetTypes(types.Get());
    if (!NT_SUCCESS(status))
        return status;
    value[0] = static_cast<ULONG>(needed);
    value[1] = count;
    if (count)
        memcpy(value + 2, types.Get(), 4ull * count);
    return call.Answer(static_cast<ULONG>(needed));
}

NTSTATUS TerminalTypeNode(const Call& call)
{
    if (!call.Is(KSPROPSETID_Audio) && !call.Is(KSPROPSETID_TerminalType))
        return STATUS_INVALID_PARAMETER;
    CRef<ITerminalTypeSelect> select;
    NTSTATUS status = QueryFace(call.control, IID_ITerminalTypeSelect, select);
    if (!NT_SUCCESS(status))
        return status;
    if (call.Is(KSPROPSETID_TerminalType))
        return TerminalTypeSet(call, select.Get());
    if (call.support)
        return DescribePrivate(call.request, VtI4, KSNODETYPE_TERMINAL_TYPE);
    if (call.get || !call.Value() || call.request->ValueSize < 4)
        return STATUS_INVALID_PARAMETER;
    return select->SelectType(*call.Value());
}

// Vendor value and switch nodes: a u32 through the value face.
template <class Face>
NTSTATUS VendorValueNode(const Call& call, REFIID iid, const GUID& node)
{
    if (!call.Is(KSPROPSETID_Audio) && !call.Is(node))
        return STATUS_UNSUCCESSFUL;
    CRef<Face> face;
    NTSTATUS status = QueryFace(call.control, iid, face);
    if (!NT_SUCCESS(status))
        return status;
    if (call.support)
        return DescribePrivate(call.request, VtBool, node);
    if (!call.Value() || call.request->ValueSize < 4)
        return STATUS_INVALID_PARAMETER;
    if (call.set)
        return face->SetValue(*call.Value());
    return call.Answer(4, face->GetValue(call.Value()));
}

NTSTATUS DeviceSpecific(const Call& call)
{
    const ULONG kind = call.control->GetKind();
    switch (kind) {
    case ControlKindVendorLevel: {
        if (!call.Is(KSPROPSETID_Audio))
            return STATUS_INVALID_PARAMETER;
        CRef<ILevelControl> level;
        NTSTATUS status = QueryFace(call.control, IID_ILevelControl, level);
        if (!NT_SUCCESS(status))
            return status;
        if (call.support) {
            LONG maximum = 0, minimum = 0, resolution = 0;
            status = level->GetRange(&maximum, &minimum, &resolution);
            return NT_SUCCESS(status) ? DescribeVendorLevel(call.request, maximum, minimum, resolution) : status;
        }
        if (!ChannelInstance(call) || !call.Value() || call.request->ValueSize < 4)
            return STATUS_INVALID_PARAMETER;
        return LevelValue(call, level.Get(), false);
    }
    case ControlKindTerminalType:
        return TerminalTypeNode(call);
    case kControlKindVendorValue:
        return VendorValueNode<IVendorValueControl>(call, IID_IVendorValueControl, KSNODETYPE_VENDOR_VALUE);
    case kControlKindVendorSwitch2:
        return VendorValueNode<IVendorSwitchControl>(call, IID_IVendorSwitchControl, KSNODETYPE_VENDOR_SWITCH);
    case kControlKindVendorSelect:
    case kControlKindVendorBlock:
        // No control of the driver offers the select and block faces: their query's refusal is the answer.
        return STATUS_INVALID_PARAMETER;
    case ControlKindVendorSwitch:
    case ControlKindVendorToggle: {
        if (!call.Is(KSPROPSETID_Audio))
            return STATUS_INVALID_PARAMETER;
        CRef<IBooleanControl> control;
        const NTSTATUS status = QueryFace(call.control, IID_IBooleanControl, control);
        if (!NT_SUCCESS(status))
            return status;
        if (!call.support && (!call.Value() || call.request->ValueSize < 4))
            return STATUS_INVALID_PARAMETER;
        return BooleanValue(call, control.Get(), 0, false);
    }
    case ControlKindVendor:
        return VendorControlNode(call);
    default:
        if (!call.Is(KSPROPSETID_Audio))
            return STATUS_INVALID_PARAMETER;
        if (call.support)
            return DescribeAnyValue(call.request);
        if (!call.Value() || call.request->ValueSize < 4)
            return STATUS_INVALID_PARAMETER;
        return call.set ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
    }
}

// ---- pins ----

NTSTATUS DescribePin(const Call& call)
{
    return DescribeBare(call.request, 0x201, 0, true);
}

NTSTATUS PinTerminal(const Call& call, CRef<ITerminalInfo>& terminal)
{
    if (!call.get || !call.control)
        return STATUS_INVALID_DEVICE_REQUEST;
    const NTSTATUS status = QueryFace(call.control, IID_ITerminalInfo, terminal);
    if (!NT_SUCCESS(status))
        call.Answer(0);
    return status;
}

NTSTATUS JackDescriptions(const Call& call, bool second)
{
    if (call.support)
        return DescribePin(call);
    CRef<ITerminalInfo> terminal;
    NTSTATUS status = PinTerminal(call, terminal);
    if (!NT_SUCCESS(status))
        return status;
    ULONG jacks = 0;
    status = terminal->GetJackCount(&jacks, 0);
    if (!NT_SUCCESS(status))
        return status;
    if (jacks == 0)
        return STATUS_INVALID_DEVICE_REQUEST;
    const ULONGLONG needed = 8 + (second ? 8ull : 28ull) * jacks;
    if (needed > 0xFFFFFFFFull)
        return STATUS_INVALID_DEVICE_REQUEST;
    if (call.request->ValueSize == 0)
        return call.Answer(static_cast<ULONG>(needed), STATUS_BUFFER_OVERFLOW);
    if (call.request->ValueSize < needed || !call.Value())
        return STATUS_BUFFER_TOO_SMALL;
    const ULONGLONG recordBytes = 36ull * jacks;
    if (recordBytes > 0xFFFFFFFFull)
        return STATUS_INVALID_DEVICE_REQUEST;
    // Zeroed: a terminal that fills fewer records leaves nothing of the pool behind.
    CPoolBuffer<JackRecord> records;
    if (!records.AllocateZeroed(PagedPool, jacks, kJackTempTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    status = terminal->GetJackDescriptions(static_cast<ULONG>(recordBytes), records.Get(), 0);
    if (!NT_SUCCESS(status))
        return status;
    auto* head = reinterpret_cast<KSMULTIPLE_ITEM*>(call.Value());
    head->Size = static_cast<ULONG>(needed);
    head->Count = jacks;
    PULONG out = call.Value() + 2;
    for (ULONG j = 0; j < jacks; ++j) {
        const JackRecord& r = records[j];
        if (second) {
            out[0] = 0;
            out[1] = (r.PresenceUnavailable & 1) ? 0 : 1;
            out += 2;
        } else {
            const ULONG description[7] = {r.ChannelMapping, r.Color,          r.ConnectionType, r.GeoLocation,
                                          r.GenLocation,    r.PortConnection, r.Connected};
            memcpy(out, description, sizeof(description));
            out += 7;
        }
    }
    return call.Answer(static_cast<ULONG>(needed));
}

}  // namespace

NTSTATUS TopologyLevelHandler(PPCPROPERTY_REQUEST request)
{
    return Dispatch(request, kLevelRule, [](const Call& call) -> NTSTATUS {
        if (!LevelPropertyFits(call.control->GetKind(), call))
            return STATUS_INVALID_PARAMETER;
        CRef<ILevelControl> level;
        const NTSTATUS status = QueryFace(call.control, IID_ILevelControl, level);
        if (!NT_SUCCESS(status))
            return status;
        if (!call.support && !ChannelInstance(call))
            return STATUS_INVALID_PARAMETER;
        return LevelValue(call, level.Get(), call.Is(KSPROPSETID_PrivateAudio));
    });
}

NTSTATUS TopologyBooleanHandler(PPCPROPERTY_REQUEST request)
{
    return Dispatch(request, kBooleanRule, [](const Call& call) -> NTSTATUS {
        if (!call.Is(KSPROPSETID_Audio)
            || (call.Id() != kAudioMute && call.Id() != kAudioAgc && call.Id() != kAudioLoudness))
            return STATUS_INVALID_PARAMETER;
        CRef<IBooleanControl> control;
        const NTSTATUS status = QueryFace(call.control, IID_IBooleanControl, control);
        if (!NT_SUCCESS(status))
            return status;
        if (!call.support && !ChannelInstance(call))
            return STATUS_INVALID_PARAMETER;
        return BooleanValue(call, control.Get(), call.FirstInstance(), true);
    });
}

NTSTATUS TopologyMultiplexerHandler(PPCPROPERTY_REQUEST request)
{
    return Dispatch(request, kMuxRule, [](const Call& call) -> NTSTATUS {
        if (!call.Is(KSPROPSETID_Audio) || call.Id() != kAudioMuxSource || call.support)
            return STATUS_INVALID_PARAMETER;
        CRef<ISelector> selector;
        const NTSTATUS status = QueryFace(call.control, IID_ISelector, selector);
        if (!NT_SUCCESS(status))
            return status;
        if (call.get)
            return call.Answer(4, selector->GetSelected(call.Value()));
        return call.Answer(4, selector->Select(*call.Value()));
    });
}

NTSTATUS TopologyNodeTypeGuidHandler(PPCPROPERTY_REQUEST request)
{
    return Dispatch(request, kNodeTypeRule, [](const Call& call) -> NTSTATUS {
        const GUID* type = NodeTypeOfKind(call.control->GetKind());
        if (call.Id() != 1 || !call.get || !type || !call.Value() || call.request->ValueSize < 16)
            return STATUS_INVALID_PARAMETER;
        memcpy(call.Value(), type, sizeof(GUID));
        return call.Answer(16);
    });
}

NTSTATUS TopologyDeviceSpecificHandler(PPCPROPERTY_REQUEST request)
{
    return Dispatch(request, kDeviceSpecificRule, DeviceSpecific);
}

NTSTATUS TopologyVersionHandler(PPCPROPERTY_REQUEST request)
{
    if (request && request->PropertyItem
        && (!IsEqualGUID(*request->PropertyItem->Set, KSPROPSETID_PrivateAudio)
            || request->PropertyItem->Id != kPrivateVersion))
        return STATUS_INVALID_DEVICE_REQUEST;
    return Dispatch(request, kVersionRule, [](const Call& call) -> NTSTATUS {
        if (!call.get)
            return STATUS_INVALID_PARAMETER;
        *call.Value() = kDriverVersion;
        return call.Answer(4);
    });
}

NTSTATUS TopologyJackDescriptionHandler(PPCPROPERTY_REQUEST request)
{
    return Dispatch(request, kPinRule, [](const Call& call) -> NTSTATUS {
        const bool jackSet = call.Is(KSPROPSETID_Jack) && call.Id() == 1;
        const bool privateSet = call.Is(KSPROPSETID_PrivateAudio) && call.Id() == kPrivateJacks;
        if (!jackSet && !privateSet)
            return STATUS_INVALID_DEVICE_REQUEST;
        return JackDescriptions(call, false);
    });
}

NTSTATUS TopologyJackDescription2Handler(PPCPROPERTY_REQUEST request)
{
    return Dispatch(request, kPinRule, [](const Call& call) -> NTSTATUS {
        if (!call.Is(KSPROPSETID_Jack) || call.Id() != 2)
            return STATUS_INVALID_DEVICE_REQUEST;
        return JackDescriptions(call, true);
    });
}

NTSTATUS TopologyPinInformationHandler(PPCPROPERTY_REQUEST request)
{
    return Dispatch(request, kPinRule, [](const Call& call) -> NTSTATUS {
        if (!call.Is(KSPROPSETID_PinInfo) || call.Id() != 1)
            return STATUS_INVALID_DEVICE_REQUEST;
        if (call.support)
            return DescribePin(call);
        CRef<ITerminalInfo> terminal;
        const NTSTATUS status = PinTerminal(call, terminal);
        if (!NT_SUCCESS(status))
            return status;
        const ULONG needed = sizeof(EndpointRecord);
        if (call.request->ValueSize == 0)
            return call.Answer(needed, STATUS_BUFFER_OVERFLOW);
        if (call.request->ValueSize < needed || !call.Value())
            return STATUS_BUFFER_TOO_SMALL;
        return call.Answer(needed, terminal->GetPinInfo(reinterpret_cast<EndpointRecord*>(call.Value())));
    });
}

NTSTATUS TopologyControlChangeEventHandler(PPCEVENT_REQUEST request)
{
    if (!request || !request->MajorTarget)
        return STATUS_INVALID_PARAMETER;
    CMiniportTopology* miniport = MiniportOf(request->MajorTarget);
    if (request->Node >= miniport->NodeCount())
        return STATUS_INVALID_PARAMETER;
    switch (request->Verb) {
    case PCEVENT_VERB_ADD:
        if (!request->EventEntry || !miniport->PortEvents())
            return STATUS_UNSUCCESSFUL;
        miniport->PortEvents()->AddEventToEventList(request->EventEntry);
        return STATUS_SUCCESS;
    case PCEVENT_VERB_REMOVE:
    case kEventVerbSupport:
        return STATUS_SUCCESS;
    default:
        return STATUS_INVALID_PARAMETER;
    }
}
