// The choice of the streaming HAL class for a device and the registry of HAL factories the device families fill.
#pragma once

#include "driver/host/Kernel.h"

enum class HalClass
{
    None,  // no HAL serves the device
    Uac1,
    Uac2,
    Uac1Hid,
    Uac1VariantA,
    Uac1VariantB,
    Uac1Dsp,
};

// String descriptor indices that carry the chip signature, tried in this order, and the buffer size.
inline constexpr UCHAR kChipStringIndex = 0x50;
inline constexpr UCHAR kChipStringFallbackIndex = 0x32;
inline constexpr ULONG kChipStringBytes = 104;
inline constexpr ULONG kChipTempTag = 'pmet';

// Code unit `unit` (1 = the first after the header) of a string descriptor of which `received` bytes arrived;
// 0 beyond bLength or beyond what arrived.
USHORT ChipStringUnit(const UCHAR* string, ULONG received, ULONG unit);
// True when units first.. of the string are the ASCII text.
bool ChipStringIs(const UCHAR* string, ULONG received, ULONG first, const char* text);

// protocol: bInterfaceProtocol of the AudioControl interface; string: the chip string as received (null or
// received 0 when neither index could be read).
HalClass ChooseHalClass(UCHAR protocol, const UCHAR* string, ULONG received);

// Passes out the new HAL's non-delegating IUnknown with one reference.
typedef NTSTATUS (*HalFactory)(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId);
void SetHalFactory(HalClass halClass, HalFactory factory);
// The factory for the class; a class without one of its own is served by the Audio Class 1.0 factory when it
// belongs to that family. Null when nothing can serve it.
HalFactory GetHalFactory(HalClass halClass);
