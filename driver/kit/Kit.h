// The signal-processing kit: vector arithmetic, conversions, filters and FFTs on 32-bit floats, as the driver calls them.
//
// Conventions: every operation returns a KitStatus (0 success, negative error, positive warning); lengths are element
// counts; sources come before destinations, a constant comes after the source it applies to, and _I forms work in
// place. Memory the kit hands out (kitMalloc, the FFT and IIR objects) comes from the driver's pool through the four
// hooks of KitMemoryHooks, aligned to 32 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

typedef float Kit32f;
typedef int16_t Kit16s;
typedef int32_t Kit32s;
typedef uint8_t Kit8u;

enum KitStatus : int
{
    kitStsNoErr = 0,
    kitStsSizeErr = -6,           // a length or count is 0 or negative, or too large
    kitStsNullPtrErr = -8,        // a required pointer is null
    kitStsMemAllocErr = -9,       // the memory hooks gave no memory
    kitStsDivByZeroErr = -10,     // division by a zero constant
    kitStsFftOrderErr = -15,      // FFT order outside 1..16
    kitStsFftFlagErr = -16,       // unknown FFT scaling flag
    kitStsContextMatchErr = -17,  // a state or spec that the kit did not initialise
    kitStsSampleFactorErr = -20,  // up- or down-sampling factor below 1
    kitStsSamplePhaseErr = -21,   // phase outside 0..factor-1
    kitStsFIRLenErr = -22,        // FIR tap count below 1
    kitStsFIRMRFactorErr = -23,   // multirate factor below 1
    kitStsFIRMRPhaseErr = -24,    // multirate phase outside 0..factor-1
    kitStsIIROrderErr = -25,      // IIR order outside 1..8
    kitStsIIRDenomErr = -26,      // IIR denominator tap a0 is zero
    kitStsRoundModeErr = -27,     // unknown rounding mode
};

// Float-to-integer rounding.
enum KitRoundMode
{
    kitRndZero = 0,  // toward zero
    kitRndNear = 1,  // to nearest, ties to even
};

// ---- Memory ------------------------------------------------------------------------------------------------------

// The four routines through which the kit obtains memory; the driver fills the table statically (KitHooks.cpp).
struct KitMemoryHooks
{
    void* (*allocate)(size_t size);
    void* (*allocateZeroed)(size_t count, size_t size);
    void* (*reallocate)(void* block, size_t size);
    void (*free)(void* block);
};
extern const KitMemoryHooks g_kitMemoryHooks;

// A 32-byte aligned block of bytes or floats (null when the hooks fail); kitFree takes null.
Kit8u* kitMalloc_8u(int len);
Kit32f* kitMalloc_32f(int len);
void kitFree(void* block);
// Grows or shrinks a kitMalloc block; the driver's hooks never reallocate, so this reports kitStsMemAllocErr and
// leaves *block as it was.
KitStatus kitRealloc(void** block, int bytes);

// ---- Vector arithmetic ---------------------------------------------------------------------------------------------

KitStatus kitZero_32f(Kit32f* dst, int len);
KitStatus kitSet_32f(Kit32f val, Kit32f* dst, int len);
KitStatus kitCopy_32f(const Kit32f* src, Kit32f* dst, int len);
// dst[i] = src[len - 1 - i]; src and dst must not overlap unless they are equal (then use kitFlip_32f_I).
KitStatus kitFlip_32f(const Kit32f* src, Kit32f* dst, int len);
KitStatus kitFlip_32f_I(Kit32f* srcDst, int len);

KitStatus kitMulC_32f(const Kit32f* src, Kit32f val, Kit32f* dst, int len);
KitStatus kitMulC_32f_I(Kit32f val, Kit32f* srcDst, int len);
KitStatus kitAddC_32f_I(Kit32f val, Kit32f* srcDst, int len);
// srcDst /= val; a zero val is refused with kitStsDivByZeroErr and changes nothing.
KitStatus kitDivC_32f_I(Kit32f val, Kit32f* srcDst, int len);

KitStatus kitAdd_32f(const Kit32f* src1, const Kit32f* src2, Kit32f* dst, int len);
KitStatus kitAdd_32f_I(const Kit32f* src, Kit32f* srcDst, int len);
// dst = src2 - src1 (the second minus the first).
KitStatus kitSub_32f(const Kit32f* src1, const Kit32f* src2, Kit32f* dst, int len);
KitStatus kitMul_32f(const Kit32f* src1, const Kit32f* src2, Kit32f* dst, int len);
KitStatus kitMul_32f_I(const Kit32f* src, Kit32f* srcDst, int len);
// srcDst += src x val.
KitStatus kitAddProductC_32f(const Kit32f* src, Kit32f val, Kit32f* srcDst, int len);

KitStatus kitMax_32f(const Kit32f* src, int len, Kit32f* max);
KitStatus kitMin_32f(const Kit32f* src, int len, Kit32f* min);
KitStatus kitAbs_32f(const Kit32f* src, Kit32f* dst, int len);
KitStatus kitAbs_32f_I(Kit32f* srcDst, int len);

// dst[i] = src1[i] ^ src2[i] (base, exponent), and dst[i] = src[i] ^ val.
KitStatus kitPow_32f(const Kit32f* src1, const Kit32f* src2, Kit32f* dst, int len);
KitStatus kitPowx_32f(const Kit32f* src, Kit32f val, Kit32f* dst, int len);

// ---- Conversions ---------------------------------------------------------------------------------------------------
// scaleFactor s: integer-to-float gives value x 2^-s; float-to-integer gives round(value x 2^-s) saturated to the
// integer's range (so 16-bit PCM is read with s = 15 and written with s = -15). Packed 24-bit samples are 3 bytes,
// little-endian, two's complement.

KitStatus kitConvert_16s32f_Sfs(const Kit16s* src, Kit32f* dst, int len, int scaleFactor);
KitStatus kitConvert_32s32f_Sfs(const Kit32s* src, Kit32f* dst, int len, int scaleFactor);
KitStatus kitConvert_32s32f(const Kit32s* src, Kit32f* dst, int len);
KitStatus kitConvert_24s32f(const Kit8u* src, Kit32f* dst, int len);
KitStatus kitConvert_32f16s_Sfs(const Kit32f* src, Kit16s* dst, int len, KitRoundMode rndMode, int scaleFactor);
KitStatus kitConvert_32f32s_Sfs(const Kit32f* src, Kit32s* dst, int len, KitRoundMode rndMode, int scaleFactor);
// Rounds to nearest (ties to even).
KitStatus kitConvert_32f24s_Sfs(const Kit32f* src, Kit8u* dst, int len, int scaleFactor);

// Interleaved frames (channels values each) from and to one buffer per channel.
KitStatus kitInterleave_32f(const Kit32f* const* src, int channels, int frames, Kit32f* dst);
KitStatus kitDeinterleave_32f(const Kit32f* src, int channels, int frames, Kit32f** dst);

// ---- Sampling ------------------------------------------------------------------------------------------------------
// Up: each source sample becomes factor samples, the sample at position phase and zeros elsewhere (phase 0: the
// sample followed by factor - 1 zeros); *dstLen = srcLen x factor; the phase is the same on return.
// Down: keeps src[phase], src[phase + factor], ...; *dstLen = the number kept; on return *phase is where the next
// kept sample lies in the next call's source, so consecutive calls behave as one long call.
KitStatus kitSampleUp_32f(const Kit32f* src, int srcLen, Kit32f* dst, int* dstLen, int factor, int* phase);
KitStatus kitSampleDown_32f(const Kit32f* src, int srcLen, Kit32f* dst, int* dstLen, int factor, int* phase);

// ---- FIR -----------------------------------------------------------------------------------------------------------
// y[n] = sum over k of taps[k] x x[n - k]. The state lives in caller memory of the size GetStateSize gives (no
// alignment needed); dlyLine, when not null, is the tapsLen - 1 samples before the first input, most recent last.
// Multirate: the input is sampled up by upFactor (sample at upPhase), filtered, and sampled down by downFactor
// (keeping downPhase); kitFIR_32f then runs numIters iterations, each taking downFactor inputs and giving upFactor
// outputs (numIters inputs and outputs for a single-rate state). src and dst may be the same buffer only for a
// single-rate state.
struct KitFIRState_32f;
KitStatus kitFIRGetStateSize_32f(int tapsLen, int* stateSize);
KitStatus kitFIRInit_32f(KitFIRState_32f** state, const Kit32f* taps, int tapsLen, const Kit32f* dlyLine, Kit8u* buf);
KitStatus kitFIRMRGetStateSize_32f(int tapsLen, int upFactor, int downFactor, int* stateSize);
KitStatus kitFIRMRInit_32f(KitFIRState_32f** state, const Kit32f* taps, int tapsLen, int upFactor, int upPhase,
                           int downFactor, int downPhase, const Kit32f* dlyLine, Kit8u* buf);
KitStatus kitFIR_32f(const Kit32f* src, Kit32f* dst, int numIters, KitFIRState_32f* state);
// One sample through a single-rate state.
KitStatus kitFIROne_32f(Kit32f src, Kit32f* dst, KitFIRState_32f* state);
// One sample through a delay line the caller keeps: dlyLine holds 2 x tapsLen floats (each sample written at
// dlyLine[i] and dlyLine[i + tapsLen]), *dlyLineIndex is 0..tapsLen-1 and advances by one per sample.
KitStatus kitFIROne_Direct_32f(Kit32f src, Kit32f* dst, const Kit32f* taps, int tapsLen, Kit32f* dlyLine,
                               int* dlyLineIndex);

// ---- IIR -----------------------------------------------------------------------------------------------------------
// taps: b0..b(order) then a0..a(order), normalised by a0; y[n] = sum b_k x[n-k] - sum over k >= 1 of a_k y[n-k].
// dlyLine, when not null, holds the order values of the filter's internal state (transposed direct form II).
struct KitIIRState_32f;
KitStatus kitIIRInitAlloc_32f(KitIIRState_32f** state, const Kit32f* taps, int order, const Kit32f* dlyLine);
KitStatus kitIIR_32f(const Kit32f* src, Kit32f* dst, int len, KitIIRState_32f* state);
KitStatus kitIIR_32f_I(Kit32f* srcDst, int len, KitIIRState_32f* state);
KitStatus kitIIRFree_32f(KitIIRState_32f* state);

// ---- Real FFT ------------------------------------------------------------------------------------------------------
// Packed (Perm) spectrum of N = 2^order real samples: R0, R(N/2), R1, I1, R2, I2, ..., R(N/2-1), I(N/2-1).
// The flag says which direction is scaled by 1/N. Plans are made at kitFFTInitAlloc_R_32f, under a lock; the
// transforms themselves neither allocate nor lock. buf is a work buffer of kitFFTGetBufSize_R_32f bytes from
// kitMalloc_8u, or null to use the FFT set-up's own (then one set-up serves one caller at a time).
enum KitFFTFlag
{
    kitFFT_NODIV_BY_ANY = 0,
    kitFFT_DIV_FWD_BY_N = 1,
    kitFFT_DIV_INV_BY_N = 2,
};
struct KitFFTSpec_R_32f;
KitStatus kitFFTInitAlloc_R_32f(KitFFTSpec_R_32f** spec, int order, int flag);
KitStatus kitFFTFree_R_32f(KitFFTSpec_R_32f* spec);
KitStatus kitFFTGetBufSize_R_32f(const KitFFTSpec_R_32f* spec, int* bufSize);
KitStatus kitFFTFwd_RToPerm_32f_I(Kit32f* srcDst, const KitFFTSpec_R_32f* spec, Kit8u* buf);
KitStatus kitFFTInv_PermToR_32f_I(Kit32f* srcDst, const KitFFTSpec_R_32f* spec, Kit8u* buf);
// Products of two packed spectra, element by element as complex numbers.
KitStatus kitMulPerm_32f(const Kit32f* src1, const Kit32f* src2, Kit32f* dst, int len);
KitStatus kitMulPerm_32f_I(const Kit32f* src, Kit32f* srcDst, int len);
