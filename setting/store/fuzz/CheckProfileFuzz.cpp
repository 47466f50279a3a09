// The settings library's profile repair on any profile record and index, with and without reset.
#include "setting/store/ProfileRecords.h"

#include "fuzz/user/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    RepairTwice<_ProfileInfo>(bytes, size, [](_ProfileInfo& profile, int index, bool reset) {
        CheckProfileData(reset ? TRUE : FALSE, profile, index);
    });
    return 0;
}
