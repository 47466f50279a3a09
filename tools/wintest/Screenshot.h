// Screenshots of the whole screen (the Xvfb screen under a test or demo run) as PNG files.
#pragma once

#include <windows.h>

#include <string>

namespace wintest {

bool SaveScreenshot(const std::wstring& path);
// GDI+'s PNG encoder (GDI+ running); false when there is none.
bool FindPngEncoder(CLSID* clsid);

}  // namespace wintest
