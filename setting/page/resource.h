// Resource ids of Setting.dll: dialog templates, bitmaps. The controls, dialogs and page all build against it.
#pragma once

// Dialog templates.
#define IDD_SETTING_PAGE     102  // the page: a child frame inside the launcher's window
#define IDD_WARNING          135  // the warning dialog: an empty popup frame sized from its picture
#define IDD_MACRO_NAME_MENU  138  // the drop-down popup's constructor template
#define IDD_MACRO_NAME_POPUP 141  // the drop-down popup's window: a popup frame without caption or border
#define IDD_GAME_PROFILE     149  // the profile picture dialog: an empty popup frame sized from its skin
#define IDD_MANAGE_PROFILE   150  // the profile manager: an empty popup frame sized from its skin
#define IDD_LOADING          199  // the loading dialog: a popup frame sized from its animation

// Icons.
#define IDI_PAGE 128  // the page's big and small icon

// Bitmaps.
#define IDB_LIST_MARKER_DOWN   136
#define IDB_LIST_MARKER_UP     137
#define IDB_LIST_EVENT_KEY     171
#define IDB_LIST_NUMBERED      172
#define IDB_LIST_EVENT_DELAY   173
#define IDB_LIST_EVENT_MOVE    174
#define IDB_LIST_PATTERN       208
#define IDB_LIST_PATTERN_SMALL 210
#define IDB_SCROLL_SKIN        211
#define IDB_LIST_DISABLED      214
