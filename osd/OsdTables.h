// The OSD program's fixed names, its trigger messages and the tables of its pictures.
#pragma once

#include <windows.h>

#include <cstddef>

// Trigger messages of the hidden window: wParam the picture type; for _VALUE, lParam the value drawn.
constexpr UINT WM_KALVOR_OSD_SHOW = WM_USER + 12345;        // 0x3439
constexpr UINT WM_KALVOR_OSD_SHOW_VALUE = WM_USER + 12346;  // 0x343A

constexpr LPCWSTR kOsdMutexName = L"WOZ_TAMB_OSD";
constexpr LPCWSTR kOsdTriggerTitle = L"WOZ_BRENZAX_OSD";
constexpr LPCWSTR kOsdPopupTitle = L"OSD Show";

// Display times in ms.
constexpr UINT kOsdShowTime = 1500;
constexpr UINT kOsdShowValueTime = 2000;
// The popup's close timer.
constexpr UINT_PTR kOsdCloseTimerId = 1025;

// Picture types (the triggers' wParam); types missing from the table show nothing.
enum OsdPictureType : UINT
{
    OSD_PLAY_PAUSE = 1,
    OSD_NEXT_TRACK = 2,
    OSD_PREVIOUS_TRACK = 3,
    OSD_VOLUME = 4,
    OSD_VOLUME_ALT = 5,
    OSD_MUTE = 6,
    OSD_UNMUTE = 7,
    OSD_DPI_SETTING = 9,
    OSD_PROFILE_1 = 10,
    OSD_PROFILE_2 = 11,
    OSD_PROFILE_3 = 12,
    OSD_PROFILE_4 = 13,
    OSD_PROFILE_5 = 14,
    OSD_PROFILE_6 = 15,
    OSD_DPI_STAGE_1 = 22,
    OSD_DPI_STAGE_2 = 23,
    OSD_DPI_STAGE_3 = 24,
    OSD_DPI_STAGE_4 = 25,
    OSD_DPI_STAGE_5 = 26,
    OSD_DPI_STAGE_6 = 27,
    OSD_DPI_X = 28,
    OSD_DPI_Y = 29,
};

// How a picture is drawn: as it is, with a dial sprite chosen by the value, or with the value's digits and bar.
enum class OsdDrawing
{
    Plain,
    Dial,
    Digits,
};

struct OsdPictureRow
{
    UINT type;
    UINT picture;  // "PNG" resource number
    OsdDrawing drawing;
};

extern const OsdPictureRow kOsdPictures[];
extern const size_t kOsdPictureCount;

// Sprites by index: [0..9] digit fields, [10..20] dials with 0 to 10 segments lit.
constexpr size_t kOsdSpriteCount = 21;
constexpr int kOsdFirstDialSprite = 10;
extern const UINT kOsdSpritePictures[kOsdSpriteCount];
