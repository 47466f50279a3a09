// CSingleKey: the modal dialog in which the user presses the key or key combination a device button is to
// send. The hook library delivers every key event while it is open; CKeyCapture makes the result of them.
#pragma once

#include "setting/dialogs/KeyCapture.h"
#include "setting/dialogs/SkinFrameDlg.h"

class CSingleKey : public CSkinFrameDlg, public CKeyCapture
{
public:
    explicit CSingleKey(CWnd* parent);
    CSingleKey(const CSingleKey&) = delete;
    CSingleKey& operator=(const CSingleKey&) = delete;

    // Called for WM_INITDIALOG: the title, the hook library bound and enabled, the start value shown.
    BOOL OnInitDialog() override;

    CBitmapBtn m_ok;
    CBitmapBtn m_cancel;
    CBitmapBtn m_display;

protected:
    void GetSkinItems(std::vector<SkinFrameItem>& items) override;
    void OnSkinButton(int index) override;
    // The hook off and removed, the mask released.
    void OnSkinDestroy() override;

private:
    using InstallHookFunction = int(__cdecl*)(HWND);
    using EnableHookFunction = void(__cdecl*)(int);
    using RemoveHookFunction = void(__cdecl*)();

    // Loads "Vortig.dll" of the module folder again (it is never unloaded) and binds its three exports.
    void LoadHookLibrary();
    LRESULT OnHookKeyMessage(WPARAM virtualKey, LPARAM flags);
    void ShowText(const CString& text);

    HMODULE m_hookLibrary = nullptr;
    InstallHookFunction m_installHook = nullptr;
    EnableHookFunction m_enableHook = nullptr;
    RemoveHookFunction m_removeHook = nullptr;

    DECLARE_MESSAGE_MAP()
};
