// The service's in-memory records of the profile store and of the outside libraries. Each field of
// _ProfileInfo carries the name of its profile-file key. Numbers are 32-bit; the range checks compare
// them as unsigned numbers.
#pragma once

#include "public/StoreSchema.h"

constexpr int SERVICE_MACRO_NAME_BYTES = 100;
constexpr int SERVICE_MAX_EVENTS = KEY_DATA_BYTES / 3;
constexpr int SERVICE_PROFILE_MAX = 5;  // current profile numbers 0 to 5

// One device button's assignment.
struct _KeyAssignInfo
{
    DWORD macroNumber;  // right ahead of the type byte
    BYTE type;
    BYTE count;                   // events in use
    BYTE events[KEY_DATA_BYTES];  // 3 bytes each; a key event's third byte is its key code
    BYTE macroName[SERVICE_MACRO_NAME_BYTES];
};

struct _DPIStage
{
    int enabled;
    int x;
    int y;
};

struct _ProfileInfo
{
    int AccelerationEnabled;
    int SNIPERENABLE;
    int DPIENABLE;
    int XYSensitivityEnabled;
    int OFASensitivity;
    int MouseSpeedX;
    int MouseSpeedY;
    int SNIPERDPI;
    int SNIPERXDPI;
    int SNIPERYDPI;
    int LedState1;  // lighting mode
    int FlashState1;
    int LedColor;  // 0x00BBGGRR
    int LedBColor[4];
    int Led2Color[2];
    int Led5Color[5];
    int Led7Color[7];
    int LedSpeed;  // 1 to 10
    int LedState2;
    int FlashState2;
    int LedColor2;
    int ANGLE;
    int LIFT;
    int DPI;
    _DPIStage DPIStageValue[DPI_STAGE_COUNT];
    WCHAR CurrentProfileName[STORE_NAME_CHARS];
    WCHAR ProfileIcon[STORE_NAME_CHARS];
    _KeyAssignInfo KeyAssign[KEY_BUTTON_COUNT];
    int OvraSurrendSW;
    int NoiseConcellationSW;
    int MicInValue;
    int MonitorValue;
    int MonitorSW;
    int EqMode;
    WCHAR EqManualname[EQ_MANUAL_NAME_CHARS];
    int EqSlider[EQ_BAND_COUNT];
};

static_assert(sizeof(_ProfileInfo::DPIStageValue) == 84, "DPIStageValue is stored as an 84-byte structure");

struct _SettingBlock
{
    DWORD reserved;  // left 0
    int MouseButtons;
    int Profile;  // current profile number
    int PollingRate;
    int TrayEnabled;
    _ProfileInfo profile;  // the block holds exactly one profile
};

struct _ProfileListItem
{
    WCHAR ProfileIcon[STORE_NAME_CHARS];
    WCHAR ProfileName[STORE_NAME_CHARS];
    int index;
    int LedColor;
    int LedColor2;
    int LedBColor[4];
    int Led2Color[2];
    int Led5Color[5];
    int Led7Color[7];
};

struct _EqListItem
{
    WCHAR EqualizerName[STORE_NAME_CHARS];
    int EqualizerID;
    int reserved;
    int EqSlider[EQ_BAND_COUNT];
};

// The HID library's arrival and removal record.
struct _DEVICE_STATE
{
    DWORD dwEvent;     // 1 arrival, 0 removal
    DWORD dwDeviceID;  // low 16 bits compared
    DWORD dwReserved;
    DWORD dwUsagePage;  // low 16 bits: 0xFF01 command, 0xFF00 lighting, 0x000C consumer
};

struct TRAMBLEX_DEVICE_FILTER
{
    DWORD vendorId;
    DWORD productId;
    DWORD a, b, c;  // 1, 1, 12 as the library wants them
};

// The configuration library's device record, passed by value to every property call.
struct CONF_DEVICE_RECORD
{
    DWORD dwId;
    DWORD dwType;
    DWORD dwExtra;
    DWORD dwState;
};
