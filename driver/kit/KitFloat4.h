// The compiler's four-float vector type with unaligned loads and stores, for the hand-vectorised loops of the kit
// and of the effects beside it. memcpy compiles to one unaligned move.
#pragma once

#include <cstring>

namespace kitvec {

typedef float CFloat4 __attribute__((vector_size(16)));

inline CFloat4 Load4(const float* p)
{
    CFloat4 v;
    memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store4(float* p, CFloat4 v)
{
    memcpy(p, &v, sizeof(v));
}

}  // namespace kitvec
