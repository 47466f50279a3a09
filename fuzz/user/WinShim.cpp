// The calls of the small Windows header, on the host's C library.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <vector>

namespace {

std::map<std::wstring, std::string>& Files()
{
    static std::map<std::wstring, std::string> files;
    return files;
}

struct OpenFile
{
    std::string bytes;
    size_t at = 0;
};

// The Windows C runtime's wide printf reads %s and %c as wide; glibc's needs %ls and %lc.
std::wstring HostFormat(const wchar_t* format)
{
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p) {
        out += *p;
        if (*p != L'%')
            continue;
        if (p[1] == L'%') {
            out += *++p;
            continue;
        }
        bool sized = false;
        while (p[1] && !std::wcschr(L"diouxXeEfgGaAcspn", p[1])) {
            sized = sized || p[1] == L'l' || p[1] == L'h';
            out += *++p;
        }
        if (p[1] == L's' || p[1] == L'c') {
            if (!sized)
                out += L'l';
        }
        if (p[1])
            out += *++p;
    }
    return out;
}

void PutUnit(std::vector<wchar_t>& out, unsigned long code)
{
    if (code >= 0x10000) {
        code -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
    } else {
        out.push_back(static_cast<wchar_t>(code));
    }
}

// UTF-8 to UTF-16 code units; false on an invalid sequence when strict (else U+FFFD for it).
bool DecodeUtf8(const unsigned char* s, size_t n, bool strict, std::vector<wchar_t>& out)
{
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        unsigned long code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool valid = extra <= 3;
        for (size_t k = 1; valid && k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (s[i + k] & 0x3F);
        }
        static const unsigned long minimum[] = {0, 0x80, 0x800, 0x10000};
        valid = valid && code >= minimum[extra] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            if (strict)
                return false;
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        PutUnit(out, code);
        i += extra + 1;
    }
    return true;
}

}  // namespace

void SetShimFile(const std::wstring& path, std::string bytes)
{
    Files()[path] = std::move(bytes);
}

HANDLE CreateFileW(LPCWSTR path, DWORD, DWORD, void*, DWORD, DWORD, HANDLE)
{
    auto found = Files().find(path ? path : L"");
    if (found == Files().end())
        return INVALID_HANDLE_VALUE;
    return new OpenFile{found->second, 0};
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size)
{
    size->QuadPart = static_cast<LONGLONG>(static_cast<OpenFile*>(file)->bytes.size());
    return TRUE;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, void*)
{
    auto* open = static_cast<OpenFile*>(file);
    const size_t n = std::min<size_t>(count, open->bytes.size() - open->at);
    open->bytes.copy(static_cast<char*>(buffer), n, open->at);
    open->at += n;
    if (read)
        *read = static_cast<DWORD>(n);
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    delete static_cast<OpenFile*>(handle);
    return TRUE;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int capacity)
{
    const size_t n = length < 0 ? std::strlen(text) + 1 : static_cast<size_t>(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::vector<wchar_t> units;
    if (codePage == CP_UTF8) {
        if (!DecodeUtf8(bytes, n, (flags & MB_ERR_INVALID_CHARS) != 0, units))
            return 0;
    } else {
        units.assign(bytes, bytes + n);  // the ANSI code page as Latin-1
    }
    if (capacity == 0)
        return static_cast<int>(units.size());
    if (units.size() > static_cast<size_t>(capacity))
        return 0;
    std::copy(units.begin(), units.end(), out);
    return static_cast<int>(units.size());
}

int _wcsicmp(const wchar_t* a, const wchar_t* b)
{
    return _wcsnicmp(a, b, static_cast<size_t>(-1));
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const wint_t x = std::towlower(a[i]), y = std::towlower(b[i]);
        if (x != y || !x)
            return x < y ? -1 : x > y ? 1 : 0;
    }
    return 0;
}

int _vscwprintf(const wchar_t* format, va_list args)
{
    const std::wstring host = HostFormat(format);
    for (size_t size = 256; size <= (1u << 24); size *= 4) {
        std::vector<wchar_t> buffer(size);
        va_list copy;
        va_copy(copy, args);
        const int n = std::vswprintf(buffer.data(), size, host.c_str(), copy);
        va_end(copy);
        if (n >= 0)
            return n;
    }
    return -1;
}

int _vsnwprintf(wchar_t* out, size_t count, const wchar_t* format, va_list args)
{
    return std::vswprintf(out, count, HostFormat(format).c_str(), args);
}

// A block is its size followed by its bytes; its handle points at the size.
HGLOBAL ShimGlobalBlock(const void* bytes, SIZE_T size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(SIZE_T) + size));
    std::memcpy(block, &size, sizeof(SIZE_T));
    if (size)
        std::memcpy(block + sizeof(SIZE_T), bytes, size);
    return block;
}

void ShimGlobalFree(HGLOBAL block)
{
    std::free(block);
}

SIZE_T GlobalSize(HGLOBAL block)
{
    SIZE_T size = 0;
    std::memcpy(&size, block, sizeof(SIZE_T));
    return size;
}

LPVOID GlobalLock(HGLOBAL block)
{
    return static_cast<unsigned char*>(block) + sizeof(SIZE_T);
}

BOOL GlobalUnlock(HGLOBAL)
{
    return TRUE;
}
