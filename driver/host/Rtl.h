// The kernel run-time library's memory and string routines (WCHAR is 16-bit; the C library's wide functions
// are never used) and the bounded formatters of the safe-string family.
#pragma once

#include "driver/host/HostTypes.h"

#include <cstdarg>
#include <cstring>
#include <string>

#define RtlCopyMemory(d, s, n)  std::memcpy((d), (s), (n))
#define RtlMoveMemory(d, s, n)  std::memmove((d), (s), (n))
#define RtlZeroMemory(d, n)     std::memset((d), 0, (n))
#define RtlFillMemory(d, n, v)  std::memset((d), (v), (n))
#define RtlEqualMemory(a, b, n) (std::memcmp((a), (b), (n)) == 0)
// The number of leading bytes that are equal.
SIZE_T RtlCompareMemory(const void* a, const void* b, SIZE_T length);

// A counted string over constant text, for globals (the text is not written through it).
#define RTL_CONSTANT_STRING(s) \
    { \
        sizeof(s) - sizeof((s)[0]), sizeof(s), const_cast<PWSTR>(s) \
    }

void RtlInitUnicodeString(PUNICODE_STRING destination, PCWSTR source);
void RtlInitAnsiString(PANSI_STRING destination, PCSTR source);
// Copies as much as fits; a null source gives an empty destination.
void RtlCopyUnicodeString(PUNICODE_STRING destination, PCUNICODE_STRING source);
NTSTATUS RtlAppendUnicodeToString(PUNICODE_STRING destination, PCWSTR source);
NTSTATUS RtlAppendUnicodeStringToString(PUNICODE_STRING destination, PCUNICODE_STRING source);
LONG RtlCompareUnicodeString(PCUNICODE_STRING a, PCUNICODE_STRING b, BOOLEAN caseInsensitive);
BOOLEAN RtlEqualUnicodeString(PCUNICODE_STRING a, PCUNICODE_STRING b, BOOLEAN caseInsensitive);
BOOLEAN RtlPrefixUnicodeString(PCUNICODE_STRING prefix, PCUNICODE_STRING string, BOOLEAN caseInsensitive);
WCHAR RtlUpcaseUnicodeChar(WCHAR c);
CHAR RtlUpperChar(CHAR c);
NTSTATUS RtlUpcaseUnicodeString(PUNICODE_STRING destination, PCUNICODE_STRING source, BOOLEAN allocate);
// Base 0 reads an optional 0x, 0o or 0b prefix; bases 2, 8, 10 and 16.
NTSTATUS RtlIntegerToUnicodeString(ULONG value, ULONG base, PUNICODE_STRING string);
NTSTATUS RtlUnicodeStringToInteger(PCUNICODE_STRING string, ULONG base, PULONG value);
// Characters outside 0..0x7F become '?'. With allocate the buffer comes from paged pool and is freed with
// the matching Free routine.
NTSTATUS RtlUnicodeStringToAnsiString(PANSI_STRING destination, PCUNICODE_STRING source, BOOLEAN allocate);
NTSTATUS RtlAnsiStringToUnicodeString(PUNICODE_STRING destination, PCANSI_STRING source, BOOLEAN allocate);
void RtlFreeUnicodeString(PUNICODE_STRING string);
void RtlFreeAnsiString(PANSI_STRING string);

// Safe-string routines: the result is always terminated; truncation gives STATUS_BUFFER_OVERFLOW.
// In a wide format %s and %ls take wide text, %S and %hs narrow text; %wZ a UNICODE_STRING pointer;
// "l" is 32 bits wide (LLP64), "ll" and "I64" 64 bits, "I" and "z" pointer-sized.
#define NTSTRSAFE_MAX_CCH 2147483647
NTSTATUS RtlStringCchPrintfW(PWSTR destination, size_t cch, PCWSTR format, ...);
NTSTATUS RtlStringCbPrintfW(PWSTR destination, size_t cb, PCWSTR format, ...);
NTSTATUS RtlStringCchVPrintfW(PWSTR destination, size_t cch, PCWSTR format, va_list arguments);
NTSTATUS RtlStringCchPrintfA(PCHAR destination, size_t cch, PCSTR format, ...);
NTSTATUS RtlStringCbPrintfA(PCHAR destination, size_t cb, PCSTR format, ...);
NTSTATUS RtlStringCchVPrintfA(PCHAR destination, size_t cch, PCSTR format, va_list arguments);
NTSTATUS RtlStringCchCopyW(PWSTR destination, size_t cch, PCWSTR source);
NTSTATUS RtlStringCbCopyW(PWSTR destination, size_t cb, PCWSTR source);
NTSTATUS RtlStringCchCopyA(PCHAR destination, size_t cch, PCSTR source);
NTSTATUS RtlStringCbCopyA(PCHAR destination, size_t cb, PCSTR source);
NTSTATUS RtlStringCchCopyNW(PWSTR destination, size_t cch, PCWSTR source, size_t cchToCopy);
NTSTATUS RtlStringCchCatW(PWSTR destination, size_t cch, PCWSTR source);
NTSTATUS RtlStringCbCatW(PWSTR destination, size_t cb, PCWSTR source);
NTSTATUS RtlStringCchCatA(PCHAR destination, size_t cch, PCSTR source);
NTSTATUS RtlStringCchLengthW(PCWSTR string, size_t cchMax, size_t* length);
NTSTATUS RtlStringCbLengthW(PCWSTR string, size_t cbMax, size_t* length);
NTSTATUS RtlStringCchLengthA(PCSTR string, size_t cchMax, size_t* length);
NTSTATUS RtlUnicodeStringPrintf(PUNICODE_STRING destination, PCWSTR format, ...);

namespace host {

// The host's own text helpers over 16-bit text.
std::u16string Text(PCWSTR text);
std::u16string Text(PCUNICODE_STRING text);
std::u16string Text(const char* utf8);
std::string Narrow(const std::u16string& text);  // UTF-8
std::u16string Upcase(std::u16string text);
bool EqualNoCase(const std::u16string& a, const std::u16string& b);
size_t Length(PCWSTR text);
inline PCWSTR Wide(const std::u16string& text)
{
    return reinterpret_cast<PCWSTR>(text.c_str());
}

}  // namespace host
