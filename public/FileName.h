// The check every name passes before it becomes part of a file path (profile, preset, picture and
// imported names), so that no name read from a file or typed by the user can reach another folder.
#pragma once

#include <windows.h>

// FALSE for NULL, an empty name, "..", a path separator, a drive colon, a wildcard or another
// character Windows refuses in file names, control characters, a name ending in a dot or a space,
// and a device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, COM and LPT with the
// superscript digits one to three) in any case, before the first dot, trailing spaces cut.
BOOL IsSafeFileName(LPCWSTR name);
