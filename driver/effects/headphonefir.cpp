// HeadphoneFir: the convolution engine of the headphone virtualiser.
#include "driver/effects/headphonefir.h"

#include "driver/dsp/DspSupport.h"
#include "driver/kit/KitFloat4.h"

#include <new>

namespace {

using kitvec::CFloat4;
using kitvec::Load4Aligned;
using kitvec::Store4Aligned;

const int N = HeadphoneFir::HEADPHONEFIR_N;
const int kBins = HeadphoneFir::kFftLength;

// Side pair folded into the back pair for 8 inputs.
const float kFoldSame = 0.95f;
const float kFoldOther = 0.312f;

const int kHalf = kBins / 2;

// The engine keeps its spectra split: the packed spectrum's even elements (R0, R1, .., R511) then its odd ones
// (R512, I1, .., I511), so the products run over contiguous real and imaginary parts. Element 0 of each half holds
// one of the two real bins, multiplied apart.
void Split(const float* __restrict packed, float* __restrict split)
{
    for (int k = 0; k < kHalf; ++k) {
        split[k] = packed[2 * k];
        split[kHalf + k] = packed[2 * k + 1];
    }
}

void Join(const float* __restrict split, float* __restrict packed)
{
    for (int k = 0; k < kHalf; ++k) {
        packed[2 * k] = split[k];
        packed[2 * k + 1] = split[kHalf + k];
    }
}

// left = the sum over the pairs of aLeft[p] x b[p], right likewise with aRight (split spectra). Pair by pair, both
// ears at once: each input spectrum is read once, every stream runs forward and the sums stay in the first-level
// cache. Every spectrum lies 16-byte aligned (whole spectra in a 32-byte aligned block).
const int kMaxPairs = HeadphoneFir::kSources * HeadphoneFir::kHeadPartitions + HeadphoneFir::kMaxTailPartitions;

void MulAccumulate(const float* const* aLeft, const float* const* aRight, const float* const* b, int pairs,
                   float* __restrict left, float* __restrict right)
{
    float dc[2] = {0.0f, 0.0f}, nyquist[2] = {0.0f, 0.0f};
    for (int p = 0; p < pairs; ++p) {
        const float* xr = b[p];
        const float* xi = xr + kHalf;
        const float* lr = aLeft[p];
        const float* li = lr + kHalf;
        const float* rr = aRight[p];
        const float* ri = rr + kHalf;
        dc[0] += lr[0] * xr[0];
        dc[1] += rr[0] * xr[0];
        nyquist[0] += li[0] * xi[0];
        nyquist[1] += ri[0] * xi[0];
        for (int k = 0; k < kHalf; k += 4) {
            const CFloat4 br = Load4Aligned(xr + k), bi = Load4Aligned(xi + k);
            const CFloat4 ar = Load4Aligned(lr + k), ai = Load4Aligned(li + k);
            const CFloat4 cr = Load4Aligned(rr + k), ci = Load4Aligned(ri + k);
            CFloat4 sum = ar * br - ai * bi;
            Store4Aligned(left + k, p == 0 ? sum : Load4Aligned(left + k) + sum);
            sum = ar * bi + ai * br;
            Store4Aligned(left + kHalf + k, p == 0 ? sum : Load4Aligned(left + kHalf + k) + sum);
            sum = cr * br - ci * bi;
            Store4Aligned(right + k, p == 0 ? sum : Load4Aligned(right + k) + sum);
            sum = cr * bi + ci * br;
            Store4Aligned(right + kHalf + k, p == 0 ? sum : Load4Aligned(right + kHalf + k) + sum);
        }
    }
    left[0] = dc[0];
    right[0] = dc[1];
    left[kHalf] = nyquist[0];
    right[kHalf] = nyquist[1];
}

enum Layout
{
    kHeadSpectraFloats = headphone::kHeadResponses * HeadphoneFir::kHeadPartitions * kBins,
    kTailSpectraFloats = 2 * HeadphoneFir::kMaxTailPartitions * kBins,
    kInputSpectraFloats = HeadphoneFir::kSources * HeadphoneFir::kHeadPartitions * kBins,
    kTailInputFloats = HeadphoneFir::kMaxTailPartitions * kBins,
    kHistoryFloats = HeadphoneFir::kHistoryChannels * N,
    kStorageFloats = kHeadSpectraFloats + kTailSpectraFloats + kInputSpectraFloats + kTailInputFloats + 3 * kBins
        + kHistoryFloats + 2 * HeadphoneFir::kCrosstalkTaps + 2 * N + 2 * HeadphoneFir::kFinalBuffer,
};

// The next floats of the storage block; *p moves past them.
float* Carve(float** p, int floats)
{
    float* at = *p;
    *p += floats;
    return at;
}

}  // namespace

HeadphoneFir::HeadphoneFir()
    : m_roomCode(-1), m_angleCode(-1), m_headPartitions(-1), m_tailPartitions(-1), m_headSpectra(nullptr),
      m_tailSpectra(nullptr), m_crosstalkAngle(-1), m_crosstalkTaps(1), m_sumTaps(nullptr), m_differenceTaps(nullptr),
      m_mid(nullptr), m_side(nullptr), m_final{nullptr, nullptr}, m_fft(nullptr), m_fftBuffer(nullptr),
      m_sumState(nullptr), m_differenceState(nullptr), m_firBuffers{nullptr, nullptr}, m_history(nullptr),
      m_inputSpectra(nullptr), m_tailInput(nullptr), m_accumulators(nullptr), m_frame(nullptr), m_headIndex(0),
      m_tailIndex(0), m_storage(nullptr)
{
    int fftBytes = 0, firBytes = 0;
    if (kitFFTInitAlloc_R_32f(&m_fft, kFftOrder, kitFFT_DIV_INV_BY_N) != kitStsNoErr)
        m_fft = nullptr;
    if (m_fft != nullptr && kitFFTGetBufSize_R_32f(m_fft, &fftBytes) == kitStsNoErr) {
        m_fftBuffer = kitMalloc_8u(fftBytes);
    }
    kitFIRGetStateSize_32f(kCrosstalkTaps, &firBytes);
    m_firBuffers[0] = kitMalloc_8u(firBytes);
    m_firBuffers[1] = kitMalloc_8u(firBytes);
    float* p = kitMalloc_32f(kStorageFloats);
    if (m_fft == nullptr || m_fftBuffer == nullptr || m_firBuffers[0] == nullptr || m_firBuffers[1] == nullptr
        || p == nullptr) {
        kitFree(p);
        return;
    }
    kitZero_32f(p, kStorageFloats);
    m_storage = p;
    m_headSpectra = Carve(&p, kHeadSpectraFloats);
    m_tailSpectra = Carve(&p, kTailSpectraFloats);
    m_inputSpectra = Carve(&p, kInputSpectraFloats);
    m_tailInput = Carve(&p, kTailInputFloats);
    m_accumulators = Carve(&p, 2 * kBins);
    m_frame = Carve(&p, kBins);
    m_history = Carve(&p, kHistoryFloats);
    m_sumTaps = Carve(&p, kCrosstalkTaps);
    m_differenceTaps = Carve(&p, kCrosstalkTaps);
    m_mid = Carve(&p, N);
    m_side = Carve(&p, N);
    m_final[0] = Carve(&p, kFinalBuffer);
    m_final[1] = Carve(&p, kFinalBuffer);

    Reset();
    LoadRoom(1, 29);
    SetCrosstalkAngle(0);
}

HeadphoneFir::~HeadphoneFir()
{
    if (m_fft != nullptr)
        kitFFTFree_R_32f(m_fft);
    kitFree(m_fftBuffer);
    kitFree(m_firBuffers[0]);
    kitFree(m_firBuffers[1]);
    kitFree(m_storage);
}

void HeadphoneFir::Reset()
{
    m_headIndex = 0;
    m_tailIndex = 0;
    if (!IsReady())
        return;
    kitZero_32f(m_history, kHistoryFloats);
    kitZero_32f(m_inputSpectra, kInputSpectraFloats);
    kitZero_32f(m_tailInput, kTailInputFloats);
    kitZero_32f(m_accumulators, 2 * kBins);
    kitZero_32f(m_mid, N);
    kitZero_32f(m_side, N);
    kitZero_32f(m_final[0], kFinalBuffer);
    kitZero_32f(m_final[1], kFinalBuffer);
    if (m_sumState != nullptr) {
        kitFIRInit_32f(&m_sumState, m_sumTaps, kCrosstalkTaps, nullptr, m_firBuffers[0]);
        kitFIRInit_32f(&m_differenceState, m_differenceTaps, kCrosstalkTaps, nullptr, m_firBuffers[1]);
    }
}

int HeadphoneFir::SelectRoom(int roomType, int angleCode)
{
    const int roomCode = roomType == 0 ? 3 : roomType == 2 ? 1 : 2;
    switch (angleCode) {
    case 25:
    case 29:
    case 30:
    case 31:
    case 34:
    case 35:
    case 39:
    case 40:
        break;
    default:
        angleCode = 24;
        break;
    }
    LoadRoom(roomCode, angleCode);
    return 1;
}

bool HeadphoneFir::ChooseTables(int roomCode, int angleCode, int* headSet, int* tailSet, int* tailLength)
{
    if (roomCode < 1 || roomCode > headphone::kRoomCodes)
        return false;
    int angle = -1;
    for (int i = 0; i < headphone::kAngleCodeCount; ++i) {
        if (headphone::kAngleCodes[i] == angleCode)
            angle = i;
    }
    if (angle < 0)
        return false;
    // Angle codes 24..39 (4 of them) share family A, the variant codes 25..40 family B, code 31 family C.
    const int family = angle / 4;
    *headSet = angle * headphone::kRoomCodes + roomCode - 1;
    *tailSet = family * headphone::kRoomCodes + roomCode - 1;
    *tailLength = headphone::kTailLengths[*tailSet];
    return true;
}

int HeadphoneFir::LoadRoom(int roomCode, int angleCode)
{
    DSP_ASSERT(roomCode >= 1 && roomCode <= 3);
    int headSet = 0, tailSet = 0, tailLength = 0;
    if (!ChooseTables(roomCode, angleCode, &headSet, &tailSet, &tailLength))
        return 0;
    m_roomCode = roomCode;
    m_angleCode = angleCode;
    m_headPartitions = -1;
    m_tailPartitions = -1;
    SetupPartitions(g_headphoneHeadSets[headSet], headphone::kHeadResponses, headphone::kHeadTaps,
                    g_headphoneTails + headphone::TailOffset(tailSet), 2, tailLength);
    return 1;
}

void HeadphoneFir::Transform(const float* taps, float* spectrum)
{
    kitCopy_32f(taps, m_frame, N);
    kitZero_32f(m_frame + N, kBins - N);
    kitFFTFwd_RToPerm_32f_I(m_frame, m_fft, m_fftBuffer);
    Split(m_frame, spectrum);
}

int HeadphoneFir::SetupPartitions(const float* head, int headCount, int headLength, const float* tail, int tailCount,
                                  int tailLength)
{
    DSP_ASSERT(headCount == 5 || headCount == 10);
    DSP_ASSERT(headLength % HEADPHONEFIR_N == 0);
    DSP_ASSERT(tailCount == 2);
    DSP_ASSERT(tailLength % HEADPHONEFIR_N == 0);
    // Only the ten-response form is built: five responses would need a sum-and-difference input stage.
    if (!IsReady() || headCount != headphone::kHeadResponses || headLength != kHeadPartitions * N || tailCount != 2
        || tailLength % N != 0 || tailLength / N < 1 || tailLength / N > kMaxTailPartitions) {
        return 0;
    }
    for (int r = 0; r < headCount; ++r) {
        for (int j = 0; j < kHeadPartitions; ++j)
            Transform(head + r * headLength + j * N, HeadSpectrum(r, j));
    }
    const int partitions = tailLength / N;
    for (int ear = 0; ear < 2; ++ear) {
        for (int l = 0; l < partitions; ++l)
            Transform(tail + ear * tailLength + l * N, TailSpectrum(ear, l));
    }
    m_headPartitions = kHeadPartitions;
    m_tailPartitions = partitions;
    return 1;
}

int HeadphoneFir::SetCrosstalkAngle(int degrees)
{
    if (degrees == m_crosstalkAngle)
        return 1;
    m_crosstalkAngle = degrees;
    if (!IsReady())
        return 1;
    int pair = -1;
    for (int i = 0; i < headphone::kCrosstalkAngleCount; ++i) {
        if (headphone::kCrosstalkAngles[i] == degrees)
            pair = i;
    }
    kitZero_32f(m_sumTaps, kCrosstalkTaps);
    kitZero_32f(m_differenceTaps, kCrosstalkTaps);
    if (pair >= 0) {
        const float* direct = g_headphoneCrosstalk[pair][0];
        const float* cross = g_headphoneCrosstalk[pair][1];
        kitAdd_32f(direct, cross, m_sumTaps, kCrosstalkTaps);
        kitSub_32f(cross, direct, m_differenceTaps, kCrosstalkTaps);
        m_crosstalkTaps = kCrosstalkTaps;
    } else {
        m_sumTaps[0] = 1.0f;
        m_differenceTaps[0] = 1.0f;
        m_crosstalkTaps = 1;
    }
    kitFIRInit_32f(&m_sumState, m_sumTaps, kCrosstalkTaps, nullptr, m_firBuffers[0]);
    kitFIRInit_32f(&m_differenceState, m_differenceTaps, kCrosstalkTaps, nullptr, m_firBuffers[1]);
    kitZero_32f(m_final[0], kFinalBuffer);
    kitZero_32f(m_final[1], kFinalBuffer);
    return 1;
}

void HeadphoneFir::Process(float* const* outputs, int outputCount, float* const* inputs, int inputCount, int n)
{
    DSP_ASSERT(outputCount == 2);
    DSP_ASSERT(inputCount == 2 || inputCount == 6 || inputCount == 8);
    DSP_ASSERT(n == HEADPHONEFIR_N);
    DSP_ASSERT(m_roomCode != -1 && m_angleCode != -1);
    DSP_ASSERT(m_crosstalkAngle != -1);
    const bool known = inputCount == 2 || inputCount == 6 || inputCount == 8;
    if (!known || outputCount != 2 || n != N || !IsReady() || m_headPartitions < 1 || m_tailPartitions < 1) {
        // Refused: the block passes unchanged.
        for (int c = 0; c < outputCount && c < inputCount && n > 0; ++c) {
            if (outputs[c] != inputs[c])
                kitCopy_32f(inputs[c], outputs[c], n);
        }
        return;
    }
    const int sources = inputCount == 2 ? 2 : kSources;

    // 1. The tail ring's newest slot: the sum of the sources' spectra of two blocks ago (still in the head slot
    //    about to be overwritten), so the tail starts 1024 frames after the direct sound.
    float* tailSlot = m_tailInput + m_tailIndex * kBins;
    kitCopy_32f(InputSpectrum(0, m_headIndex), tailSlot, kBins);
    for (int s = 1; s < sources; ++s)
        kitAdd_32f_I(InputSpectrum(s, m_headIndex), tailSlot, kBins);

    // 2. Side pair into the back pair.
    if (inputCount == 8) {
        float* bl = inputs[4];
        float* br = inputs[5];
        const float* sl = inputs[6];
        const float* sr = inputs[7];
        for (int i = 0; i < N; ++i) {
            const float l = bl[i], r = br[i];
            bl[i] = kFoldSame * l + kFoldOther * r + sl[i];
            br[i] = kFoldOther * l + kFoldSame * r + sr[i];
        }
    }

    // 3. Newest input spectra from [previous block | current block]; LFE goes into the front pair.
    static const int kSourceInput[kSources] = {0, 1, 2, 4, 5};
    for (int s = 0; s < sources; ++s) {
        const int c = sources == 2 ? s : kSourceInput[s];
        float* frame = m_frame;
        if (sources != 2 && s < 2) {
            kitAdd_32f(m_history + 3 * N, m_history + c * N, frame, N);
            kitAdd_32f(inputs[3], inputs[c], frame + N, N);
        } else {
            kitCopy_32f(m_history + c * N, frame, N);
            kitCopy_32f(inputs[c], frame + N, N);
        }
        kitFFTFwd_RToPerm_32f_I(frame, m_fft, m_fftBuffer);
        Split(frame, InputSpectrum(s, m_headIndex));
    }
    for (int c = 0; c < (sources == 2 ? 2 : kHistoryChannels); ++c)
        kitCopy_32f(inputs[c], m_history + c * N, N);

    // 4. and 5. Head partitions against the newest input slots, tail partitions against the tail ring.
    float* left = m_accumulators;
    float* right = m_accumulators + kBins;
    const float* responses[2][kMaxPairs];
    const float* signals[kMaxPairs];
    int pairs = 0;
    for (int j = 0; j < m_headPartitions; ++j) {
        const int slot = (m_headIndex + j) % m_headPartitions;
        for (int s = 0; s < sources; ++s, ++pairs) {
            signals[pairs] = InputSpectrum(s, slot);
            responses[0][pairs] = HeadSpectrum(2 * s, j);
            responses[1][pairs] = HeadSpectrum(2 * s + 1, j);
        }
    }
    for (int l = 0; l < m_tailPartitions; ++l, ++pairs) {
        signals[pairs] = m_tailInput + ((m_tailIndex + l) % kMaxTailPartitions) * kBins;
        responses[0][pairs] = TailSpectrum(0, l);
        responses[1][pairs] = TailSpectrum(1, l);
    }
    MulAccumulate(responses[0], responses[1], signals, pairs, left, right);

    // 6. The second half of each inverse transform is the block's linear convolution.
    const float* ears[2] = {left, right};
    for (int e = 0; e < 2; ++e) {
        Join(ears[e], m_frame);
        kitFFTInv_PermToR_32f_I(m_frame, m_fft, m_fftBuffer);
        kitMulC_32f(m_frame + N, 2.0f, outputs[e], N);
    }

    // 7. The next block's slots are the oldest ones. The tail ring always turns over all 14 slots, so a room
    //    with a longer tail finds the older blocks in order.
    m_headIndex = (m_headIndex + m_headPartitions - 1) % m_headPartitions;
    m_tailIndex = (m_tailIndex + kMaxTailPartitions - 1) % kMaxTailPartitions;

    FinalStage(outputs[0], outputs[1]);
}

void HeadphoneFir::FinalStage(float* out0, float* out1)
{
    if (m_crosstalkTaps == kCrosstalkTaps) {
        // out0 = direct * L + cross * R, out1 = cross * L + direct * R, through the sum and difference filters.
        kitAdd_32f(out0, out1, m_mid, N);
        kitSub_32f(out1, out0, m_side, N);
        kitFIR_32f(m_mid, m_final[0], N, m_sumState);
        kitFIR_32f(m_side, m_final[1], N, m_differenceState);
        kitAdd_32f(m_final[0], m_final[1], out0, N);
        kitSub_32f(m_final[1], m_final[0], out1, N);
        kitMulC_32f_I(0.5f, out0, N);
        kitMulC_32f_I(0.5f, out1, N);
        return;
    }
    // Without crosstalk filters the ears are delayed by 255 frames: [256 kept frames | block], read from frame 1.
    const int kept = kCrosstalkTaps;
    float* ears[2] = {out0, out1};
    for (int e = 0; e < 2; ++e) {
        float* line = m_final[e];
        kitCopy_32f(ears[e], line + kept, N);
        kitCopy_32f(line + 1, ears[e], N);
        kitCopy_32f(line + N, line, kept);
    }
}
