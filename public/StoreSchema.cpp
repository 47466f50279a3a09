// The row loops of the store schema.
#include "public/StoreSchema.h"

#include <cstring>
#include <cwchar>

namespace {

CString Numbered(LPCWSTR format, int n)
{
    CString text;
    text.Format(format, n);
    return text;
}

// The field's text up to its terminator, or all of it when it has none.
CString FieldText(const WCHAR* field, int chars)
{
    return CString(field, static_cast<int>(wcsnlen(field, chars)));
}

}  // namespace

void ReadStoreKey(CStoreFile& file, LPCWSTR section, const StoreKey& row, void* place)
{
    switch (row.kind) {
    case StoreKind::Int:
    case StoreKind::EqMode:
        *static_cast<int*>(place) = file.Int(section, row.key, row.missing);
        break;
    case StoreKind::Ints: {
        int* values = static_cast<int*>(place);
        for (int i = 0; i < row.count; ++i)
            values[i] = file.Int(section, Numbered(row.key, i + 1), row.missing);
        break;
    }
    case StoreKind::Text: {
        const CString text = file.String(section, row.key);
        WCHAR* field = static_cast<WCHAR*>(place);
        const int length = text.GetLength() < row.count - 1 ? text.GetLength() : row.count - 1;
        memset(field, 0, row.count * sizeof(WCHAR));
        memcpy(field, text.GetString(), length * sizeof(WCHAR));
        break;
    }
    case StoreKind::Block:
        memset(place, 0, row.count);
        file.Struct(section, row.key, place, row.count);
        break;
    }
}

void WriteStoreKey(CStoreFile& file, LPCWSTR section, const StoreKey& row, const void* place)
{
    switch (row.kind) {
    case StoreKind::Int:
        file.WriteInt(section, row.key, *static_cast<const int*>(place));
        break;
    case StoreKind::EqMode: {
        const int mode = *static_cast<const int*>(place);
        file.WriteInt(section, row.key, mode >= 1 && mode <= EQ_PRESET_COUNT ? mode : EQ_MODE_MANUAL);
        break;
    }
    case StoreKind::Ints: {
        const int* values = static_cast<const int*>(place);
        for (int i = 0; i < row.count; ++i)
            file.WriteInt(section, Numbered(row.key, i + 1), values[i]);
        break;
    }
    case StoreKind::Text:
        file.WriteString(section, row.key, FieldText(static_cast<const WCHAR*>(place), row.count));
        break;
    case StoreKind::Block:
        // No writer stores a block; the reader alone knows the structure form.
        break;
    }
}

bool StoreWritesManualCurve(int eqMode, const WCHAR* manualName)
{
    const bool preset = eqMode >= 1 && eqMode <= EQ_PRESET_COUNT;
    return !preset && manualName && manualName[0];
}

int StoreProfileIndexEntry(int index)
{
    return index >= 0 && index < PROFILE_INDEX_COUNT ? index : 0;
}

bool StoreInRange(int value, int lowest, int highest)
{
    return static_cast<unsigned>(value) - static_cast<unsigned>(lowest)
        <= static_cast<unsigned>(highest) - static_cast<unsigned>(lowest);
}

size_t FindStoreKey(StoreKeys keys, LPCWSTR key)
{
    for (size_t i = 0; i < keys.count; ++i) {
        if (!wcscmp(keys.rows[i].key, key))
            return i;
    }
    return keys.count;
}
