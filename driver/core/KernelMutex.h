// CKernelMutex: a kernel mutex behind lock operations; taken only at PASSIVE_LEVEL or APC_LEVEL.
#pragma once

#include "driver/host/Kernel.h"

class CKernelMutex
{
public:
    CKernelMutex();
    virtual ~CKernelMutex() = default;
    CKernelMutex(const CKernelMutex&) = delete;
    CKernelMutex& operator=(const CKernelMutex&) = delete;

    // Waits without time-out; always true.
    virtual BOOLEAN Lock();
    virtual BOOLEAN ReservedLock() { return FALSE; }
    virtual BOOLEAN Unlock();
    virtual BOOLEAN ReservedUnlock() { return FALSE; }
    // True only when the mutex was free (or already held by this thread).
    virtual BOOLEAN TryLock();
    // Balances a successful TryLock; the same as Unlock.
    virtual BOOLEAN UnlockAfterTry();

private:
    KMUTEX m_mutex;
};
