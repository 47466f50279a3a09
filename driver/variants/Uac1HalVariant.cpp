// CUac1HalVariantA and CUac1HalVariantB.
#include "driver/variants/Uac1HalVariant.h"

#include "driver/variants/VariantEntities.h"

namespace {

// Device information of the variants: the feature mask and value 4 of the endpoint records.
constexpr ULONG kVariantAFeatureMask = 0x3FE02F;
constexpr ULONG kVariantAValue4 = 12;
constexpr ULONG kVariantBFeatureMask = 0x0F;
constexpr ULONG kVariantBHeadsetFeatureMask = 0x24;  // idVendor 0x1B1C, idProduct 0x0A06
constexpr USHORT kVariantBHeadsetVendor = 0x1B1C;
constexpr USHORT kVariantBHeadsetProduct = 0x0A06;

template <class Hal>
NTSTATUS CreateVariant(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId, ULONG tag)
{
    *hal = nullptr;
    auto* object = new (NonPagedPoolNx, tag) Hal(outer, vendorId, productId);
    if (!object)
        return STATUS_INSUFFICIENT_RESOURCES;
    object->NonDelegatingAddRef();
    *hal = object->NonDelegatingUnknown();
    return STATUS_SUCCESS;
}

}  // namespace

NTSTATUS CUac1HalVariant::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    return CAudioHal::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CUac1HalVariant::ParseControlDescriptors(PUCHAR descriptor, ULONG length)
{
    PAGED_CODE();
    return m_variantB ? ParseVariantBControlDescriptors(this, descriptor, length)
                      : ParseVariantAControlDescriptors(this, descriptor, length);
}

NTSTATUS CUac1HalVariant::BuildDevice()
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsb(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    ChipInfo& chip = m_chip;
    if (m_variantB) {
        const bool headset = m_vendorId == kVariantBHeadsetVendor && m_productId == kVariantBHeadsetProduct;
        chip.featureMask = headset ? kVariantBHeadsetFeatureMask : kVariantBFeatureMask;
    } else {
        chip.featureMask = kVariantAFeatureMask;
        chip.value4 = kVariantAValue4;
    }
    status = ParseConfiguration(usb.Get());
    if (NT_SUCCESS(status))
        status = RestoreDeviceRegisters();
    return status;
}

NTSTATUS CreateUac1HalVariantA(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId)
{
    return CreateVariant<CUac1HalVariantA>(hal, outer, vendorId, productId, kVariantATag);
}

NTSTATUS CreateUac1HalVariantB(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId)
{
    return CreateVariant<CUac1HalVariantB>(hal, outer, vendorId, productId, kVariantBTag);
}

void RegisterVariantHals()
{
    SetHalFactory(HalClass::Uac1VariantA, CreateUac1HalVariantA);
    SetHalFactory(HalClass::Uac1VariantB, CreateUac1HalVariantB);
}
