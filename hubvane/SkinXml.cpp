// The launcher's XML skin files and the picture buttons made from them.
#include "hubvane/SkinXml.h"

#include "classlib/Image.h"
#include "hubvane/BitmapBtn.h"
#include "hubvane/Folders.h"
#include "hubvane/PictureObjects.h"

#include <cstdlib>

CMarkup g_xmlStrings;
CMarkup g_xmlFrameSkins;
CMarkup g_xmlFrameButtons;

namespace {

bool g_bStringsLoaded = false;

}  // namespace

bool LoadXmlFile(CMarkup& document, LPCWSTR path)
{
    return document.Load(path) != FALSE;
}

void LoadStringsIfEmpty()
{
    if (g_bStringsLoaded)
        return;
    CString path;
    path.Format(L"%sstrings.xml", g_szCurDir);
    g_bStringsLoaded = LoadXmlFile(g_xmlStrings, path);
}

CString GetXmlValue(CMarkup& document, LPCWSTR section, LPCWSTR key)
{
    document.ResetPos();
    // A key missing from the section sends the search into the section's own children for a further
    // element of the section's name; in practice only the first section of each name is searched.
    while (document.FindElem(section)) {
        document.IntoElem();
        if (document.FindElem(key))
            return document.GetData();
    }
    return CString();
}

bool IsDebugSwitchOn(const CString& value)
{
    return _wtoi(value) != 0;
}

void CreateButtonFromSpec(CBitmapBtn& button, const CString& spec, const BUTTON_PIC_INFO* pictures, CWnd* parent)
{
    BUTTON_INFO info;
    ParseButtonSpec(spec, info);
    const int dx = pictures ? pictures->dx : 0, dy = pictures ? pictures->dy : 0;
    RECT place = info.rc;
    ::OffsetRect(&place, dx, dy);
    button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place, parent, 0);

    if (pictures) {
        RECT cut = info.rc;
        if (pictures->bOwnPicture)
            ::SetRect(&cut, 0, 0, info.rc.right - info.rc.left, info.rc.bottom - info.rc.top);
        ::OffsetRect(&cut, dx, dy);
        button.SetBitmapsFromSkin(cut, pictures->pNormal, pictures->pOver, pictures->pDown, pictures->pDisabled);
    }
    if (info.bCheck)
        button.SetCheckMode(TRUE);
    button.SetTooltipText(info.strText, TRUE);
}

void CreateSkinButton(CBitmapBtn& button, LPCWSTR section, LPCWSTR key, const BUTTON_PIC_INFO* pictures, CWnd* parent,
                      BOOL withText, int align, int textOffset, int fontHeight)
{
    CMarkup& descriptions = pictures && pictures->pXml ? *pictures->pXml : g_xmlFrameButtons;
    CreateButtonFromSpec(button, GetXmlValue(descriptions, section, key), pictures, parent);
    if (withText)
        button.SetText(GetXmlValue(g_xmlStrings, section, key), textOffset, true);
    button.SetAlign(align);
    if (fontHeight != -1)
        button.SetFontSize(fontHeight);
}

void CreateButtonAt(CBitmapBtn& button, const RECT& rect, const BUTTON_PIC_INFO* pictures, CWnd* parent)
{
    button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, parent, 0);
    if (pictures) {
        RECT cut = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
        button.SetBitmapsFromSkin(cut, pictures->pNormal, pictures->pOver, pictures->pDown, pictures->pDisabled);
    }
}

// Through the class library's image class, so PNG, JPEG, GIF and BMP files are all taken.
void LoadSkinBitmap(CBitmap& picture, LPCWSTR folder, LPCWSTR section, LPCWSTR key)
{
    CString path = CString(folder) + GetXmlValue(g_xmlFrameSkins, section, key);
    CImage image;
    if (FAILED(image.Load(path)))
        return;
    picture.DeleteObject();
    picture.Attach(image.Detach());
}
