// A program hosting a DLL that carries its own class-library state: the DLL's module state in its exports and
// the program's modal loop handing messages to the DLL's windows through the DLL's pre-translation.
#include "classlib/Dialog.h"
#include "classlib/ModuleState.h"
#include "classlib/tests/TestResource.h"

#include <gtest/gtest.h>

namespace {

const UINT WM_HOST_END = WM_APP + 2;

struct TestDll
{
    HMODULE module = ::LoadLibraryW(L"classlib_testdll.dll");
    ~TestDll()
    {
        if (module)
            ::FreeLibrary(module);
    }
    template <class F>
    F Get(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    }
};

// The host's modal dialog gives the DLL every message of its loop first, as the launcher does.
class CHostDialog : public CDialog
{
public:
    explicit CHostDialog(const TestDll& dll) : CDialog(IDD_PROBE), m_dll(dll) {}

    BOOL PreTranslateMessage(MSG* msg) override
    {
        auto dllPreTranslate = m_dll.Get<BOOL (*)(MSG*)>("DllPreTranslateMessage");
        if (dllPreTranslate && dllPreTranslate(msg))
            return TRUE;
        return CDialog::PreTranslateMessage(msg);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_child = m_dll.Get<HWND (*)(HWND)>("TestDll_CreateChild")(m_hWnd);
        ::PostMessageW(m_child, WM_KEYDOWN, 'A', 1);
        PostMessage(WM_HOST_END);
        SetTimer(1, 5000, nullptr);
        return TRUE;
    }
    HWND m_child = nullptr;

protected:
    LRESULT OnHostEnd(WPARAM, LPARAM)
    {
        EndDialog(IDOK);
        return 0;
    }
    void OnTimer(UINT_PTR) { EndDialog(-2); }
    DECLARE_MESSAGE_MAP()

private:
    const TestDll& m_dll;
};

BEGIN_MESSAGE_MAP(CHostDialog, CDialog)
ON_MESSAGE(WM_HOST_END, OnHostEnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(DllHostTest, ExportsRunInTheDllsOwnModuleState)
{
    TestDll dll;
    ASSERT_NE(dll.module, nullptr);
    EXPECT_TRUE(dll.Get<BOOL (*)()>("TestDll_AppInitialised")());
    EXPECT_EQ(dll.Get<HINSTANCE (*)()>("TestDll_ResourceHandle")(), dll.module);
    EXPECT_TRUE(dll.Get<BOOL (*)()>("TestDll_CreatesOwnDialog")());
    // The host's loop never idles for the DLL: its temporary wrappers go when the export returns.
    EXPECT_EQ(dll.Get<int (*)()>("TestDll_MakeTemporaries")(), 3);
    EXPECT_EQ(dll.Get<int (*)()>("TestDll_TemporaryCount")(), 0);
    // The program's state is its own before and after.
    EXPECT_EQ(AfxGetResourceHandle(), ::GetModuleHandleW(nullptr));
    EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
}

TEST(DllHostTest, ModalLoopGivesTheDllWindowsTheirPreTranslation)
{
    TestDll dll;
    ASSERT_NE(dll.module, nullptr);
    CHostDialog host(dll);
    EXPECT_EQ(host.DoModal(), IDOK);

    int caught = 0, dispatched = 0;
    dll.Get<void (*)(int*, int*)>("TestDll_Counts")(&caught, &dispatched);
    EXPECT_EQ(caught, 1);
    EXPECT_EQ(dispatched, 0);  // taken in pre-translation, never dispatched
    // Each module maps only its own windows.
    EXPECT_EQ(CWnd::FromHandlePermanent(host.m_child), nullptr);
    dll.Get<void (*)()>("TestDll_DeleteChild")();
}

}  // namespace
