// The state every stand-in library keeps, the module's one instance of it and a hold of its lock.
#pragma once

#include "outside/control/SectionLock.h"
#include "outside/control/StandInChannel.h"

#include <windows.h>

namespace standin {

// The base of a stand-in's library state: the lock its exports hold and its channel.
struct StandInLibrary
{
    explicit StandInLibrary(const char* component) : channel(component) { InitializeCriticalSection(&lock); }

    CRITICAL_SECTION lock;
    CStandInChannel channel;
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
