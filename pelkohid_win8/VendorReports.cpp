// Vendor command report bytes.
#include "pelkohid_win8/VendorReports.h"

#include "pelkohid_win8/ProfileData.h"
#include "pelkohid_win8/ReportTables.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr BYTE kDelayEvents[] = {0xB7, 0xB8, 0xB9};

BYTE ProfileByte(int profile)
{
    return static_cast<BYTE>(profile + 1);
}

bool IsDelayEvent(const BYTE* event)
{
    return std::find(std::begin(kDelayEvents), std::end(kDelayEvents), event[2]) != std::end(kDelayEvents);
}

// A report of either length holding only the report id, the command and the profile byte.
template <class Report>
Report CommandHeader(BYTE command, int profile)
{
    Report report = {};
    report[0] = HID_REPORT_ID;
    report[1] = command;
    report[2] = ProfileByte(profile);
    return report;
}

}  // namespace

CommandReport ProfileCommandReport(BYTE command, int profile)
{
    return CommandHeader<CommandReport>(command, profile);
}

QueryReport QueryCommandReport(BYTE command, int profile)
{
    return CommandHeader<QueryReport>(command, profile);
}

int ButtonTablePosition(int button)
{
    if (button == 6)
        return 7;
    if (button == 7)
        return 6;
    return button;
}

TableEntry ButtonTableEntry(const _KeyAssignInfo& key, int position)
{
    TableEntry entry = {};
    for (const ButtonEntryRow& row : kButtonEntries) {
        if (row.type != key.type)
            continue;
        std::copy(std::begin(row.bytes), std::end(row.bytes), entry.begin());
        switch (row.form) {
        case ButtonEntryForm::PositionSecond:
            entry[1] = static_cast<BYTE>(position);
            break;
        case ButtonEntryForm::PositionLast:
            entry[3] = static_cast<BYTE>(position);
            break;
        case ButtonEntryForm::MacroLowThird:
            entry[2] = static_cast<BYTE>(key.macroNumber & 0xFF);
            break;
        case ButtonEntryForm::CountSecond:
            entry[1] = key.count;
            break;
        case ButtonEntryForm::Fixed:
            break;
        }
        break;
    }
    return entry;
}

TableEntry KeyCombinationEntry(const _KeyAssignInfo& key)
{
    TableEntry entry = {};
    entry[0] = key.events[2];
    const int keys = key.count / 2;
    if (keys >= 2 && keys <= 4) {
        for (int k = 1; k < keys; ++k)
            entry[k] = key.events[k * 3 + 2];
    }
    return entry;
}

BOOL FillButtonTable(const _ProfileInfo& profile, BYTE* block)
{
    TableEntry combinations[KEY_COMBINATION_ENTRIES] = {};
    bool anyCombination = false;
    for (int b = 0; b < KEY_BUTTON_COUNT; ++b) {
        const _KeyAssignInfo& key = profile.KeyAssign[b];
        const int position = ButtonTablePosition(b);
        const TableEntry entry = ButtonTableEntry(key, position);
        memcpy(block + PROFILE_BLOCK_BUTTONS + position * 4, entry.data(), entry.size());
        if (key.type == KEY_TYPE_COMBINATION) {
            combinations[position] = KeyCombinationEntry(key);
            anyCombination = true;
        }
    }
    if (!anyCombination)
        return FALSE;
    for (int i = 0; i < KEY_COMBINATION_ENTRIES; ++i)
        memcpy(block + PROFILE_BLOCK_KEY_COMBINATIONS + i * 4, combinations[i].data(), combinations[i].size());
    return TRUE;
}

BYTE PollingRateCode(int setting)
{
    if (setting < 0 || setting >= static_cast<int>(sizeof(kPollingRateCodes)))
        return 0;
    return kPollingRateCodes[setting];
}

void FillLightingFlag(const _ProfileInfo& profile, BYTE* block)
{
    block[PROFILE_BLOCK_LIGHTING_FLAG] = 0;
    block[PROFILE_BLOCK_LIGHTING_FLAG + 1] = profile.LedState1 == 3 ? 1 : 0;
}

CommandReport MacroReport(int profile, int button, const _KeyAssignInfo& key)
{
    CommandReport report = ProfileCommandReport(HID_CMD_WRITE_MACRO, profile);
    report[3] = static_cast<BYTE>(button);
    report[MACRO_BLOCK_OFFSET] = static_cast<BYTE>((key.macroNumber >> 8) & 0xFF);
    report[MACRO_BLOCK_OFFSET + 1] = static_cast<BYTE>(key.macroNumber & 0xFF);
    BYTE* events = report.data() + MACRO_BLOCK_OFFSET + 2;
    const int count = EventsInUse(key);
    memcpy(events, key.events, count * 3);
    for (int e = 0; e < count; ++e) {
        BYTE* event = events + e * 3;
        // The delay is ((first & 0x7F) << 8) + second; the device takes no delay of 0.
        if (IsDelayEvent(event) && (event[0] & 0x7F) == 0 && event[1] == 0)
            event[1] = 1;
    }
    return report;
}

int LedColorFromReply(const BYTE* reply)
{
    return reply[3] + reply[4] * 256 + reply[5] * 65536;
}

int PollingRateFromCode(BYTE code)
{
    switch (code) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 4:
        return 0;
    default:
        return -1;
    }
}

int FirmwareFromReply(const BYTE* reply)
{
    return reply[3] * 10 + reply[4];
}
