// The manager's list edits in a temporary data folder: the copy's name over files that exist or not, and the
// entries and the mode-0 entry after inserts and removals.
#include "setting/store/ProfileListEdit.h"
#include "setting/store/ProfileStore.h"
#include "setting/store/StoreFolders.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::wstring g_appData;

BOOL ListEditAppData(LPWSTR path)
{
    wcscpy(path, g_appData.c_str());
    return TRUE;
}

class ProfileListEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = wintest::MakeTempFolder(L"listedit");
        g_appData = m_root + L"AppData";
        CreateDirectoryW(g_appData.c_str(), nullptr);
        SetAppDataFolderSource(ListEditAppData);
        GetDataFolder();
        CreateDefaultFiles();
    }
    void TearDown() override
    {
        SetAppDataFolderSource(nullptr);
        wintest::RemoveTree(m_root);
    }
    std::wstring ProfileFile(const std::wstring& name) const
    {
        return std::wstring(DataFolder()) + L"VELMARO PRO\\Profiles\\" + name + L".ini";
    }
    std::wstring Config() const { return std::wstring(DataFolder()) + L"VELMARO PRO\\config.ini"; }

    // The list with these names (each with its file) and mode 0 on entry mode0.
    static void MakeList(const std::vector<std::wstring>& names, int mode0)
    {
        for (size_t i = 0; i < names.size(); ++i) {
            _ProfileListItem item = {};
            wcscpy(item.ProfileName, names[i].c_str());
            item.index = static_cast<int>(i);
            SetProfileListItem(static_cast<int>(i), item);
        }
        SetProfileListCount(static_cast<int>(names.size()));
        SetModeProfile(0, mode0);
    }
    static std::vector<std::wstring> ListNames()
    {
        std::vector<std::wstring> names;
        for (int i = 0; i < GetProfileListCount(); ++i) {
            _ProfileListItem item;
            GetProfileListItem(i, item);
            names.push_back(item.ProfileName);
        }
        return names;
    }

    std::wstring m_root;
};

TEST_F(ProfileListEditTest, CopyNamesSkipListedNamesAndExistingFilesAndStopOnOtherFailures)
{
    const std::wstring longName(220, L'n');
    const struct
    {
        const char* name;
        std::wstring source;
        std::vector<std::wstring> files;   // profile files there before
        std::vector<std::wstring> listed;  // names in the list
        BOOL copied;
        std::wstring copy;
    } cases[] = {
        {"first copy", L"Game", {L"Game"}, {L"Game"}, TRUE, L"Game-copy"},
        {"second copy", L"Game", {L"Game", L"Game-copy"}, {L"Game", L"Game-copy"}, TRUE, L"Game-copy1"},
        {"third copy", L"Game", {L"Game", L"Game-copy", L"Game-copy1"}, {L"Game"}, TRUE, L"Game-copy2"},
        {"copy of a copy", L"Game-copy", {L"Game", L"Game-copy"}, {L"Game", L"Game-copy"}, TRUE, L"Game-copy-copy"},
        {"listed name without file", L"Game", {L"Game"}, {L"Game", L"GAME-copy"}, TRUE, L"Game-copy1"},
        {"missing source", L"Game", {}, {L"Game"}, FALSE, L""},
        {"a name too long for a path", longName, {longName}, {}, FALSE, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::wstring& file : c.files)
            ASSERT_TRUE(
                wintest::WriteFileBytes(ProfileFile(file), "[GROUP]\r\nfrom=" + std::to_string(file.size()) + "\r\n")
                || file == longName);
        std::vector<_ProfileListItem> listed(c.listed.size());
        for (size_t i = 0; i < c.listed.size(); ++i)
            wcscpy(listed[i].ProfileName, c.listed[i].c_str());
        CString copy = L"stale";
        EXPECT_EQ(CopyProfileFileAsNew(c.source.c_str(), listed.data(), static_cast<int>(listed.size()), copy),
                  c.copied);
        EXPECT_STREQ(copy, c.copy.c_str());
        if (c.copied) {
            EXPECT_EQ(wintest::ReadFileBytes(ProfileFile(c.copy)), wintest::ReadFileBytes(ProfileFile(c.source)));
        }
        // Nothing is made under a listed name, and no failed copy leaves a file.
        for (const std::wstring& name : c.listed) {
            if (std::find(c.files.begin(), c.files.end(), name) == c.files.end()) {
                EXPECT_EQ(GetFileAttributesW(ProfileFile(name).c_str()), INVALID_FILE_ATTRIBUTES);
            }
        }
        if (!c.copied) {
            EXPECT_EQ(GetFileAttributesW(ProfileFile(c.source + L"-copy").c_str()), INVALID_FILE_ATTRIBUTES);
        }
        wintest::RemoveTree(std::wstring(DataFolder()) + L"VELMARO PRO\\Profiles\\");
        CreateDefaultFiles();
    }
}

TEST_F(ProfileListEditTest, InsertsAndRemovalsMoveTheEntriesAndTheModeZeroEntry)
{
    using Names = std::vector<std::wstring>;
    const Names abc = {L"A", L"B", L"C"};
    const struct
    {
        const char* name;
        int mode0;
        bool insert;
        int at;
        const wchar_t* inserted;
        BOOL done;
        Names after;
        int mode0After;
    } cases[] = {
        {"insert before mode 0's entry", 1, true, 1, L"X", TRUE, {L"A", L"X", L"B", L"C"}, 2},
        {"insert behind it", 1, true, 2, L"X", TRUE, {L"A", L"B", L"X", L"C"}, 1},
        {"insert at the end", 2, true, 3, L"X", TRUE, {L"A", L"B", L"C", L"X"}, 2},
        {"an unsafe name moves nothing", 0, true, 0, L"..\\up", FALSE, abc, 0},
        {"a device name moves nothing", 0, true, 0, L"nul", FALSE, abc, 0},
        {"remove before mode 0's entry", 2, false, 0, nullptr, TRUE, {L"B", L"C"}, 1},
        {"remove mode 0's entry: the next takes it", 1, false, 1, nullptr, TRUE, {L"A", L"C"}, 1},
        {"remove mode 0's last entry: the new last", 2, false, 2, nullptr, TRUE, {L"A", L"B"}, 1},
        {"remove behind mode 0's entry", 0, false, 2, nullptr, TRUE, {L"A", L"B"}, 0},
        {"remove outside the list", 0, false, 3, nullptr, FALSE, abc, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeList(abc, c.mode0);
        const std::string before = wintest::ReadFileBytes(Config());
        BOOL done;
        if (c.insert) {
            _ProfileListItem item = {};
            wcscpy(item.ProfileName, c.inserted);
            done = InsertProfileListItem(c.at, item, PROFILE_MANAGER_LIMIT);
        } else {
            done = RemoveProfileListItem(c.at);
        }
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(ListNames(), c.after);
        EXPECT_EQ(GetModeProfile(0), c.mode0After);
        if (!c.done) {
            EXPECT_EQ(wintest::ReadFileBytes(Config()), before);
        }
        for (int i = 0; i < GetProfileListCount(); ++i) {
            _ProfileListItem item;
            GetProfileListItem(i, item);
            EXPECT_EQ(item.index, i);
        }
    }
}

TEST_F(ProfileListEditTest, AFullListAndASoleProfileRefuseTheEdit)
{
    MakeList({L"A", L"B", L"C"}, 0);
    _ProfileListItem item = {};
    wcscpy(item.ProfileName, L"X");
    EXPECT_FALSE(InsertProfileListItem(1, item, 3));
    EXPECT_EQ(GetProfileListCount(), 3);

    MakeList({L"Only"}, 0);
    SetProfileListCount(1);
    EXPECT_FALSE(RemoveProfileListItem(0));
    EXPECT_EQ(GetProfileListCount(), 1);
    EXPECT_EQ(GetModeProfile(0), 0);
}

}  // namespace
