// The single-key dialog: the skinned frame around the capture, with the hook library bound by name.
#include "setting/dialogs/SingleKey.h"

#include "public/ProgramMessages.h"
#include "setting/page/resource.h"
#include "setting/store/StoreFolders.h"

namespace {

enum Item
{
    ITEM_OK,
    ITEM_CANCEL,
    ITEM_DISPLAY
};

SkinFrameOptions SingleKeyOptions()
{
    SkinFrameOptions options;
    options.skinName = L"skin_singlekey";
    // Enter is a key to capture like any other; Escape keeps its cancel.
    options.filterEnter = true;
    options.filterEscape = false;
    options.ownErase = false;
    return options;
}

template <typename T>
T BindExport(HMODULE module, LPCSTR name)
{
    return module ? reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSingleKey, CSkinFrameDlg)
ON_MESSAGE(WM_USER_HOOK_KEY, OnHookKeyMessage)
END_MESSAGE_MAP()

CSingleKey::CSingleKey(CWnd* parent) : CSkinFrameDlg(IDD_SINGLE_KEY, parent, SingleKeyOptions()) {}

void CSingleKey::GetSkinItems(std::vector<SkinFrameItem>& items)
{
    SkinFrameItem ok = {L"1", &m_ok, false, false};
    ok.hiddenText = true;
    SkinFrameItem cancel = {L"2", &m_cancel, false, false};
    cancel.hiddenText = true;
    SkinFrameItem display = {L"3", &m_display, true, false};
    display.emptyText = true;
    items = {ok, cancel, display};
}

void CSingleKey::LoadHookLibrary()
{
    WCHAR drive[_MAX_DRIVE] = {}, directory[_MAX_DIR] = {};
    _wsplitpath_s(ModuleFolder(), drive, _MAX_DRIVE, directory, _MAX_DIR, nullptr, 0, nullptr, 0);
    CString path;
    path.Format(L"%s%sVortig.dll", drive, directory);
    m_hookLibrary = ::LoadLibraryW(path);
    m_installHook = BindExport<InstallHookFunction>(m_hookLibrary, "installhook");
    m_enableHook = BindExport<EnableHookFunction>(m_hookLibrary, "enablehook");
    m_removeHook = BindExport<RemoveHookFunction>(m_hookLibrary, "removehook");
}

BOOL CSingleKey::OnInitDialog()
{
    CSkinFrameDlg::OnInitDialog();
    SetWindowText(TITLE_SINGLE_KEY);
    LoadHookLibrary();
    if (m_installHook)
        m_installHook(m_hWnd);
    if (m_enableHook)
        m_enableHook(1);
    ShowText(Start());
    return TRUE;
}

void CSingleKey::ShowText(const CString& text)
{
    m_display.SetButtonText(text, 0, 1);
    m_display.Invalidate();
}

LRESULT CSingleKey::OnHookKeyMessage(WPARAM virtualKey, LPARAM flags)
{
    if (OnHookKey(static_cast<int>(virtualKey), static_cast<int>(flags)))
        ShowText(Text());
    return 0;
}

void CSingleKey::OnSkinButton(int index)
{
    if (index == ITEM_OK)
        EndDialog(Confirm() ? IDOK : IDCANCEL);
    else if (index == ITEM_CANCEL)
        EndDialog(IDCANCEL);
}

void CSingleKey::OnSkinDestroy()
{
    if (m_enableHook)
        m_enableHook(0);
    if (m_removeHook)
        m_removeHook();
    m_mask.DeleteObject();
}
