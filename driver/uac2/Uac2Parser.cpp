// The Audio Class 2.0 AudioControl descriptor parser.
#include "driver/host/usb/DescriptorWalker.h"
#include "driver/uac2/Uac2Entities.h"
#include "driver/uac2/Uac2Tables.h"

namespace {

constexpr UCHAR kClassInterface = 0x24;

ULONG Uac2MinimumLength(const USB_COMMON_DESCRIPTOR* descriptor)
{
    return MinimumLengthByRules(kUac2LengthRules, kUac2LengthRuleCount, descriptor);
}

template <class Entity>
NTSTATUS BuildEntity(IUacHost* host, const UCHAR* descriptor)
{
    return BuildUacEntity<Entity>(host, descriptor, kUac2EntityTag, &Entity::Init);
}

}  // namespace

NTSTATUS ParseUac2ControlDescriptors(IUacHost* host, PUCHAR buffer, ULONG length)
{
    PAGED_CODE();
    if (!host || !buffer || length < 9)
        return STATUS_INVALID_PARAMETER;
    const auto* interfaceDescriptor = reinterpret_cast<const USB_INTERFACE_DESCRIPTOR*>(buffer);
    if (interfaceDescriptor->bInterfaceClass != 1 || interfaceDescriptor->bInterfaceSubClass != 1
        || interfaceDescriptor->bInterfaceProtocol != 0x20)
        return STATUS_INVALID_PARAMETER;

    CDescriptorWalker walker(buffer + 9, length - 9, Uac2MinimumLength);
    NTSTATUS status = STATUS_SUCCESS;
    while (const USB_COMMON_DESCRIPTOR* common = walker.Next()) {
        if (common->bDescriptorType != kClassInterface)
            break;
        const UCHAR* descriptor = buffer + 9 + walker.Offset();
        switch (descriptor[2]) {
        case 1:
            continue;
        case EntityKindInputTerminal:
            status = BuildEntity<CUac2InputTerminal>(host, descriptor);
            break;
        case EntityKindOutputTerminal:
            status = BuildEntity<CUac2OutputTerminal>(host, descriptor);
            break;
        case EntityKindMixerUnit:
            status = BuildUacEntity<CUac2Unit>(host, descriptor, kUac2EntityTag, &CUac2Unit::InitMixerUnit);
            break;
        case EntityKindSelectorUnit:
            status = BuildEntity<CUac2SelectorUnit>(host, descriptor);
            break;
        case EntityKindFeatureUnit:
            status = BuildEntity<CUac2FeatureUnit>(host, descriptor);
            break;
        case EntityKindExtensionUnit:
            status = BuildUacEntity<CUac2Unit>(host, descriptor, kUac2EntityTag, &CUac2Unit::InitExtensionUnit);
            break;
        case EntityKindClockSource:
            status = BuildEntity<CUac2ClockSource>(host, descriptor);
            break;
        default:
            // Effect and processing units, clock selectors and multipliers, rate converters.
            return STATUS_UNSUCCESSFUL;
        }
        if (!NT_SUCCESS(status))
            return status;
    }
    if (walker.IsMalformed())
        return STATUS_UNSUCCESSFUL;
    return LinkEntities(host);
}
