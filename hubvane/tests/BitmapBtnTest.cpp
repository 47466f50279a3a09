// The picture button: check mode, right click, command repeat, in-place edit, drops of numbers.
#include "hubvane/BitmapBtn.h"
#include "hubvane/OleDropSourceEx.h"
#include "tools/wintest/RecordingParent.h"
#include "tools/wintest/WinTest.h"

#include <ole2.h>

#include <gtest/gtest.h>

#include <cwchar>

namespace {

// A data object offering one CF_UNICODETEXT block, as another program's drag would.
class CTextData : public IDataObject
{
public:
    explicit CTextData(const WCHAR* text) : m_text(text) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *out = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = NULL;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }  // lives on the test's stack

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (QueryGetData(format) != S_OK)
            return DV_E_FORMATETC;
        const size_t bytes = (wcslen(m_text) + 1) * sizeof(WCHAR);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        memcpy(GlobalLock(block), m_text, bytes);
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = NULL;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        return format && format->cfFormat == CF_UNICODETEXT && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        out->ptd = NULL;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    const WCHAR* m_text;
    ULONG m_refs = 1;
};

class BitmapBtnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OleInitialize(NULL);
        RECT place = {10, 10, 90, 40};
        ASSERT_TRUE(m_button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place, &m_parent, 0));
        m_parent.Take();
    }
    void TearDown() override
    {
        m_button.DestroyWindow();
        OleUninitialize();
    }

    wintest::CRecordingParent m_parent;
    CBitmapBtn m_button;
};

TEST_F(BitmapBtnTest, CheckModeTogglesAndSendsOneCommandPerClick)
{
    m_button.SetCheckMode(TRUE);
    for (BOOL expected : {TRUE, FALSE}) {
        SendMessageW(m_button.GetSafeHwnd(), BM_CLICK, 0, 0);
        EXPECT_EQ(m_button.GetCheck(), expected);
        std::vector<wintest::Received> commands = m_parent.TakeOf(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);  // no system click notification besides
        EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(m_button.GetSafeHwnd()));
        EXPECT_EQ(m_button.CurrentLook(false).picture, expected ? ButtonPicture::Pressed : ButtonPicture::Normal);
    }
}

// The check-mode release skipped the button's own and kept the capture and the pushed state of the press.
TEST_F(BitmapBtnTest, CheckModeReleaseGivesBackTheCaptureAndThePushedState)
{
    m_button.SetCheckMode(TRUE);
    const HWND button = m_button.GetSafeHwnd();
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_EQ(GetCapture(), button);
    ASSERT_TRUE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_NE(GetCapture(), button);
    EXPECT_FALSE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_TRUE(m_button.GetCheck());
    EXPECT_EQ(m_parent.TakeOf(WM_COMMAND).size(), 1u);
}

TEST_F(BitmapBtnTest, RightClickSendsCommandWithFF)
{
    SendMessageW(m_button.GetSafeHwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 3));
    std::vector<wintest::Received> commands = m_parent.TakeOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(HIWORD(commands[0].wParam), 0xFF);
}

// The repeat used to stop only on the button-up, so a lost capture repeated the command forever.
TEST_F(BitmapBtnTest, RepeatStopsWhenCaptureOrFocusIsLost)
{
    const struct
    {
        const char* name;
        std::function<void(HWND)> lose;
    } cases[] = {
        {"capture",
         [this](HWND) {
             SetCapture(m_parent.m_hWnd);
             ReleaseCapture();
         }},
        {"focus", [](HWND button) { SendMessageW(button, WM_KILLFOCUS, 0, 0); }},
        {"button up", [](HWND button) { SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3)); }},
    };
    m_button.SetAutoRepeat(true, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND button = m_button.GetSafeHwnd();
        SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        int repeats = 0;
        EXPECT_TRUE(wintest::WaitFor([&] {
            for (const wintest::Received& r : m_parent.TakeOf(WM_COMMAND))
                repeats += r.wParam == kRepeatCommand ? 1 : 0;
            return repeats >= 2;
        }));
        c.lose(button);
        EXPECT_FALSE(KillTimer(button, kRepeatTimer));  // the timer is gone already
        ReleaseCapture();
        m_parent.Take();
    }
}

// Losing the capture used to release it again, taking it from the window that had just got it.
TEST_F(BitmapBtnTest, CaptureLossLeavesTheNewHolderItsCapture)
{
    HWND button = m_button.GetSafeHwnd();
    SetActiveWindow(m_parent.m_hWnd);
    ASSERT_NE(GetActiveWindow(), nullptr);
    SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    ASSERT_TRUE(m_button.IsHot());
    ASSERT_EQ(GetCapture(), button);

    SetCapture(m_parent.m_hWnd);
    EXPECT_EQ(GetCapture(), m_parent.m_hWnd);
    EXPECT_FALSE(m_button.IsHot());
    ReleaseCapture();
}

TEST_F(BitmapBtnTest, InPlaceEdit)
{
    m_button.SetText(L"7");
    m_button.SetNumeric(TRUE);
    m_button.SetEditRange(0, 100);

    const struct
    {
        const char* name;
        LPCWSTR typed;
        UINT key;
        LPCWSTR text;
        size_t done;
    } cases[] = {
        {"clamped to the maximum", L"250", VK_RETURN, L"100", 1},
        {"Escape keeps the text", L"42", VK_ESCAPE, L"100", 0},
        {"in range", L"42", VK_RETURN, L"42", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_button.BeginEdit(2, 2);
        HWND edit = GetDlgItem(m_button.GetSafeHwnd(), 0x20011);
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_NUMBER);
        SetWindowTextW(edit, c.typed);
        SendMessageW(edit, WM_KEYUP, c.key, 0);
        EXPECT_FALSE(m_button.IsEditing());
        EXPECT_EQ(GetDlgItem(m_button.GetSafeHwnd(), 0x20011), nullptr);
        EXPECT_EQ(m_button.GetText(), CString(c.text));
        std::vector<wintest::Received> done = m_parent.TakeOf(WM_USER_BTN_EDIT_DONE);
        ASSERT_EQ(done.size(), c.done);
        if (c.done) {
            EXPECT_EQ(done[0].wParam, reinterpret_cast<WPARAM>(&m_button));
        }
    }
}

// Dropped data used to be read unbounded and never freed, and a refused drop answered success.
TEST_F(BitmapBtnTest, DropTargetTakesNumbersInRange)
{
    m_button.SetDragSource(false, 4);
    ASSERT_TRUE(m_button.RegisterDropTarget(0, 1, 50));
    const struct
    {
        LPCWSTR text;
        bool accepted;
    } cases[] = {
        {L"12", true}, {L"50", true}, {L"51", false}, {L"0", false}, {L"1a", false}, {L"", false},
    };
    HWND button = m_button.GetSafeHwnd();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        CTextData text(c.text);
        COleDataObject data;
        data.Attach(&text, FALSE);
        COleDropInfo info(&data, 0, DROPEFFECT_COPY, 0, CPoint(2, 2));
        const int number = _wtoi(c.text);

        EXPECT_EQ(SendMessageW(button, WM_USER_OLE_DRAGOVER, reinterpret_cast<WPARAM>(&info), 0),
                  c.accepted ? DROPEFFECT_COPY : DROPEFFECT_NONE);
        std::vector<wintest::Received> over = m_parent.TakeOf(WM_USER_BTN_DRAG_OVER);
        ASSERT_EQ(over.size(), c.accepted ? 1u : 0u);
        if (c.accepted) {
            EXPECT_EQ(HIWORD(over[0].wParam), number);
            EXPECT_EQ(over[0].lParam, 4);
        }
        EXPECT_EQ(SendMessageW(button, WM_USER_OLE_DROPEX, reinterpret_cast<WPARAM>(&info), 0), -1);
        EXPECT_EQ(SendMessageW(button, WM_USER_OLE_DROP, reinterpret_cast<WPARAM>(&info), 0),
                  c.accepted ? TRUE : FALSE);
        std::vector<wintest::Received> dropped = m_parent.TakeOf(WM_USER_BTN_DROP_KEY);
        ASSERT_EQ(dropped.size(), c.accepted ? 1u : 0u);
        if (c.accepted) {
            EXPECT_EQ(dropped[0].wParam, static_cast<WPARAM>(number));
        }
    }
    SendMessageW(button, WM_USER_OLE_DRAGLEAVE, 0, 0);
    std::vector<wintest::Received> left = m_parent.TakeOf(WM_USER_BTN_DRAG_OVER);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].wParam, 1u);
}

// The drop target's callbacks reach any window as messages, with the record filled in.
TEST_F(BitmapBtnTest, DropTargetCallbacksBecomeMessages)
{
    ASSERT_TRUE(m_button.RegisterDropTarget(0, 1, 50));
    CTextData text(L"9");
    COleDataObject data;
    data.Attach(&text, FALSE);
    COleDropTargetEx target;
    CWnd* wnd = CWnd::FromHandle(m_button.GetSafeHwnd());
    EXPECT_EQ(target.OnDragEnter(wnd, &data, MK_LBUTTON, CPoint(1, 2)), DROPEFFECT_NONE);  // 3000: default answer 0
    EXPECT_EQ(target.OnDragOver(wnd, &data, MK_LBUTTON, CPoint(1, 2)), DROPEFFECT_COPY);
    EXPECT_EQ(target.OnDropEx(wnd, &data, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint(1, 2)), static_cast<DROPEFFECT>(-1));
    EXPECT_TRUE(target.OnDrop(wnd, &data, DROPEFFECT_COPY, CPoint(1, 2)));
    target.OnDragLeave(wnd);
    EXPECT_EQ(m_parent.TakeOf(WM_USER_BTN_DROP_KEY).size(), 1u);
}

// The drop target used to be revoked only in the destructor, after the window had gone.
TEST_F(BitmapBtnTest, DropTargetIsRevokedWithTheWindow)
{
    ASSERT_TRUE(m_button.RegisterDropTarget(0, 1, 50));
    HWND button = m_button.GetSafeHwnd();
    COleDropTarget other;
    EXPECT_EQ(RegisterDragDrop(button, other.GetInterface()), DRAGDROP_E_ALREADYREGISTERED);
    SendMessageW(button, WM_DESTROY, 0, 0);
    EXPECT_EQ(RegisterDragDrop(button, other.GetInterface()), S_OK);
    RevokeDragDrop(button);
}

HBITMAP Plain(int width, int height)
{
    HDC screen = GetDC(NULL);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(NULL, screen);
    return bitmap;
}

TEST(OleDropSourceEx, ImageSizes)
{
    const struct
    {
        const char* name;
        int width, height;
        CSize drawn;
    } cases[] = {
        {"larger than the maximum is scaled to it", 100, 40, CSize(60, 60)},
        {"smaller keeps its size", 40, 40, CSize(40, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COleDropSourceEx source;
        HBITMAP picture = Plain(c.width, c.height);
        ASSERT_TRUE(source.SetImage(picture));
        EXPECT_EQ(source.GetDrawnSize(), c.drawn);
        EXPECT_EQ(source.GetImageSize(), c.drawn);
        DeleteObject(picture);
    }

    COleDropSourceEx withText;
    EXPECT_FALSE(withText.SetText(L""));
    ASSERT_TRUE(withText.SetText(L"Key 7", nullptr, 5));
    HBITMAP picture = Plain(40, 40);
    ASSERT_TRUE(withText.SetImage(picture));
    HDC screen = GetDC(NULL);
    SIZE textSize = {};
    GetTextExtentPoint32W(screen, L"Key 7", 5, &textSize);
    ReleaseDC(NULL, screen);
    EXPECT_EQ(withText.GetImageSize().cx, 40 + 5 + textSize.cx);
    DeleteObject(picture);
    EXPECT_FALSE(withText.SetImage(NULL));
}

}  // namespace
