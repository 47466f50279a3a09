// The number carried by a drag of a picture button.
#include "hubvane/DropText.h"

bool ParseDroppedNumber(const WCHAR* text, size_t maxChars, int* value)
{
    if (!text || !value)
        return false;
    const size_t kMaxDigits = 9;
    int number = 0;
    size_t digits = 0;
    for (size_t i = 0; i < maxChars && text[i] != L'\0'; ++i) {
        if (text[i] < L'0' || text[i] > L'9' || ++digits > kMaxDigits)
            return false;
        number = number * 10 + (text[i] - L'0');
    }
    if (digits == 0)
        return false;
    *value = number;
    return true;
}

bool ReadDroppedNumber(HGLOBAL block, int* value)
{
    if (!block)
        return false;
    const SIZE_T bytes = GlobalSize(block);
    const auto* text = static_cast<const WCHAR*>(GlobalLock(block));
    if (!text)
        return false;
    bool good = ParseDroppedNumber(text, bytes / sizeof(WCHAR), value);
    GlobalUnlock(block);
    return good;
}
