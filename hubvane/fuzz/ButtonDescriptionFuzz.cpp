// The launcher's button descriptions on any text (the bytes as UTF-8, as the skin file gives them).
#include "hubvane/ButtonDescription.h"

#include "fuzz/user/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    BUTTON_INFO info;
    ParseButtonSpec(Utf8Text(bytes, size), info);
    return 0;
}
