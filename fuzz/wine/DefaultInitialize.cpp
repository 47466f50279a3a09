// The set-up of a target that defines none: a member of its own in the library, so the linker takes it only
// when the target leaves LLVMFuzzerInitialize undefined.
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}
