// The warning dialog: pictures, shape and buttons from the skin file, Enter and the buttons end it.
#include "setting/dialogs/WarningDlg.h"

#include "public/IniFile.h"
#include "public/SkinItem.h"
#include "setting/controls/PictureFunctions.h"
#include "setting/dialogs/SkinFrameDlg.h"
#include "setting/page/resource.h"
#include "setting/store/StoreFolders.h"

#include <gdiplus.h>

BEGIN_MESSAGE_MAP(CWarningDlg, CDialog)
ON_WM_PAINT()
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWarningDlg::CWarningDlg(CWnd* parent, CString firstText, CString secondText, int style)
    : CDialog(IDD_WARNING, parent), m_style(style), m_secondText(secondText), m_firstText(firstText)
{}

CWarningDlg::~CWarningDlg()
{
    delete m_background;
}

int CWarningDlg::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    const CString skins = SkinFolder();
    CString skinFile = skins + L"skin_warn.ini";
    CIniFile ini(skinFile);

    const WarningStyleKeys keys = WarningStyle(m_style);
    CString shape, main, down, over, disable;
    if (keys.shapeKey) {
        shape = ini.GetString(L"Screen", keys.shapeKey, L"");
        main = ini.GetString(L"Screen", CString(L"Main") + keys.suffix, L"");
        down = ini.GetString(L"Screen", CString(L"Down") + keys.suffix, L"");
        over = ini.GetString(L"Screen", CString(L"Over") + keys.suffix, L"");
        disable = ini.GetString(L"Screen", CString(L"Disable") + keys.suffix, L"");
    }
    // The shape goes through the OLE loader (so it is a BMP); the faces through GDI+.
    CSize maskSize;
    if (!shape.IsEmpty())
        LoadPictureFile(skins + shape, m_mask, maskSize);
    delete m_background;
    m_background = LoadSkinPicture(skins, main);
    Gdiplus::Bitmap* pressed = LoadSkinPicture(skins, down);
    Gdiplus::Bitmap* hovered = LoadSkinPicture(skins, over);
    Gdiplus::Bitmap* disabled = LoadSkinPicture(skins, disable);

    int width = m_background ? static_cast<int>(m_background->GetWidth()) : 0;
    int height = m_background ? static_cast<int>(m_background->GetHeight()) : 0;
    MoveWindow(0, 0, width, height, TRUE);

    CreateButton(m_ok, keys.okKey, skinFile, hovered, pressed, disabled);
    if (keys.cancelKey)
        CreateButton(m_cancel, keys.cancelKey, skinFile, hovered, pressed, disabled);
    _SkinItemInfo label = {};
    ParseSkinItem(ini.GetString(L"BUTTONPOS", L"4", L""), label);
    m_label.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(label.left, label.top, label.right, label.bottom),
                   this, 0);
    m_label.SetBitmaps(m_background, m_background, m_background, m_background, label.left, label.top,
                       label.right - label.left, label.bottom - label.top);
    m_label.m_fontHeight = 22;
    m_label.m_showText = 1;

    delete pressed;
    delete hovered;
    delete disabled;

    SetWindowShape(*this, m_mask);
    SetWindowText(L"VELMARO PROWaning");
    return 0;
}

void CWarningDlg::CreateButton(CBitmapBtn& button, LPCWSTR key, const CString& skinFile, Gdiplus::Bitmap* over,
                               Gdiplus::Bitmap* down, Gdiplus::Bitmap* disabled)
{
    CIniFile ini(skinFile);
    _SkinItemInfo item = {};
    ParseSkinItem(ini.GetString(L"BUTTONPOS", key, L""), item);
    button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(item.left, item.top, item.right, item.bottom), this,
                  0);
    button.SetBitmaps(m_background, over, down, disabled, item.left, item.top, item.right - item.left,
                      item.bottom - item.top);
    if (button.m_on != item.flag) {
        button.m_on = item.flag;
        button.Invalidate();
    }
    button.SetButtonText(item.text, 0, 0);
}

void CWarningDlg::OnPaint()
{
    PaintSkinPicture(*this, m_background);
}

void CWarningDlg::OnDestroy()
{
    Default();
    delete m_background;
    m_background = nullptr;
}

BOOL CWarningDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND sender = reinterpret_cast<HWND>(lParam);
    if (sender && sender == m_ok.m_hWnd)
        OnOK();
    else if (sender && sender == m_cancel.m_hWnd)
        OnCancel();
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CWarningDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        EndDialog(IDOK);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}
