// The compiler's four-float vector type and the lane masks its comparisons give, with loads, stores and splats,
// for the hand-vectorised loops of the kit and of the effects beside it. memcpy compiles to one unaligned move;
// the aligned forms let the compiler fold a load into the arithmetic that uses it.
#pragma once

#include <cstring>

namespace kitvec {

typedef float CFloat4 __attribute__((vector_size(16)));
typedef int CMask4 __attribute__((vector_size(16)));  // a comparison's lanes: -1 where true, 0 where false

inline CFloat4 Load4(const float* p)
{
    CFloat4 v;
    memcpy(&v, p, sizeof(v));
    return v;
}

inline CMask4 Load4(const int* p)
{
    CMask4 v;
    memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store4(float* p, CFloat4 v)
{
    memcpy(p, &v, sizeof(v));
}

inline void Store4(int* p, CMask4 v)
{
    memcpy(p, &v, sizeof(v));
}

// p 16-byte aligned.
inline CFloat4 Load4Aligned(const float* p)
{
    return Load4(static_cast<const float*>(__builtin_assume_aligned(p, 16)));
}

inline void Store4Aligned(float* p, CFloat4 v)
{
    Store4(static_cast<float*>(__builtin_assume_aligned(p, 16)), v);
}

inline CFloat4 Splat4(float x)
{
    const CFloat4 v = {x, x, x, x};
    return v;
}

}  // namespace kitvec
