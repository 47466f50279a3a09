// The profile manager over a temporary store: each operation checked in config.ini and the profile files,
// the selection and its buttons, the page blocks it keeps in step, and the dialogs it opens and owns.
#include "public/StoreText.h"
#include "setting/controls/tests/ControlTestKit.h"
#include "setting/dialogs/GameProfileManage.h"
#include "setting/dialogs/ManageModeProfile.h"
#include "setting/dialogs/tests/ProfileDialogsKit.h"
#include "setting/page/resource.h"
#include "setting/store/ProfileStore.h"
#include "setting/store/StoreFolders.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Names = std::vector<std::wstring>;
const WCHAR kWarningTitle[] = L"VELMARO PROWaning";

// The manager with its picture dialog and file dialogs answered by the test.
class CTestManager : public CManageModeProfile
{
public:
    _GameProfileInfo m_profileAnswer;
    INT_PTR m_profileResult = IDOK;
    bool m_realProfileDialog = false;
    std::wstring m_fileAnswer;
    HWND m_fileDialogOwner = nullptr;
    DWORD m_fileDialogFlags = 0;

    void Press(int item)
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(m_buttons[item - 1].m_hWnd));
    }
    void Select(int column) { SendMessage(WM_USER_XLIST_CELL_CLICK, column < 0 ? static_cast<WPARAM>(-1) : 0, column); }
    bool Enabled(int item) { return m_buttons[item - 1].IsWindowEnabled() != FALSE; }

protected:
    INT_PTR RunProfileDialog(CGameProfileManage& dialog) override
    {
        if (m_realProfileDialog)
            return CManageModeProfile::RunProfileDialog(dialog);
        dialog.SetProfileInfo(m_profileAnswer);
        return m_profileResult;
    }
    INT_PTR RunFileDialog(CFileDialog& dialog) override
    {
        m_fileDialogOwner = dialog.m_ofn.hwndOwner;
        m_fileDialogFlags = dialog.m_ofn.Flags;
        return profiletest::AnswerFileDialog(dialog, m_fileAnswer);
    }
};

class ManageModeProfileTest : public profiletest::StoreFixture
{
protected:
    void Open() { ASSERT_TRUE(m_manager.Create(IDD_MANAGE_PROFILE)); }
    void TearDown() override
    {
        if (m_manager.m_hWnd)
            m_manager.DestroyWindow();
        profiletest::StoreFixture::TearDown();
    }
    static std::wstring Config() { return std::wstring(DataFolder()) + L"VELMARO PRO\\config.ini"; }

    CTestManager m_manager;
};

TEST_F(ManageModeProfileTest, StartsWithTheStripFilledAndNothingSelected)
{
    MakeList({L"Game", L"Music", L"Movie"}, 1);
    Open();
    WCHAR title[40] = {};
    m_manager.GetWindowText(title, 40);
    EXPECT_STREQ(title, L"ManageProfile");
    EXPECT_EQ(m_manager.m_strip.GetDlgCtrlID(), static_cast<int>(kProfileStripId));
    EXPECT_EQ(m_manager.m_strip.GetHeaderCtrl()->GetItemCount(), 3);
    EXPECT_EQ(g_nProfileListCount, 3);
    EXPECT_STREQ(g_ProfileList[2].ProfileName, L"Movie");
    for (int item : {3, 4, 6, 7, 8})
        EXPECT_FALSE(m_manager.Enabled(item)) << item;
    for (int item : {1, 2, 5})
        EXPECT_TRUE(m_manager.Enabled(item)) << item;
    EXPECT_EQ(m_manager.m_buttons[0].m_buttonIndex, -1);
    EXPECT_EQ(m_manager.m_buttons[1].m_buttonIndex, 250);
}

TEST_F(ManageModeProfileTest, CellClicksFromTheStripEnableTheSelectionButtons)
{
    MakeList({L"Game", L"Music"});
    CopyToField(g_SavedSettingBlock.profile.CurrentProfileName, L"Game");
    Open();
    // A real click on the second card: the strip's parent is the scroll frame's limit window, which posts on.
    CRect cell;
    ASSERT_TRUE(m_manager.m_strip.GetCellRect(0, 1, cell));
    PostMessageW(m_manager.m_strip.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(cell.left + 100, cell.top + 90));
    m_manager.m_strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 100, cell.top + 90));
    wintest::WaitFor([this] { return m_manager.m_hasSelection != 0; }, 2000);
    EXPECT_EQ(m_manager.m_selectedColumn, 1);
    for (int item : {3, 4, 6, 7, 8})
        EXPECT_TRUE(m_manager.Enabled(item)) << item;
    // The current profile cannot be deleted.
    PostMessageW(m_manager.m_hWnd, WM_USER_XLIST_CELL_CLICK, 0, 0);
    wintest::DrainMessages();
    EXPECT_TRUE(m_manager.Enabled(3));
    EXPECT_FALSE(m_manager.Enabled(4));
    PostMessageW(m_manager.m_hWnd, WM_USER_XLIST_CELL_CLICK, static_cast<WPARAM>(-1), -1);
    wintest::DrainMessages();
    EXPECT_FALSE(m_manager.Enabled(3));
    EXPECT_EQ(m_manager.m_hasSelection, 0);
}

TEST_F(ManageModeProfileTest, NewCopyAndImportLandBehindTheSelectionAndMoveModeZero)
{
    MakeList({L"Game", L"Music", L"Movie"}, 1);
    Open();
    m_manager.Select(0);
    m_manager.m_profileAnswer = {L"Fresh", L"", 0};
    m_manager.Press(2);
    EXPECT_EQ(ListNames(), (Names{L"Game", L"Fresh", L"Music", L"Movie"}));
    EXPECT_EQ(GetModeProfile(0), 2);
    EXPECT_EQ(ProfileKey(L"Fresh", L"EqMode"), L"1");  // the new file holds every key
    EXPECT_EQ(ProfileKey(L"Fresh", L"LedColor"), L"30975");

    m_manager.Press(7);
    EXPECT_EQ(ListNames(), (Names{L"Game", L"Game-copy", L"Fresh", L"Music", L"Movie"}));
    EXPECT_EQ(wintest::ReadFileBytes(ProfileFile(L"Game-copy")), wintest::ReadFileBytes(ProfileFile(L"Game")));
    m_manager.Press(7);
    EXPECT_EQ(ListNames()[1], L"Game-copy1");
    EXPECT_EQ(GetModeProfile(0), 4);

    const std::wstring imported = m_files + L"Arena.ini";
    ASSERT_TRUE(wintest::WriteFileBytes(imported, "[GROUP]\r\nLedColor=255\r\nEqMode=4\r\n"));
    m_manager.m_fileAnswer = imported;
    m_manager.Press(5);
    EXPECT_EQ(m_manager.m_fileDialogOwner, m_manager.m_hWnd);
    EXPECT_TRUE(m_manager.m_fileDialogFlags & OFN_FILEMUSTEXIST);
    EXPECT_EQ(ListNames()[1], L"Arena");
    EXPECT_EQ(ProfileKey(L"Arena", L"LedColor"), L"255");
    EXPECT_EQ(m_manager.m_selectedColumn, 0);

    // Without a selection a new profile goes to the end.
    m_manager.Select(-1);
    m_manager.m_profileAnswer = {L"Last", L"", 0};
    m_manager.Press(2);
    EXPECT_EQ(ListNames().back(), L"Last");
    // A cancelled picture dialog changes nothing.
    m_manager.m_profileResult = IDCANCEL;
    m_manager.m_profileAnswer = {L"Never", L"", 0};
    m_manager.Press(2);
    EXPECT_EQ(ListNames().back(), L"Last");
}

TEST_F(ManageModeProfileTest, ImportRefusesATakenNameAnUnsafeStemAndAFullStrip)
{
    MakeList({L"game", L"Music"});
    Open();
    const std::vector<std::pair<const char*, std::wstring>> cases = {
        {"taken in other case", L"GAME.ini"}, {"device name", L"nul.ini"}, {"trailing dot", L"Dot..ini"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const std::wstring chosen = m_files + c.second;
        wintest::WriteFileBytes(chosen, "[GROUP]\r\nLedColor=1\r\n");
        const std::string config = wintest::ReadFileBytes(Config());
        m_manager.m_fileAnswer = chosen;
        {
            const bool taken = c.second == L"GAME.ini";
            wintest::DialogEnder warning(kWarningTitle, IDOK, taken ? 5000 : 1000);
            m_manager.Press(5);
            EXPECT_EQ(warning.Posted(), taken);
        }
        EXPECT_EQ(wintest::ReadFileBytes(Config()), config);
        EXPECT_EQ(ListNames(), (Names{L"game", L"Music"}));
    }
    EXPECT_FALSE(Exists(ProfileFile(L"Dot.")));

    SetProfileListCount(100);
    const std::wstring chosen = m_files + L"Extra.ini";
    wintest::WriteFileBytes(chosen, "[GROUP]\r\nLedColor=1\r\n");
    m_manager.m_fileAnswer = chosen;
    m_manager.Press(5);
    EXPECT_FALSE(Exists(ProfileFile(L"Extra")));
    EXPECT_EQ(GetProfileListCount(), 100);
}

TEST_F(ManageModeProfileTest, EditRenamesTheFileAndTheBlocksThatHoldIt)
{
    MakeList({L"Game", L"Music"});
    CopyToField(g_SavedSettingBlock.profile.CurrentProfileName, L"Game");
    CopyToField(g_SettingBlock.profile.CurrentProfileName, L"Game");
    const std::string before = wintest::ReadFileBytes(ProfileFile(L"Game"));
    Open();
    m_manager.Select(0);
    m_manager.m_profileAnswer = {L"Arena", L"face.bmp", 1};
    m_manager.Press(3);
    EXPECT_EQ(ListNames(), (Names{L"Arena", L"Music"}));
    EXPECT_FALSE(Exists(ProfileFile(L"Game")));
    EXPECT_EQ(ProfileKey(L"Arena", L"ProfileIcon"), L"face.bmp");
    EXPECT_FALSE(before.empty());
    for (_SettingBlock* block : {&g_SettingBlock, &g_SavedSettingBlock}) {
        EXPECT_STREQ(block->profile.CurrentProfileName, L"Arena");
        EXPECT_STREQ(block->profile.ProfileIcon, L"face.bmp");
    }
    // A name that cannot name a file changes nothing.
    m_manager.m_profileAnswer = {L"bad\\name", L"", 1};
    m_manager.Press(3);
    EXPECT_EQ(ListNames(), (Names{L"Arena", L"Music"}));
    EXPECT_STREQ(g_SettingBlock.profile.CurrentProfileName, L"Arena");
}

TEST_F(ManageModeProfileTest, RenameKeepsTheOldFileWhenTheCopyFails)
{
    MakeList({L"Game", L"Music"});
    Open();
    m_manager.Select(0);
    // The target cannot be written: a folder stands where its file would be.
    ASSERT_TRUE(CreateDirectoryW(ProfileFile(L"Arena").c_str(), nullptr));
    m_manager.m_profileAnswer = {L"Arena", L"", 1};
    m_manager.Press(3);
    EXPECT_TRUE(Exists(ProfileFile(L"Game")));
}

TEST_F(ManageModeProfileTest, DeleteMovesTheListAndModeZeroAndNeverTakesTheLastProfile)
{
    MakeList({L"Game", L"Music", L"Movie"}, 1);
    Open();
    m_manager.Select(1);
    {
        wintest::DialogEnder warning(kWarningTitle, IDOK);
        m_manager.Press(4);
        EXPECT_TRUE(warning.Posted());
    }
    EXPECT_EQ(ListNames(), (Names{L"Game", L"Movie"}));
    EXPECT_FALSE(Exists(ProfileFile(L"Music")));
    EXPECT_EQ(GetModeProfile(0), 1);        // mode 0 goes on with the profile now in its place
    EXPECT_TRUE(m_manager.m_hasSelection);  // Movie moved into the selected column

    m_manager.Select(1);
    {
        wintest::DialogEnder warning(kWarningTitle, IDOK);
        m_manager.Press(4);
    }
    EXPECT_EQ(ListNames(), (Names{L"Game"}));
    EXPECT_EQ(GetModeProfile(0), 0);
    EXPECT_FALSE(m_manager.m_hasSelection);

    m_manager.Select(0);
    EXPECT_FALSE(m_manager.Enabled(4));
    m_manager.Press(4);
    EXPECT_EQ(ListNames(), (Names{L"Game"}));
    EXPECT_TRUE(Exists(ProfileFile(L"Game")));
}

TEST_F(ManageModeProfileTest, DeletingThePickedUnappliedProfileGivesThePageTheSavedOneBack)
{
    MakeList({L"Game", L"Music"});
    CopyToField(g_SavedSettingBlock.profile.CurrentProfileName, L"Game");
    g_SavedSettingBlock.profile.LedColor = 1234;
    CopyToField(g_SettingBlock.profile.CurrentProfileName, L"Music");
    Open();
    m_manager.Select(1);
    {
        wintest::DialogEnder warning(kWarningTitle, IDOK);
        m_manager.Press(4);
    }
    m_manager.DestroyWindow();
    EXPECT_STREQ(g_SettingBlock.profile.CurrentProfileName, L"Game");
    EXPECT_EQ(g_SettingBlock.profile.LedColor, 1234);
}

TEST_F(ManageModeProfileTest, ResetKeepsTheNameClearsThePictureAndReachesTheBlocks)
{
    MakeList({L"Game", L"Music"});
    WritePrivateProfileStringW(L"GROUP", L"EqMode", L"7", ProfileFile(L"Music").c_str());
    WritePrivateProfileStringW(L"GROUP", L"LedColor", L"99", ProfileFile(L"Music").c_str());
    WritePrivateProfileStringW(L"GROUP", L"ProfileIcon", L"face.bmp", ProfileFile(L"Music").c_str());
    CopyToField(g_SettingBlock.profile.CurrentProfileName, L"Music");
    g_SettingBlock.profile.EqMode = 7;
    Open();
    m_manager.Select(1);
    {
        wintest::DialogEnder warning(kWarningTitle, IDOK);
        m_manager.Press(8);
        EXPECT_TRUE(warning.Posted());
    }
    EXPECT_EQ(ListNames(), (Names{L"Game", L"Music"}));
    EXPECT_EQ(ProfileKey(L"Music", L"EqMode"), L"1");
    EXPECT_EQ(ProfileKey(L"Music", L"LedColor"), L"30975");
    EXPECT_EQ(ProfileKey(L"Music", L"ProfileIcon"), L"");
    EXPECT_EQ(g_SettingBlock.profile.EqMode, 1);
    EXPECT_STREQ(g_SettingBlock.profile.CurrentProfileName, L"Music");
    EXPECT_STREQ(g_SettingBlock.profile.ProfileIcon, L"");
}

TEST_F(ManageModeProfileTest, ExportCopiesTheSelectedFile)
{
    MakeList({L"Game"});
    Open();
    m_manager.Select(0);
    m_manager.m_fileAnswer = m_files + L"out.ini";
    m_manager.Press(6);
    EXPECT_EQ(m_manager.m_fileDialogOwner, m_manager.m_hWnd);
    EXPECT_EQ(wintest::ReadFileBytes(m_files + L"out.ini"), wintest::ReadFileBytes(ProfileFile(L"Game")));
}

TEST_F(ManageModeProfileTest, CardPicturesComeOnlyFromThePictureFolderAndAreShared)
{
    MakeList({L"A", L"B", L"C", L"D"});
    const std::string bmp = ctltest::MakeBmpBytes(20, 20, [](int, int) { return RGB(1, 2, 3); });
    ASSERT_TRUE(wintest::WriteFileBytes(PictureFile(L"pic.bmp"), bmp));
    ASSERT_TRUE(wintest::WriteFileBytes(std::wstring(DataFolder()) + L"VELMARO PRO\\outside.bmp", bmp));
    const struct
    {
        const wchar_t* name;
        const wchar_t* icon;
    } icons[] = {{L"A", L"pic.bmp"}, {L"B", L"pic.bmp"}, {L"C", L"..\\..\\outside.bmp"}, {L"D", L""}};
    for (const auto& i : icons)
        WritePrivateProfileStringW(L"GROUP", L"ProfileIcon", i.icon, ProfileFile(i.name).c_str());
    Open();
    CBitmap** cards = m_manager.m_strip.m_cardPictures;
    EXPECT_EQ(cards[0], &m_manager.m_profilePictures[0]);
    EXPECT_EQ(cards[1], cards[0]);
    EXPECT_EQ(cards[2], &m_manager.m_cellPicture);
    EXPECT_EQ(cards[3], nullptr);
}

TEST_F(ManageModeProfileTest, ThePictureDialogIsOwnedByTheManager)
{
    MakeList({L"Game"});
    Open();
    m_manager.m_realProfileDialog = true;
    HWND manager = m_manager.m_hWnd;
    HWND owner = nullptr;
    bool managerDisabled = false;
    std::thread helper([&] {
        // The picture dialog: the visible top-level window the manager owns.
        struct Search
        {
            HWND owner;
            HWND found;
        } search = {manager, nullptr};
        wintest::WaitFor([&search] {
            EnumWindows(
                [](HWND window, LPARAM data) {
                    auto* s = reinterpret_cast<Search*>(data);
                    if (GetWindow(window, GW_OWNER) == s->owner && IsWindowVisible(window))
                        s->found = window;
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        });
        if (!search.found) {
            // Not owned by the manager: end whichever dialog of this process is showing.
            wintest::WaitFor([&search] {
                EnumWindows(
                    [](HWND window, LPARAM data) {
                        auto* s = reinterpret_cast<Search*>(data);
                        DWORD process = 0;
                        GetWindowThreadProcessId(window, &process);
                        if (window != s->owner && process == GetCurrentProcessId() && IsWindowVisible(window))
                            s->found = window;
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&search));
                return search.found != nullptr;
            });
            if (search.found)
                PostMessageW(search.found, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        owner = GetWindow(search.found, GW_OWNER);
        managerDisabled = !IsWindowEnabled(manager);
        PostMessageW(search.found, WM_COMMAND, IDCANCEL, 0);
    });
    m_manager.Press(2);
    helper.join();
    EXPECT_EQ(owner, manager);
    EXPECT_TRUE(managerDisabled);
    EXPECT_EQ(ListNames(), (Names{L"Game"}));
}

}  // namespace
