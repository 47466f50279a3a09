// The headset's vendor command reports (report id 0x07 on the command interface), built as bytes
// from plain values: pure functions, the window does the I/O.
#pragma once

#include "pelkohid_win8/ServiceRecords.h"

#include <array>

constexpr DWORD COMMAND_REPORT_BYTES = 264;  // profile and macro commands
constexpr DWORD QUERY_REPORT_BYTES = 8;      // queries

constexpr BYTE HID_REPORT_ID = 0x07;
constexpr BYTE HID_CMD_WRITE_PROFILE = 0x01;
constexpr BYTE HID_CMD_SELECT_PROFILE = 0x03;
constexpr BYTE HID_CMD_WRITE_MACRO = 0x05;
constexpr BYTE HID_CMD_GET_VERSION = 0x80;
constexpr BYTE HID_CMD_READ_PROFILE = 0x81;
constexpr BYTE HID_CMD_GET_LED_COLOR = 0x8A;
constexpr BYTE HID_CMD_GET_FLASH_STATE = 0x8B;
constexpr BYTE HID_CMD_GET_LED_STATE = 0x8C;
constexpr BYTE HID_CMD_GET_PROFILE_INFO = 0x95;

// Offsets in the profile block (the 264-byte report of the read and write profile commands).
constexpr int PROFILE_BLOCK_POLLING_RATE = 41;
constexpr int PROFILE_BLOCK_LIGHTING_FLAG = 46;  // two bytes
constexpr int PROFILE_BLOCK_BUTTONS = 68;        // 8 entries of 4 bytes
constexpr int PROFILE_BLOCK_KEY_COMBINATIONS = 108;
constexpr int KEY_COMBINATION_ENTRIES = 10;  // 4 bytes each
constexpr int MACRO_BLOCK_OFFSET = 8;        // macro number (2 bytes, high first), then events

using CommandReport = std::array<BYTE, COMMAND_REPORT_BYTES>;
using QueryReport = std::array<BYTE, QUERY_REPORT_BYTES>;
using TableEntry = std::array<BYTE, 4>;

// [07 command profile+1], zero-filled.
CommandReport ProfileCommandReport(BYTE command, int profile);
QueryReport QueryCommandReport(BYTE command, int profile);

// Table position of a button's entry: buttons 6 and 7 trade places.
int ButtonTablePosition(int button);
// The button table entry of one assignment at its position.
TableEntry ButtonTableEntry(const _KeyAssignInfo& key, int position);
// The keys of a key combination: the third byte of events 0 to 3, as many as pressed keys (count / 2).
TableEntry KeyCombinationEntry(const _KeyAssignInfo& key);
// Fills the button table of a 264-byte profile block and, when a button holds a key combination, the
// key-combination table (positions without one hold 0). Returns TRUE when the latter was written.
BOOL FillButtonTable(const _ProfileInfo& profile, BYTE* block);
BYTE PollingRateCode(int setting);
// The two bytes of the lighting flag: 0, then 1 for lighting mode 3.
void FillLightingFlag(const _ProfileInfo& profile, BYTE* block);

// [07 05 profile+1 button 0 0 0 0], the macro number, then at most 80 events; a delay event (third
// byte B7, B8 or B9) with a delay of 0 goes out with a delay of 1.
CommandReport MacroReport(int profile, int button, const _KeyAssignInfo& key);

// Reply decoding of the queries: colour 0x00BBGGRR from bytes 3 to 5; polling-rate setting from the
// code in byte 1 (-1 for a code with no setting); firmware as byte 3 × 10 + byte 4.
int LedColorFromReply(const BYTE* reply);
int PollingRateFromCode(BYTE code);
int FirmwareFromReply(const BYTE* reply);
