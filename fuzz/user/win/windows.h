// The few Windows types, constants and calls the user-mode parsing units use, for their native fuzz targets:
// wchar_t is the host's (32-bit), WCHAR is wchar_t, and the calls only the Windows C runtime and kernel have are
// shimmed in WinShim.cpp (files read from memory the target hands over).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef wchar_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char CHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef void* HANDLE;
typedef void* LPVOID;
typedef DWORD* LPDWORD;
typedef size_t SIZE_T;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef void* HGLOBAL;
typedef void* HWND;
typedef UINT_PTR WPARAM;
typedef intptr_t LONG_PTR;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

#ifndef TRUE
#define TRUE  1
#define FALSE 0
#endif
#define WINAPI
#define MAX_PATH 260

#define WM_USER 0x0400

#define VK_LWIN     0x5B
#define VK_LSHIFT   0xA0
#define VK_RSHIFT   0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU    0xA4
#define VK_RMENU    0xA5

struct RECT
{
    LONG left, top, right, bottom;
};
struct POINT
{
    LONG x, y;
};
struct SIZE
{
    LONG cx, cy;
};
union LARGE_INTEGER
{
    LONGLONG QuadPart;
};

#define CP_ACP               0
#define CP_UTF8              65001
#define MB_ERR_INVALID_CHARS 0x8

#define GENERIC_READ          0x80000000u
#define GENERIC_WRITE         0x40000000u
#define FILE_SHARE_READ       1
#define FILE_SHARE_WRITE      2
#define OPEN_EXISTING         3
#define FILE_ATTRIBUTE_NORMAL 0x80
#define INVALID_HANDLE_VALUE  (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, void* security, DWORD creation, DWORD flags,
                   HANDLE templateFile);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, void* overlapped);
BOOL CloseHandle(HANDLE handle);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int capacity);

int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count);
int _vscwprintf(const wchar_t* format, va_list args);
int _vsnwprintf(wchar_t* out, size_t count, const wchar_t* format, va_list args);

SIZE_T GlobalSize(HGLOBAL block);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);

// A global memory block holding a copy of the bytes (as GlobalAlloc and a copy would), and its end.
HGLOBAL ShimGlobalBlock(const void* bytes, SIZE_T size);
void ShimGlobalFree(HGLOBAL block);

// The shim's files: CreateFileW on this path reads these bytes.
void SetShimFile(const std::wstring& path, std::string bytes);
