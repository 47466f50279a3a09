// What the stand-ins' tests share: the control folder of this test run, small waits on the channel,
// binding a stand-in's exports, a window for its messages and recording its callbacks.
#pragma once

#include "outside/StandIn.h"
#include "outside/control/SectionLock.h"

#include <string>
#include <utility>
#include <vector>

namespace standin_test {

// The control folder that KALVOR_STANDIN_DIR names for this run (fresh at the start).
const std::wstring& Folder();

// Writes the command for component and waits until the component has taken it.
bool Command(LPCSTR component, const std::string& lines);

// Waits until the component's log holds the line.
bool WaitForLogLine(LPCSTR component, const std::string& line);
bool LogHas(LPCSTR component, const std::string& line);

// Runs the tests of this program that filter names (disabled ones included) in a child process that
// works in this run's folder; its exit code (0: they passed).
DWORD RunChildTest(const std::string& filter);

// TRUE in such a child: it works on the state its parent left.
bool IsChild();

// The module's export of that name as a T (null when there is none).
template <typename T>
T Bind(HMODULE module, LPCSTR name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The module's export of that ordinal as a T (null when there is none).
template <typename T>
T Ordinal(HMODULE module, WORD ordinal)
{
    return Bind<T>(module, MAKEINTRESOURCEA(ordinal));
}

// What a stand-in's callback was called with, possibly on the stand-in's own thread, in order.
// Kept for the whole process: a stand-in may call back until the process ends.
template <typename TCall>
class CCallRecord
{
public:
    CCallRecord() { InitializeCriticalSection(&m_lock); }
    CCallRecord(const CCallRecord&) = delete;
    CCallRecord& operator=(const CCallRecord&) = delete;

    void Add(TCall call)
    {
        standin::CSectionLock hold(m_lock);
        m_calls.push_back(std::move(call));
    }
    std::vector<TCall> Calls()
    {
        standin::CSectionLock hold(m_lock);
        return m_calls;
    }
    size_t Count()
    {
        standin::CSectionLock hold(m_lock);
        return m_calls.size();
    }
    void Clear()
    {
        standin::CSectionLock hold(m_lock);
        m_calls.clear();
    }

private:
    CRITICAL_SECTION m_lock;
    std::vector<TCall> m_calls;
};

}  // namespace standin_test
