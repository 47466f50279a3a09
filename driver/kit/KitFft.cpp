// Real FFT of the kit on FFTW single precision, in the packed (Perm) spectrum layout.
//
// FFTW's half-complex output of N reals is N/2 + 1 complex bins; the packed layout keeps the two real bins (0 and
// N/2) in front and the complex bins 1 .. N/2-1 as they are, so the conversion is one contiguous copy.
#include "driver/kit/Kit.h"

#include <fftw3.h>

#include <mutex>
#include <new>

struct KitFFTSpec_R_32f
{
    uint32_t magic;
    int order;
    int length;
    int flag;
    Kit32f scale;           // 1/N on the scaled direction
    fftwf_plan forward;     // real (aligned) -> complex scratch
    fftwf_plan inverse;     // complex scratch -> real (aligned)
    Kit32f* realScratch;    // N floats, for callers' buffers that lack FFTW's alignment
    fftwf_complex* ownBuf;  // N/2 + 1 bins, when the caller gives no work buffer
};

namespace {

const uint32_t kFftMagic = 0x46465431;  // "FFT1"
const int kMaxOrder = 16;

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

}  // namespace

KitStatus kitFFTInitAlloc_R_32f(KitFFTSpec_R_32f** spec, int order, int flag)
{
    if (spec == nullptr) return kitStsNullPtrErr;
    if (order < 1 || order > kMaxOrder) return kitStsFftOrderErr;
    if (flag != kitFFT_NODIV_BY_ANY && flag != kitFFT_DIV_FWD_BY_N && flag != kitFFT_DIV_INV_BY_N) {
        return kitStsFftFlagErr;
    }
    const int length = 1 << order;
    void* block = kitMalloc_8u((int)sizeof(KitFFTSpec_R_32f));
    Kit32f* realScratch = kitMalloc_32f(length);
    Kit8u* ownBuf = kitMalloc_8u(BufBytes(length));
    if (block == nullptr || realScratch == nullptr || ownBuf == nullptr) {
        kitFree(block);
        kitFree(realScratch);
        kitFree(ownBuf);
        return kitStsMemAllocErr;
    }
    KitFFTSpec_R_32f* s = new (block) KitFFTSpec_R_32f();
    s->order = order;
    s->length = length;
    s->flag = flag;
    s->scale = 1.0f / (Kit32f)length;
    s->realScratch = realScratch;
    s->ownBuf = reinterpret_cast<fftwf_complex*>(ownBuf);
    {
        std::lock_guard<std::mutex> guard(PlannerLock());
        // The planner measures on the scratch buffers; every later call uses new-array execution on buffers of
        // the same alignment.
        s->forward = fftwf_plan_dft_r2c_1d(length, realScratch, AlignedBins(ownBuf), FFTW_MEASURE);
        s->inverse = fftwf_plan_dft_c2r_1d(length, AlignedBins(ownBuf), realScratch, FFTW_MEASURE);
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
    if (spec == nullptr) return kitStsNullPtrErr;
    {
        std::lock_guard<std::mutex> guard(PlannerLock());
        if (spec->forward != nullptr) fftwf_destroy_plan(spec->forward);
        if (spec->inverse != nullptr) fftwf_destroy_plan(spec->inverse);
    }
    spec->magic = 0;
    kitFree(spec->realScratch);
    kitFree(spec->ownBuf);
    kitFree(spec);
    return kitStsNoErr;
}

KitStatus kitFFTGetBufSize_R_32f(const KitFFTSpec_R_32f* spec, int* bufSize)
{
    if (spec == nullptr || bufSize == nullptr) return kitStsNullPtrErr;
    if (spec->magic != kFftMagic) return kitStsContextMatchErr;
    *bufSize = BufBytes(spec->length);
    return kitStsNoErr;
}

KitStatus kitFFTFwd_RToPerm_32f_I(Kit32f* srcDst, const KitFFTSpec_R_32f* spec, Kit8u* buf)
{
    if (srcDst == nullptr || spec == nullptr) return kitStsNullPtrErr;
    if (spec->magic != kFftMagic) return kitStsContextMatchErr;
    const int n = spec->length;
    fftwf_complex* bins = buf != nullptr ? AlignedBins(buf) : AlignedBins(reinterpret_cast<Kit8u*>(spec->ownBuf));
    Kit32f* in = srcDst;
    if (!PlanAligned(srcDst)) {
        kitCopy_32f(srcDst, spec->realScratch, n);
        in = spec->realScratch;
    }
    fftwf_execute_dft_r2c(spec->forward, in, bins);
    const Kit32f* flat = reinterpret_cast<const Kit32f*>(bins);
    if (n == 2) {
        srcDst[0] = flat[0];
        srcDst[1] = flat[2];
    } else {
        srcDst[0] = flat[0];
        srcDst[1] = flat[n];  // real part of bin N/2
        kitCopy_32f(flat + 2, srcDst + 2, n - 2);
    }
    if (spec->flag == kitFFT_DIV_FWD_BY_N) {
        kitMulC_32f_I(spec->scale, srcDst, n);
    }
    return kitStsNoErr;
}

KitStatus kitFFTInv_PermToR_32f_I(Kit32f* srcDst, const KitFFTSpec_R_32f* spec, Kit8u* buf)
{
    if (srcDst == nullptr || spec == nullptr) return kitStsNullPtrErr;
    if (spec->magic != kFftMagic) return kitStsContextMatchErr;
    const int n = spec->length;
    fftwf_complex* bins = buf != nullptr ? AlignedBins(buf) : AlignedBins(reinterpret_cast<Kit8u*>(spec->ownBuf));
    Kit32f* flat = reinterpret_cast<Kit32f*>(bins);
    // The 1/N of a scaled inverse is applied while the spectrum is unpacked, saving a pass over the output.
    const Kit32f scale = spec->flag == kitFFT_DIV_INV_BY_N ? spec->scale : 1.0f;
    flat[0] = srcDst[0] * scale;
    flat[1] = 0.0f;
    flat[n] = srcDst[1] * scale;
    flat[n + 1] = 0.0f;
    if (n > 2) {
        kitMulC_32f(srcDst + 2, scale, flat + 2, n - 2);
    }
    if (PlanAligned(srcDst)) {
        fftwf_execute_dft_c2r(spec->inverse, bins, srcDst);
    } else {
        fftwf_execute_dft_c2r(spec->inverse, bins, spec->realScratch);
        kitCopy_32f(spec->realScratch, srcDst, n);
    }
    return kitStsNoErr;
}
