// AudioApp: the headphone virtualiser's block frame. It gathers the stream's blocks of any length into blocks of
// L frames, converts them to 512 frames at 44100 Hz for HeadphoneFir, and back to L frames at the stream rate;
// the output lags the input by L frames plus the converters' and the engine's delays.
#pragma once

#include "driver/effects/SRC.h"
#include "driver/effects/headphonefir.h"
#include "driver/host/HostTypes.h"

class AudioApp
{
public:
    static const int kMaxChannels = 8;
    static const int kProcessingBlock = HeadphoneFir::HEADPHONEFIR_N;
    static const ULONG kProcessingRate = 44100;
    static const int kMaxBlockLength = 1024;  // L at factor 2 above the processing rate
    static const ULONG kPoolTag = 'PHVO';     // "OVHP"
    static const float kDenormalOffset;       // 1e-10, added to every input sample (times the gain)

    // Allocated zeroed from non-paged pool; null when the pool has no memory.
    static void* operator new(size_t bytes) noexcept;
    static void operator delete(void* block);

    // Allocates every buffer and converter for the largest case (8 channels, L = 1024), then
    // SetFormat(44100, 6, 2, 512).
    AudioApp();
    virtual ~AudioApp();
    AudioApp(const AudioApp&) = delete;
    AudioApp& operator=(const AudioApp&) = delete;

    // Every buffer, converter and the engine exist; otherwise Process gives the fallback down-mix.
    bool IsReady() const { return m_ready != 0; }

    // Reconfigures for a stream rate and channel counts (at most 8 each) without allocating: the rate set-up, the
    // converters' states, the buffers and the engine's history are cleared. A rate whose factor has no converter
    // coefficients (at least 3 x or at most 1/3 of 44100 Hz), or 0, passes through unconverted. Returns 1.
    int SetFormat(ULONG streamRate, int inputChannels, int outputChannels, int blockParameter);
    // frames of every channel, any length; the tables may be the same (inputs are taken before outputs are
    // written). Counts above 8 are cut to 8.
    void Process(float* const* outputs, int outputCount, float* const* inputs, int inputCount, ULONG frames);

    // outputs from inputs without the virtualiser: 1 input copied to output 0; 2 inputs copied channel by channel;
    // more inputs to 2 outputs: the down-mix below, scaled by 1 / divisor (a divisor of 0 or less counts as 1);
    // otherwise output i = input i and outputs beyond the inputs zeroed. The tables may be the same.
    static void MapChannels(float* const* outputs, int outputCount, float* const* inputs, int inputCount, ULONG frames,
                            float divisor);

    HeadphoneFir& Fir() { return m_fir; }
    int BlockLength() const { return m_blockLength; }
    LONG Direction() const { return m_direction; }
    LONG Factor() const { return m_factor; }
    ULONG StreamRate() const { return m_streamRate; }

protected:
    // Called once per full block with kProcessingBlock frames per channel at the processing rate: the engine.
    virtual void ProcessBlock(float* const* outputs, int outputCount, float* const* inputs, int inputCount, int n);
    // Called at every format set-up: clears the engine.
    virtual void ResetProcessor();

private:
    void ConvertBlock();

    ULONG m_streamRate;
    int m_blockLength;  // L
    ULONG m_processingRate;
    int m_processingBlock;
    int m_inputChannels;
    int m_outputChannels;
    float m_gain;
    int m_fill;  // frames of the current block taken, 0..L-1
    float* m_streamIn[kMaxChannels];
    float* m_streamOut[kMaxChannels];
    SRC* m_converters[kMaxChannels];
    float* m_processIn[kMaxChannels];
    float* m_processOut[kMaxChannels];
    LONG m_linearPhase;
    LONG m_direction;
    LONG m_factor;
    LONG m_delayCompensation;  // never set: no operation asks for the compensated output
    LONG m_delay;
    LONG m_extraDelay;
    int m_blockInputs;  // channel counts of the call that completes a block
    int m_blockOutputs;
    LONG m_ready;
    HeadphoneFir m_fir;
};
