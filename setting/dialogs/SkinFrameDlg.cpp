// The skinned dialog frame: shape, background and picture buttons from the dialog's skin file.
#include "setting/dialogs/SkinFrameDlg.h"

#include "public/IniFile.h"
#include "setting/controls/PictureFunctions.h"
#include "setting/store/StoreFolders.h"

#include <gdiplus.h>

CString SkinFolder()
{
    WCHAR drive[_MAX_DRIVE] = {}, directory[_MAX_DIR] = {};
    _wsplitpath_s(ModuleFolder(), drive, _MAX_DRIVE, directory, _MAX_DIR, nullptr, 0, nullptr, 0);
    CString folder;
    folder.Format(L"%s%sskins\\", drive, directory);
    return folder;
}

Gdiplus::Bitmap* LoadSkinPicture(const CString& folder, const CString& name)
{
    if (name.IsEmpty())
        return nullptr;
    Gdiplus::Bitmap* picture = Gdiplus::Bitmap::FromFile(folder + name);
    if (picture && picture->GetLastStatus() != Gdiplus::Ok) {
        delete picture;
        picture = nullptr;
    }
    return picture;
}

void PaintSkinPicture(CWnd& window, Gdiplus::Bitmap* picture)
{
    CPaintDC dc(&window);
    CRect client;
    window.GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* old = memory.SelectObject(&canvas);
    if (picture) {
        Gdiplus::Graphics graphics(memory.m_hDC);
        graphics.DrawImage(picture, Gdiplus::Rect(0, 0, client.Width(), client.Height()));
    }
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

void SetWindowShape(CWnd& window, HBITMAP mask)
{
    HRGN region = BitmapToRegion(mask);
    if (!region)
        return;
    RECT box;
    if (::GetRgnBox(region, &box) != NULLREGION && window.SetWindowRgn(region, TRUE))
        region = nullptr;  // the window owns it now
    if (region)
        ::DeleteObject(region);
}

BEGIN_MESSAGE_MAP(CSkinFrameDlg, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSkinFrameDlg::CSkinFrameDlg(UINT templateId, CWnd* parent, const SkinFrameOptions& options)
    : CDialog(templateId, parent), m_options(options)
{}

CSkinFrameDlg::~CSkinFrameDlg()
{
    delete m_main;
}

int CSkinFrameDlg::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    const CString skins = SkinFolder();
    CIniFile ini(skins + m_options.skinName + L".ini");
    const CString mask = ini.GetString(L"Screen", L"Mask", L"");
    const CString main = ini.GetString(L"Screen", L"Main", L"");
    const CString down = ini.GetString(L"Screen", L"Down", L"");
    const CString over = ini.GetString(L"Screen", L"Over", L"");
    const CString disabled = ini.GetString(L"Screen", m_options.disabledKey, L"");

    // The shape goes through the OLE loader (so it is a BMP); the faces through GDI+.
    CSize maskSize;
    if (!mask.IsEmpty())
        LoadPictureFile(skins + mask, m_mask, maskSize);
    delete m_main;
    m_main = LoadSkinPicture(skins, main);
    Gdiplus::Bitmap* pressed = LoadSkinPicture(skins, down);
    Gdiplus::Bitmap* hovered = LoadSkinPicture(skins, over);
    Gdiplus::Bitmap* grey = LoadSkinPicture(skins, disabled);
    MoveWindow(0, 0, m_main ? static_cast<int>(m_main->GetWidth()) : 0,
               m_main ? static_cast<int>(m_main->GetHeight()) : 0, TRUE);

    m_items.clear();
    GetSkinItems(m_items);
    for (const SkinFrameItem& spec : m_items) {
        _SkinItemInfo item = {};
        ParseSkinItem(ini.GetString(m_options.section, spec.key, L""), item);
        if (!spec.button) {
            CreateOtherItem(spec, item);
            continue;
        }
        CBitmapBtn& button = *spec.button;
        button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(item.left, item.top, item.right, item.bottom),
                      this, 0);
        button.SetBitmaps(m_main, hovered, pressed, grey, item.left, item.top, item.right - item.left,
                          item.bottom - item.top);
        if (button.m_on != item.flag) {
            button.m_on = item.flag;
            button.Invalidate();
        }
        if (spec.fontHeight > 0)
            button.m_fontHeight = spec.fontHeight;
        if (spec.showText) {
            button.SetButtonText(item.text, 0, 1);
            button.m_showText = 1;
        }
        if (spec.tooltip)
            button.SetTooltipText(item.text);
    }
    delete pressed;
    delete hovered;
    delete grey;

    SetWindowShape(*this, m_mask);
    OnSkinCreated();
    return 0;
}

void CSkinFrameDlg::OnPaint()
{
    PaintSkinPicture(*this, m_main);
}

BOOL CSkinFrameDlg::OnEraseBkgnd(CDC*)
{
    if (m_options.ownErase)
        return TRUE;
    return static_cast<BOOL>(Default());
}

void CSkinFrameDlg::OnLButtonDown(UINT, CPoint point)
{
    if (m_options.drag)
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    else
        Default();
}

void CSkinFrameDlg::OnDestroy()
{
    Default();
    delete m_main;
    m_main = nullptr;
    OnSkinDestroy();
}

BOOL CSkinFrameDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND sender = reinterpret_cast<HWND>(lParam);
    for (size_t i = 0; sender && i < m_items.size(); ++i) {
        if (m_items[i].button && m_items[i].button->m_hWnd == sender) {
            OnSkinButton(static_cast<int>(i));
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CSkinFrameDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN
        && ((msg->wParam == VK_RETURN && m_options.filterEnter)
            || (msg->wParam == VK_ESCAPE && m_options.filterEscape)))
        return FALSE;
    return CDialog::PreTranslateMessage(msg);
}
