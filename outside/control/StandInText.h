// Text helpers of the stand-ins' command and log lines: lines, words, hexadecimal numbers and byte lists.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace standin {

// The line split at spaces and tabs, empty words left out.
std::vector<std::string> SplitWords(const std::string& line);

// The text's lines without their line ends ("\n" or "\r\n"); a last line without one is kept when not empty.
std::vector<std::string> SplitLines(const std::string& text);

// A hexadecimal number (no prefix, or "0x"); FALSE for anything else or more than 32 bits.
bool ParseHex(const std::string& word, DWORD* value);
// A decimal number that may be negative; FALSE for anything else.
bool ParseDecimal(const std::string& word, long* value);
// Words from first on as hexadecimal bytes; FALSE when one is not a byte.
bool ParseBytes(const std::vector<std::string>& words, size_t first, std::vector<BYTE>* bytes);

// "%X" of the value.
std::string Hex(DWORD value);
// "%X" of a handle's low 32 bits, as the logs show window and device handles.
std::string HandleHex(const void* handle);
// The bytes as "07 03 01", trailing zero bytes left out.
std::string FormatBytes(const BYTE* bytes, size_t length);

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& text);

}  // namespace standin
