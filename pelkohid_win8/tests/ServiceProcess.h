// What the service's process tests share: a fixture that starts the real program beside the stand-ins
// with shrunk pauses, fake peer windows that record what they receive, and readers of the store and
// the registry.
#pragma once

#include "outside/StandIn.h"
#include "tools/wintest/ChildProcess.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace service_test {

// One message a peer window received.
struct Received
{
    std::wstring window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Top-level windows with the launcher's, the dialogs' and the tray's titles, and the page as the
// launcher's child. They record WM_CLOSE and every message from WM_USER up, and never close.
// The tray program's mutex is held too, so a tray started by the service ends at once.
class PeerWindows
{
public:
    PeerWindows();
    ~PeerWindows();
    PeerWindows(const PeerWindows&) = delete;
    PeerWindows& operator=(const PeerWindows&) = delete;

    // The messages received so far by the window of that title, as (message, wParam, lParam).
    std::vector<Received> Of(LPCWSTR title) const;
    void Clear();

private:
    std::vector<HWND> m_windows;
    HANDLE m_trayMutex = nullptr;
};

class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the service (the stand-ins' commands written before are taken at its first call) and
    // waits for its window; pausePercent scales its fixed waits.
    void Start(int pausePercent = 1);
    // WM_CLOSE, then a bounded wait for the process to end.
    void Stop();
    // A copy of the service from the test's folder, nothing waited for; not started when it could not start.
    static wintest::CChildProcess LaunchService();
    HWND Window() const { return m_window; }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    bool Command(LPCSTR component, const std::string& lines);
    std::vector<std::string> Log(LPCSTR component, const std::string& prefix = std::string()) const;
    // Waits until a line of the component's log starts with line.
    bool WaitForLog(LPCSTR component, const std::string& line, DWORD timeoutMs = 5000);
    // Waits until the window of that title has received count messages of that number.
    bool WaitForMessages(LPCWSTR title, UINT message, size_t count, DWORD timeoutMs = 5000);
    size_t CountOf(LPCWSTR title, UINT message) const;

    int ConfigInt(LPCWSTR section, LPCWSTR key, int def = -99) const;
    std::wstring ConfigPath() const;
    // The headset's registry key is made by the installer; tests make it when they need it.
    void CreateDeviceKey();
    bool RegistryDword(LPCWSTR name, DWORD& value) const;
    bool RegistryString(LPCWSTR name, std::wstring& value) const;
    // The plug state (0 or 1) as config.ini and the headset's registry key hold it.
    void ExpectPlugState(int expected) const;

    std::wstring m_folder;
    PeerWindows* m_peers = nullptr;
    wintest::CChildProcess m_process;
    HWND m_window = nullptr;
};

}  // namespace service_test
