// The skin value parser on any text (the bytes as UTF-8, as the skin INI file gives them).
#include "public/SkinItem.h"

#include "fuzz/user/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    _SkinItemInfo item;
    ParseSkinItem(Utf8Text(bytes, size), item);
    return 0;
}
