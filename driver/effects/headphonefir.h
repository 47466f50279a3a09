// HeadphoneFir: renders up to five loudspeaker channels to two ears by uniformly partitioned overlap-save
// convolution (real FFTs of 1024 points, blocks of 512 frames at 44100 Hz): a head response per loudspeaker and
// ear, a room tail per ear fed with the sum of the loudspeakers, then a crosstalk stage or a 255-frame delay.
#pragma once

#include "driver/effects/HeadphoneResponses.h"
#include "driver/host/HostTypes.h"
#include "driver/kit/Kit.h"

class HeadphoneFir
{
public:
    static const int HEADPHONEFIR_N = 512;
    static const int kFftOrder = 10;
    static const int kFftLength = 1 << kFftOrder;
    static const int kSources = 5;  // L, R, C, BL, BR
    static const int kHeadPartitions = 2;
    static const int kMaxTailPartitions = headphone::kMaxTailLength / HEADPHONEFIR_N;
    static const int kHistoryChannels = 6;
    static const int kCrosstalkTaps = headphone::kCrosstalkTaps;
    static const int kFinalBuffer = 768;  // 256 kept frames + one block
    static const int kHeadphoneDelay = kCrosstalkTaps - 1;

    // Builds the FFT description and the buffers, loads room code 1 with angle code 29, no crosstalk stage.
    HeadphoneFir();
    ~HeadphoneFir();
    HeadphoneFir(const HeadphoneFir&) = delete;
    HeadphoneFir& operator=(const HeadphoneFir&) = delete;

    // The FFT description and every buffer exist; otherwise Process passes its blocks through.
    bool IsReady() const { return m_storage != nullptr && m_fft != nullptr; }

    // Clears the input history, both spectra rings, the accumulators and the final stage.
    void Reset();
    // Room type 0, 1, 2 -> room code 3, 2, 1 (anything else 2); an angle code outside the loaded ones becomes 24.
    int SelectRoom(int roomType, int angleCode);
    // Replaces the response spectra (the rings keep their content). 0, with nothing changed, for a room code other
    // than 1..3 or an angle code without a head set.
    int LoadRoom(int roomCode, int angleCode);
    // 5, 10, 15, 20 or 30 degrees: the crosstalk stage of that angle; anything else: no crosstalk stage (the ear
    // signals delayed by 255 frames). The stage's history is cleared on every change.
    int SetCrosstalkAngle(int degrees);
    // outputs[0..1] from inputs (2, 6 or 8 channels in the order L, R, C, LFE, BL, BR, SL, SR), n = 512 frames.
    // With 8 inputs, inputs 4 and 5 are overwritten by the fold of the side pair. Any other count, or an output
    // count other than 2 or a length other than 512, passes the block unchanged (outputs[i] = inputs[i]).
    void Process(float* const* outputs, int outputCount, float* const* inputs, int inputCount, int n);

    int RoomCode() const { return m_roomCode; }
    int AngleCode() const { return m_angleCode; }
    int HeadPartitions() const { return m_headPartitions; }
    int TailPartitions() const { return m_tailPartitions; }
    int CrosstalkAngle() const { return m_crosstalkAngle; }
    int CrosstalkTaps() const { return m_crosstalkTaps; }

    // The tables LoadRoom picks for a room code and angle code: head set, tail set and tail length; false when
    // there are none.
    static bool ChooseTables(int roomCode, int angleCode, int* headSet, int* tailSet, int* tailLength);

private:
    int SetupPartitions(const float* head, int headCount, int headLength, const float* tail, int tailCount,
                        int tailLength);
    void Transform(const float* taps, float* spectrum);
    void FinalStage(float* out0, float* out1);
    float* HeadSpectrum(int response, int partition) const
    {
        return m_headSpectra + (response * kHeadPartitions + partition) * kFftLength;
    }
    float* TailSpectrum(int ear, int partition) const
    {
        return m_tailSpectra + (ear * kMaxTailPartitions + partition) * kFftLength;
    }
    float* InputSpectrum(int source, int slot) const
    {
        return m_inputSpectra + (source * kHeadPartitions + slot) * kFftLength;
    }

    int m_roomCode;
    int m_angleCode;
    int m_headPartitions;
    int m_tailPartitions;
    float* m_headSpectra;  // 10 responses x 2 partitions x 1024
    float* m_tailSpectra;  // 2 ears x 14 partitions x 1024
    int m_crosstalkAngle;
    int m_crosstalkTaps;
    float* m_sumTaps;  // 256
    float* m_differenceTaps;
    float* m_mid;  // 512 each
    float* m_side;
    float* m_final[2];  // per ear, 768: filter output or delay line
    KitFFTSpec_R_32f* m_fft;
    Kit8u* m_fftBuffer;
    KitFIRState_32f* m_sumState;
    KitFIRState_32f* m_differenceState;
    Kit8u* m_firBuffers[2];
    float* m_history;       // 6 channels x 512
    float* m_inputSpectra;  // 5 sources x 2 slots x 1024
    float* m_tailInput;     // 14 slots x 1024
    float* m_accumulators;  // left, right: 1024 each
    float* m_frame;         // 1024: the transform in packed form
    int m_headIndex;
    int m_tailIndex;
    float* m_storage;  // one block holding every float array above
};
