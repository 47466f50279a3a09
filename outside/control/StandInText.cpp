// Text helpers of the stand-ins' command and log lines.
#include "outside/control/StandInText.h"

#include <cstdio>
#include <cstdlib>

namespace standin {

std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool ParseHex(const std::string& word, DWORD* value)
{
    std::string digits = word;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits = digits.substr(2);
    if (digits.empty() || digits.size() > 8)
        return false;
    DWORD result = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        result = (result << 4) | static_cast<DWORD>(digit);
    }
    *value = result;
    return true;
}

bool ParseDecimal(const std::string& word, long* value)
{
    if (word.empty() || word.size() > 11)
        return false;
    char* end = nullptr;
    long result = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0')
        return false;
    *value = result;
    return true;
}

bool ParseBytes(const std::vector<std::string>& words, size_t first, std::vector<BYTE>* bytes)
{
    bytes->clear();
    for (size_t i = first; i < words.size(); ++i) {
        DWORD value = 0;
        if (!ParseHex(words[i], &value) || value > 0xFF)
            return false;
        bytes->push_back(static_cast<BYTE>(value));
    }
    return true;
}

std::string Hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%lX", static_cast<unsigned long>(value));
    return text;
}

std::string HandleHex(const void* handle)
{
    return Hex(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(handle)));
}

std::string FormatBytes(const BYTE* bytes, size_t length)
{
    while (length > 0 && bytes[length - 1] == 0)
        --length;
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof(pair), "%02X", bytes[i]);
        if (i > 0)
            text += ' ';
        text += pair;
    }
    return text;
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), NULL, 0, NULL, NULL);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &result[0], size, NULL, NULL);
    return result;
}

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), NULL, 0);
    std::wstring result(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &result[0], size);
    return result;
}

}  // namespace standin
