// ParseSkinItem: the one parser of skin values, for the settings library and the HID service.
#include "public/SkinItem.h"

#include "public/StoreText.h"

#include <climits>
#include <cstring>
#include <cwctype>

namespace {

// Reads a decimal integer as "%d" would: leading white space, an optional sign, digits. Saturates
// instead of overflowing. Returns FALSE (and moves nothing) when no digit follows.
BOOL ReadDecimal(LPCWSTR& p, int& value)
{
    LPCWSTR q = p;
    while (*q && iswspace(*q))
        ++q;
    const bool negative = *q == L'-';
    if (*q == L'-' || *q == L'+')
        ++q;
    if (*q < L'0' || *q > L'9')
        return FALSE;
    long long magnitude = 0;
    for (; *q >= L'0' && *q <= L'9'; ++q) {
        if (magnitude <= static_cast<long long>(INT_MAX) + 1)
            magnitude = magnitude * 10 + (*q - L'0');
    }
    long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX)
        signedValue = INT_MAX;
    if (signedValue < INT_MIN)
        signedValue = INT_MIN;
    value = static_cast<int>(signedValue);
    p = q;
    return TRUE;
}

// Adds without signed overflow, wrapping as the platform's integers do.
int AddWrapping(int a, int b)
{
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

}  // namespace

int ParseSkinItem(CString value, _SkinItemInfo& item)
{
    memset(&item, 0, sizeof(item));

    const int firstComma = value.Find(L',');
    const CString name = firstComma >= 0 ? value.Left(firstComma) : CString();
    const CString rest = firstComma >= 0 ? value.Mid(firstComma + 1) : value;

    // "%d,%d,%d,%d" from the start of the rest; what does not parse stays 0.
    int* const numbers[] = {&item.left, &item.top, &item.right, &item.bottom};
    LPCWSTR p = rest;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != L',')
                break;
            ++p;
        }
        if (!ReadDecimal(p, *numbers[i]))
            break;
    }
    item.right = AddWrapping(item.right, item.left);
    item.bottom = AddWrapping(item.bottom, item.top);

    item.flag = rest.Find(L"TRUE") >= 0 ? 1 : 0;

    // The text is the field in front of the last one.
    const int lastComma = rest.ReverseFind(L',');
    const CString shortened = lastComma >= 0 ? rest.Left(lastComma) : CString();
    const int textComma = shortened.ReverseFind(L',');
    const CString text = textComma >= 0 ? shortened.Mid(textComma + 1) : shortened;

    CopyToField(item.name, name);
    CopyToField(item.text, text);
    return 1;
}
