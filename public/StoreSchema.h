// The settings store's file schema, shared by the settings library and the HID service: sizes, folder
// and file names, the key rows of each file, and the loops that read and write a record through them.
// Each program keeps its own records and binds the rows to their fields (StoreField, StoreBind); files
// cross the process boundary, records never do.
#pragma once

#include "public/StoreFile.h"

#include <cstddef>

constexpr int STORE_NAME_CHARS = MAX_PATH;  // names and paths in records, terminator included
constexpr int EQ_MANUAL_NAME_CHARS = 50;
constexpr int KEY_DATA_BYTES = 240;  // 80 key events of 3 bytes
constexpr int KEY_BUTTON_COUNT = 8;
constexpr int DPI_STAGE_COUNT = 7;
constexpr int DPI_STAGE_BYTES = DPI_STAGE_COUNT * 3 * 4;  // enabled, x, y of each stage
constexpr int EQ_BAND_COUNT = 10;
constexpr int EQ_PRESET_COUNT = 12;  // EqMode 1 to 12
constexpr int EQ_MODE_MANUAL = 13;
constexpr int EQ_STEP_MAX = 40;         // band steps 0 to 40, 20 is flat
constexpr int PROFILE_INDEX_COUNT = 5;  // profile indexes that pick a default colour, 0 to 4

// Type bytes of a key assignment; other codes are built-in functions.
constexpr BYTE KEY_TYPE_NOT_SET = 0xFF;
constexpr BYTE KEY_TYPE_COMBINATION = 0xFE;
constexpr BYTE KEY_TYPE_MACRO = 0xC8;
constexpr BYTE KEY_TYPE_LAUNCH = 0x39;
constexpr BYTE KEY_TYPE_SINGLE_KEY = 0x52;

// The data folder is the user's application-data folder followed by STORE_DATA_FOLDER; the store's
// folders lie below it, each ending in a backslash.
constexpr WCHAR STORE_DATA_FOLDER[] = L"\\KALVOR QEV SYSTEM\\";
constexpr WCHAR STORE_FOLDER_MACROS[] = L"Macros\\";
constexpr WCHAR STORE_FOLDER_DEVICE[] = L"VELMARO PRO\\";
constexpr WCHAR STORE_FOLDER_PROFILES[] = L"VELMARO PRO\\Profiles\\";
constexpr WCHAR STORE_FOLDER_EQUALIZER[] = L"VELMARO PRO\\Equalizer\\";
constexpr WCHAR STORE_FOLDER_PICTURES[] = L"VELMARO PRO\\Skin\\Profile\\";
constexpr WCHAR STORE_CONFIG_FILE[] = L"config.ini";  // in STORE_FOLDER_DEVICE
constexpr WCHAR STORE_LIST_FILE_EXTENSION[] = L".ini";
// The stock profile pictures, in the program's folder, that the first run copies to STORE_FOLDER_PICTURES.
constexpr WCHAR STORE_STOCK_PICTURE_FOLDER[] = L"skins\\Profie_Image\\";
constexpr WCHAR STORE_STOCK_PICTURE[] = L"Link picture-%d.jpg";  // 1 to STORE_STOCK_PICTURE_COUNT
constexpr int STORE_STOCK_PICTURE_COUNT = 4;

// config.ini's sections and single keys; the section of profile and equaliser files.
constexpr WCHAR STORE_SECTION_SETTING[] = L"Setting";
constexpr WCHAR STORE_KEY_PLUG[] = L"Plug";
constexpr WCHAR STORE_KEY_FIRMWARE[] = L"FWVersion";
constexpr WCHAR STORE_KEY_PROFILE[] = L"Profile";
constexpr WCHAR STORE_SECTION_MODES[] = L"ProfileData";
constexpr WCHAR STORE_KEY_MODE[] = L"Mode_%d";  // device mode 0 to 5 as 1 to 6
constexpr WCHAR STORE_KEY_POLLING_RATE[] = L"PollingRate";
constexpr WCHAR STORE_KEY_TYPE[] = L"Type";
constexpr WCHAR STORE_KEY_TYPE1[] = L"Type1";
constexpr WCHAR STORE_KEY_DELAY[] = L"Delay";
constexpr WCHAR STORE_SECTION_GROUP[] = L"GROUP";
constexpr WCHAR STORE_SECTION_GROUP_NUMBER[] = L"GROUP%d";  // a numbered group: config.ini's mouse speeds, group 0
constexpr WCHAR STORE_KEY_SENSITIVITY[] = L"OFASensitivity";
constexpr WCHAR STORE_KEY_SPEED_X[] = L"MouseSpeedX";
constexpr WCHAR STORE_KEY_SPEED_Y[] = L"MouseSpeedY";
constexpr WCHAR STORE_KEY_DPI[] = L"DPI";
// The function keys of profile n: a file in the data folder itself, [FunctionKeyA] "F%d" with the key.
constexpr WCHAR STORE_FUNCTION_KEY_FILE[] = L"Profile%d.ini";
constexpr WCHAR STORE_SECTION_FUNCTION_KEYS[] = L"FunctionKeyA";
constexpr WCHAR STORE_KEY_FUNCTION_KEY[] = L"F%d";
constexpr WCHAR STORE_FIRST_PROFILE_NAME[] = L"Profile %d";  // with 1

enum class StoreKind
{
    Int,     // one decimal integer
    Ints,    // count integers under the key format with 1 to count
    EqMode,  // an integer, written as EQ_MODE_MANUAL when it is not a preset
    Text,    // count characters, terminator included; longer text is cut
    Block,   // count bytes as one checksummed structure value
};

constexpr BYTE STORE_READ = 0x01;     // the reader reads the key
constexpr BYTE STORE_WRITTEN = 0x02;  // the writer writes the key

// One key of a file, in its writer's order.
struct StoreKey
{
    LPCWSTR key;
    StoreKind kind;
    int count;    // integers of Ints, characters of Text, bytes of Block; 1 otherwise
    int missing;  // what an Int, Ints or EqMode key reads as when the file lacks it
    BYTE use;     // STORE_READ, STORE_WRITTEN
};

struct StoreKeys
{
    const StoreKey* rows;
    size_t count;
};

// The bytes a key's field holds in a record.
constexpr size_t StoreKeyBytes(const StoreKey& row)
{
    return row.kind == StoreKind::Ints ? row.count * sizeof(int)
        : row.kind == StoreKind::Text  ? row.count * sizeof(WCHAR)
        : row.kind == StoreKind::Block ? static_cast<size_t>(row.count)
                                       : sizeof(int);
}

// A list in config.ini: its count, then one section an entry with the entry's id and name; the name
// also names the entry's own file, which starts with fileNameKey when the entry creates it.
struct StoreListLayout
{
    LPCWSTR folder;
    LPCWSTR countSection;
    LPCWSTR countKey;
    LPCWSTR entrySection;  // format taking the entry number
    LPCWSTR idKey;
    LPCWSTR nameKey;
    LPCWSTR fileNameKey;
    StoreKeys fileKeys;  // what the entry keeps in its own file, after fileNameKey
};

// A field accepted within lowest..highest, compared without sign (so negatives fall outside), and
// what takes its place.
struct StoreRangeRule
{
    LPCWSTR key;
    int lowest;
    int highest;
    int fallback;
};

// Each value of an Int or Ints key that equals unset takes the matching fallback (one a value), or,
// with byProfileIndex, the profile index's entry of the fallback list.
struct StoreUnsetRule
{
    LPCWSTR key;
    int unset;
    const int* fallback;
    bool byProfileIndex;
};

// A row's field in a record of one program: where it lies and its size.
template <typename Record>
struct StoreField
{
    void* (*place)(Record& record);
    size_t bytes;
};

template <auto Member>
struct StoreMember;

template <typename Record, typename Field, Field Record::*Member>
struct StoreMember<Member>
{
    using RecordType = Record;
    using FieldType = Field;
    static void* Place(Record& record) { return &(record.*Member); }
};

// The field of a member pointer: StoreBind<&_ProfileInfo::LedColor>().
template <auto Member>
constexpr StoreField<typename StoreMember<Member>::RecordType> StoreBind()
{
    using Bound = StoreMember<Member>;
    return {&Bound::Place, sizeof(typename Bound::FieldType)};
}

// TRUE when every field has its row's size; a program's binding table is checked with it at compile time.
template <typename Record, size_t N>
constexpr bool StoreBindingFits(StoreKeys keys, const StoreField<Record> (&fields)[N])
{
    if (keys.count != N)
        return false;
    for (size_t i = 0; i < N; ++i) {
        if (fields[i].bytes != StoreKeyBytes(keys.rows[i]))
            return false;
    }
    return true;
}

// One key between a file and the field at place. ReadStoreKey clears a Block before it reads it.
void ReadStoreKey(CStoreFile& file, LPCWSTR section, const StoreKey& row, void* place);
void WriteStoreKey(CStoreFile& file, LPCWSTR section, const StoreKey& row, const void* place);

// Every row the reader reads (or the writer writes), in row order, between the file and the record.
template <typename Record>
void ReadStoreKeys(CStoreFile& file, LPCWSTR section, StoreKeys keys, const StoreField<Record>* fields, Record& record)
{
    for (size_t i = 0; i < keys.count; ++i) {
        if (keys.rows[i].use & STORE_READ)
            ReadStoreKey(file, section, keys.rows[i], fields[i].place(record));
    }
}

template <typename Record>
void WriteStoreKeys(CStoreFile& file, LPCWSTR section, StoreKeys keys, const StoreField<Record>* fields,
                    const Record& record)
{
    // The place is only read from.
    Record& source = const_cast<Record&>(record);
    for (size_t i = 0; i < keys.count; ++i) {
        if (keys.rows[i].use & STORE_WRITTEN)
            WriteStoreKey(file, section, keys.rows[i], fields[i].place(source));
    }
}

// Whether a writer of the settings stores the profile's bands as the preset file EqManualname: only for
// a named curve while the profile is in the manual mode (a mode that is no preset is stored as manual).
// In a preset mode the bands hold that preset's fixed curve, which must not overwrite the user's preset.
bool StoreWritesManualCurve(int eqMode, const WCHAR* manualName);

// Profile index to the entry of a byProfileIndex fallback list.
int StoreProfileIndexEntry(int index);
// Whether value lies within lowest..highest, compared without sign.
bool StoreInRange(int value, int lowest, int highest);
// The row of keys named key, or keys.count when there is none.
size_t FindStoreKey(StoreKeys keys, LPCWSTR key);

// The range rules and then the unset rules over the record, the fields found by key. With reset every
// rule puts its fallback in place whatever the value. index picks a byProfileIndex fallback (0 to 4;
// any other index takes entry 0).
template <typename Record>
void ApplyStoreRules(StoreKeys keys, const StoreField<Record>* fields, const StoreRangeRule* ranges, size_t rangeCount,
                     const StoreUnsetRule* unsets, size_t unsetCount, Record& record, BOOL reset, int index)
{
    for (size_t r = 0; r < rangeCount; ++r) {
        const size_t row = FindStoreKey(keys, ranges[r].key);
        if (row == keys.count)
            continue;
        int& value = *static_cast<int*>(fields[row].place(record));
        if (reset || !StoreInRange(value, ranges[r].lowest, ranges[r].highest))
            value = ranges[r].fallback;
    }
    for (size_t u = 0; u < unsetCount; ++u) {
        const StoreUnsetRule& rule = unsets[u];
        const size_t row = FindStoreKey(keys, rule.key);
        if (row == keys.count)
            continue;
        int* values = static_cast<int*>(fields[row].place(record));
        const int n = keys.rows[row].kind == StoreKind::Ints ? keys.rows[row].count : 1;
        for (int i = 0; i < n; ++i) {
            if (reset || values[i] == rule.unset)
                values[i] = rule.byProfileIndex ? rule.fallback[StoreProfileIndexEntry(index)] : rule.fallback[i];
        }
    }
}
