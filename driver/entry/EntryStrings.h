// The private interfaces' reference strings and the file names their opens carry, built by DriverEntry.
#pragma once

#include "driver/host/Kernel.h"

inline constexpr WCHAR kAsioReference[] = L"RSASIOPrivateInterface";
inline constexpr WCHAR kEnumReference[] = L"RSEnumPrivateInterface";
inline constexpr WCHAR kAsioFileName[] = L"\\RSASIOPrivateInterface";
inline constexpr WCHAR kEnumFileName[] = L"\\RSEnumPrivateInterface";

extern UNICODE_STRING g_asioReference;
extern UNICODE_STRING g_enumReference;
extern UNICODE_STRING g_asioFileName;
extern UNICODE_STRING g_enumFileName;
