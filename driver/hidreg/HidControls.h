// The HID-register controls that also act on the render stream: mutes applied in software where the device
// cannot (S/PDIF, a selector input, a mute that never reaches the device), the S/PDIF volume as a gain, and the
// vendor toggle on register 1.
#pragma once

#include "driver/audioclass/UacControls.h"
#include "driver/hidreg/HidRegisterHal.h"

inline constexpr ULONG kHidSpdifOutput = 3;  // the output type / selector input the soft stages act on

// A mute that clears the stream while channel 0 is on and the control's condition holds.
template <class Base>
class CHidSoftMute : public Base, public IDspProcessor
{
public:
    CHidSoftMute(PUNKNOWN outer, ULONG id) : Base(outer, id) {}
    using Base::GetOuterUnknown;
    DECLARE_STD_UNKNOWN()

    NTSTATUS Reserved1() override { return STATUS_NOT_IMPLEMENTED; }
    NTSTATUS Reserved2() override { return STATUS_NOT_IMPLEMENTED; }
    NTSTATUS SetFormat(PWAVEFORMATEXTENSIBLE) override { return STATUS_SUCCESS; }
    NTSTATUS Reset() override { return STATUS_SUCCESS; }
    NTSTATUS Stop() override { return STATUS_SUCCESS; }
    NTSTATUS Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames) override;

protected:
    virtual bool Acts() const { return true; }
};

using CHidToggleMute = CUacKindControl<CUacBooleanControl, ControlKindMute, BooleanFlavour::VendorToggle>;

// A mute that never reaches the device: cached, persisted and applied in the stream.
class CHidMuteControl : public CHidSoftMute<CHidToggleMute>
{
public:
    using CHidSoftMute::CHidSoftMute;
};

// The device mute, applied in the stream as well while S/PDIF is the output.
class CHidMuteLedControl : public CHidSoftMute<CUacMuteControl>
{
public:
    using CHidSoftMute::CHidSoftMute;

protected:
    bool Acts() const override { return m_outputType == kHidSpdifOutput; }
};

// The mute of the S/PDIF record path, applied in the stream while the selector takes input 3.
class CHidMuteControlEx : public CHidSoftMute<CUacMuteControlEx>
{
public:
    using CHidSoftMute::CHidSoftMute;

protected:
    bool Acts() const override { return m_linkMode == kHidSpdifOutput; }
};

// The master volume, applied as a per-channel gain while S/PDIF is the output; channels the unit lacks keep 1.
class CHidVolumeControl : public CUacVolumeControlEx
{
public:
    CHidVolumeControl(PUNKNOWN outer, ULONG id) : CUacVolumeControlEx(outer, id) {}

    NTSTATUS Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames) override;
};

// The vendor toggle of register 1 bits 4-5; the HAL is borrowed (it owns the unit that owns this control).
class CHidVendorToggleControl : public CUacVendorToggleControl
{
public:
    CHidVendorToggleControl(PUNKNOWN outer, ULONG id) : CUacVendorToggleControl(outer, id) {}

    NTSTATUS AttachHal(IUnknown* unit, PDEVICE_OBJECT settingsDevice, IHidRegisterHal* hal);
    NTSTATUS Set(ULONG channel, UCHAR value) override;

private:
    IHidRegisterHal* m_registers = nullptr;
};
