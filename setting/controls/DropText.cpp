// Reading and making the number text of drags.
#include "setting/controls/DropText.h"

#include <climits>
#include <cstdio>

int ParseDroppedNumber(const WCHAR* text, size_t maxChars)
{
    if (!text)
        return 0;
    size_t i = 0;
    while (i < maxChars && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r')))
        ++i;
    bool negative = false;
    if (i < maxChars && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    long long value = 0;
    for (; i < maxChars && text[i] >= L'0' && text[i] <= L'9'; ++i)
        if (value <= INT_MAX)
            value = value * 10 + (text[i] - L'0');
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

BOOL ReadDroppedNumber(COleDataObject* data, int* number)
{
    if (!data || !data->IsDataAvailable(CF_UNICODETEXT))
        return FALSE;
    *number = 0;
    HGLOBAL block = data->GetGlobalData(CF_UNICODETEXT);
    if (!block)
        return TRUE;
    size_t chars = ::GlobalSize(block) / sizeof(WCHAR);
    if (const WCHAR* text = static_cast<const WCHAR*>(::GlobalLock(block))) {
        *number = ParseDroppedNumber(text, chars);
        ::GlobalUnlock(block);
    }
    ::GlobalFree(block);
    return TRUE;
}

HGLOBAL MakeNumberText(int number)
{
    WCHAR text[16] = {};
    int length = swprintf(text, 16, L"%d", number);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(length + 1) * sizeof(WCHAR));
    if (!block)
        return nullptr;
    if (void* target = ::GlobalLock(block)) {
        memcpy(target, text, static_cast<size_t>(length + 1) * sizeof(WCHAR));
        ::GlobalUnlock(block);
    }
    return block;
}
