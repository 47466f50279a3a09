// The cyclic engine's limiter: creation with its settings, format and reset.
#include "driver/core/EngineLimiter.h"

#include "driver/effects/DspLimiter.h"
#include "driver/host/Pool.h"

#include <cstring>
#include <new>

namespace enginelimiter {

namespace {
const ULONG kLimiterTag = 'SBSU';  // "USBS"
}

CDspLimiter* Create()
{
    void* memory = ExAllocatePoolWithTag(NonPagedPool, sizeof(CDspLimiter), kLimiterTag);
    if (!memory)
        return nullptr;
    auto* limiter = new (memory) CDspLimiter();
    if (limiter->Allocate()) {
        limiter->SetMode(0);
        limiter->SetMaxGain(1.0f);
        limiter->SetThreshold(1.0f);
    }
    return limiter;
}

void Destroy(CDspLimiter* limiter)
{
    if (!limiter)
        return;
    limiter->Free();
    limiter->~CDspLimiter();
    ExFreePoolWithTag(limiter, kLimiterTag);
}

void SetFormat(CDspLimiter* limiter, const void* format)
{
    if (!limiter || !format)
        return;
    WAVEFORMATEXTENSIBLE copy;
    memcpy(&copy, format, sizeof(copy));
    limiter->SetFormat(&copy);
}

void Reset(CDspLimiter* limiter)
{
    if (limiter)
        limiter->Reset();
}

}  // namespace enginelimiter
