// The headset's USB ids that the service hands to the HID library's device filter.
#pragma once

#include <windows.h>

constexpr DWORD HEADSET_VENDOR_ID = 0xFFF1;
constexpr DWORD HEADSET_PRODUCT_ID = 0x4210;
