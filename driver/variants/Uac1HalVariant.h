// CUac1HalVariantA and CUac1HalVariantB: the Audio Class 1.0 HAL for the "7311" and "7326" chips, with their
// own AudioControl classes and fixed device information. They answer no streaming-HAL query from outside, so the
// device object holds no streaming face for them and endpoint re-installation asked of it fails without effect.
#pragma once

#include "driver/uac1/Uac1Hal.h"

class CUac1HalVariant : public CUac1Hal
{
public:
    CUac1HalVariant(PUNKNOWN outer, USHORT vendorId, USHORT productId, bool variantB)
        : CUac1Hal(outer, vendorId, productId), m_variantB(variantB)
    {}

    // IUnknown, IAudioHal and the power face only.
    NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) override;
    NTSTATUS ParseControlDescriptors(PUCHAR descriptor, ULONG length) override;
    // No chip string or identification request: the feature mask and value 4 are the variant's.
    NTSTATUS BuildDevice() override;

private:
    bool m_variantB;
};

class CUac1HalVariantA : public CUac1HalVariant
{
public:
    CUac1HalVariantA(PUNKNOWN outer, USHORT vendorId, USHORT productId)
        : CUac1HalVariant(outer, vendorId, productId, false)
    {}
};

class CUac1HalVariantB : public CUac1HalVariant
{
public:
    CUac1HalVariantB(PUNKNOWN outer, USHORT vendorId, USHORT productId)
        : CUac1HalVariant(outer, vendorId, productId, true)
    {}
};

// The variants' factories, entered in the core's factory table.
NTSTATUS CreateUac1HalVariantA(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId);
NTSTATUS CreateUac1HalVariantB(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId);
void RegisterVariantHals();
