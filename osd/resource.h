// Resource numbers of OSD.exe.
#pragma once

// Dialogs.
#define IDD_OSD_DIALOG 129

// Pictures of the picture types (resource type "PNG").
#define IDB_OSD_DPI_STAGE_1    165
#define IDB_OSD_DPI_STAGE_2    166
#define IDB_OSD_DPI_STAGE_3    167
#define IDB_OSD_DPI_STAGE_4    168
#define IDB_OSD_DPI_STAGE_5    169
#define IDB_OSD_DPI_STAGE_6    170
#define IDB_OSD_DPI_Y          172
#define IDB_OSD_MUTE           174
#define IDB_OSD_NEXT_TRACK     176
#define IDB_OSD_PLAY_PAUSE     177
#define IDB_OSD_PREVIOUS_TRACK 178
#define IDB_OSD_PROFILE_1      179
#define IDB_OSD_PROFILE_2      180
#define IDB_OSD_PROFILE_3      181
#define IDB_OSD_PROFILE_4      182
#define IDB_OSD_PROFILE_5      183
#define IDB_OSD_PROFILE_6      184
#define IDB_OSD_UNMUTE         188
#define IDB_OSD_DPI_SETTING    189
#define IDB_OSD_DPI_X          191
#define IDB_OSD_VOLUME_ALT     194
#define IDB_OSD_VOLUME         195

// Sprites drawn over the pictures (resource type "PNG"): dial segments and digit fields.
#define IDB_OSD_DIAL_00 196
#define IDB_OSD_DIAL_01 197
#define IDB_OSD_DIAL_02 198
#define IDB_OSD_DIAL_03 199
#define IDB_OSD_DIGIT_0 200
#define IDB_OSD_DIGIT_1 201
#define IDB_OSD_DIGIT_2 202
#define IDB_OSD_DIGIT_3 203
#define IDB_OSD_DIGIT_4 204
#define IDB_OSD_DIGIT_5 205
#define IDB_OSD_DIGIT_6 206
#define IDB_OSD_DIGIT_7 207
#define IDB_OSD_DIGIT_8 208
#define IDB_OSD_DIGIT_9 209
#define IDB_OSD_DIAL_04 210
#define IDB_OSD_DIAL_05 211
#define IDB_OSD_DIAL_06 212
#define IDB_OSD_DIAL_07 213
#define IDB_OSD_DIAL_08 214
#define IDB_OSD_DIAL_09 215
#define IDB_OSD_DIAL_10 216
