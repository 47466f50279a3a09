// A program a test starts: its command line, working folder and environment, a bounded wait for its end,
// and ended and closed when the object goes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wintest {

class CChildProcess
{
public:
    // A change to this process's environment for the child alone: a value, or nullopt to leave it out.
    using Variable = std::pair<std::wstring, std::optional<std::wstring>>;

    CChildProcess() = default;
    // Ends the child if it still runs, then closes its handles.
    ~CChildProcess();
    CChildProcess(CChildProcess&& other) noexcept;
    CChildProcess& operator=(CChildProcess&& other) noexcept;
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts program (a full path) with its quoted path and then arguments as the command line, in folder
    // (empty: this process's folder), with this process's environment changed by variables; false when
    // it did not start. A child started before is ended first.
    bool Start(const std::wstring& program, const std::wstring& arguments = std::wstring(),
               const std::wstring& folder = std::wstring(), const std::vector<Variable>& variables = {});

    HANDLE Handle() const { return m_process; }
    DWORD Id() const;
    // Started and not ended yet.
    bool Running() const;
    // Waits at most timeoutMs for the end, pumping this thread's messages (the child may send to the
    // test's windows); true once it has ended.
    bool WaitForExit(DWORD timeoutMs);
    // The exit code once it has ended; STILL_ACTIVE while it runs, (DWORD)-1 when it never started.
    DWORD ExitCode() const;
    // Ends the child with code if it still runs, waits a bounded time for that, and closes its handles.
    void End(UINT code = 1);

private:
    HANDLE m_process = nullptr;
    HANDLE m_thread = nullptr;
};

}  // namespace wintest
