// Memory and string routines of the kernel run-time library.
#include "driver/host/Rtl.h"

#include "driver/host/Pool.h"

#include <algorithm>

namespace {

const ULONG kStringTag = 'grtS';

template <typename C>
size_t TextLength(const C* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

char16_t Upper(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 32);
    return c;
}

const char16_t* Chars(PCWSTR text)
{
    return reinterpret_cast<const char16_t*>(text);
}

// printf for one character type. Arguments are read with the widths of the LLP64 model.
template <typename C>
std::basic_string<C> Format(const C* format, va_list arguments)
{
    std::basic_string<C> out;
    auto put = [&out](const std::basic_string<C>& piece, bool left, size_t width, C pad) {
        if (!left && piece.size() < width) {
            // A zero pad goes after a sign.
            if (pad == C('0') && !piece.empty() && (piece[0] == C('-') || piece[0] == C('+') || piece[0] == C(' '))) {
                out += piece[0];
                out.append(width - piece.size(), pad);
                out.append(piece, 1, std::basic_string<C>::npos);
                return;
            }
            out.append(width - piece.size(), pad);
        }
        out += piece;
        if (left && piece.size() < width)
            out.append(width - piece.size(), C(' '));
    };
    for (const C* p = format; *p; ++p) {
        if (*p != C('%')) {
            out += *p;
            continue;
        }
        ++p;
        if (*p == C('%')) {
            out += C('%');
            continue;
        }
        bool left = false, plus = false, space = false, alternate = false, zero = false;
        for (;; ++p) {
            if (*p == C('-'))
                left = true;
            else if (*p == C('+'))
                plus = true;
            else if (*p == C(' '))
                space = true;
            else if (*p == C('#'))
                alternate = true;
            else if (*p == C('0'))
                zero = true;
            else
                break;
        }
        size_t width = 0;
        if (*p == C('*')) {
            int w = va_arg(arguments, int);
            if (w < 0) {
                left = true;
                w = -w;
            }
            width = static_cast<size_t>(w);
            ++p;
        } else {
            while (*p >= C('0') && *p <= C('9'))
                width = width * 10 + static_cast<size_t>(*p++ - C('0'));
        }
        int precision = -1;
        if (*p == C('.')) {
            ++p;
            precision = 0;
            if (*p == C('*')) {
                precision = va_arg(arguments, int);
                ++p;
            } else {
                while (*p >= C('0') && *p <= C('9'))
                    precision = precision * 10 + (*p++ - C('0'));
            }
        }
        int bits = 32;
        int textWidth = 0;  // 0: the format's own width, 1: narrow, 2: wide
        for (;;) {
            if (*p == C('h')) {
                textWidth = 1;
                ++p;
                if (*p == C('h'))
                    ++p;
            } else if (*p == C('l')) {
                textWidth = 2;
                ++p;
                if (*p == C('l')) {
                    bits = 64;
                    ++p;
                }
            } else if (*p == C('w')) {
                textWidth = 2;
                ++p;
            } else if (*p == C('z') || *p == C('j') || *p == C('t')) {
                bits = 64;
                ++p;
            } else if (*p == C('I')) {
                ++p;
                if (p[0] == C('6') && p[1] == C('4')) {
                    bits = 64;
                    p += 2;
                } else if (p[0] == C('3') && p[1] == C('2')) {
                    bits = 32;
                    p += 2;
                } else
                    bits = 64;
            } else
                break;
        }
        C conversion = *p;
        if (!conversion)
            break;
        std::basic_string<C> piece;
        C pad = (zero && !left) ? C('0') : C(' ');
        switch (conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'p': {
            ULONGLONG magnitude;
            bool negative = false;
            if (conversion == C('p')) {
                magnitude = reinterpret_cast<ULONG_PTR>(va_arg(arguments, void*));
                if (precision < 0)
                    precision = 16;
            } else if (conversion == C('d') || conversion == C('i')) {
                LONGLONG v = bits == 64 ? va_arg(arguments, long long) : va_arg(arguments, int);
                negative = v < 0;
                magnitude = negative ? 0 - static_cast<ULONGLONG>(v) : static_cast<ULONGLONG>(v);
            } else {
                magnitude = bits == 64 ? va_arg(arguments, unsigned long long) : va_arg(arguments, unsigned int);
            }
            unsigned base = (conversion == C('x') || conversion == C('X') || conversion == C('p')) ? 16
                : conversion == C('o')                                                             ? 8
                                                                                                   : 10;
            const char* digits = (conversion == C('x')) ? "0123456789abcdef" : "0123456789ABCDEF";
            std::basic_string<C> number;
            while (magnitude) {
                number.insert(number.begin(), C(digits[magnitude % base]));
                magnitude /= base;
            }
            if (precision < 0 && number.empty())
                number = C('0');
            if (precision >= 0) {
                if (number.size() < static_cast<size_t>(precision))
                    number.insert(0, static_cast<size_t>(precision) - number.size(), C('0'));
                pad = C(' ');
            }
            if (alternate && base == 16 && conversion != C('p'))
                number.insert(0,
                              conversion == C('x') ? std::basic_string<C>{C('0'), C('x')}
                                                   : std::basic_string<C>{C('0'), C('X')});
            if (negative)
                piece = C('-');
            else if (plus && (conversion == C('d') || conversion == C('i')))
                piece = C('+');
            else if (space && (conversion == C('d') || conversion == C('i')))
                piece = C(' ');
            piece += number;
            break;
        }
        case 'c':
        case 'C':
            piece = static_cast<C>(va_arg(arguments, int));
            pad = C(' ');
            break;
        case 's':
        case 'S':
        case 'Z': {
            bool wide;
            if (conversion == C('Z'))
                wide = textWidth == 2;
            else if (textWidth != 0)
                wide = textWidth == 2;
            else
                wide = (sizeof(C) == 2) == (conversion == C('s'));
            const void* argument = va_arg(arguments, const void*);
            size_t count = 0;
            const char16_t* wideText = nullptr;
            const char* narrowText = nullptr;
            static const char nullText[] = "(null)";
            if (!argument) {
                narrowText = nullText;
                count = 6;
                wide = false;
            } else if (conversion == C('Z')) {
                if (wide) {
                    auto* s = static_cast<const UNICODE_STRING*>(argument);
                    wideText = Chars(s->Buffer);
                    count = s->Buffer ? s->Length / 2 : 0;
                } else {
                    auto* s = static_cast<const ANSI_STRING*>(argument);
                    narrowText = reinterpret_cast<const char*>(s->Buffer);
                    count = s->Buffer ? s->Length : 0;
                }
            } else if (wide) {
                wideText = static_cast<const char16_t*>(argument);
                count = TextLength(wideText);
            } else {
                narrowText = static_cast<const char*>(argument);
                count = TextLength(narrowText);
            }
            if (precision >= 0)
                count = std::min(count, static_cast<size_t>(precision));
            for (size_t i = 0; i < count; ++i) {
                unsigned c = wideText ? wideText[i] : static_cast<unsigned char>(narrowText[i]);
                piece += (sizeof(C) == 1 && c > 0x7F) ? C('?') : static_cast<C>(c);
            }
            pad = C(' ');
            break;
        }
        default:
            piece = conversion;
            break;
        }
        put(piece, left, width, pad);
    }
    return out;
}

template <typename C>
NTSTATUS Store(C* destination, size_t cch, const std::basic_string<C>& text)
{
    if (!destination || cch == 0 || cch > NTSTRSAFE_MAX_CCH)
        return STATUS_INVALID_PARAMETER;
    size_t n = std::min(text.size(), cch - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), destination);
    destination[n] = 0;
    return n < text.size() ? STATUS_BUFFER_OVERFLOW : STATUS_SUCCESS;
}

template <typename C>
NTSTATUS CopyBounded(C* destination, size_t cch, const C* source, size_t maxCopy)
{
    if (!destination || cch == 0 || cch > NTSTRSAFE_MAX_CCH)
        return STATUS_INVALID_PARAMETER;
    size_t n = 0;
    while (n < maxCopy && source[n] && n < cch - 1) {
        destination[n] = source[n];
        ++n;
    }
    destination[n] = 0;
    return (n < maxCopy && source[n]) ? STATUS_BUFFER_OVERFLOW : STATUS_SUCCESS;
}

template <typename C>
NTSTATUS Concatenate(C* destination, size_t cch, const C* source)
{
    if (!destination || cch == 0 || cch > NTSTRSAFE_MAX_CCH)
        return STATUS_INVALID_PARAMETER;
    size_t used = 0;
    while (used < cch && destination[used])
        ++used;
    if (used == cch)
        return STATUS_INVALID_PARAMETER;
    return CopyBounded(destination + used, cch - used, source, SIZE_MAX);
}

template <typename C>
NTSTATUS LengthBounded(const C* text, size_t cchMax, size_t* length)
{
    if (!text || cchMax > NTSTRSAFE_MAX_CCH) {
        if (length)
            *length = 0;
        return STATUS_INVALID_PARAMETER;
    }
    size_t n = 0;
    while (n < cchMax && text[n])
        ++n;
    if (length)
        *length = n < cchMax ? n : 0;
    return n < cchMax ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
}

// Frees a counted string's buffer from the pool and leaves the string empty.
template <class CountedString>
void FreeCounted(CountedString* string)
{
    if (string->Buffer)
        ExFreePool(string->Buffer);
    string->Buffer = nullptr;
    string->Length = string->MaximumLength = 0;
}

}  // namespace

SIZE_T RtlCompareMemory(const void* a, const void* b, SIZE_T length)
{
    auto* x = static_cast<const UCHAR*>(a);
    auto* y = static_cast<const UCHAR*>(b);
    SIZE_T n = 0;
    while (n < length && x[n] == y[n])
        ++n;
    return n;
}

void RtlInitUnicodeString(PUNICODE_STRING destination, PCWSTR source)
{
    size_t bytes = source ? std::min<size_t>(TextLength(source) * 2, 0xFFFC) : 0;
    destination->Length = static_cast<USHORT>(bytes);
    destination->MaximumLength = static_cast<USHORT>(source ? bytes + 2 : 0);
    destination->Buffer = const_cast<PWSTR>(source);
}

void RtlInitAnsiString(PANSI_STRING destination, PCSTR source)
{
    size_t bytes = source ? std::min<size_t>(TextLength(source), 0xFFFE) : 0;
    destination->Length = static_cast<USHORT>(bytes);
    destination->MaximumLength = static_cast<USHORT>(source ? bytes + 1 : 0);
    destination->Buffer = reinterpret_cast<PCHAR>(const_cast<char*>(source));
}

void RtlCopyUnicodeString(PUNICODE_STRING destination, PCUNICODE_STRING source)
{
    if (!source || !source->Buffer) {
        destination->Length = 0;
        return;
    }
    USHORT bytes = std::min(source->Length, destination->MaximumLength);
    bytes &= static_cast<USHORT>(~1u);
    std::memmove(destination->Buffer, source->Buffer, bytes);
    destination->Length = bytes;
    if (bytes + 2 <= destination->MaximumLength)
        destination->Buffer[bytes / 2] = 0;
}

NTSTATUS RtlAppendUnicodeStringToString(PUNICODE_STRING destination, PCUNICODE_STRING source)
{
    if (!source || source->Length == 0)
        return STATUS_SUCCESS;
    if (static_cast<size_t>(destination->Length) + source->Length > destination->MaximumLength)
        return STATUS_BUFFER_TOO_SMALL;
    std::memmove(reinterpret_cast<PUCHAR>(destination->Buffer) + destination->Length, source->Buffer, source->Length);
    destination->Length = static_cast<USHORT>(destination->Length + source->Length);
    if (static_cast<size_t>(destination->Length) + 2 <= destination->MaximumLength)
        destination->Buffer[destination->Length / 2] = 0;
    return STATUS_SUCCESS;
}

NTSTATUS RtlAppendUnicodeToString(PUNICODE_STRING destination, PCWSTR source)
{
    if (!source)
        return STATUS_SUCCESS;
    UNICODE_STRING s;
    RtlInitUnicodeString(&s, source);
    return RtlAppendUnicodeStringToString(destination, &s);
}

LONG RtlCompareUnicodeString(PCUNICODE_STRING a, PCUNICODE_STRING b, BOOLEAN caseInsensitive)
{
    size_t na = a->Length / 2, nb = b->Length / 2;
    for (size_t i = 0; i < std::min(na, nb); ++i) {
        char16_t x = Chars(a->Buffer)[i], y = Chars(b->Buffer)[i];
        if (caseInsensitive) {
            x = Upper(x);
            y = Upper(y);
        }
        if (x != y)
            return static_cast<LONG>(x) - static_cast<LONG>(y);
    }
    return static_cast<LONG>(na) - static_cast<LONG>(nb);
}

BOOLEAN RtlEqualUnicodeString(PCUNICODE_STRING a, PCUNICODE_STRING b, BOOLEAN caseInsensitive)
{
    return a->Length == b->Length && RtlCompareUnicodeString(a, b, caseInsensitive) == 0;
}

BOOLEAN RtlPrefixUnicodeString(PCUNICODE_STRING prefix, PCUNICODE_STRING string, BOOLEAN caseInsensitive)
{
    if (prefix->Length > string->Length)
        return FALSE;
    UNICODE_STRING head = *string;
    head.Length = prefix->Length;
    return RtlCompareUnicodeString(prefix, &head, caseInsensitive) == 0;
}

WCHAR RtlUpcaseUnicodeChar(WCHAR c)
{
    return static_cast<WCHAR>(Upper(static_cast<char16_t>(c)));
}

CHAR RtlUpperChar(CHAR c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<CHAR>(c - 32) : c;
}

NTSTATUS RtlUpcaseUnicodeString(PUNICODE_STRING destination, PCUNICODE_STRING source, BOOLEAN allocate)
{
    if (allocate) {
        destination->Buffer = static_cast<PWSTR>(ExAllocatePoolWithTag(PagedPool, source->Length + 2u, kStringTag));
        if (!destination->Buffer)
            return STATUS_NO_MEMORY;
        destination->MaximumLength = static_cast<USHORT>(source->Length + 2);
    } else if (destination->MaximumLength < source->Length) {
        return STATUS_BUFFER_OVERFLOW;
    }
    for (size_t i = 0; i < source->Length / 2u; ++i)
        destination->Buffer[i] = RtlUpcaseUnicodeChar(source->Buffer[i]);
    destination->Length = source->Length;
    if (static_cast<size_t>(destination->Length) + 2 <= destination->MaximumLength)
        destination->Buffer[destination->Length / 2] = 0;
    return STATUS_SUCCESS;
}

NTSTATUS RtlIntegerToUnicodeString(ULONG value, ULONG base, PUNICODE_STRING string)
{
    if (base == 0)
        base = 10;
    if (base != 2 && base != 8 && base != 10 && base != 16)
        return STATUS_INVALID_PARAMETER;
    char16_t digits[33];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u"0123456789ABCDEF"[value % base]);
        value /= base;
    } while (value);
    if (n * 2 > string->MaximumLength)
        return STATUS_BUFFER_OVERFLOW;
    for (size_t i = 0; i < n; ++i)
        string->Buffer[i] = static_cast<WCHAR>(digits[n - 1 - i]);
    string->Length = static_cast<USHORT>(n * 2);
    if (n * 2 + 2 <= string->MaximumLength)
        string->Buffer[n] = 0;
    return STATUS_SUCCESS;
}

NTSTATUS RtlUnicodeStringToInteger(PCUNICODE_STRING string, ULONG base, PULONG value)
{
    const char16_t* p = Chars(string->Buffer);
    const char16_t* end = p + string->Length / 2;
    while (p < end && (*p == u' ' || *p == u'\t'))
        ++p;
    bool negative = false;
    if (p < end && (*p == u'-' || *p == u'+'))
        negative = *p++ == u'-';
    if (base == 0) {
        base = 10;
        if (end - p >= 2 && p[0] == u'0') {
            if (p[1] == u'x')
                base = 16;
            else if (p[1] == u'o')
                base = 8;
            else if (p[1] == u'b')
                base = 2;
            if (base != 10)
                p += 2;
        }
    } else if (base != 2 && base != 8 && base != 10 && base != 16) {
        return STATUS_INVALID_PARAMETER;
    }
    ULONG result = 0;
    for (; p < end; ++p) {
        ULONG digit;
        if (*p >= u'0' && *p <= u'9')
            digit = *p - u'0';
        else if (*p >= u'a' && *p <= u'f')
            digit = *p - u'a' + 10;
        else if (*p >= u'A' && *p <= u'F')
            digit = *p - u'A' + 10;
        else
            break;
        if (digit >= base)
            break;
        result = result * base + digit;
    }
    *value = negative ? 0 - result : result;
    return STATUS_SUCCESS;
}

NTSTATUS RtlUnicodeStringToAnsiString(PANSI_STRING destination, PCUNICODE_STRING source, BOOLEAN allocate)
{
    size_t n = source->Length / 2;
    if (allocate) {
        destination->Buffer = static_cast<PCHAR>(ExAllocatePoolWithTag(PagedPool, n + 1, kStringTag));
        if (!destination->Buffer)
            return STATUS_NO_MEMORY;
        destination->MaximumLength = static_cast<USHORT>(n + 1);
    } else if (destination->MaximumLength < n) {
        return STATUS_BUFFER_OVERFLOW;
    }
    for (size_t i = 0; i < n; ++i) {
        char16_t c = Chars(source->Buffer)[i];
        destination->Buffer[i] = static_cast<CHAR>(c < 0x80 ? c : '?');
    }
    destination->Length = static_cast<USHORT>(n);
    if (n + 1 <= destination->MaximumLength)
        destination->Buffer[n] = 0;
    return STATUS_SUCCESS;
}

NTSTATUS RtlAnsiStringToUnicodeString(PUNICODE_STRING destination, PCANSI_STRING source, BOOLEAN allocate)
{
    size_t n = source->Length;
    if (allocate) {
        destination->Buffer = static_cast<PWSTR>(ExAllocatePoolWithTag(PagedPool, n * 2 + 2, kStringTag));
        if (!destination->Buffer)
            return STATUS_NO_MEMORY;
        destination->MaximumLength = static_cast<USHORT>(n * 2 + 2);
    } else if (destination->MaximumLength < n * 2) {
        return STATUS_BUFFER_OVERFLOW;
    }
    for (size_t i = 0; i < n; ++i)
        destination->Buffer[i] = static_cast<WCHAR>(static_cast<UCHAR>(source->Buffer[i]));
    destination->Length = static_cast<USHORT>(n * 2);
    if (n * 2 + 2 <= destination->MaximumLength)
        destination->Buffer[n] = 0;
    return STATUS_SUCCESS;
}

void RtlFreeUnicodeString(PUNICODE_STRING string)
{
    FreeCounted(string);
}

void RtlFreeAnsiString(PANSI_STRING string)
{
    FreeCounted(string);
}

NTSTATUS RtlStringCchVPrintfW(PWSTR destination, size_t cch, PCWSTR format, va_list arguments)
{
    std::u16string text = Format<char16_t>(Chars(format), arguments);
    return Store<char16_t>(reinterpret_cast<char16_t*>(destination), cch, text);
}

NTSTATUS RtlStringCchPrintfW(PWSTR destination, size_t cch, PCWSTR format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NTSTATUS status = RtlStringCchVPrintfW(destination, cch, format, arguments);
    va_end(arguments);
    return status;
}

NTSTATUS RtlStringCbPrintfW(PWSTR destination, size_t cb, PCWSTR format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NTSTATUS status = RtlStringCchVPrintfW(destination, cb / 2, format, arguments);
    va_end(arguments);
    return status;
}

NTSTATUS RtlStringCchVPrintfA(PCHAR destination, size_t cch, PCSTR format, va_list arguments)
{
    std::string text = Format<char>(format, arguments);
    return Store<char>(reinterpret_cast<char*>(destination), cch, text);
}

NTSTATUS RtlStringCchPrintfA(PCHAR destination, size_t cch, PCSTR format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NTSTATUS status = RtlStringCchVPrintfA(destination, cch, format, arguments);
    va_end(arguments);
    return status;
}

NTSTATUS RtlStringCbPrintfA(PCHAR destination, size_t cb, PCSTR format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NTSTATUS status = RtlStringCchVPrintfA(destination, cb, format, arguments);
    va_end(arguments);
    return status;
}

NTSTATUS RtlStringCchCopyW(PWSTR destination, size_t cch, PCWSTR source)
{
    return CopyBounded(destination, cch, source, SIZE_MAX);
}

NTSTATUS RtlStringCbCopyW(PWSTR destination, size_t cb, PCWSTR source)
{
    return CopyBounded(destination, cb / 2, source, SIZE_MAX);
}

NTSTATUS RtlStringCchCopyA(PCHAR destination, size_t cch, PCSTR source)
{
    return CopyBounded(destination, cch, reinterpret_cast<const CHAR*>(source), SIZE_MAX);
}

NTSTATUS RtlStringCbCopyA(PCHAR destination, size_t cb, PCSTR source)
{
    return RtlStringCchCopyA(destination, cb, source);
}

NTSTATUS RtlStringCchCopyNW(PWSTR destination, size_t cch, PCWSTR source, size_t cchToCopy)
{
    return CopyBounded(destination, cch, source, cchToCopy);
}

NTSTATUS RtlStringCchCatW(PWSTR destination, size_t cch, PCWSTR source)
{
    return Concatenate(destination, cch, source);
}

NTSTATUS RtlStringCbCatW(PWSTR destination, size_t cb, PCWSTR source)
{
    return Concatenate(destination, cb / 2, source);
}

NTSTATUS RtlStringCchCatA(PCHAR destination, size_t cch, PCSTR source)
{
    return Concatenate(destination, cch, reinterpret_cast<const CHAR*>(source));
}

NTSTATUS RtlStringCchLengthW(PCWSTR string, size_t cchMax, size_t* length)
{
    return LengthBounded(string, cchMax, length);
}

NTSTATUS RtlStringCbLengthW(PCWSTR string, size_t cbMax, size_t* length)
{
    NTSTATUS status = LengthBounded(string, cbMax / 2, length);
    if (length)
        *length *= 2;
    return status;
}

NTSTATUS RtlStringCchLengthA(PCSTR string, size_t cchMax, size_t* length)
{
    return LengthBounded(string, cchMax, length);
}

NTSTATUS RtlUnicodeStringPrintf(PUNICODE_STRING destination, PCWSTR format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::u16string text = Format<char16_t>(Chars(format), arguments);
    va_end(arguments);
    size_t capacity = destination->MaximumLength / 2;
    size_t n = std::min(text.size(), capacity);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n),
              reinterpret_cast<char16_t*>(destination->Buffer));
    destination->Length = static_cast<USHORT>(n * 2);
    return n < text.size() ? STATUS_BUFFER_OVERFLOW : STATUS_SUCCESS;
}

namespace host {

std::u16string Text(PCWSTR text)
{
    return text ? std::u16string(Chars(text)) : std::u16string();
}

std::u16string Text(PCUNICODE_STRING text)
{
    if (!text || !text->Buffer)
        return std::u16string();
    return std::u16string(Chars(text->Buffer), text->Length / 2);
}

std::u16string Text(const char* utf8)
{
    std::u16string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        unsigned c = *p++;
        if (c >= 0xC0 && c < 0xE0 && *p)
            c = ((c & 0x1F) << 6) | (*p++ & 0x3F);
        else if (c >= 0xE0 && c < 0xF0 && p[0] && p[1]) {
            c = ((c & 0x0F) << 12) | ((p[0] & 0x3F) << 6) | (p[1] & 0x3F);
            p += 2;
        }
        out += static_cast<char16_t>(c);
    }
    return out;
}

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string Upcase(std::u16string text)
{
    for (char16_t& c : text)
        c = Upper(c);
    return text;
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

size_t Length(PCWSTR text)
{
    return text ? TextLength(Chars(text)) : 0;
}

}  // namespace host
