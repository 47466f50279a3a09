// The profile picture dialog on the skinned frame: the name check, the picture copy.
#include "setting/dialogs/GameProfileManage.h"

#include "public/IniFile.h"
#include "setting/dialogs/WarningDlg.h"
#include "setting/page/resource.h"
#include "setting/store/ProfileListEdit.h"
#include "setting/store/ProfileStore.h"
#include "setting/store/StoreFolders.h"

namespace {

constexpr UINT_PTR kFocusTimer = 4642;
constexpr UINT kFocusDelayMs = 100;
constexpr int kNameRefusedStyle = 8;

SkinFrameOptions GameProfileOptions()
{
    SkinFrameOptions options;
    options.skinName = L"skin_newgameprofilemanage";
    return options;
}

}  // namespace

BEGIN_MESSAGE_MAP(CGameProfileManage, CSkinFrameDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

CGameProfileManage::CGameProfileManage(CWnd* parent) : CSkinFrameDlg(IDD_GAME_PROFILE, parent, GameProfileOptions()) {}

void CGameProfileManage::GetSkinItems(std::vector<SkinFrameItem>& items)
{
    items = {{L"1", &m_ok},      {L"2", &m_cancel}, {L"3", nullptr},
             {L"4", &m_picture}, {L"5", &m_choose}, {L"6", &m_clear}};
}

void CGameProfileManage::CreateOtherItem(const SkinFrameItem&, const _SkinItemInfo& item)
{
    m_name.Create(WS_CHILD | WS_VISIBLE, CRect(item.left, item.top, item.right, item.bottom), this,
                  kProfileNameFieldId);
    m_name.SetLimitText(kProfileNameChars);
    m_name.SetWindowText(L"");
    m_name.m_textColour = 0xFFFFFF;
    m_name.m_backColour = 0x5E5E5E;
}

void CGameProfileManage::OnSkinCreated()
{
    m_name.SetFocus();
}

BOOL CGameProfileManage::OnInitDialog()
{
    CSkinFrameDlg::OnInitDialog();
    if (m_info.bFilled) {
        m_name.SetWindowText(m_info.strProfileName);
        m_picture.SetButtonText(m_info.strPictureName, 0, 1);
    }
    SetTimer(kFocusTimer, kFocusDelayMs, nullptr);
    return TRUE;
}

void CGameProfileManage::OnTimer(UINT_PTR id)
{
    if (id == kFocusTimer) {
        KillTimer(kFocusTimer);
        m_name.SetFocus();
        return;
    }
    Default();
}

void CGameProfileManage::OnSkinButton(int index)
{
    switch (index) {
    case 0:
        Accept();
        break;
    case 1:
        EndDialog(IDCANCEL);
        break;
    case 4:
        ChoosePicture();
        break;
    case 5:
        m_picture.SetButtonText(L"", 0, 1);
        m_picture.Invalidate();
        break;
    default:
        break;
    }
}

CString CGameProfileManage::GetStockPictureFolder()
{
    return SkinFolder() + L"Profie_Image\\";
}

// An empty name is refused like a taken one: it would name no profile file.
void CGameProfileManage::Accept()
{
    CString name;
    m_name.GetWindowText(name);
    bool refused = name.IsEmpty();
    if (!refused && name != m_info.strProfileName) {
        const int count = ClampedProfileCount(GetProfileListCount());
        for (int i = 0; i < count && !refused; ++i) {
            _ProfileListItem entry;
            GetProfileListItem(i, entry);
            refused = SameNameAnyCase(entry.ProfileName, name) != FALSE;
        }
    }
    if (refused) {
        CIniFile warnings(CString(SkinFolder()) + L"skin_warn.ini");
        CWarningDlg warning(this, L"", warnings.GetString(L"WARNSTRING", L"10", L""), kNameRefusedStyle);
        warning.DoModal();
        return;
    }
    m_info.strProfileName = name;
    m_info.strPictureName = m_picture.GetButtonText();
    EndDialog(IDOK);
}

void CGameProfileManage::ChoosePicture()
{
    CFileDialog dialog(TRUE, L".bmp;.JPG", L"*.bmp;*.JPG", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       L"Layer Files (*.BMP;*.JPG)|*.BMP;*.JPG;)||", this);
    const CString stock = GetStockPictureFolder();
    dialog.m_ofn.lpstrInitialDir = stock;
    if (RunFileDialog(dialog) != IDOK)
        return;
    const CString path = dialog.GetPathName();
    WCHAR name[_MAX_FNAME] = {}, extension[_MAX_EXT] = {};
    if (path.IsEmpty() || _wsplitpath_s(path, nullptr, 0, nullptr, 0, name, _MAX_FNAME, extension, _MAX_EXT) != 0)
        return;
    CString fileName;
    fileName.Format(L"%s%s", name, extension);
    // The picture's name becomes part of a path: one that does not fit or is unsafe is refused.
    CString target;
    if (!GetPictureFilePath(fileName, target))
        return;
    m_picture.SetButtonText(fileName, 0, 1);
    m_picture.Invalidate();
    ::CopyFileW(path, target, FALSE);
}
