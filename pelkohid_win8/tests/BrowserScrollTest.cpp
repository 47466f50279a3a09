// The browser view's scroll step: a fake document in this process, handed out by a window of the browser
// view's class through OLEACC's LresultFromObject and taken back by the code under test with
// ObjectFromLresult, scrolls by -10 x n or 10 x n; when scrollBy fails, n WM_HSCROLL messages go instead.
#include "pelkohid_win8/MouseFunction.h"
#include "tools/wintest/WinTest.h"

#include <mshtml.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const IID kIidHtmlDocument = {0x626FC520, 0xA41E, 0x11CF, {0xA7, 0x31, 0x00, 0xA0, 0xC9, 0x08, 0x26, 0x37}};
const IID kIidHtmlDocument2 = {0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
const IID kIidHtmlWindow2 = {0x332C4427, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
// The fake's own unmarshaler class: the document travels as a pointer, it never leaves the process.
const CLSID kClsidFakeMarshal = {0x6B1C0F3E, 0x52A4, 0x4E0B, {0x9A, 0x61, 0x2D, 0x7C, 0x11, 0x83, 0x40, 0x5F}};

// The slot of a virtual member in its interface's table (a virtual member pointer holds 1 + the slot's
// byte offset under the compiler's ABI).
template <typename Member>
size_t SlotOf(Member member)
{
    struct
    {
        uintptr_t pointer;
        ptrdiff_t adjust;
    } raw;
    static_assert(sizeof(member) == sizeof(raw), "member pointer layout");
    memcpy(&raw, &member, sizeof(raw));
    return (raw.pointer - 1) / sizeof(void*);
}

// A COM object whose table answers E_NOTIMPL except in the slots a test fills: the interfaces are far
// larger than what the scroll step calls.
struct FakeObject
{
    void* const* table;
    LONG references;
};
const size_t kSlots = 512;
HRESULT STDMETHODCALLTYPE NotImplemented(void*)
{
    return E_NOTIMPL;
}
ULONG STDMETHODCALLTYPE AddRefFake(FakeObject* self)
{
    return static_cast<ULONG>(::InterlockedIncrement(&self->references));
}
ULONG STDMETHODCALLTYPE ReleaseFake(FakeObject* self)
{
    return static_cast<ULONG>(::InterlockedDecrement(&self->references));
}

struct Scroll
{
    long x, y;
};
std::vector<Scroll> g_scrolls;
HRESULT g_scrollResult = S_OK;
void* g_windowTable[kSlots];
void* g_documentTable[kSlots];
FakeObject g_window = {g_windowTable, 1};
FakeObject g_document = {g_documentTable, 1};

HRESULT STDMETHODCALLTYPE WindowQuery(FakeObject* self, REFIID iid, void** out)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kIidHtmlWindow2) {
        *out = self;
        AddRefFake(self);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
HRESULT STDMETHODCALLTYPE ScrollBy(FakeObject*, long x, long y)
{
    g_scrolls.push_back({x, y});
    return g_scrollResult;
}
HRESULT STDMETHODCALLTYPE GetScript(FakeObject*, IDispatch** script)
{
    *script = reinterpret_cast<IDispatch*>(&g_window);
    AddRefFake(&g_window);
    return S_OK;
}

// Marshals the document by its pointer, for this process only.
class CFakeMarshal : public IMarshal, public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IMarshal)
            *out = static_cast<IMarshal*>(this);
        else if (iid == IID_IClassFactory)
            *out = static_cast<IClassFactory*>(this);
        else
            return *out = nullptr, E_NOINTERFACE;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID* clsid) override
    {
        *clsid = kClsidFakeMarshal;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD* size) override
    {
        *size = sizeof(void*);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MarshalInterface(IStream* stream, REFIID, void*, DWORD, void*, DWORD) override
    {
        void* document = &g_document;
        AddRefFake(&g_document);
        return stream->Write(&document, sizeof(document), nullptr);
    }
    HRESULT STDMETHODCALLTYPE UnmarshalInterface(IStream* stream, REFIID iid, void** out) override
    {
        FakeObject* document = nullptr;
        HRESULT hr = stream->Read(&document, sizeof(document), nullptr);
        if (FAILED(hr) || document != &g_document)
            return E_UNEXPECTED;
        *out = document;  // the reference the marshalling took
        return iid == kIidHtmlDocument2 ? S_OK : E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ReleaseMarshalData(IStream* stream) override
    {
        FakeObject* document = nullptr;
        stream->Read(&document, sizeof(document), nullptr);
        if (document == &g_document)
            ReleaseFake(&g_document);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DisconnectObject(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        return outer ? CLASS_E_NOAGGREGATION : QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};
CFakeMarshal g_marshal;

HRESULT STDMETHODCALLTYPE DocumentQuery(FakeObject* self, REFIID iid, void** out)
{
    if (iid == IID_IMarshal) {
        *out = static_cast<IMarshal*>(&g_marshal);
        return S_OK;
    }
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kIidHtmlDocument || iid == kIidHtmlDocument2) {
        *out = self;
        AddRefFake(self);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

void FillTables()
{
    for (size_t i = 0; i < kSlots; ++i)
        g_windowTable[i] = g_documentTable[i] = reinterpret_cast<void*>(&NotImplemented);
    g_windowTable[0] = reinterpret_cast<void*>(&WindowQuery);
    g_documentTable[0] = reinterpret_cast<void*>(&DocumentQuery);
    g_windowTable[1] = g_documentTable[1] = reinterpret_cast<void*>(&AddRefFake);
    g_windowTable[2] = g_documentTable[2] = reinterpret_cast<void*>(&ReleaseFake);
    const size_t scrollBy = SlotOf(&IHTMLWindow2::scrollBy), script = SlotOf(&IHTMLDocument::get_Script);
    ASSERT_LT(scrollBy, kSlots);
    g_windowTable[scrollBy] = reinterpret_cast<void*>(&ScrollBy);
    g_documentTable[script] = reinterpret_cast<void*>(&GetScript);
}

std::vector<WPARAM> g_hscrolls;
LRESULT CALLBACK BrowserViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const UINT getObject = ::RegisterWindowMessageW(L"WM_HTML_GETOBJECT");
    if (message == getObject)
        return ::LresultFromObject(kIidHtmlDocument2, wParam, reinterpret_cast<IUnknown*>(&g_document));
    if (message == WM_HSCROLL) {
        g_hscrolls.push_back(wParam);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

class BrowserScrollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillTables();
        ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
        ASSERT_EQ(::CoRegisterClassObject(kClsidFakeMarshal, static_cast<IClassFactory*>(&g_marshal),
                                          CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie),
                  S_OK);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = BrowserViewProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Internet Explorer_Server";
        ::RegisterClassW(&wc);
        m_view = ::CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 200, 200, 300, 200,
                                   nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(m_view, nullptr);
        ::SetCursorPos(350, 300);
        g_scrolls.clear();
        g_hscrolls.clear();
        g_scrollResult = S_OK;
    }
    void TearDown() override
    {
        ::DestroyWindow(m_view);
        ::UnregisterClassW(L"Internet Explorer_Server", ::GetModuleHandleW(nullptr));
        ::CoRevokeClassObject(m_cookie);
        ::CoUninitialize();
    }
    HWND m_view = nullptr;
    DWORD m_cookie = 0;
};

TEST_F(BrowserScrollTest, TheDocumentsWindowScrollsByTenPixelsAStep)
{
    CMouseFunction mouse;
    mouse.ScrollBrowserHorizontal(3, TRUE);
    mouse.ScrollBrowserHorizontal(2, FALSE);
    mouse.ScrollHorizontal(2);  // the view is its own bar: one browser step each
    ASSERT_EQ(g_scrolls.size(), 4u);
    const long expected[] = {-30, 20, -10, -10};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_scrolls[i].x, expected[i]) << i;
        EXPECT_EQ(g_scrolls[i].y, 0) << i;
    }
    EXPECT_TRUE(g_hscrolls.empty());
}

TEST_F(BrowserScrollTest, AFailedScrollSendsTheStepsAsScrollMessages)
{
    g_scrollResult = E_FAIL;
    CMouseFunction mouse;
    mouse.ScrollBrowserHorizontal(3, FALSE);
    ASSERT_EQ(g_scrolls.size(), 1u);
    EXPECT_EQ(g_scrolls[0].x, 30);
    EXPECT_EQ(g_hscrolls, (std::vector<WPARAM>{SB_LINERIGHT, SB_LINERIGHT, SB_LINERIGHT}));
}

}  // namespace
