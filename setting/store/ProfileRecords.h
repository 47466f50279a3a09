// The settings store's in-memory records, the module-wide working and saved blocks and list tables,
// and the routines that reset, repair and compare profiles. Field names are the INI keys.
#pragma once

#include "public/StoreSchema.h"

constexpr int MACRO_NAME_CHARS = 50;
constexpr int LIST_CAPACITY = 999;

// What one device button does.
struct _KeyAssignInfo
{
    int parameter;
    BYTE type;
    BYTE count;                    // how much of keyData is in use
    BYTE keyData[KEY_DATA_BYTES];  // key events: state (0x80 down, 0 up), 5, HID keyboard usage
    WCHAR macroName[MACRO_NAME_CHARS];
    WCHAR picturePath[STORE_NAME_CHARS];
    WCHAR programPath[STORE_NAME_CHARS];
};

struct _DPIStage
{
    int enabled;
    int x;
    int y;
};

// One profile. Colours are 0x00BBGGRR.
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
    int LedState1;
    int FlashState1;
    int LedColor;
    int LedBColor[4];
    int Led2Color[2];
    int Led5Color[5];
    int Led7Color[7];
    int LedSpeed;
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
    int MonitorSW;  // 1 on, 0 muted
    int EqMode;     // 1 to 12 a preset, 13 the manual curve
    WCHAR EqManualname[EQ_MANUAL_NAME_CHARS];
    int EqSlider[EQ_BAND_COUNT];
};

// The DPI stages travel as one 84-byte structure value in the profile file.
static_assert(sizeof(_ProfileInfo::DPIStageValue) == 84, "DPIStageValue is 21 32-bit integers");

struct _SettingBlock
{
    int MouseButtons;
    int Profile;  // current device mode, 0 to 5
    int PollingRate;
    int TrayEnabled;
    _ProfileInfo profile;
};

// An entry of the profile list: config.ini [MyXlistIconInfo<i>] and its profile file.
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

// An entry of the equaliser preset list: config.ini [MyEQlistIconInfo<i>] and its equaliser file.
struct _EqListItem
{
    WCHAR EqualizerName[STORE_NAME_CHARS];
    int EqualizerID;
    int EqSlider[EQ_BAND_COUNT];
};

// The page's working block (edited by the views) and saved block (the state last written).
extern _SettingBlock g_SettingBlock;
extern _SettingBlock g_SavedSettingBlock;

// Module-wide lists, refilled from config.ini by their owners.
extern _ProfileListItem g_ProfileList[LIST_CAPACITY];
extern int g_nProfileListCount;
extern _EqListItem g_EqList[LIST_CAPACITY];
extern int g_nEqListCount;

// Clears the working block and gives it its reset values. Returns 0.
int ResetSettingBlock();

// Repairs the profile in place (with reset, every field takes its default); index 0 to 4 picks
// the default of LedColor and LedColor2. Names, the picture, EqManualname and the key
// assignments' paths and parameters are never touched. Returns 1.
int CheckProfileData(BOOL reset, _ProfileInfo& profile, int index);

// Bits of the CompareProfiles mask.
constexpr int PROFILE_DIFF_MOUSE = 0x01;
constexpr int PROFILE_DIFF_KEYS = 0x02;  // when set, it is the only bit
constexpr int PROFILE_DIFF_LIGHTING = 0x20;
constexpr int PROFILE_DIFF_NAME = 0x40;

// Which groups differ; the audio group, DPI, DPI stages 5 to 7 and the picture are not compared.
int CompareProfiles(const _ProfileInfo& a, const _ProfileInfo& b);
