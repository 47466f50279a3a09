// The profile dialogs' test fixture.
#include "setting/dialogs/tests/ProfileDialogsKit.h"

#include "public/StoreText.h"
#include "setting/store/ProfileStore.h"
#include "setting/store/StoreFolders.h"
#include "tools/wintest/WinTest.h"

#include <gdiplus.h>

namespace profiletest {
namespace {

std::wstring g_appData;

BOOL TestAppData(LPWSTR path)
{
    wcscpy(path, g_appData.c_str());
    return TRUE;
}

ULONG_PTR g_gdiplus = 0;

}  // namespace

INT_PTR AnswerFileDialog(CFileDialog& dialog, const std::wstring& path)
{
    if (path.empty())
        return IDCANCEL;
    lstrcpynW(dialog.m_ofn.lpstrFile, path.c_str(), static_cast<int>(dialog.m_ofn.nMaxFile));
    return IDOK;
}

void StoreFixture::SetUp()
{
    if (!g_gdiplus) {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&g_gdiplus, &input, nullptr);
    }
    m_root = wintest::MakeTempFolder(L"profiles");
    g_appData = m_root + L"AppData";
    m_files = m_root + L"Files\\";
    CreateDirectoryW(g_appData.c_str(), nullptr);
    CreateDirectoryW(m_files.c_str(), nullptr);
    SetAppDataFolderSource(TestAppData);
    GetDataFolder();
    SetModuleFolder(SETTING_ART_FOLDER);
    CreateDefaultFiles();
    g_SettingBlock = _SettingBlock();
    g_SavedSettingBlock = _SettingBlock();
}

void StoreFixture::TearDown()
{
    SetAppDataFolderSource(nullptr);
    wintest::RemoveTree(m_root);
}

void StoreFixture::MakeList(const std::vector<std::wstring>& names, int mode0)
{
    for (size_t i = 0; i < names.size(); ++i) {
        _ProfileInfo profile = {};
        CheckProfileData(TRUE, profile, 4);
        CString path;
        ASSERT_TRUE(GetProfileFilePath(names[i].c_str(), path));
        WriteProfileFile(path, profile);
        _ProfileListItem item = {};
        CopyToField(item.ProfileName, names[i].c_str());
        item.index = static_cast<int>(i);
        item.LedColor = profile.LedColor;
        SetProfileListItem(static_cast<int>(i), item);
    }
    SetProfileListCount(static_cast<int>(names.size()));
    SetModeProfile(0, mode0);
}

std::vector<std::wstring> StoreFixture::ListNames() const
{
    std::vector<std::wstring> names;
    for (int i = 0; i < GetProfileListCount(); ++i) {
        _ProfileListItem item;
        GetProfileListItem(i, item);
        names.push_back(item.ProfileName);
    }
    return names;
}

std::wstring StoreFixture::ProfileFile(const std::wstring& name) const
{
    return std::wstring(DataFolder()) + L"VELMARO PRO\\Profiles\\" + name + L".ini";
}

std::wstring StoreFixture::PictureFile(const std::wstring& name) const
{
    return std::wstring(DataFolder()) + L"VELMARO PRO\\Skin\\Profile\\" + name;
}

bool StoreFixture::Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring StoreFixture::ProfileKey(const std::wstring& name, const wchar_t* key) const
{
    WCHAR value[300] = {};
    GetPrivateProfileStringW(L"GROUP", key, L"", value, 300, ProfileFile(name).c_str());
    return value;
}

}  // namespace profiletest
