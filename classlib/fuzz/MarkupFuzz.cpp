// The XML skin class on any file: decoded (BOM, UTF-8 or the ANSI code page), parsed, then walked whole with the
// text, tag name and attributes of every element read.
#include "classlib/Markup.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Walk(CMarkup& markup, int depth)
{
    while (markup.FindElem()) {
        CString name = markup.GetTagName();
        CString data = markup.GetData();
        CString attribute = markup.GetAttrib(L"name");
        attribute = markup.GetAttrib(L"");
        if (depth < 64 && markup.IntoElem()) {
            Walk(markup, depth + 1);
            markup.OutOfElem();
        }
        (void)name;
        (void)data;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    SetShimFile(L"skin.xml", std::string(reinterpret_cast<const char*>(bytes), size));
    CMarkup markup;
    if (markup.Load(L"skin.xml")) {
        Walk(markup, 0);
        markup.ResetPos();
        markup.FindElem(L"Skin");
    }
    return 0;
}
