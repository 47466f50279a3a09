// The Audio Class 1.0 AudioControl descriptor parser, one loop for every family of this class.
#include "driver/uac1/Uac1Parser.h"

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

bool Matches(USHORT wanted, USHORT actual)
{
    return wanted == 0 || wanted == actual;
}

void CorrectTerminalType(const Uac1Family& family, USHORT idVendor, USHORT idProduct, PUCHAR descriptor)
{
    const USHORT type = static_cast<USHORT>(descriptor[4] | descriptor[5] << 8);
    for (size_t i = 0; i < family.correctionCount; ++i) {
        const TerminalTypeQuirk& quirk = family.corrections[i];
        if (quirk.idVendor == idVendor && Matches(quirk.idProduct, idProduct) && quirk.terminalId == descriptor[3]
            && quirk.reported == type) {
            descriptor[4] = static_cast<UCHAR>(quirk.actual);
            descriptor[5] = static_cast<UCHAR>(quirk.actual >> 8);
            return;
        }
    }
}

const Uac1ClassChoice* ChooseClass(const Uac1Family& family, USHORT idVendor, USHORT idProduct, const UCHAR* descriptor)
{
    for (size_t i = 0; i < family.choiceCount; ++i) {
        const Uac1ClassChoice& row = family.choices[i];
        if (row.subtype == descriptor[2] && (row.id == 0 || row.id == descriptor[3]) && Matches(row.idVendor, idVendor)
            && Matches(row.idProduct, idProduct))
            return &row;
    }
    return nullptr;
}

NTSTATUS CheckRequiredTerminals(const Uac1Family& family, IUacHost* host)
{
    for (size_t i = 0; i < family.requiredCount; ++i) {
        const RequiredTerminalsQuirk& required = family.required[i];
        if (required.idVendor != host->GetVendorId() || required.idProduct != host->GetProductId())
            continue;
        for (UCHAR id : required.terminals) {
            IAudioObject* entity = nullptr;
            const NTSTATUS status = host->FindEntity(id, &entity);
            if (!NT_SUCCESS(status))
                return status;
            if (entity->GetKind() != EntityKindOutputTerminal)
                return STATUS_UNSUCCESSFUL;
        }
    }
    return STATUS_SUCCESS;
}

NTSTATUS Parse(const Uac1Family& family, IUacHost* host, PUCHAR buffer, ULONG length)
{
    if (!host || !buffer || length < 9)
        return STATUS_INVALID_PARAMETER;
    const auto* interfaceDescriptor = reinterpret_cast<const USB_INTERFACE_DESCRIPTOR*>(buffer);
    if (interfaceDescriptor->bInterfaceClass != 1 || interfaceDescriptor->bInterfaceSubClass != 1
        || interfaceDescriptor->bInterfaceProtocol != 0)
        return STATUS_INVALID_PARAMETER;

    const USHORT idVendor = host->GetVendorId();
    const USHORT idProduct = host->GetProductId();
    CDescriptorWalker walker(buffer + 9, length - 9, Uac1MinimumLength);
    while (const USB_COMMON_DESCRIPTOR* common = walker.Next()) {
        if (common->bDescriptorType != kClassInterface)
            break;
        PUCHAR descriptor = buffer + 9 + walker.Offset();
        if (descriptor[2] == 1)
            continue;
        if (descriptor[2] == EntityKindOutputTerminal)
            CorrectTerminalType(family, idVendor, idProduct, descriptor);
        const Uac1ClassChoice* choice = ChooseClass(family, idVendor, idProduct, descriptor);
        if (!choice)
            return STATUS_UNSUCCESSFUL;
        const NTSTATUS status = choice->build(host, descriptor, family.tag);
        if (!NT_SUCCESS(status))
            return status;
    }
    if (walker.IsMalformed())
        return STATUS_UNSUCCESSFUL;

    const NTSTATUS status = LinkEntities(host);
    if (!NT_SUCCESS(status))
        return status;
    return CheckRequiredTerminals(family, host);
}

}  // namespace

NTSTATUS ParseUac1Family(const Uac1Family& family, IUacHost* host, PUCHAR buffer, ULONG length)
{
    PAGED_CODE();
    return Parse(family, host, buffer, length);
}

NTSTATUS ParseUac1ControlDescriptors(IUacHost* host, PUCHAR buffer, ULONG length)
{
    PAGED_CODE();
    return Parse(kUac1Family, host, buffer, length);
}
