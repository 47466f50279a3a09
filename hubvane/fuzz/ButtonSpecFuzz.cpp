// The launcher's button descriptions on any text (the bytes as UTF-8, as the skin file gives them).
#include "hubvane/ButtonDescription.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const int length = static_cast<int>(size);
    std::vector<wchar_t> text(size + 1);
    const int n = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes), length, text.data(), length);
    BUTTON_INFO info;
    ParseButtonSpec(CString(text.data(), n), info);
    return 0;
}
