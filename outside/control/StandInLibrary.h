// The state every stand-in library keeps, the module's one instance of it and a hold of its lock.
#pragma once

#include "outside/control/SectionLock.h"
#include "outside/control/StandInChannel.h"

#include <windows.h>

#include <functional>
#include <string>

namespace standin {

// The base of a stand-in's library state: the lock its exports hold, its channel and its start.
struct StandInLibrary
{
    explicit StandInLibrary(const char* component) : channel(component) { InitializeCriticalSection(&lock); }

    // Called by every export with the lock held, before its work. At the first call only: replays the
    // state file's lines through restore (null for a stand-in without state), takes the pending commands
    // through takeCommands, then polls with tick. TRUE at that first call.
    bool StartOnce(const std::function<void(const std::string&)>& restore, const std::function<void()>& takeCommands,
                   std::function<void()> tick)
    {
        if (started)
            return false;
        started = true;
        if (restore) {
            for (const std::string& line : channel.LoadState())
                restore(line);
        }
        takeCommands();
        channel.StartPolling(std::move(tick));
        return true;
    }

    CRITICAL_SECTION lock;
    CStandInChannel channel;
    bool started = false;
};

// The module's library, made at its first use and kept for the rest of the process.
template <typename TLibrary>
TLibrary& TheLibrary()
{
    static TLibrary library;
    return library;
}

// Holds the lock of the module's library for its scope.
template <typename TLibrary>
class CLibraryLock : public CSectionLock
{
public:
    CLibraryLock() : CSectionLock(TheLibrary<TLibrary>().lock) {}
};

}  // namespace standin
