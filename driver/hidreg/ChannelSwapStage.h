// CChannelSwapStage: the HID-register chips wire surround channels 4/5 and 6/7 the other way round, so an
// 8-channel planar PCM block has those channel pointers exchanged before the engine interleaves it.
#pragma once

#include "driver/hidreg/HidStage.h"

class CChannelSwapStage : public CHidStage
{
public:
    explicit CChannelSwapStage(PUNKNOWN outer) : CHidStage(outer) {}

    NTSTATUS Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames) override;
};
