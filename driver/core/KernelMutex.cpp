// CKernelMutex.
#include "driver/core/KernelMutex.h"

CKernelMutex::CKernelMutex()
{
    KeInitializeMutex(&m_mutex, 0);
}

BOOLEAN CKernelMutex::Lock()
{
    KeWaitForSingleObject(&m_mutex, Executive, KernelMode, FALSE, nullptr);
    return TRUE;
}

BOOLEAN CKernelMutex::Unlock()
{
    KeReleaseMutex(&m_mutex, FALSE);
    return TRUE;
}

BOOLEAN CKernelMutex::TryLock()
{
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    return KeWaitForSingleObject(&m_mutex, Executive, KernelMode, FALSE, &zero) == STATUS_WAIT_0;
}

BOOLEAN CKernelMutex::UnlockAfterTry()
{
    return Unlock();
}
