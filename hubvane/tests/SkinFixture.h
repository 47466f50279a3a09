// Small skin fixtures for the launcher's tests: the three XML files, their BMP pictures and the
// warning window's expected place.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace hvtest {

// A 24-bit bottom-up BMP file painted pixel by pixel.
bool WriteBmp(const std::wstring& path, int width, int height, const std::function<COLORREF(int x, int y)>& colour);

// The main window's mask: kMaskWidth x kMaskHeight, pure white outside a rectangle inset by kMaskInset.
const int kMaskWidth = 300;
const int kMaskHeight = 200;
const int kMaskInset = 10;
// Warning pictures of WARN_0: kWarnWidth x kWarnHeight; WARN_5 and WARN_9 have pictures of their own
// sizes, so a dialog shows which section it read.
const int kWarnWidth = 240;
const int kWarnHeight = 120;
const SIZE kWarn5Size = {260, 140};
const SIZE kWarn9Size = {220, 130};

// Expects the warning window at the screen's origin, as large as its pictures.
void ExpectWarningPlacement(HWND warning, SIZE size = {kWarnWidth, kWarnHeight});

// Writes into folder (ending in a backslash): FrameSkins.xml, FrameButtons.xml, strings.xml,
// skins\mask.bmp and FrameSkins\Warn\normal.bmp, over.bmp, down.bmp (and normal5.bmp ... down9.bmp for
// WARN_5 and WARN_9). The button descriptions of
// "WARN_DLG": BUTTON_OK (10,80,60,30), BUTTON_CANCEL (90,80,60,30), BUTTON_OK_2 (20,70,50,20),
// BUTTON_CANCEL_2 (100,70,50,20), BUTTON_OK_3 (170,80,60,30), TEXT_TITLE (0,0,240,24).
void WriteSkinFixture(const std::wstring& folder);

}  // namespace hvtest
