// The profile manager on the skinned frame: the strip of cards and the eight operations on the store.
#include "setting/dialogs/ManageModeProfile.h"

#include "public/ProgramMessages.h"
#include "public/StoreSchemaTables.h"
#include "public/StoreText.h"
#include "setting/controls/PictureFunctions.h"
#include "setting/controls/SkinScrollWnd.h"
#include "setting/dialogs/GameProfileManage.h"
#include "setting/dialogs/WarningDlg.h"
#include "setting/page/resource.h"
#include "setting/store/ProfileListEdit.h"
#include "setting/store/ProfileStore.h"
#include "setting/store/StoreFolders.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int kColumnWidth = 200;
constexpr int kRowHeight = 180;
constexpr int kCommandButtonIndex = 250;
constexpr int kDeleteStyle = 3;
constexpr int kResetStyle = 4;
constexpr int kNameTakenStyle = 8;
constexpr int kRepairIndex = 3;
constexpr int kStripItem = 8;  // the items' position of "13"

enum Button
{
    kClose,
    kNew,
    kEdit,
    kDelete,
    kImport,
    kExport,
    kCopy,
    kReset
};

SkinFrameOptions ManagerOptions()
{
    SkinFrameOptions options;
    options.skinName = L"skin_manageModeProfile";
    options.filterEnter = false;  // the manager keeps the dialog keys: Enter ends it with IDOK, Escape cancels
    options.filterEscape = false;
    return options;
}

// A new list item: zeros, the default colour and colour lists.
_ProfileListItem NewListItem()
{
    _ProfileListItem item = {};
    item.LedColor = 0x78FF;
    std::copy(std::begin(kDefaultLedBColor), std::end(kDefaultLedBColor), item.LedBColor);
    std::copy(std::begin(kDefaultLed2Color), std::end(kDefaultLed2Color), item.Led2Color);
    std::copy(std::begin(kDefaultLed5Color), std::end(kDefaultLed5Color), item.Led5Color);
    std::copy(std::begin(kDefaultLed7Color), std::end(kDefaultLed7Color), item.Led7Color);
    return item;
}

// The lighting colours of a profile into a list item.
void CopyColours(const _ProfileInfo& profile, _ProfileListItem& item)
{
    item.LedColor = profile.LedColor;
    item.LedColor2 = profile.LedColor2;
    std::copy(std::begin(profile.LedBColor), std::end(profile.LedBColor), item.LedBColor);
    std::copy(std::begin(profile.Led2Color), std::end(profile.Led2Color), item.Led2Color);
    std::copy(std::begin(profile.Led5Color), std::end(profile.Led5Color), item.Led5Color);
    std::copy(std::begin(profile.Led7Color), std::end(profile.Led7Color), item.Led7Color);
}

// The page's two blocks each hold a copy of the profile they name; what the manager changes of that profile
// goes there too, else the page's next write brings the old values back.
template <class Change>
void ChangeBlocksHolding(LPCWSTR name, Change change)
{
    for (_SettingBlock* block : {&g_SettingBlock, &g_SavedSettingBlock}) {
        if (wcsncmp(block->profile.CurrentProfileName, name, STORE_NAME_CHARS) == 0)
            change(block->profile);
    }
}

// The profile file read, repaired (without reset) and written back, so it holds every key.
void RepairProfileFile(LPCWSTR name)
{
    CString path;
    if (!GetProfileFilePath(name, path))
        return;
    _ProfileInfo profile = {};
    ReadProfileFile(path, profile);
    CheckProfileData(FALSE, profile, kRepairIndex);
    WriteProfileFile(path, profile);
}

CString DesktopFolder()
{
    WCHAR folder[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_DESKTOP, nullptr, SHGFP_TYPE_CURRENT, folder)))
        folder[0] = 0;
    return folder;
}

}  // namespace

BEGIN_MESSAGE_MAP(CManageModeProfile, CSkinFrameDlg)
ON_MESSAGE(WM_USER_XLIST_CELL_CLICK, OnCellClick)
END_MESSAGE_MAP()

CManageModeProfile::CManageModeProfile(CWnd* parent) : CSkinFrameDlg(IDD_MANAGE_PROFILE, parent, ManagerOptions())
{
    std::fill(std::begin(g_ProfileList), std::end(g_ProfileList), _ProfileListItem());
}

CManageModeProfile::~CManageModeProfile() = default;

void CManageModeProfile::GetSkinItems(std::vector<SkinFrameItem>& items)
{
    static const LPCWSTR keys[] = {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"};
    for (int i = 0; i < 8; ++i)
        items.push_back({keys[i], &m_buttons[i]});
    items.push_back({L"13", nullptr});
}

void CManageModeProfile::CreateOtherItem(const SkinFrameItem&, const _SkinItemInfo& item)
{
    for (int i = kNew; i <= kReset; ++i)
        m_buttons[i].m_buttonIndex = kCommandButtonIndex;
    m_strip.Create(WS_CHILD | WS_VISIBLE | WS_HSCROLL | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER,
                   CRect(item.left, item.top, item.right, item.bottom), this, kProfileStripId);
    m_strip.m_notifyWindow = m_hWnd;
}

BOOL CManageModeProfile::OnInitDialog()
{
    CSkinFrameDlg::OnInitDialog();
    SetWindowText(TITLE_MANAGE_PROFILE);
    const CString cells = CString(SkinFolder()) + L"res\\";
    CSize size;
    LoadPictureFile(cells + L"130.bmp", m_cellPicture, size);
    LoadPictureFile(cells + L"130-1.bmp", m_selectedCellPicture, size);
    m_strip.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    ::SetWindowLongPtrW(m_strip.m_hWnd, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
    m_rowHeights.Create(20, kRowHeight, ILC_COLOR16 | ILC_MASK, 0, 0);
    m_strip.SetImageList(&m_rowHeights, LVSIL_SMALL);
    m_strip.m_mode = 1;
    m_scrollSkin = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_SCROLL_SKIN));
    (new CSkinScrollWnd)->HookControl(m_strip.m_hWnd, m_scrollSkin);
    ReloadProfileList();
    FillStrip();
    EnableSelectionButtons(FALSE);
    return TRUE;
}

void CManageModeProfile::OnSkinDestroy()
{
    UnhookSkinScroll(m_strip.m_hWnd);
    if (m_scrollSkin)
        ::DeleteObject(m_scrollSkin);
    m_scrollSkin = nullptr;
    KeepWorkingProfileListed();
}

// A working profile picked but not applied may have been deleted: the page then goes on with the saved one,
// else its next write would bring back an unlisted file.
void CManageModeProfile::KeepWorkingProfileListed()
{
    for (int i = 0; i < g_nProfileListCount; ++i) {
        if (SameNameAnyCase(g_ProfileList[i].ProfileName, g_SettingBlock.profile.CurrentProfileName))
            return;
    }
    g_SettingBlock.profile = g_SavedSettingBlock.profile;
}

void CManageModeProfile::ReloadProfileList()
{
    g_nProfileListCount = ClampedProfileCount(GetProfileListCount());
    for (int i = 0; i < g_nProfileListCount; ++i)
        GetProfileListItem(i, g_ProfileList[i]);
}

void CManageModeProfile::RefreshList()
{
    ReloadProfileList();
    EnableSelectionButtons(m_hasSelection);
    FillStrip();
}

void CManageModeProfile::FillStrip()
{
    m_strip.DeleteAllRows();
    while (m_strip.DeleteColumn(0)) {}
    const int shown = (std::min)(g_nProfileListCount, PROFILE_MANAGER_LIMIT);
    for (int i = 0; i < shown; ++i)
        m_strip.InsertColumn(i, L"", LVCFMT_LEFT, kColumnWidth);
    m_strip.InsertRow(0, ::GetSysColor(COLOR_HIGHLIGHTTEXT));

    _XLISTCELL* cells = reinterpret_cast<_XLISTCELL*>(m_strip.GetItemData(0));
    std::fill(std::begin(m_strip.m_cardPictures), std::end(m_strip.m_cardPictures), nullptr);
    for (CBitmap& picture : m_profilePictures)
        picture.DeleteObject();
    for (int i = 0; i < shown; ++i) {
        if (cells) {
            cells[i].pictureA = &m_cellPicture;
            cells[i].pictureB = &m_selectedCellPicture;
        }
        m_strip.InvalidateCell(i, 0);
        const LPCWSTR icon = g_ProfileList[i].ProfileIcon;
        if (!icon[0])
            continue;
        int first = 0;
        while (first < i && wcsncmp(g_ProfileList[first].ProfileIcon, icon, STORE_NAME_CHARS) != 0)
            ++first;
        if (first < i) {
            m_strip.m_cardPictures[i] = m_strip.m_cardPictures[first];
            continue;
        }
        // The name comes from a file (an imported one too): it goes through the store's path check.
        CString path;
        CSize size;
        if (GetPictureFilePath(icon, path))
            LoadPictureFile(path, m_profilePictures[i], size);
        m_strip.m_cardPictures[i] = m_profilePictures[i].m_hObject ? &m_profilePictures[i] : &m_cellPicture;
    }
    if (m_hasSelection) {
        m_strip.SelectCell(m_selectedColumn, m_selectedRow, TRUE);
        m_strip.m_currentColumn = m_selectedColumn;
        if (m_selectedColumn < m_strip.GetItemCount())
            m_strip.SetItemState(m_selectedColumn, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

LRESULT CManageModeProfile::OnCellClick(WPARAM wParam, LPARAM lParam)
{
    const int row = static_cast<int>(wParam), column = static_cast<int>(lParam);
    const int columns = m_strip.GetHeaderCtrl() ? m_strip.GetHeaderCtrl()->GetItemCount() : 0;
    if (m_hasSelection && m_selectedColumn < columns)
        m_strip.SelectCell(m_selectedColumn, m_selectedRow, FALSE);
    if (row == -1) {
        EnableSelectionButtons(FALSE);
        return 0;
    }
    m_selectedRow = row;
    m_selectedColumn = column;
    m_strip.SelectCell(column, row, TRUE);
    EnableSelectionButtons(column >= 0 && column <= g_nProfileListCount - 1);
    return 0;
}

void CManageModeProfile::EnableSelectionButtons(BOOL on)
{
    m_hasSelection = on ? 1 : 0;
    for (int button : {kReset, kExport, kEdit, kCopy})
        m_buttons[button].EnableWindow(on);
    // The current profile and a sole profile cannot be deleted.
    int index = 0;
    const bool deletable = on && SelectedIndex(index) && g_nProfileListCount > 1
        && wcsncmp(g_ProfileList[index].ProfileName, g_SavedSettingBlock.profile.CurrentProfileName, STORE_NAME_CHARS)
            != 0;
    m_buttons[kDelete].EnableWindow(deletable);
}

bool CManageModeProfile::SelectedIndex(int& index) const
{
    index = m_selectedColumn;
    return m_hasSelection && index >= 0 && index < g_nProfileListCount;
}

void CManageModeProfile::OnSkinButton(int index)
{
    switch (index) {
    case kClose:
        OnCancel();
        break;
    case kNew:
        EditProfile(FALSE);
        break;
    case kEdit:
        EditProfile(TRUE);
        break;
    case kDelete:
        DeleteProfile();
        break;
    case kImport:
        ImportProfile();
        break;
    case kExport:
        ExportProfile();
        break;
    case kCopy:
        CopyProfile();
        break;
    case kReset:
        ResetProfile();
        break;
    default:
        break;
    }
}

INT_PTR CManageModeProfile::RunProfileDialog(CGameProfileManage& dialog)
{
    return dialog.DoModal();
}

BOOL CManageModeProfile::AddProfileToList(const _ProfileListItem& item)
{
    const int count = ClampedProfileCount(GetProfileListCount());
    const int position = m_hasSelection ? (std::min)(m_selectedColumn + 1, count) : count;
    return InsertProfileListItem(position, item, PROFILE_MANAGER_LIMIT);
}

void CManageModeProfile::EditProfile(BOOL edit)
{
    CGameProfileManage dialog(this);
    _ProfileListItem item = NewListItem();
    int index = 0;
    if (edit) {
        if (!SelectedIndex(index))
            return;
        item = g_ProfileList[index];
        _GameProfileInfo info;
        info.strProfileName = item.ProfileName;
        info.strPictureName = item.ProfileIcon;
        info.bFilled = 1;
        dialog.SetProfileInfo(info);
    }
    if (RunProfileDialog(dialog) != IDOK)
        return;
    const _GameProfileInfo info = dialog.GetProfileInfo();
    // Both names become parts of paths: refused before anything is written.
    CString picturePath;
    if (!IsProfileFileName(info.strProfileName)
        || (!info.strPictureName.IsEmpty() && !GetPictureFilePath(info.strPictureName, picturePath)))
        return;
    const CString oldName = FieldText(item.ProfileName);
    CopyToField(item.ProfileName, info.strProfileName);
    CopyToField(item.ProfileIcon, info.strPictureName);
    if (edit) {
        if (!SameNameAnyCase(oldName, info.strProfileName)) {
            CString from, to;
            if (GetProfileFilePath(oldName, from) && GetProfileFilePath(info.strProfileName, to)
                && ::CopyFileW(from, to, FALSE))
                ::DeleteFileW(from);
        }
        ChangeBlocksHolding(oldName, [&item](_ProfileInfo& profile) {
            CopyToField(profile.CurrentProfileName, item.ProfileName);
            CopyToField(profile.ProfileIcon, item.ProfileIcon);
        });
        SetProfileListItem(index, item);
    } else if (!AddProfileToList(item)) {
        return;
    }
    RepairProfileFile(item.ProfileName);
    RefreshList();
    if (edit || m_strip.GetItemCount() == 0 || !m_strip.GetHeaderCtrl() || m_strip.GetHeaderCtrl()->GetItemCount() == 0)
        return;
    CRect first, second;
    m_strip.GetCellRect(0, 0, first);
    const int pitch = m_strip.GetCellRect(0, 1, second) ? second.left - first.left : m_strip.GetColumnWidth(0);
    m_strip.Scroll(CSize(m_selectedColumn * pitch, 0));
}

void CManageModeProfile::DeleteProfile()
{
    int index = 0;
    if (!SelectedIndex(index) || g_nProfileListCount <= 1)
        return;
    CWarningDlg warning(this, L"", L"Are you sure you want to delete this Profile", kDeleteStyle);
    if (warning.DoModal() != IDOK)
        return;
    CString path;
    if (GetProfileFilePath(g_ProfileList[index].ProfileName, path))
        ::DeleteFileW(path);
    RemoveProfileListItem(index);
    ReloadProfileList();
    // The next profile moves into the selected column and stays selected.
    EnableSelectionButtons(index < g_nProfileListCount);
    FillStrip();
}

void CManageModeProfile::CopyProfile()
{
    int index = 0;
    if (!SelectedIndex(index) || g_nProfileListCount >= PROFILE_MANAGER_LIMIT)
        return;
    _ProfileListItem item = g_ProfileList[index];
    CString copyName;
    if (!CopyProfileFileAsNew(item.ProfileName, g_ProfileList, g_nProfileListCount, copyName))
        return;
    CopyToField(item.ProfileName, copyName);
    AddProfileToList(item);
    RefreshList();
}

void CManageModeProfile::ResetProfile()
{
    int index = 0;
    if (!SelectedIndex(index))
        return;
    CWarningDlg warning(this, L"", L"Are you sure you want to reset this Profile", kResetStyle);
    if (warning.DoModal() != IDOK)
        return;
    _ProfileListItem item = g_ProfileList[index];
    const int colourIndex = index == GetModeProfile(0) ? 0 : 4;
    CString path;
    _ProfileInfo profile = {};
    if (GetProfileFilePath(item.ProfileName, path)) {
        ReadProfileFile(path, profile);
        CheckProfileData(TRUE, profile, colourIndex);
        WriteProfileFile(path, profile);
    }
    item.ProfileIcon[0] = 0;
    CopyColours(profile, item);
    SetProfileListItem(index, item);
    profile.ProfileIcon[0] = 0;
    ChangeBlocksHolding(item.ProfileName, [&profile](_ProfileInfo& held) { held = profile; });
    RefreshList();
}

void CManageModeProfile::ImportProfile()
{
    CFileDialog dialog(TRUE, L".ini", L"*.ini", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       L"Profile File(*.ini)|*.ini|", this);
    const CString desktop = DesktopFolder();
    dialog.m_ofn.lpstrInitialDir = desktop;
    if (RunFileDialog(dialog) != IDOK)
        return;
    const CString chosen = dialog.GetPathName();
    WCHAR stem[_MAX_FNAME] = {};
    if (_wsplitpath_s(chosen, nullptr, 0, nullptr, 0, stem, _MAX_FNAME, nullptr, 0) != 0)
        return;
    // The stem becomes a profile's name and file: refused, as a full strip is, before anything is written.
    CString target;
    if (!IsProfileFileName(stem) || !GetProfileFilePath(stem, target)
        || ClampedProfileCount(GetProfileListCount()) >= PROFILE_MANAGER_LIMIT)
        return;
    const int count = ClampedProfileCount(GetProfileListCount());
    for (int i = 0; i < count; ++i) {
        _ProfileListItem entry;
        GetProfileListItem(i, entry);
        if (SameNameAnyCase(entry.ProfileName, stem)) {
            CWarningDlg warning(this, L"", L"", kNameTakenStyle);
            warning.DoModal();
            return;
        }
    }
    _ProfileInfo profile = {};
    ReadProfileFile(chosen, profile);
    CheckProfileData(FALSE, profile, kRepairIndex);
    WriteProfileFile(target, profile);
    _ProfileListItem item = {};
    CopyToField(item.ProfileName, stem);
    CopyColours(profile, item);
    CopyToField(item.ProfileIcon, profile.ProfileIcon);
    AddProfileToList(item);
    RefreshList();
}

void CManageModeProfile::ExportProfile()
{
    int index = 0;
    if (!SelectedIndex(index))
        return;
    CFileDialog dialog(FALSE, L".ini", L".ini", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, L"Profile File(*.ini)|*.ini|",
                       this);
    const CString desktop = DesktopFolder();
    dialog.m_ofn.lpstrInitialDir = desktop;
    if (RunFileDialog(dialog) != IDOK)
        return;
    CString path;
    if (GetProfileFilePath(g_ProfileList[index].ProfileName, path))
        ::CopyFileW(path, dialog.GetPathName(), FALSE);
}
