// Real FFT of the kit on FFTW single precision, in the packed (Perm) spectrum layout.
//
// The N reals are transformed as N/2 complex values z[n] = x[2n] + i x[2n+1] by FFTW's complex transform; the
// split into the real spectrum (X[k] = E[k] + W^k O[k], W = e^(-2 pi i / N), E and O the spectra of the even and
// odd samples) is done here and writes the packed layout directly: X[0] and X[N/2] (both real) first, then the
// bins 1 .. N/2-1 as re, im. The inverse runs the mirror of the split first (with the scaling folded in), then
// FFTW's inverse complex transform writes the reals.
#include "driver/kit/Kit.h"
#include "driver/kit/KitFloat4.h"

#include <fftw3.h>

#include <cmath>
#include <mutex>
#include <new>

struct KitFFTSpec_R_32f
{
    uint32_t magic;
    int order;
    int length;
    int flag;
    fftwf_plan forward;     // N/2 complex: aligned reals -> work bins
    fftwf_plan inverse;     // N/2 complex: work bins -> aligned reals
    Kit32f* realScratch;    // N floats, for callers' buffers that lack FFTW's alignment
    fftwf_complex* ownBuf;  // the work bins when the caller gives no work buffer
    Kit32f* twiddles;       // k = 0 .. N/4, pairs duplicated for two bins a vector: c_k c_k, then s_k -s_k
};

namespace {

const uint32_t kFftMagic = 0x46465431;  // "FFT1"
const int kMaxOrder = 16;

using kitvec::CFloat4;
using kitvec::Load4;
using kitvec::Store4;

// (a, b, c, d) -> (c, d, a, b): the two complex values of a vector in the other order.
inline CFloat4 SwapPairs(CFloat4 v)
{
    return __builtin_shufflevector(v, v, 2, 3, 0, 1);
}

// (re, im) -> (im, re) in both halves.
inline CFloat4 SwapParts(CFloat4 v)
{
    return __builtin_shufflevector(v, v, 1, 0, 3, 2);
}

// FFTW's planner is not thread-safe; plans are made and destroyed only under this lock.
std::mutex& PlannerLock()
{
    static std::mutex lock;
    return lock;
}

int BufBytes(int length)
{
    return (length / 2 + 1) * (int)sizeof(fftwf_complex) + 32;
}

fftwf_complex* AlignedBins(Kit8u* buf)
{
    uintptr_t at = (reinterpret_cast<uintptr_t>(buf) + 31) & ~(uintptr_t)31;
    return reinterpret_cast<fftwf_complex*>(at);
}

bool PlanAligned(const Kit32f* p)
{
    return fftwf_alignment_of(const_cast<Kit32f*>(p)) == 0;
}

// The twiddle of bin k: c = cos(2 pi k / N), s = sin(2 pi k / N), so W^k = c - i s.
void Twiddle(const KitFFTSpec_R_32f* s, int k, float* c, float* sn)
{
    const int pair = (k - 1) / 2, lane = 2 * ((k - 1) % 2);
    *c = s->twiddles[8 * pair + lane];
    *sn = s->twiddles[8 * pair + 4 + lane];
}

// The bin loop both split steps share, over bins k = 1 .. M/2 of M = N/2 and their mirrors M - k: with a = in[k] and
// b = conj in[M-k], E = h (a + b) and D = h (a - b), then out[k] = E + t and out[M-k] = conj(E - t), where t is
// the step's own turn of D by the twiddle W^k: rotate4(D, c, s, conj) for bins k, k+1 and their mirrors M-k,
// M-k-1 one vector each, rotate(Dr, Di, c, s, &tr, &ti) for one bin at a time below four bins.
template <class Rotate4, class Rotate>
void MirrorBins(const KitFFTSpec_R_32f* spec, const Kit32f* in, Kit32f* out, Kit32f h, Rotate4 rotate4, Rotate rotate)
{
    const int M = spec->length / 2;
    if (M >= 4) {
        const CFloat4 hv = {h, h, h, h};
        const CFloat4 conj = {1.0f, -1.0f, 1.0f, -1.0f};
        for (int k = 1; k < M / 2; k += 2) {
            const CFloat4 a = Load4(in + 2 * k);
            const CFloat4 b = SwapPairs(Load4(in + 2 * (M - k - 1))) * conj;  // conj in[M-k], conj in[M-k-1]
            const CFloat4 E = hv * (a + b);
            const CFloat4 D = hv * (a - b);
            const CFloat4 c = Load4(spec->twiddles + 4 * (k - 1));
            const CFloat4 s = Load4(spec->twiddles + 4 * (k - 1) + 4);
            const CFloat4 t = rotate4(D, c, s, conj);
            Store4(out + 2 * k, E + t);
            Store4(out + 2 * (M - k - 1), SwapPairs((E - t) * conj));
        }
        return;
    }
    for (int k = 1; k <= M / 2; ++k) {
        const Kit32f ar = in[2 * k], ai = in[2 * k + 1], br = in[2 * (M - k)], bi = -in[2 * (M - k) + 1];
        const Kit32f Er = h * (ar + br), Ei = h * (ai + bi);
        const Kit32f Dr = h * (ar - br), Di = h * (ai - bi);
        float c, s;
        Twiddle(spec, k, &c, &s);
        Kit32f tr, ti;
        rotate(Dr, Di, c, s, &tr, &ti);
        out[2 * k] = Er + tr;
        out[2 * k + 1] = Ei + ti;
        out[2 * (M - k)] = Er - tr;
        out[2 * (M - k) + 1] = -(Ei - ti);
    }
}

// Z (M = N/2 complex bins of the even/odd view) -> packed X, scaled by scale: t = W^k O with O = -i D.
void SplitForward(const KitFFTSpec_R_32f* spec, const Kit32f* Z, Kit32f* X, Kit32f scale)
{
    X[0] = (Z[0] + Z[1]) * scale;
    X[1] = (Z[0] - Z[1]) * scale;
    MirrorBins(
        spec, Z, X, 0.5f * scale,
        [](CFloat4 D, CFloat4 c, CFloat4 s, CFloat4 conj) {
            const CFloat4 O = SwapParts(D) * conj;
            return c * O + s * SwapParts(O);
        },
        [](Kit32f Dr, Kit32f Di, float c, float s, Kit32f* tr, Kit32f* ti) {
            const Kit32f Or = Di, Oi = -Dr;
            *tr = c * Or + s * Oi;
            *ti = c * Oi - s * Or;
        });
}

// Packed X -> Z, the mirror of SplitForward; h is half the scale of the result: t = i O with O = D conj(W^k).
void SplitInverse(const KitFFTSpec_R_32f* spec, const Kit32f* X, Kit32f* Z, Kit32f h)
{
    Z[0] = h * (X[0] + X[1]);
    Z[1] = h * (X[0] - X[1]);
    MirrorBins(
        spec, X, Z, h,
        [](CFloat4 D, CFloat4 c, CFloat4 s, CFloat4 conj) {
            const CFloat4 O = c * D - s * SwapParts(D);
            return SwapParts(O) * -conj;
        },
        [](Kit32f Dr, Kit32f Di, float c, float s, Kit32f* tr, Kit32f* ti) {
            const Kit32f Or = c * Dr - s * Di, Oi = c * Di + s * Dr;
            *tr = -Oi;
            *ti = Or;
        });
}

}  // namespace

KitStatus kitFFTInitAlloc_R_32f(KitFFTSpec_R_32f** spec, int order, int flag)
{
    if (spec == nullptr)
        return kitStsNullPtrErr;
    if (order < 1 || order > kMaxOrder)
        return kitStsFftOrderErr;
    if (flag != kitFFT_NODIV_BY_ANY && flag != kitFFT_DIV_FWD_BY_N && flag != kitFFT_DIV_INV_BY_N) {
        return kitStsFftFlagErr;
    }
    const int length = 1 << order;
    const int pairs = length / 8 + 1;  // twiddle vectors: bins 1 .. N/4, two a vector
    void* block = kitMalloc_8u((int)sizeof(KitFFTSpec_R_32f));
    Kit32f* realScratch = kitMalloc_32f(length);
    Kit8u* ownBuf = kitMalloc_8u(BufBytes(length));
    Kit32f* twiddles = kitMalloc_32f(8 * pairs);
    if (block == nullptr || realScratch == nullptr || ownBuf == nullptr || twiddles == nullptr) {
        kitFree(block);
        kitFree(realScratch);
        kitFree(ownBuf);
        kitFree(twiddles);
        return kitStsMemAllocErr;
    }
    KitFFTSpec_R_32f* s = new (block) KitFFTSpec_R_32f();
    s->order = order;
    s->length = length;
    s->flag = flag;
    s->realScratch = realScratch;
    s->ownBuf = reinterpret_cast<fftwf_complex*>(ownBuf);
    s->twiddles = twiddles;
    // Vector j holds bins 2j+1 and 2j+2: (c, c, c', c') then (s, -s, s', -s'). The quarter bin is exactly -i.
    for (int j = 0; j < pairs; ++j) {
        for (int lane = 0; lane < 2; ++lane) {
            const int k = 2 * j + 1 + lane;
            double c = std::cos(2.0 * M_PI * k / length), sn = std::sin(2.0 * M_PI * k / length);
            if (4 * k == length)
                c = 0.0, sn = 1.0;
            twiddles[8 * j + 2 * lane] = twiddles[8 * j + 2 * lane + 1] = (Kit32f)c;
            twiddles[8 * j + 4 + 2 * lane] = (Kit32f)sn;
            twiddles[8 * j + 4 + 2 * lane + 1] = -(Kit32f)sn;
        }
    }
    {
        std::lock_guard<std::mutex> guard(PlannerLock());
        // The planner measures on the scratch buffers; every later call uses new-array execution on buffers of
        // the same alignment. The transforms work in place for the caller, so FFTW may overwrite its input.
        fftwf_complex* io = reinterpret_cast<fftwf_complex*>(realScratch);
        fftwf_complex* bins = AlignedBins(ownBuf);
        const unsigned flags = FFTW_MEASURE | FFTW_DESTROY_INPUT;
        s->forward = fftwf_plan_dft_1d(length / 2, io, bins, FFTW_FORWARD, flags);
        s->inverse = fftwf_plan_dft_1d(length / 2, bins, io, FFTW_BACKWARD, flags);
    }
    if (s->forward == nullptr || s->inverse == nullptr) {
        kitFFTFree_R_32f(s);
        return kitStsMemAllocErr;
    }
    s->magic = kFftMagic;
    *spec = s;
    return kitStsNoErr;
}

KitStatus kitFFTFree_R_32f(KitFFTSpec_R_32f* spec)
{
    if (spec == nullptr)
        return kitStsNullPtrErr;
    {
        std::lock_guard<std::mutex> guard(PlannerLock());
        if (spec->forward != nullptr)
            fftwf_destroy_plan(spec->forward);
        if (spec->inverse != nullptr)
            fftwf_destroy_plan(spec->inverse);
    }
    spec->magic = 0;
    kitFree(spec->realScratch);
    kitFree(spec->ownBuf);
    kitFree(spec->twiddles);
    kitFree(spec);
    return kitStsNoErr;
}

KitStatus kitFFTGetBufSize_R_32f(const KitFFTSpec_R_32f* spec, int* bufSize)
{
    if (spec == nullptr || bufSize == nullptr)
        return kitStsNullPtrErr;
    if (spec->magic != kFftMagic)
        return kitStsContextMatchErr;
    *bufSize = BufBytes(spec->length);
    return kitStsNoErr;
}

KitStatus kitFFTFwd_RToPerm_32f_I(Kit32f* srcDst, const KitFFTSpec_R_32f* spec, Kit8u* buf)
{
    if (srcDst == nullptr || spec == nullptr)
        return kitStsNullPtrErr;
    if (spec->magic != kFftMagic)
        return kitStsContextMatchErr;
    fftwf_complex* bins = buf != nullptr ? AlignedBins(buf) : AlignedBins(reinterpret_cast<Kit8u*>(spec->ownBuf));
    Kit32f* in = srcDst;
    if (!PlanAligned(srcDst)) {
        kitCopy_32f(srcDst, spec->realScratch, spec->length);
        in = spec->realScratch;
    }
    fftwf_execute_dft(spec->forward, reinterpret_cast<fftwf_complex*>(in), bins);
    const Kit32f scale = spec->flag == kitFFT_DIV_FWD_BY_N ? 1.0f / (Kit32f)spec->length : 1.0f;
    SplitForward(spec, reinterpret_cast<const Kit32f*>(bins), srcDst, scale);
    return kitStsNoErr;
}

KitStatus kitFFTInv_PermToR_32f_I(Kit32f* srcDst, const KitFFTSpec_R_32f* spec, Kit8u* buf)
{
    if (srcDst == nullptr || spec == nullptr)
        return kitStsNullPtrErr;
    if (spec->magic != kFftMagic)
        return kitStsContextMatchErr;
    fftwf_complex* bins = buf != nullptr ? AlignedBins(buf) : AlignedBins(reinterpret_cast<Kit8u*>(spec->ownBuf));
    // FFTW's unscaled inverse of N/2 bins gives N/2 times the samples: the split's half becomes 1/N for a scaled
    // inverse, else 1 (N times the samples, as an unscaled real inverse gives).
    const Kit32f h = spec->flag == kitFFT_DIV_INV_BY_N ? 1.0f / (Kit32f)spec->length : 1.0f;
    SplitInverse(spec, srcDst, reinterpret_cast<Kit32f*>(bins), h);
    if (PlanAligned(srcDst)) {
        fftwf_execute_dft(spec->inverse, bins, reinterpret_cast<fftwf_complex*>(srcDst));
    } else {
        fftwf_execute_dft(spec->inverse, bins, reinterpret_cast<fftwf_complex*>(spec->realScratch));
        kitCopy_32f(spec->realScratch, srcDst, spec->length);
    }
    return kitStsNoErr;
}
