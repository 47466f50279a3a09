// The INI importer's line rules on any line: a value line, a section header of the device's section and a line
// of the mapping section, each read exactly count bytes (the line is not terminated).
#include "driver/core/IniParser.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // An exact-size copy, so that a read past the line's count is caught.
    std::vector<CHAR> line(bytes, bytes + size);
    const auto count = static_cast<ULONG>(size);
    IniValueLine parsed;
    ParseIniValueLine(line.data(), count, IniMaxValueChars, &parsed);
    CHAR subkey[IniMaxSectionChars + 1];
    MatchIniSectionHeader(line.data(), count, "HEADSET", subkey, sizeof(subkey));
    CHAR section[IniMaxSectionChars + 1];
    MatchIniMappingLine(line.data(), count, "USB\\VID_2E1A&PID_4210&REV_0100", section, sizeof(section));
    return 0;
}
