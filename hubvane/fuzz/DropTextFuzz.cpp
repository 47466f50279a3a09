// The number a dropped picture button carries, from any text block of any size.
#include "hubvane/DropText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The block as the clipboard hands it: UTF-16 code units, the last odd byte lost to the unit size.
    std::vector<WCHAR> text(size / 2);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<WCHAR>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    int value = 0;
    ParseDroppedNumber(text.data(), text.size(), &value);
    HGLOBAL block = ShimGlobalBlock(bytes, size);
    ReadDroppedNumber(block, &value);
    ShimGlobalFree(block);
    return 0;
}
