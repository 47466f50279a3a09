// The in-process fixture of the service window: the test program sits in the program's folder beside
// the stand-ins, creates the window on its own thread and pumps its messages while it waits.
#pragma once

#include "pelkohid_win8/PelkohidDlg.h"
#include "pelkohid_win8/tests/ServiceProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace window_test {

// The stand-ins read their folder once a process, so the program has one folder for all its tests;
// each test starts from reset simulated devices and reads only the log lines written since it began.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the commands and, once the stand-in has started, waits until it has taken them.
    void Command(LPCSTR component, const std::string& lines);
    // The component's log lines written during this test, those starting with prefix when given.
    std::vector<std::string> Log(LPCSTR component, const std::string& prefix = std::string()) const;
    bool WaitForLog(LPCSTR component, const std::string& prefix, DWORD timeoutMs = 5000) const;
    size_t CountAtPage(UINT message) const;

    static std::wstring Folder();

    CPelkohidDlg* m_dlg = nullptr;
    service_test::PeerWindows* m_peers = nullptr;

private:
    std::map<std::string, size_t> m_logStart;
};

}  // namespace window_test
