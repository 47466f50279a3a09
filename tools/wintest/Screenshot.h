// Screenshots of the whole screen (the Xvfb screen under a test or demo run) as PNG files.
#pragma once

#include <windows.h>

#include <string>

namespace wintest {

bool SaveScreenshot(const std::wstring& path);

}  // namespace wintest
