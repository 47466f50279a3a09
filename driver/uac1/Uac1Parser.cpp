// The Audio Class 1.0 AudioControl descriptor parser.
#include "driver/host/usb/DescriptorWalker.h"
#include "driver/uac1/Uac1Entities.h"
#include "driver/uac1/Uac1Tables.h"

namespace {

constexpr UCHAR kClassInterface = 0x24;

// The least bLength of each class-specific AudioControl descriptor: what its entity reads.
ULONG Uac1MinimumLength(const USB_COMMON_DESCRIPTOR* descriptor)
{
    return MinimumLengthByRules(kUac1LengthRules, kUac1LengthRuleCount, descriptor);
}

void ApplyTerminalTypeQuirks(USHORT idVendor, USHORT idProduct, PUCHAR descriptor)
{
    const USHORT type = static_cast<USHORT>(descriptor[4] | descriptor[5] << 8);
    for (size_t i = 0; i < kTerminalTypeQuirkCount; ++i) {
        const TerminalTypeQuirk& quirk = kTerminalTypeQuirks[i];
        if (quirk.idVendor == idVendor && (quirk.idProduct == 0 || quirk.idProduct == idProduct)
            && quirk.terminalId == descriptor[3] && quirk.reported == type) {
            descriptor[4] = static_cast<UCHAR>(quirk.actual);
            descriptor[5] = static_cast<UCHAR>(quirk.actual >> 8);
            return;
        }
    }
}

template <class Entity>
NTSTATUS BuildEntity(IUacHost* host, const UCHAR* descriptor)
{
    return BuildUacEntity<Entity>(host, descriptor, kUac1EntityTag, &Entity::Init);
}

}  // namespace

NTSTATUS ParseUac1ControlDescriptors(IUacHost* host, PUCHAR buffer, ULONG length)
{
    PAGED_CODE();
    if (!host || !buffer || length < 9)
        return STATUS_INVALID_PARAMETER;
    const auto* interfaceDescriptor = reinterpret_cast<const USB_INTERFACE_DESCRIPTOR*>(buffer);
    if (interfaceDescriptor->bInterfaceClass != 1 || interfaceDescriptor->bInterfaceSubClass != 1
        || interfaceDescriptor->bInterfaceProtocol != 0)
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
            ApplyTerminalTypeQuirks(host->GetVendorId(), host->GetProductId(), descriptor);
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

    for (size_t i = 0; i < kRequiredTerminalsQuirkCount; ++i) {
        const RequiredTerminalsQuirk& required = kRequiredTerminalsQuirks[i];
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
