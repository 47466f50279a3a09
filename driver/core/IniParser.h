// The line rules of the driver's INI files, as pure functions over one line of narrow text. A line is
// `count` characters; the character at `count` (a CR, or the cut of an over-long line) ends it.
#pragma once

#include "driver/host/Kernel.h"

inline constexpr ULONG IniMaxValueChars = 79;         // a value of an imported line
inline constexpr ULONG IniMaxVersionValueChars = 19;  // a value of the version line
inline constexpr ULONG IniMaxDataBytes = 1024;
inline constexpr ULONG IniMaxNameChars = 255;
inline constexpr ULONG IniMaxSectionChars = 49;

enum class IniLineKind
{
    NotValue,  // blank, comment, or no "="
    Invalid,   // a value line that breaks a rule: too long, mixed, malformed number
    Value,
};

struct IniValueLine
{
    CHAR name[IniMaxNameChars + 1];
    ULONG type;  // REG_SZ (strings, as wide text without terminator) or REG_BINARY (numbers and bytes)
    UCHAR data[IniMaxDataBytes];
    ULONG dataLength;
    BOOLEAN hasNumber;
    ULONG firstNumber;  // the first number of the line (the version line's value)
};

// name = values, separated by blanks, tabs or commas; ";" starts a comment. A value starting with a digit is a
// number: decimal, "0x" with two hexadecimal digits (one byte) or with more (4 bytes, little-endian); any other
// value is a string.
IniLineKind ParseIniValueLine(const CHAR* line, ULONG count, ULONG maxValueChars, IniValueLine* parsed);

// Whether the line is the header of the section (case-sensitive): "[name]" gives TRUE with an empty subkey,
// "[name:subkey]" TRUE with the subkey (at most IniMaxSectionChars characters).
BOOLEAN MatchIniSectionHeader(const CHAR* line, ULONG count, const CHAR* name, CHAR* subkey, ULONG subkeyChars);

// Whether a line of the mapping section names the device: it starts with the hardware id (compared without
// case over the id's whole length), the id is not the start of a longer id, then optional blanks, one
// separator character, optional blanks and the section name (to a blank, tab, CR or ";"; at most
// IniMaxSectionChars characters), which is passed out.
BOOLEAN MatchIniMappingLine(const CHAR* line, ULONG count, const CHAR* hardwareId, CHAR* section, ULONG sectionChars);
