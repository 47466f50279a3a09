// The service's profile repair on any profile record and index, with and without reset; a second
// repair of the result must change nothing.
#include "pelkohid_win8/ProfileData.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 2)
        return 0;
    _ProfileInfo profile;
    std::memset(&profile, 0, sizeof(profile));
    std::memcpy(&profile, bytes + 2, std::min(size - 2, sizeof(profile)));
    const int index = static_cast<int8_t>(bytes[0]);
    CheckProfileData(profile, index, bytes[1] & 1);
    _ProfileInfo again = profile;
    CheckProfileData(again, index, FALSE);
    if (std::memcmp(&again, &profile, sizeof(profile)) != 0)
        std::abort();  // a repaired profile must stay as it is
    return 0;
}
