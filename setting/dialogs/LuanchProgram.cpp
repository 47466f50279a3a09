// The launch-program dialog: program and picture from open-file dialogs, the picture box and its hover frame.
#include "setting/dialogs/LuanchProgram.h"

#include "public/ProgramMessages.h"
#include "setting/page/resource.h"

#include <gdiplus.h>

namespace {

enum Item
{
    ITEM_OK,
    ITEM_CANCEL,
    ITEM_CHOOSE_PROGRAM,
    ITEM_CLEAR_PROGRAM,
    ITEM_CHOOSE_PICTURE,
    ITEM_PATH
};

constexpr int kPathFontHeight = 10;
constexpr WCHAR kPictureFilter[] = L"Layer Files (*.BMP;*.JPG)|*.BMP;*.JPG;)||";

BOOL ChooseWithDialog(const FileChoice& choice, CString& path)
{
    CFileDialog dialog(TRUE, choice.defaultExtension, choice.fileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       choice.filter, choice.owner);
    dialog.m_ofn.lpstrInitialDir = choice.initialFolder;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    path = dialog.GetPathName();
    return TRUE;
}

FileChooser g_chooser = ChooseWithDialog;

SkinFrameOptions LaunchOptions()
{
    SkinFrameOptions options;
    options.skinName = L"skin_LuanchProgram";
    // Enter and Escape keep the platform's dialog keys.
    options.filterEnter = false;
    options.filterEscape = false;
    return options;
}

}  // namespace

void SetFileChooser(FileChooser chooser)
{
    g_chooser = chooser ? chooser : ChooseWithDialog;
}

BEGIN_MESSAGE_MAP(CLuanchProgram, CSkinFrameDlg)
ON_MESSAGE(WM_USER_BTN_DRAG_OVER, OnDragOver)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CLuanchProgram::CLuanchProgram(CWnd* parent) : CSkinFrameDlg(IDD_LAUNCH_PROGRAM, parent, LaunchOptions()) {}

CLuanchProgram::~CLuanchProgram()
{
    delete m_picture;
}

CString CLuanchProgram::GetPictureFolder()
{
    return SkinFolder() + L"res_region\\";
}

void CLuanchProgram::GetSkinItems(std::vector<SkinFrameItem>& items)
{
    items = {{L"1", &m_ok},           {L"2", &m_cancel},        {L"4", &m_chooseProgram},
             {L"5", &m_clearProgram}, {L"6", &m_choosePicture}, {L"7", &m_path, true, true, kPathFontHeight}};
}

BOOL CLuanchProgram::OnInitDialog()
{
    CSkinFrameDlg::OnInitDialog();
    SetWindowText(TITLE_LAUNCH_PROGRAM);
    return TRUE;
}

void CLuanchProgram::OnSkinButton(int index)
{
    switch (index) {
    case ITEM_OK:
        OnOK();
        break;
    case ITEM_CANCEL:
        EndDialog(IDCANCEL);
        break;
    case ITEM_CHOOSE_PROGRAM:
        ChooseProgram();
        break;
    case ITEM_CLEAR_PROGRAM:
        // The held path stays; only OK's test sees the empty text.
        m_path.SetButtonText(L"", 0, 1);
        m_path.Invalidate();
        break;
    case ITEM_CHOOSE_PICTURE:
        ChoosePicture();
        break;
    default:
        break;
    }
}

void CLuanchProgram::OnOK()
{
    if (m_path.GetButtonText().IsEmpty())
        return;
    EndDialog(IDOK);
}

void CLuanchProgram::ChooseProgram()
{
    WCHAR programFiles[MAX_PATH] = {};
    ::ExpandEnvironmentStringsW(L"%ProgramFiles%", programFiles, MAX_PATH);
    CString path;
    if (!g_chooser({L".exe", L"*.exe", L"Execute File(*.exe)|*.exe|", programFiles, this}, path))
        return;
    m_programPath = path;
    m_path.SetButtonText(path.Left(LAUNCH_PATH_SHOWN_CHARS), 0, 1);
    m_path.SetTooltipText(path);
    m_path.Invalidate();
}

void CLuanchProgram::ChoosePicture()
{
    CString path;
    if (!g_chooser({L".bmp;.JPG", L"*.bmp;*.JPG", kPictureFilter, GetPictureFolder(), this}, path))
        return;
    delete m_picture;
    m_picture = Gdiplus::Bitmap::FromFile(path);
    if (m_picture && m_picture->GetLastStatus() != Gdiplus::Ok) {
        delete m_picture;
        m_picture = nullptr;
    }
    m_picturePath = path;
    if (!m_picture)
        return;
    // Drawn once: later repaints show only the Main picture.
    CClientDC dc(this);
    Gdiplus::Graphics graphics(dc.m_hDC);
    const CRect box(LAUNCH_PICTURE_BOX);
    graphics.DrawImage(m_picture, Gdiplus::Rect(box.left, box.top, box.Width(), box.Height()));
}

void CLuanchProgram::DrawFrame(COLORREF colour)
{
    CClientDC dc(this);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, colour);
    CPen* old = dc.SelectObject(&pen);
    const CRect box(LAUNCH_PICTURE_BOX);
    dc.MoveTo(box.left, box.top);
    dc.LineTo(box.right + 1, box.top);
    dc.MoveTo(box.left, box.top);
    dc.LineTo(box.left, box.bottom);
    dc.LineTo(box.right, box.bottom);
    dc.LineTo(box.right, box.top);
    dc.SelectObject(old);
}

void CLuanchProgram::OnMouseMove(UINT, CPoint point)
{
    DrawFrame(CRect(LAUNCH_PICTURE_BOX).PtInRect(point) ? LAUNCH_FRAME_HOVER : LAUNCH_FRAME_REST);
    Default();
}

LRESULT CLuanchProgram::OnDragOver(WPARAM, LPARAM)
{
    DrawFrame(LAUNCH_FRAME_REST);
    return 0;
}
