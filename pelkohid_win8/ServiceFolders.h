// The service's program and data folders, the first-run files and the common routines.
#pragma once

#include <windows.h>

// Drive and directory of the program file, with a trailing backslash; set at start-up.
extern WCHAR g_szProgramFolder[MAX_PATH];
// The per-user store root, ending with a backslash; set once by GetDataFolder.
extern WCHAR g_szDataFolder[MAX_PATH];

// Fills g_szProgramFolder from the running program's path.
void SetProgramFolder();
// The user's application-data folder + "\KALVOR QEV SYSTEM\"; the program folder when the shell has none.
void GetDataFolder();
// When config.ini is missing: the four folders and the four default pictures (never overwritten).
void CreateDefaultFiles();

// Starts the default browser on the address: 0 when the process started, -1 otherwise. An address with
// a double quote, or a command line that would not fit in 256 characters, is refused.
int OpenUrlInBrowser(LPCWSTR address);

// A debugger trace line from a format with one integer.
void TraceValue(LPCWSTR format, int value);
