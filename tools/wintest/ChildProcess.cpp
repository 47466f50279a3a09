// The test's child process.
#include "tools/wintest/ChildProcess.h"

#include "tools/wintest/WinTest.h"

#include <algorithm>
#include <cwchar>

namespace wintest {

namespace {

std::wstring NameOf(const std::wstring& entry)
{
    // Entries such as "=C:=C:\folder" begin with the separator: their name includes it.
    return entry.substr(0, entry.find(L'=', 1));
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// This process's environment with the changes, sorted by name without regard to case as Windows wants a
// block handed to CreateProcessW, each entry closed and the block closed by one more terminator.
std::wstring EnvironmentBlock(const std::vector<CChildProcess::Variable>& variables)
{
    std::vector<std::wstring> entries;
    if (LPWCH own = GetEnvironmentStringsW()) {
        for (LPCWSTR entry = own; *entry; entry += wcslen(entry) + 1) {
            const std::wstring text = entry;
            const bool changed = std::any_of(variables.begin(), variables.end(), [&](const CChildProcess::Variable& v) {
                return SameName(v.first, NameOf(text));
            });
            if (!changed)
                entries.push_back(text);
        }
        FreeEnvironmentStringsW(own);
    }
    for (const CChildProcess::Variable& v : variables) {
        if (v.second)
            entries.push_back(v.first + L"=" + *v.second);
    }
    std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return _wcsicmp(NameOf(a).c_str(), NameOf(b).c_str()) < 0;
    });
    std::wstring block;
    for (const std::wstring& entry : entries)
        block += entry + L'\0';
    block += L'\0';
    return block;
}

}  // namespace

CChildProcess::~CChildProcess()
{
    End();
}

CChildProcess::CChildProcess(CChildProcess&& other) noexcept
    : m_process(std::exchange(other.m_process, nullptr)), m_thread(std::exchange(other.m_thread, nullptr))
{}

CChildProcess& CChildProcess::operator=(CChildProcess&& other) noexcept
{
    if (this != &other) {
        End();
        m_process = std::exchange(other.m_process, nullptr);
        m_thread = std::exchange(other.m_thread, nullptr);
    }
    return *this;
}

bool CChildProcess::Start(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder,
                          const std::vector<Variable>& variables)
{
    End();
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    std::wstring environment;
    if (!variables.empty())
        environment = EnvironmentBlock(variables);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        environment.empty() ? nullptr : &environment[0], folder.empty() ? nullptr : folder.c_str(),
                        &startup, &process))
        return false;
    m_process = process.hProcess;
    m_thread = process.hThread;
    return true;
}

DWORD CChildProcess::Id() const
{
    return m_process ? GetProcessId(m_process) : 0;
}

bool CChildProcess::Running() const
{
    return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

bool CChildProcess::WaitForExit(DWORD timeoutMs)
{
    return m_process && WaitFor([this] { return WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0; }, timeoutMs);
}

DWORD CChildProcess::ExitCode() const
{
    DWORD code = static_cast<DWORD>(-1);
    if (m_process)
        GetExitCodeProcess(m_process, &code);
    return code;
}

void CChildProcess::End(UINT code)
{
    if (Running()) {
        TerminateProcess(m_process, code);
        WaitForSingleObject(m_process, 5000);
    }
    if (m_thread)
        CloseHandle(m_thread);
    if (m_process)
        CloseHandle(m_process);
    m_thread = m_process = nullptr;
}

}  // namespace wintest
