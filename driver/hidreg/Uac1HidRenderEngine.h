// CUac1HidRenderEngine: the Audio Class 1.0 render engine of the HID-register devices. Starting a stream writes
// its rate and its kind (PCM or not) into device register 0, and the formats offered follow the endpoint's
// output type.
#pragma once

#include "driver/hidreg/DeviceRegisterWriter.h"
#include "driver/uac1/Uac1RenderEngine.h"

// Register 0: the stream's rate and whether it carries integer PCM.
inline constexpr ULONG kHidStreamRegister = 0;
inline constexpr ULONG kHidRateMask = 0x7000;
inline constexpr ULONG kHidNonPcmMask = 0x0002;

class CUac1HidRenderEngine : public CUac1RenderEngine
{
public:
    CUac1HidRenderEngine(PUNKNOWN outer, ULONG interfaceNumber, ULONG terminalId);

    using CUac1RenderEngine::Init;
    // The HAL is borrowed (it owns the engine); writer is its register face.
    NTSTATUS Init(ULONG capture, PUNKNOWN hal, IDeviceRegisterWriter* writer);

    NTSTATUS SetName(PCWSTR name) override;
    NTSTATUS AllocateTransfers(CyclicClient* client, PULONG startFrame) override;

private:
    // Removes the formats whose sample format is tag (and, with rate non-zero, whose rate is rate) from both
    // format lists, and from the format-to-setting table when withSettings.
    void RemoveFormats(USHORT tag, ULONG rate, bool withSettings);
    // A stereo 16-bit format of tag at rate on setting; the table keeps an earlier entry for it.
    NTSTATUS OfferFormat(USHORT tag, ULONG rate, UCHAR setting);

    IDeviceRegisterWriter* m_writer = nullptr;
};
