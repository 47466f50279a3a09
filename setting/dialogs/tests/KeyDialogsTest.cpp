// The key-assignment dialogs over a small skin written by the test: the single-key dialog with the hook
// stand-in, the launch-program dialog with the file choice answered by the test, the number dialog.
#include "outside/tests/StandInTestFolder.h"
#include "public/ProgramMessages.h"
#include "setting/controls/tests/ControlTestKit.h"
#include "setting/dialogs/DlgWithOneButton.h"
#include "setting/dialogs/LuanchProgram.h"
#include "setting/dialogs/SingleKey.h"
#include "setting/store/StoreFolders.h"
#include "tools/wintest/WinTest.h"

#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

const COLORREF kMain = RGB(30, 30, 40), kPicture = RGB(0, 0, 230);

class KeyDialogsTest : public ::testing::Test
{
protected:
    // Two module folders for the whole program: a loaded hook library stays loaded, and a second copy of it
    // would take the stand-in's commands too.
    static void SetUpTestSuite()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&s_token, &input, nullptr);
        s_withHook = MakeModuleFolder();
        s_withoutHook = MakeModuleFolder();
        CopyFileW((wintest::ProgramFolder() + L"Vortig.dll").c_str(), (s_withHook + L"Vortig.dll").c_str(), FALSE);
    }
    static void TearDownTestSuite()
    {
        Gdiplus::GdiplusShutdown(s_token);
        // The loaded hook library keeps its file; the rest of its folder goes.
        wintest::RemoveTree(s_withHook);
        wintest::RemoveTree(s_withoutHook);
    }
    static std::wstring MakeModuleFolder()
    {
        const std::wstring folder = wintest::MakeTempFolder(L"keydlg");
        const std::wstring skins = folder + L"skins\\";
        CreateDirectoryW(skins.c_str(), nullptr);
        auto solid = [](COLORREF c) { return [c](int, int) { return c; }; };
        for (LPCWSTR name : {L"main.bmp", L"over.bmp", L"down.bmp", L"grey.bmp"})
            wintest::WriteFileBytes(skins + name, ctltest::MakeBmpBytes(320, 200, solid(kMain)));
        wintest::WriteFileBytes(skins + L"mask.bmp", ctltest::MakeBmpBytes(320, 200, solid(RGB(0, 0, 0))));
        const char screen[] = "[Screen]\r\nMask=mask.bmp\r\nMain=main.bmp\r\nDown=down.bmp\r\nOver=over.bmp\r\n"
                              "Disabled=grey.bmp\r\nDisable=grey.bmp\r\n";
        wintest::WriteFileBytes(
            skins + L"skin_singlekey.ini",
            std::string(screen)
                + "[BUTTONINFO]\r\n1=OK,200,160,50,20,OK,FALSE\r\n2=NO,260,160,50,20,Cancel,FALSE\r\n"
                  "3=KEY,20,60,280,30,Key,FALSE\r\n"
                  "[BUTTONPOS]\r\n1=OK,200,160,50,20,OK,FALSE\r\n2=NO,260,160,50,20,Cancel,FALSE\r\n"
                  "3=NUM,20,100,100,20,,FALSE\r\n4=MSG,20,20,280,20,,FALSE\r\n"
                  "5=SEC,20,50,280,20,,FALSE\r\n");
        wintest::WriteFileBytes(
            skins + L"skin_LuanchProgram.ini",
            std::string(screen)
                + "[BUTTONINFO]\r\n1=OK,200,160,50,20,OK,FALSE\r\n2=NO,260,160,50,20,Cancel,FALSE\r\n"
                  "4=EXE,100,43,60,20,Program,FALSE\r\n5=CLR,170,43,60,20,Clear,FALSE\r\n"
                  "6=PIC,100,70,60,20,Picture,FALSE\r\n7=PATH,20,120,290,20,,FALSE\r\n");
        return folder;
    }
    void SetUp() override
    {
        m_folder = s_withHook;
        SetModuleFolder(m_folder.c_str());
        m_logStart = standin::ReadLog(standin_test::Folder(), "vortig").size();
    }
    void TearDown() override
    {
        SetFileChooser(nullptr);
        SetModuleFolder(L"");
    }
    // The hook stand-in's log lines of calls and key events since the test began.
    std::vector<std::string> HookLog() const
    {
        std::vector<std::string> lines = standin::ReadLog(standin_test::Folder(), "vortig"), calls;
        for (size_t i = m_logStart; i < lines.size(); ++i) {
            if (lines[i].compare(0, 8, "command ") != 0)
                calls.push_back(lines[i]);
        }
        return calls;
    }

    // Runs the dialog modally while a helper thread acts on it once it shows (with its title, when it has
    // one); a dialog that stays is cancelled. ended: it closed by itself after the act.
    static INT_PTR RunWith(CDialog& dialog, LPCWSTR title, const std::function<void(HWND)>& act, bool* ended = nullptr)
    {
        std::thread helper([&dialog, &act, title, ended] {
            HWND window = nullptr;
            if (!wintest::WaitFor([&] {
                    window = dialog.m_hWnd;
                    return window && IsWindowVisible(window);
                }))
                return;
            if (*title) {
                EXPECT_EQ(wintest::WaitForWindow(title, 1000), window);
            }
            act(window);
            const bool closed = wintest::WaitFor([window] { return !IsWindow(window); }, 1000);
            if (ended)
                *ended = closed;
            if (!closed)
                PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        });
        INT_PTR result = dialog.DoModal();
        helper.join();
        return result;
    }
    static void Click(HWND dialog, const CBitmapBtn& button)
    {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd));
    }
    // TRUE when the window stays for a short bound (it was expected not to end).
    static bool Stays(HWND window)
    {
        return !wintest::WaitFor([window] { return !IsWindow(window); }, 300);
    }

    static ULONG_PTR s_token;
    static std::wstring s_withHook, s_withoutHook;
    std::wstring m_folder;
    size_t m_logStart = 0;
};
ULONG_PTR KeyDialogsTest::s_token = 0;
std::wstring KeyDialogsTest::s_withHook, KeyDialogsTest::s_withoutHook;

std::string HandleText(HWND window)
{
    char text[24];
    std::snprintf(text, sizeof(text), "%lX", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
    return text;
}

TEST_F(KeyDialogsTest, SingleKeyCapturesThroughTheHookAndRemovesItAtEachClose)
{
    std::vector<std::string> expected;
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        CSingleKey dialog(nullptr);
        HWND shown = nullptr;
        const INT_PTR result = RunWith(dialog, TITLE_SINGLE_KEY, [&](HWND window) {
            shown = window;
            ASSERT_TRUE(standin_test::Command("vortig", "key A2 0\nkey 41 0\nkey 41 80\nkey A2 80"));
            ASSERT_TRUE(wintest::WaitFor([&] { return dialog.m_display.GetButtonText() == L"LCtrl + A"; }));
            Click(window, dialog.m_ok);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.m_nKeyCount, 2);
        const BYTE events[] = {0x80, 5, 0xE0, 0x80, 5, 0x04, 0x00, 5, 0x04, 0x00, 5, 0xE0, 0};
        EXPECT_EQ(std::memcmp(dialog.m_KeyData, events, sizeof(events)), 0);
        expected.push_back("install hwnd=" + HandleText(shown));
        expected.push_back("enable 1");
        for (const char* key : {"A2 flags=0", "41 flags=0", "41 flags=80", "A2 flags=80"})
            expected.push_back(std::string("key vk=") + key + " posted=1");
        expected.push_back("enable 0");
        expected.push_back("remove");
    }
    EXPECT_EQ(HookLog(), expected);
}

TEST_F(KeyDialogsTest, SingleKeyClosedByTheServiceCancelsAndRemovesTheHook)
{
    CSingleKey dialog(nullptr);
    const INT_PTR result = RunWith(dialog, TITLE_SINGLE_KEY, [&](HWND window) {
        ASSERT_TRUE(standin_test::Command("vortig", "key A2 0"));
        ASSERT_TRUE(wintest::WaitFor([&] { return dialog.m_display.GetButtonText() == L"LCtrl"; }));
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(result, IDCANCEL);
    const std::vector<std::string> log = HookLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "enable 0");
    EXPECT_EQ(log.back(), "remove");
}

TEST_F(KeyDialogsTest, SingleKeyWithoutTheHookLibraryOpensAndCancelsAtOk)
{
    SetModuleFolder(s_withoutHook.c_str());
    CSingleKey dialog(nullptr);
    dialog.m_byOtherKey = 0x04;
    const INT_PTR result = RunWith(dialog, TITLE_SINGLE_KEY, [&](HWND window) {
        EXPECT_EQ(dialog.m_display.GetButtonText(), L"A");
        // OK keeps its skin text undrawn; the display draws the text the capture gives it.
        EXPECT_EQ(dialog.m_ok.GetButtonText(), L"OK");
        EXPECT_EQ(dialog.m_ok.m_showText, 0);
        EXPECT_EQ(dialog.m_display.m_showText, 1);
        Click(window, dialog.m_ok);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(HookLog().empty());
}

// The hook hands Enter's press over before the dialog sees the key-down: Enter is captured, and the
// key-down does not end the dialog (it would confirm a count without events).
TEST_F(KeyDialogsTest, SingleKeyTakesEnterAsAKeyAndKeepsEscapesCancel)
{
    SetModuleFolder(s_withoutHook.c_str());
    CSingleKey dialog(nullptr);
    bool ended = true;
    INT_PTR result = RunWith(
        dialog, TITLE_SINGLE_KEY,
        [&](HWND window) {
            PostMessageW(window, WM_USER_HOOK_KEY, VK_RETURN, 0);
            PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
            EXPECT_TRUE(Stays(window));
            EXPECT_EQ(dialog.m_display.GetButtonText(), L"Enter");
            Click(window, dialog.m_ok);
        },
        &ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(result, IDOK);
    const BYTE enter[] = {0x80, 5, 0x28, 0x00, 5, 0x28};
    EXPECT_EQ(std::memcmp(dialog.m_KeyData, enter, sizeof(enter)), 0);

    CSingleKey escaped(nullptr);
    result = RunWith(
        escaped, TITLE_SINGLE_KEY, [](HWND window) { PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0); }, &ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(result, IDCANCEL);
}

struct ChooserLog
{
    std::vector<FileChoice> asked;
    std::vector<CString> answers;
} g_chooser;

BOOL AnswerChoice(const FileChoice& choice, CString& path)
{
    g_chooser.asked.push_back(choice);
    if (g_chooser.answers.empty())
        return FALSE;
    path = g_chooser.answers.front();
    g_chooser.answers.erase(g_chooser.answers.begin());
    return TRUE;
}

CString TooltipOf(CBitmapBtn& button)
{
    WCHAR text[300] = {};
    TTTOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    tool.hwnd = button.m_hWnd;
    tool.uId = 1;
    tool.lpszText = text;
    button.m_tooltip.SendMessage(TTM_GETTEXTW, 300, reinterpret_cast<LPARAM>(&tool));
    return text;
}

TEST_F(KeyDialogsTest, LaunchShowsFiftyFiveCharactersAndTheWholePathAsTooltip)
{
    const CString path55 = L"C:\\Games\\" + CString(std::wstring(42, L'a').c_str()) + L".exe";
    ASSERT_EQ(path55.GetLength(), 55);
    for (const CString& path : {path55, path55 + L"x"}) {
        SCOPED_TRACE(path.GetLength());
        g_chooser = {{}, {path}};
        SetFileChooser(AnswerChoice);
        CLuanchProgram dialog;
        CString shown, tooltip;
        bool ended = false;
        const INT_PTR result = RunWith(
            dialog, TITLE_LAUNCH_PROGRAM,
            [&](HWND window) {
                Click(window, dialog.m_chooseProgram);
                ASSERT_TRUE(wintest::WaitFor([&] { return !dialog.m_path.GetButtonText().IsEmpty(); }));
                shown = dialog.m_path.GetButtonText();
                tooltip = TooltipOf(dialog.m_path);
                Click(window, dialog.m_ok);
            },
            &ended);
        EXPECT_TRUE(ended);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(shown, path55);
        EXPECT_EQ(tooltip, path);
        EXPECT_EQ(dialog.GetProgramPath(), path);
        ASSERT_EQ(g_chooser.asked.size(), 1u);
        EXPECT_STREQ(g_chooser.asked[0].filter, L"Execute File(*.exe)|*.exe|");
    }
}

TEST_F(KeyDialogsTest, LaunchRefusesOkAndEnterOnAClearedPath)
{
    g_chooser = {{}, {L"C:\\Games\\run.exe"}};
    SetFileChooser(AnswerChoice);
    CLuanchProgram dialog;
    const INT_PTR result = RunWith(dialog, TITLE_LAUNCH_PROGRAM, [&](HWND window) {
        Click(window, dialog.m_ok);
        EXPECT_TRUE(Stays(window)) << "nothing chosen yet";
        Click(window, dialog.m_chooseProgram);
        Click(window, dialog.m_clearProgram);
        Click(window, dialog.m_ok);
        EXPECT_TRUE(Stays(window)) << "OK on the cleared text";
        PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_TRUE(Stays(window)) << "Enter on the cleared text";
        Click(window, dialog.m_cancel);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_STREQ(dialog.GetProgramPath(), L"C:\\Games\\run.exe");
}

COLORREF PixelAt(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

TEST_F(KeyDialogsTest, LaunchDrawsThePictureOnceAndFramesTheBoxOnHover)
{
    const std::wstring picture = m_folder + L"face.bmp";
    wintest::WriteFileBytes(picture, ctltest::MakeBmpBytes(40, 40, [](int, int) { return kPicture; }));
    g_chooser = {{}, {picture.c_str()}};
    SetFileChooser(AnswerChoice);
    CLuanchProgram dialog;
    COLORREF inBox = 0, hovered = 0, rested = 0, dragged = 0;
    RunWith(dialog, TITLE_LAUNCH_PROGRAM, [&](HWND window) {
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        wintest::WaitFor([&] { return PixelAt(window, 5, 5) == kMain; });
        Click(window, dialog.m_choosePicture);
        wintest::WaitFor([&] { return PixelAt(window, 40, 70) == kPicture; });
        inBox = PixelAt(window, 40, 70);
        SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(30, 60));
        hovered = PixelAt(window, 40, 43);
        SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(200, 20));
        rested = PixelAt(window, 12, 70);
        SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(30, 60));
        SendMessageW(window, WM_USER_BTN_DRAG_OVER, 0, 0);
        dragged = PixelAt(window, 71, 70);
    });
    EXPECT_EQ(inBox, kPicture);
    EXPECT_EQ(hovered, LAUNCH_FRAME_HOVER);
    EXPECT_EQ(rested, LAUNCH_FRAME_REST);
    EXPECT_EQ(dragged, LAUNCH_FRAME_REST);
    EXPECT_EQ(dialog.GetPicturePath(), CString(picture.c_str()));
    ASSERT_EQ(g_chooser.asked.size(), 1u);
    // The file dialog is owned by this dialog, opened in the skin's picture folder.
    EXPECT_EQ(g_chooser.asked[0].owner, &dialog);
    EXPECT_EQ(g_chooser.asked[0].initialFolder, CString((m_folder + L"skins\\res_region\\").c_str()));
}

TEST_F(KeyDialogsTest, NumberModesCapTypedValuesAtTheirTimersAndAtConfirming)
{
    const struct
    {
        const char* name;
        int mode;
        LPCWSTR typed;
        bool waitForCap;  // the 200 ms cap runs before confirming
        bool enter;       // confirmed by Enter, else by OK
        LPCWSTR field;    // the field's text at confirming (null: no field)
        int value;
    } cases[] = {
        {"mode 0 capped by its timer", 0, L"35", true, false, L"20", 20},
        {"mode 0 by Enter", 0, L"7", false, true, L"7", 7},
        {"mode 1 capped by its timer", 1, L"700000", true, false, L"655340", 655340},
        {"mode 1 at its cap", 1, L"655340", true, true, L"655340", 655340},
        {"mode 0 capped at OK", 0, L"35", false, false, L"35", 20},
        {"mode 1 capped at Enter", 1, L"999999", false, true, L"999999", 655340},
        {"mode 2 has no field", 2, nullptr, false, false, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgWithOneButton dialog(nullptr, L"How many?", L"", c.mode);
        CString field;
        bool hasField = false;
        const INT_PTR result = RunWith(dialog, L"", [&](HWND window) {
            hasField = dialog.m_number.m_hWnd != nullptr;
            if (hasField) {
                dialog.m_number.SetWindowText(c.typed);
                if (c.waitForCap)
                    wintest::WaitFor([&] {
                        CString text;
                        dialog.m_number.GetWindowText(text);
                        return text == c.field;
                    });
                dialog.m_number.GetWindowText(field);
            }
            if (c.enter)
                PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
            else
                Click(window, dialog.m_ok);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(hasField, c.field != nullptr);
        if (c.field) {
            EXPECT_EQ(field, c.field);
        }
        EXPECT_EQ(dialog.m_nValue, c.value);
        EXPECT_STREQ(dialog.m_message.GetButtonText(), L"How many?");
    }
}

TEST_F(KeyDialogsTest, NumberFieldTakesTheFocusAndDigitsOnly)
{
    CDlgWithOneButton dialog(nullptr, L"", L"", 1);
    CString text;
    RunWith(dialog, L"", [&](HWND window) {
        const DWORD thread = GetWindowThreadProcessId(window, nullptr);
        EXPECT_TRUE(wintest::WaitFor([&] {
            GUITHREADINFO info = {};
            info.cbSize = sizeof(info);
            return GetGUIThreadInfo(thread, &info) && info.hwndFocus == dialog.m_number.m_hWnd;
        }));
        SendMessageW(dialog.m_number.m_hWnd, WM_CHAR, L'4', 0);
        SendMessageW(dialog.m_number.m_hWnd, WM_CHAR, L'x', 0);
        SendMessageW(dialog.m_number.m_hWnd, WM_CHAR, L'2', 0);
        dialog.m_number.GetWindowText(text);
        Click(window, dialog.m_ok);
    });
    EXPECT_EQ(text, L"42");
    EXPECT_EQ(dialog.m_nValue, 42);
}

}  // namespace
