// The Audio Class 1.0 AudioControl descriptor parser.
#include "driver/audioclass/Uac1Entities.h"

#include "driver/host/usb/DescriptorWalker.h"

namespace {

constexpr UCHAR kClassInterface = 0x24;

// The least bLength of each class-specific AudioControl descriptor: what its entity reads.
ULONG Uac1MinimumLength(const USB_COMMON_DESCRIPTOR* descriptor)
{
    if (descriptor->bDescriptorType != kClassInterface)
        return 2;
    const auto* bytes = reinterpret_cast<const UCHAR*>(descriptor);
    if (descriptor->bLength < 3)
        return 3;
    switch (bytes[2]) {
    case EntityKindInputTerminal: return 6;
    case EntityKindOutputTerminal: return 8;
    case EntityKindMixerUnit:
    case EntityKindSelectorUnit: return descriptor->bLength < 5 ? 5 : 5u + bytes[4];
    case EntityKindFeatureUnit: return 7;
    default: return 3;
    }
}

// Terminal types some devices report wrongly, by vendor and terminal id.
struct TerminalTypeQuirk
{
    USHORT idVendor;
    UCHAR terminalId;
    USHORT reported;
    USHORT actual;
};
const TerminalTypeQuirk kTerminalTypeQuirks[] = {
    {0x1B1C, 16, 0x0301, 0x0302},  // headphones reported as a speaker
};

// Devices whose output terminals must all be present.
struct RequiredTerminals
{
    USHORT idVendor;
    USHORT idProduct;
    UCHAR terminals[2];
};
const RequiredTerminals kRequiredTerminals[] = {
    {0x1B1C, 0x0A04, {16, 64}},
};

void ApplyTerminalTypeQuirks(USHORT idVendor, PUCHAR descriptor)
{
    const USHORT type = static_cast<USHORT>(descriptor[4] | descriptor[5] << 8);
    for (const TerminalTypeQuirk& quirk : kTerminalTypeQuirks) {
        if (quirk.idVendor == idVendor && quirk.terminalId == descriptor[3] && quirk.reported == type) {
            descriptor[4] = static_cast<UCHAR>(quirk.actual);
            descriptor[5] = static_cast<UCHAR>(quirk.actual >> 8);
        }
    }
}

template <class Entity>
NTSTATUS BuildEntity(IUacHost* host, const UCHAR* descriptor)
{
    auto* entity = new (NonPagedPoolNx, kUac1EntityTag) Entity(nullptr, host->GetEntityCount());
    if (!entity)
        return STATUS_INSUFFICIENT_RESOURCES;
    entity->AddRef();
    IAudioHal* hal = host->GetAudioHal();
    NTSTATUS status = entity->Init(descriptor, hal, host);
    if (NT_SUCCESS(status))
        status = host->AddEntity(static_cast<IAudioObject*>(entity));
    entity->Release();
    return status;
}

}  // namespace

NTSTATUS ParseUac1ControlDescriptors(IUacHost* host, PUCHAR buffer, ULONG length)
{
    if (!host || !buffer || length < 9)
        return STATUS_INVALID_PARAMETER;
    const auto* interfaceDescriptor = reinterpret_cast<const USB_INTERFACE_DESCRIPTOR*>(buffer);
    if (interfaceDescriptor->bInterfaceClass != 1 || interfaceDescriptor->bInterfaceSubClass != 1 ||
        interfaceDescriptor->bInterfaceProtocol != 0)
        return STATUS_INVALID_PARAMETER;

    CDescriptorWalker walker(buffer + 9, length - 9, Uac1MinimumLength);
    NTSTATUS status = STATUS_SUCCESS;
    while (const USB_COMMON_DESCRIPTOR* common = walker.Next()) {
        if (common->bDescriptorType != kClassInterface)
            break;
        PUCHAR descriptor = buffer + 9 + walker.Offset();
        switch (descriptor[2]) {
        case 1:
            continue;
        case EntityKindInputTerminal:
            status = BuildEntity<CUac1InputTerminal>(host, descriptor);
            break;
        case EntityKindOutputTerminal:
            ApplyTerminalTypeQuirks(host->GetVendorId(), descriptor);
            status = BuildEntity<CUac1OutputTerminal>(host, descriptor);
            break;
        case EntityKindMixerUnit:
            status = BuildEntity<CUac1MixerUnit>(host, descriptor);
            break;
        case EntityKindSelectorUnit:
            status = BuildEntity<CUac1SelectorUnit>(host, descriptor);
            break;
        case EntityKindFeatureUnit:
            status = BuildEntity<CUac1FeatureUnit>(host, descriptor);
            break;
        default:
            return STATUS_UNSUCCESSFUL;
        }
        if (!NT_SUCCESS(status))
            return status;
    }
    if (walker.IsMalformed())
        return STATUS_UNSUCCESSFUL;

    status = LinkEntities(host);
    if (!NT_SUCCESS(status))
        return status;

    for (const RequiredTerminals& required : kRequiredTerminals) {
        if (required.idVendor != host->GetVendorId() || required.idProduct != host->GetProductId())
            continue;
        for (UCHAR id : required.terminals) {
            IAudioObject* entity = nullptr;
            status = host->FindEntity(id, &entity);
            if (!NT_SUCCESS(status))
                return status;
            if (entity->GetKind() != EntityKindOutputTerminal)
                return STATUS_UNSUCCESSFUL;
        }
    }
    return STATUS_SUCCESS;
}
