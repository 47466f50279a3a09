// CDspInterleaveSrc: the wave stream's format converter.
#include "driver/filters/DspInterleaveSrc.h"

#include "driver/filters/DspInterleaveSrcTables.h"

namespace {

int RateIndex(ULONG rate)
{
    for (int i = 0; i < kSrcRateCount; ++i)
        if (g_srcRates[i] == rate)
            return i;
    return -1;
}

bool IsSampleTag(USHORT tag)
{
    return tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT;
}

bool IsSampleSize(WORD bits)
{
    return bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

bool CDspInterleaveSrc::Allocate()
{
    if (m_allocated)
        return false;
    m_pSplit = NewDspStage<CSplitStage>();
    if (!m_pSplit || !m_pSplit->Allocate())
        return false;
    m_x2 = NewDspStage<CRateX2Stage>();
    if (!m_x2 || !m_x2->Allocate())
        return false;
    m_x4 = NewDspStage<CRateX4Stage>();
    if (!m_x4 || !m_x4->Allocate())
        return false;
    m_f44To48 = NewDspStage<CRate44To48Stage>();
    if (!m_f44To48 || !m_f44To48->Allocate())
        return false;
    m_workBuffer = ExAllocatePoolWithTag(NonPagedPoolNx, kDspWorkBufferBytes, kDspStageTag);
    if (!m_workBuffer)
        return false;
    m_allocated = true;
    return true;
}

void CDspInterleaveSrc::Reset()
{
    CRateStage* const stages[] = {m_x2, m_x4, m_f44To48, m_pSplit};
    for (CRateStage* stage : stages)
        if (stage)
            stage->Reset();
}

CRateStage* CDspInterleaveSrc::StageFor(SrcStage stage) const
{
    switch (stage) {
    case SrcStage::X2:
        return m_x2;
    case SrcStage::X4:
        return m_x4;
    case SrcStage::F44To48:
        return m_f44To48;
    case SrcStage::None:
        break;
    }
    return nullptr;
}

bool CDspInterleaveSrc::SetFormat(const WAVEFORMATEXTENSIBLE& input, const WAVEFORMATEXTENSIBLE& output)
{
    static const char kWhere[] = "CDspInterleaveSrc::SetFormat";
    if (!IsSampleTag(DspFormatTag(input))) {
        DbgPrint("%s Tag not PCM\n", kWhere);
        return false;
    }
    if (input.Format.nChannels > kMaxSoftwareDspChannels) {
        DbgPrint("%s InFormat.Format.nChannels > MAX_SOFTWARE_DSP_PROCESS_CHANNELS\n", kWhere);
        return false;
    }
    const int inputRate = RateIndex(input.Format.nSamplesPerSec);
    if (inputRate < 0) {
        DbgPrint("%s InFormat.Format.nSamplesPerSec not in List\n", kWhere);
        return false;
    }
    if (!IsSampleSize(input.Format.wBitsPerSample)) {
        DbgPrint("%s InFormat.Format.wBitsPerSample not in List\n", kWhere);
        return false;
    }
    if (!IsSampleTag(DspFormatTag(output))) {
        DbgPrint("%s Output Tag not PCM\n", kWhere);
        return false;
    }
    if (output.Format.nChannels > kMaxSoftwareDspChannels || output.Format.nChannels != input.Format.nChannels) {
        DbgPrint("%s Output OutFormat.Format.nChannels > MAX_SOFTWARE_DSP_PROCESS_CHANNELS\n", kWhere);
        return false;
    }
    const int outputRate = RateIndex(output.Format.nSamplesPerSec);
    if (outputRate < 0) {
        DbgPrint("%s OutFormat.Format.nSamplesPerSec not in List\n", kWhere);
        return false;
    }
    if (!IsSampleSize(output.Format.wBitsPerSample))
        return false;

    m_input = input;
    m_output = output;
    if (!m_pSplit || !m_pSplit->SetFormat(input, output)) {
        DbgPrint("%s m_pSplit->SetFormat False\n", kWhere);
        return false;
    }
    // The directions are set before the Reset, which sets up each rate stage's filters for its direction.
    for (CRateStage*& stage : m_chain)
        stage = nullptr;
    m_chain[0] = m_pSplit;
    ULONG length = 1;
    for (const SrcChainStep& step : g_srcChains[inputRate][outputRate].steps) {
        CRateStage* stage = StageFor(step.stage);
        if (!stage)
            continue;
        stage->SetDirection(step.up);
        m_chain[length++] = stage;
    }
    Reset();
    return true;
}

void CDspInterleaveSrc::Free()
{
    if (m_workBuffer)
        ExFreePoolWithTag(m_workBuffer, kDspStageTag);
    m_workBuffer = nullptr;
    DeleteDspStage(m_pSplit);
    DeleteDspStage(m_f44To48);
    DeleteDspStage(m_x4);
    DeleteDspStage(m_x2);
    for (CRateStage*& stage : m_chain)
        stage = nullptr;
    m_allocated = false;
}
