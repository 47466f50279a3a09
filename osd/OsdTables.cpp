// The picture-type and sprite tables of the OSD popup.
#include "osd/OsdTables.h"

#include "osd/resource.h"

const OsdPictureRow kOsdPictures[] = {
    {OSD_PLAY_PAUSE, IDB_OSD_PLAY_PAUSE, OsdDrawing::Plain},
    {OSD_NEXT_TRACK, IDB_OSD_NEXT_TRACK, OsdDrawing::Plain},
    {OSD_PREVIOUS_TRACK, IDB_OSD_PREVIOUS_TRACK, OsdDrawing::Plain},
    {OSD_VOLUME, IDB_OSD_VOLUME, OsdDrawing::Dial},
    {OSD_VOLUME_ALT, IDB_OSD_VOLUME_ALT, OsdDrawing::Dial},
    {OSD_MUTE, IDB_OSD_MUTE, OsdDrawing::Plain},
    {OSD_UNMUTE, IDB_OSD_UNMUTE, OsdDrawing::Plain},
    {OSD_DPI_SETTING, IDB_OSD_DPI_SETTING, OsdDrawing::Plain},
    {OSD_PROFILE_1, IDB_OSD_PROFILE_1, OsdDrawing::Plain},
    {OSD_PROFILE_2, IDB_OSD_PROFILE_2, OsdDrawing::Plain},
    {OSD_PROFILE_3, IDB_OSD_PROFILE_3, OsdDrawing::Plain},
    {OSD_PROFILE_4, IDB_OSD_PROFILE_4, OsdDrawing::Plain},
    {OSD_PROFILE_5, IDB_OSD_PROFILE_5, OsdDrawing::Plain},
    {OSD_PROFILE_6, IDB_OSD_PROFILE_6, OsdDrawing::Plain},
    {OSD_DPI_STAGE_1, IDB_OSD_DPI_STAGE_1, OsdDrawing::Plain},
    {OSD_DPI_STAGE_2, IDB_OSD_DPI_STAGE_2, OsdDrawing::Plain},
    {OSD_DPI_STAGE_3, IDB_OSD_DPI_STAGE_3, OsdDrawing::Plain},
    {OSD_DPI_STAGE_4, IDB_OSD_DPI_STAGE_4, OsdDrawing::Plain},
    {OSD_DPI_STAGE_5, IDB_OSD_DPI_STAGE_5, OsdDrawing::Plain},
    {OSD_DPI_STAGE_6, IDB_OSD_DPI_STAGE_6, OsdDrawing::Plain},
    {OSD_DPI_X, IDB_OSD_DPI_X, OsdDrawing::Digits},
    {OSD_DPI_Y, IDB_OSD_DPI_Y, OsdDrawing::Digits},
};
const size_t kOsdPictureCount = sizeof(kOsdPictures) / sizeof(kOsdPictures[0]);

const UINT kOsdSpritePictures[kOsdSpriteCount] = {
    IDB_OSD_DIGIT_0, IDB_OSD_DIGIT_1, IDB_OSD_DIGIT_2, IDB_OSD_DIGIT_3, IDB_OSD_DIGIT_4,
    IDB_OSD_DIGIT_5, IDB_OSD_DIGIT_6, IDB_OSD_DIGIT_7, IDB_OSD_DIGIT_8, IDB_OSD_DIGIT_9,
    IDB_OSD_DIAL_00, IDB_OSD_DIAL_01, IDB_OSD_DIAL_02, IDB_OSD_DIAL_03, IDB_OSD_DIAL_04,
    IDB_OSD_DIAL_05, IDB_OSD_DIAL_06, IDB_OSD_DIAL_07, IDB_OSD_DIAL_08, IDB_OSD_DIAL_09,
    IDB_OSD_DIAL_10,
};
