// The launcher's XML skin files ("FrameSkins.xml", "FrameButtons.xml", "strings.xml"), their lookups
// and the picture buttons made from them.
#pragma once

#include "classlib/Gdi.h"
#include "classlib/Markup.h"
#include "hubvane/ButtonDescription.h"

class CBitmapBtn;
class CWnd;

extern CMarkup g_xmlStrings;
extern CMarkup g_xmlFrameSkins;
extern CMarkup g_xmlFrameButtons;

// What a dialog hands to the button functions: its whole-window state pictures (each may be null) and
// where the descriptions come from.
struct BUTTON_PIC_INFO
{
    CBitmap* pNormal = nullptr;
    CBitmap* pOver = nullptr;
    CBitmap* pDown = nullptr;
    CBitmap* pDisabled = nullptr;
    BOOL bOwnPicture = FALSE;  // pictures are the button's own size, cut from their top-left corner
    CMarkup* pXml = nullptr;   // null: g_xmlFrameButtons
    int dx = 0;
    int dy = 0;
};

bool LoadXmlFile(CMarkup& document, LPCWSTR path);
// Loads "strings.xml" from the current folder when it holds nothing yet (a failed load is tried again).
void LoadStringsIfEmpty();
// The text of <section><key>; only the first top-level element of each name is searched. Empty when missing.
CString GetXmlValue(CMarkup& document, LPCWSTR section, LPCWSTR key);

// "FrameSkins.xml" DEBUG/DEBUG: an integer; anything but 0 (missing or not a number counts as 0) is on.
bool IsDebugSwitchOn(const CString& value);

void CreateButtonFromSpec(CBitmapBtn& button, const CString& spec, const BUTTON_PIC_INFO* pictures, CWnd* parent);
// align: 0 left, 1 centred, other right; fontHeight -1 keeps the button's.
void CreateSkinButton(CBitmapBtn& button, LPCWSTR section, LPCWSTR key, const BUTTON_PIC_INFO* pictures, CWnd* parent,
                      BOOL withText, int align, int textOffset, int fontHeight);
void CreateButtonAt(CBitmapBtn& button, const RECT& rect, const BUTTON_PIC_INFO* pictures, CWnd* parent);
// Loads the "FrameSkins.xml" value of section/key as a file in folder.
void LoadSkinBitmap(CBitmap& picture, LPCWSTR folder, LPCWSTR section, LPCWSTR key);
