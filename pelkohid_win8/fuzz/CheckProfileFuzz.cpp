// The service's profile repair on any profile record and index, with and without reset.
#include "pelkohid_win8/ProfileData.h"

#include "fuzz/user/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    RepairTwice<_ProfileInfo>(bytes, size, [](_ProfileInfo& profile, int index, bool reset) {
        CheckProfileData(profile, index, reset ? TRUE : FALSE);
    });
    return 0;
}
