// Report bytes as the HID library's stand-in logs them, for comparing with its log lines.
#pragma once

#include <cstdio>
#include <string>

// Two-digit upper-case hex separated by spaces, trailing zero bytes left out.
template <typename Bytes>
std::string HexBytes(const Bytes& bytes)
{
    size_t used = bytes.size();
    while (used > 0 && bytes[used - 1] == 0)
        --used;
    std::string text;
    char byte[4];
    for (size_t i = 0; i < used; ++i) {
        snprintf(byte, sizeof(byte), i ? " %02X" : "%02X", bytes[i]);
        text += byte;
    }
    return text;
}
