// The profile picture dialog over a temporary store: which names OK accepts, the picture pick and its copy,
// the file dialog's owner.
#include "setting/dialogs/GameProfileManage.h"
#include "setting/dialogs/tests/ProfileDialogsKit.h"
#include "setting/page/resource.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

namespace {

const WCHAR kWarningTitle[] = L"VELMARO PROWaning";

// The dialog with its file dialog answered by the test.
class CTestPictureDialog : public CGameProfileManage
{
public:
    std::wstring m_answer;  // empty: the file dialog is cancelled
    HWND m_fileDialogOwner = nullptr;

protected:
    INT_PTR RunFileDialog(CFileDialog& dialog) override
    {
        m_fileDialogOwner = dialog.m_ofn.hwndOwner;
        return profiletest::AnswerFileDialog(dialog, m_answer);
    }
};

class GameProfileManageTest : public profiletest::StoreFixture
{
protected:
    static void Press(CGameProfileManage& dialog, CBitmapBtn& button)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd));
    }
};

TEST_F(GameProfileManageTest, OkRefusesAnEmptyOrTakenNameInAnyCase)
{
    MakeList({L"Game", L"Music"});
    const struct
    {
        const char* name;
        int filled;
        const wchar_t* start;
        const wchar_t* typed;
        bool accepted;
    } cases[] = {
        {"new, empty name", 0, L"", L"", false},
        {"new, a taken name in other case", 0, L"", L"MUSIC", false},
        {"new, a free name", 0, L"", L"Fresh", true},
        {"existing, its own name unchanged", 1, L"Game", L"Game", true},
        {"existing, renamed only in case", 1, L"Game", L"game", false},
        {"existing, emptied", 1, L"Game", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestPictureDialog dialog;
        _GameProfileInfo info;
        info.strProfileName = c.start;
        info.strPictureName = L"pic.bmp";
        info.bFilled = c.filled;
        dialog.SetProfileInfo(info);
        ASSERT_TRUE(dialog.Create(IDD_GAME_PROFILE));
        dialog.ShowWindow(SW_SHOWNOACTIVATE);
        dialog.m_name.SetWindowText(c.typed);
        {
            wintest::DialogEnder warning(kWarningTitle, IDOK, c.accepted ? 1500 : 5000);
            Press(dialog, dialog.m_ok);
            EXPECT_EQ(warning.Posted(), !c.accepted);
        }
        const _GameProfileInfo result = dialog.GetProfileInfo();
        EXPECT_STREQ(result.strProfileName, c.accepted ? c.typed : c.start);
        EXPECT_EQ(dialog.IsWindowVisible() == FALSE, c.accepted);
        dialog.DestroyWindow();
    }
}

TEST_F(GameProfileManageTest, APickedPictureIsCopiedAndNamedUnlessItsNameDoesNotFit)
{
    const std::wstring face = m_files + L"Face.JPG";
    ASSERT_TRUE(wintest::WriteFileBytes(face, "face picture"));
    CTestPictureDialog dialog;
    dialog.SetProfileInfo({L"Game", L"old.bmp", 1});
    ASSERT_TRUE(dialog.Create(IDD_GAME_PROFILE));
    EXPECT_STREQ(dialog.m_picture.GetButtonText(), L"old.bmp");

    dialog.m_answer = face;
    Press(dialog, dialog.m_choose);
    EXPECT_EQ(dialog.m_fileDialogOwner, dialog.m_hWnd);
    EXPECT_STREQ(dialog.m_picture.GetButtonText(), L"Face.JPG");
    EXPECT_EQ(wintest::ReadFileBytes(PictureFile(L"Face.JPG")), "face picture");

    // A name that would not fit the picture folder's path: refused, the shown name stays.
    dialog.m_answer = m_files + std::wstring(240, L'p') + L".bmp";
    Press(dialog, dialog.m_choose);
    EXPECT_STREQ(dialog.m_picture.GetButtonText(), L"Face.JPG");

    dialog.m_answer.clear();
    Press(dialog, dialog.m_choose);
    EXPECT_STREQ(dialog.m_picture.GetButtonText(), L"Face.JPG");

    Press(dialog, dialog.m_clear);
    Press(dialog, dialog.m_ok);
    EXPECT_TRUE(dialog.GetProfileInfo().strPictureName.IsEmpty());
    EXPECT_TRUE(Exists(PictureFile(L"Face.JPG")));
    dialog.DestroyWindow();
}

}  // namespace
