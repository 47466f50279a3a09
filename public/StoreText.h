// Bounded copies between strings and the fixed character fields of the store's records.
#pragma once

#include "classlib/String.h"

#include <cwchar>

// Copies text into field, cut to the field's size less the terminator; the field always ends in 0.
template <size_t N>
void CopyToField(WCHAR (&field)[N], LPCWSTR text)
{
    size_t i = 0;
    if (text) {
        for (; i + 1 < N && text[i]; ++i)
            field[i] = text[i];
    }
    field[i] = 0;
}

// The field's text up to its terminator, or the whole field when it has none.
template <size_t N>
CString FieldText(const WCHAR (&field)[N])
{
    return CString(field, static_cast<int>(wcsnlen(field, N)));
}
