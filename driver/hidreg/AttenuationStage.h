// CAttenuationStage: passes, attenuates by 12 dB (x 0.25) or silences an integer-PCM render stream, as the
// polled device status asks.
#pragma once

#include "driver/hidreg/HidPollHistory.h"
#include "driver/hidreg/HidStage.h"

class CAttenuationStage : public CHidStage
{
public:
    explicit CAttenuationStage(PUNKNOWN outer) : CHidStage(outer) {}

    // Written by the poll thread only; Process reads it without a lock and takes it at the next block.
    void SetMode(HidAttenuationMode mode) { InterlockedExchange(&m_mode, static_cast<LONG>(mode)); }
    HidAttenuationMode Mode() const { return static_cast<HidAttenuationMode>(m_mode); }

    NTSTATUS Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames) override;

private:
    volatile LONG m_mode = AttenuationPass;
};
