// The settings library's two folders: the module folder (its own files, skins and the programs it
// starts) and the data folder (the per-user root of the settings store).
#pragma once

#include <windows.h>

// Both folders end in a backslash and hold at most MAX_PATH - 1 characters; empty until set.
LPCWSTR ModuleFolder();
LPCWSTR DataFolder();

// Sets the module folder; a folder that does not fit leaves it empty.
void SetModuleFolder(LPCWSTR folder);

// Sets the data folder once at start-up: the user's application-data folder followed by
// "\KALVOR QEV SYSTEM\", or the module folder when that folder cannot be had or the path does not fit.
void GetDataFolder();

// Where GetDataFolder asks for the user's application-data folder: fills path (MAX_PATH
// characters, no trailing backslash) and answers TRUE on success. NULL restores the shell's answer;
// tests point the store at a temporary folder with it.
using AppDataFolderSource = BOOL (*)(LPWSTR path);
void SetAppDataFolderSource(AppDataFolderSource source);
