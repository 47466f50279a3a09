// The launcher's current folder: where every later relative file of the launcher is taken from.
#pragma once

#include <windows.h>

// A folder ending in a backslash: the program's own folder at start-up, the shown device's folder later.
extern WCHAR g_szCurDir[MAX_PATH];

// Drive and folder of this program's file, ending in a backslash; false (out empty) when it cannot be had.
bool GetProgramFolder(WCHAR (&out)[MAX_PATH]);

// True for "X:\..." and "\\server\...": a folder that cannot be taken relative to the current drive.
bool IsAbsoluteFolder(LPCWSTR folder);
