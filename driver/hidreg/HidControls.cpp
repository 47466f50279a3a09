// The HID-register controls' stream stages and the vendor toggle.
#include "driver/hidreg/HidControls.h"

#include "driver/kit/Kit.h"

namespace {

constexpr ULONG kMaxPlanes = 8;
constexpr ULONG kToggleRegister = 1;
constexpr ULONG kToggleMask = 0x30;

USHORT FormatCode(const WAVEFORMATEXTENSIBLE* format)
{
    const USHORT tag = format->Format.wFormatTag;
    return tag == WAVE_FORMAT_EXTENSIBLE ? static_cast<USHORT>(format->SubFormat.Data1 & 0xFFFF) : tag;
}

}  // namespace

template <class Base>
NTSTATUS CHidSoftMute<Base>::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IDspProcessor))
        return AnswerQuery(static_cast<IDspProcessor*>(this), object);
    return Base::NonDelegatingQueryInterface(iid, object);
}

template <class Base>
NTSTATUS CHidSoftMute<Base>::Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames)
{
    if (!format || !data || !this->m_values || this->m_values[0] == 0 || !Acts())
        return STATUS_SUCCESS;
    if (FormatCode(format) == WAVE_FORMAT_PCM) {
        auto** planes = static_cast<Kit32f**>(data);
        const ULONG count = format->Format.nChannels < kMaxPlanes ? format->Format.nChannels : kMaxPlanes;
        for (ULONG c = 0; c < count; ++c)
            if (planes[c])
                kitZero_32f(planes[c], static_cast<int>(frames));
    } else {
        RtlZeroMemory(data, static_cast<SIZE_T>(frames) * format->Format.nBlockAlign);
    }
    return STATUS_SUCCESS;
}

template class CHidSoftMute<CHidToggleMute>;
template class CHidSoftMute<CUacMuteControl>;
template class CHidSoftMute<CUacMuteControlEx>;

NTSTATUS CHidVolumeControl::Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames)
{
    if (!format || !data || m_outputType != kHidSpdifOutput || !m_gains || FormatCode(format) != WAVE_FORMAT_PCM)
        return STATUS_SUCCESS;
    ULONG channels = format->Format.nChannels;
    if (channels > m_channelCount)
        channels = m_channelCount;
    if (channels > kMaxPlanes)
        channels = kMaxPlanes;
    auto** planes = static_cast<Kit32f**>(data);
    for (ULONG c = 0; c < channels; ++c)
        if (planes[c])
            kitMulC_32f_I(m_gains[c], planes[c], static_cast<int>(frames));
    return STATUS_SUCCESS;
}

NTSTATUS CHidVendorToggleControl::AttachHal(IUnknown* unit, PDEVICE_OBJECT settingsDevice, IHidRegisterHal* hal)
{
    PAGED_CODE();
    const NTSTATUS status = AttachStoredValue(unit, settingsDevice);
    if (NT_SUCCESS(status))
        m_registers = hal;
    return status;
}

NTSTATUS CHidVendorToggleControl::Set(ULONG channel, UCHAR value)
{
    PAGED_CODE();
    if (!m_registers || channel != 0)
        return STATUS_INVALID_PARAMETER;
    const NTSTATUS status = m_registers->WriteDeviceRegister(kToggleRegister, value ? 0x10 : 0x30, kToggleMask);
    if (!NT_SUCCESS(status))
        return status;
    return CUacVendorToggleControl::Set(channel, value);
}
