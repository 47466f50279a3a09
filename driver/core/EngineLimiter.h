// The cyclic engine's limiter behind a narrow face: the effects' format header and the kernel-streaming header
// both declare the wave format records, so the limiter is reached from a unit that sees only the former.
#pragma once

class CDspLimiter;

namespace enginelimiter {

// Made with its buffers, mode 0, maximum gain 1.0 and threshold 1.0; without buffers it is kept but does nothing.
CDspLimiter* Create();
// Frees the buffers first.
void Destroy(CDspLimiter* limiter);
// format: a 40-byte extensible wave format record.
void SetFormat(CDspLimiter* limiter, const void* format);
void Reset(CDspLimiter* limiter);

}  // namespace enginelimiter
