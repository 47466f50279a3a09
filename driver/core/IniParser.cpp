// The line rules of the driver's INI files.
#include "driver/core/IniParser.h"

namespace {

bool IsBlank(CHAR c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(CHAR c)
{
    return c >= '0' && c <= '9';
}

int HexDigit(CHAR c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

CHAR Upper(CHAR c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<CHAR>(c - 32) : c;
}

// Characters that can continue a hardware id, so that a matching start followed by one of them is a longer id.
bool IsIdCharacter(CHAR c)
{
    return IsDigit(c) || (Upper(c) >= 'A' && Upper(c) <= 'Z') || c == '\\' || c == '&' || c == '_' || c == '#'
        || c == '-' || c == '.' || c == '{' || c == '}';
}

// The character at i, with the line's end read as CR.
CHAR At(const CHAR* line, ULONG count, ULONG i)
{
    return i < count ? line[i] : '\r';
}

bool Append(IniValueLine* parsed, const void* bytes, ULONG length)
{
    if (parsed->dataLength + length > IniMaxDataBytes)
        return false;
    RtlCopyMemory(parsed->data + parsed->dataLength, bytes, length);
    parsed->dataLength += length;
    return true;
}

// A number value: decimal, one byte ("0x" and two digits) or four bytes ("0x" and more digits).
bool ConvertNumber(const CHAR* value, ULONG length, IniValueLine* parsed)
{
    bool hex = length >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
    ULONG number = 0;
    if (hex) {
        if (length == 2)
            return false;
        for (ULONG i = 2; i < length; ++i) {
            int digit = HexDigit(value[i]);
            if (digit < 0)
                return false;
            number = number * 16 + static_cast<ULONG>(digit);
        }
    } else {
        for (ULONG i = 0; i < length; ++i) {
            if (!IsDigit(value[i]))
                return false;
            number = number * 10 + static_cast<ULONG>(value[i] - '0');
        }
    }
    if (!parsed->hasNumber) {
        parsed->hasNumber = TRUE;
        parsed->firstNumber = number;
    }
    if (hex && length == 4) {
        UCHAR byte = static_cast<UCHAR>(number);
        return Append(parsed, &byte, 1);
    }
    UCHAR bytes[4] = {static_cast<UCHAR>(number), static_cast<UCHAR>(number >> 8), static_cast<UCHAR>(number >> 16),
                      static_cast<UCHAR>(number >> 24)};
    return Append(parsed, bytes, 4);
}

bool AppendString(const CHAR* value, ULONG length, IniValueLine* parsed)
{
    for (ULONG i = 0; i < length; ++i) {
        WCHAR c = static_cast<WCHAR>(static_cast<UCHAR>(value[i]));
        if (!Append(parsed, &c, sizeof(c)))
            return false;
    }
    return true;
}

}  // namespace

IniLineKind ParseIniValueLine(const CHAR* line, ULONG count, ULONG maxValueChars, IniValueLine* parsed)
{
    RtlZeroMemory(parsed, sizeof(*parsed));
    ULONG i = 0;
    while (At(line, count, i) == ' ')
        ++i;
    if (At(line, count, i) == '\r' || At(line, count, i) == ';')
        return IniLineKind::NotValue;

    ULONG nameStart = i;
    while (i < count && !IsBlank(line[i]) && line[i] != '=' && line[i] != '\r')
        ++i;
    ULONG nameLength = i - nameStart;
    while (At(line, count, i) != '=' && At(line, count, i) != '\r' && At(line, count, i) != ';')
        ++i;
    if (At(line, count, i) != '=')
        return IniLineKind::NotValue;
    if (nameLength == 0 || nameLength > IniMaxNameChars)
        return IniLineKind::Invalid;
    RtlCopyMemory(parsed->name, line + nameStart, nameLength);
    parsed->name[nameLength] = 0;
    ++i;

    bool strings = false, numbers = false;
    for (;;) {
        while (IsBlank(At(line, count, i)) || At(line, count, i) == ',')
            ++i;
        CHAR c = At(line, count, i);
        if (c == '\r' || c == ';')
            break;
        ULONG start = i;
        while (!IsBlank(At(line, count, i)) && At(line, count, i) != ',' && At(line, count, i) != '\r'
               && At(line, count, i) != ';')
            ++i;
        ULONG length = i - start;
        if (length > maxValueChars)
            return IniLineKind::Invalid;
        bool number = IsDigit(line[start]);
        if (number) {
            numbers = true;
            if (!ConvertNumber(line + start, length, parsed))
                return IniLineKind::Invalid;
        } else {
            strings = true;
            if (!AppendString(line + start, length, parsed))
                return IniLineKind::Invalid;
        }
        if (strings && numbers)
            return IniLineKind::Invalid;
    }
    if (!strings && !numbers)
        return IniLineKind::Invalid;
    parsed->type = strings ? REG_SZ : REG_BINARY;
    return IniLineKind::Value;
}

BOOLEAN MatchIniSectionHeader(const CHAR* line, ULONG count, const CHAR* name, CHAR* subkey, ULONG subkeyChars)
{
    if (subkeyChars)
        subkey[0] = 0;
    if (At(line, count, 0) != '[')
        return FALSE;
    ULONG i = 1;
    for (ULONG n = 0; name[n]; ++n, ++i)
        if (At(line, count, i) != name[n])
            return FALSE;
    if (At(line, count, i) == ']')
        return TRUE;
    if (At(line, count, i) != ':')
        return FALSE;
    ULONG start = ++i;
    while (i < count && line[i] != ']' && line[i] != '\r')
        ++i;
    ULONG length = i - start;
    if (At(line, count, i) != ']' || length == 0 || length > IniMaxSectionChars || length + 1 > subkeyChars)
        return FALSE;
    RtlCopyMemory(subkey, line + start, length);
    subkey[length] = 0;
    return TRUE;
}

BOOLEAN MatchIniMappingLine(const CHAR* line, ULONG count, const CHAR* hardwareId, CHAR* section, ULONG sectionChars)
{
    ULONG i = 0;
    for (; hardwareId[i]; ++i)
        if (i >= count || Upper(line[i]) != Upper(hardwareId[i]))
            return FALSE;
    if (i == 0 || IsIdCharacter(At(line, count, i)))
        return FALSE;
    while (IsBlank(At(line, count, i)))
        ++i;
    if (At(line, count, i) == '\r')
        return FALSE;
    ++i;  // the one separator character
    while (IsBlank(At(line, count, i)))
        ++i;
    ULONG start = i;
    while (!IsBlank(At(line, count, i)) && At(line, count, i) != '\r' && At(line, count, i) != ';')
        ++i;
    ULONG length = i - start;
    if (length == 0 || length > IniMaxSectionChars || length + 1 > sectionChars)
        return FALSE;
    RtlCopyMemory(section, line + start, length);
    section[length] = 0;
    return TRUE;
}
