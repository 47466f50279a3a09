// A stand-in's side of the control channel: its log, its command files and its persisted state.
#pragma once

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace standin {

class CStandInChannel
{
public:
    // component names the files: "<component>.log", "<component>-*.cmd", "<component>.state".
    // The folder comes from KALVOR_STANDIN_DIR at construction.
    explicit CStandInChannel(const char* component);
    ~CStandInChannel();
    CStandInChannel(const CStandInChannel&) = delete;
    CStandInChannel& operator=(const CStandInChannel&) = delete;

    bool HasFolder() const { return !m_folder.empty(); }

    // Appends one line to the log; nothing without a folder.
    void Log(const std::string& line);

    // Runs the lines of every pending command file, in the order of the file names, deleting each file.
    // run returns FALSE for a line it refuses; each line is logged as "command" or "error" after it ran.
    // TRUE when run accepted at least one line.
    bool TakeCommands(const std::function<bool(const std::string&)>& run);

    // The lines of the state file (empty when there is none) and their replacement.
    std::vector<std::string> LoadState() const;
    void SaveState(const std::vector<std::string>& lines) const;

    // Starts, once, a thread that calls tick every kPollMs for the rest of the process. The module is
    // pinned so the thread's code stays mapped.
    void StartPolling(std::function<void()> tick);

private:
    std::wstring PathOf(const std::wstring& name) const;

    std::string m_component;
    std::wstring m_folder;
    CRITICAL_SECTION m_logLock;
    bool m_polling = false;
    std::set<std::wstring> m_taken;  // run, but could not be deleted
};

}  // namespace standin
