// The check every name passes before it becomes part of a file path (profile, preset, picture and
// imported names), so that no name read from a file or typed by the user can reach another folder.
#pragma once

#include <windows.h>

// FALSE for NULL, an empty name, "..", a path separator, a drive colon, a wildcard or another
// character Windows refuses in file names, and control characters.
BOOL IsSafeFileName(LPCWSTR name);
