// CUac1DspHal: device information, the effects parser and the render streams of the effects chip.
#include "driver/effects/Uac1DspHal.h"

#include "driver/effects/DspFeatureUnit.h"
#include "driver/effects/DspRenderEngine.h"
#include "driver/uac1/Uac1CaptureEngine.h"
#include "driver/uac1/Uac1Entities.h"

namespace {

const Uac1ClassChoice kDspClasses[] = {
    {2, 0, 0, 0, BuildUac1Entity<CUac1InputTerminal>}, {3, 0, 0, 0, BuildUac1Entity<CUac1OutputTerminal>},
    {4, 0, 0, 0, BuildUac1Entity<CUac1MixerUnit>},     {5, 0, 0, 0, BuildUac1Entity<CUac1SelectorUnit>},
    {6, 0, 0, 0, BuildUac1Entity<CDspFeatureUnit>},
};

// The device information by device; the last row (0, 0) is every other device.
struct DspDeviceRow
{
    USHORT idVendor;
    USHORT idProduct;
    ULONG featureMask;
    ULONG endpointFlags;
};
const DspDeviceRow kDspDevices[] = {
    {0x17EF, 0x6073, 0x3E0084, 0x41},
    {20483, 0x264A, 0x3E0084, 0x00},
    {0, 0, 0x3E1084, 0x40},
};

const ULONG kEightChannelMask = 0x63F;

// Every render record is an 8-channel stream of the descriptor's sample size; the engine folds it to stereo.
void EightChannels(WAVEFORMATEXTENSIBLE* format)
{
    const USHORT sampleBytes = static_cast<USHORT>(format->Format.nBlockAlign / format->Format.nChannels);
    format->Format.nChannels = 8;
    format->Format.nBlockAlign = static_cast<USHORT>(8 * sampleBytes);
    format->Format.nAvgBytesPerSec = format->Format.nSamplesPerSec * format->Format.nBlockAlign;
    format->dwChannelMask = kEightChannelMask;
}

}  // namespace

const Uac1Family kUac1DspFamily = {kUac1EntityTag, kDspClasses, ARRAYSIZE(kDspClasses), nullptr, 0, nullptr, 0};

NTSTATUS CreateUac1DspHal(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId)
{
    *hal = nullptr;
    auto* object = new (NonPagedPoolNx, kUac1DspHalTag) CUac1DspHal(outer, vendorId, productId);
    if (!object)
        return STATUS_INSUFFICIENT_RESOURCES;
    object->NonDelegatingAddRef();
    *hal = object->NonDelegatingUnknown();
    return STATUS_SUCCESS;
}

NTSTATUS CUac1DspHal::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    // The device object keeps no streaming face of this HAL; its own operations stay in use inside.
    if (IsEqualGUID(iid, IID_IUsbStreamingHal) || IsEqualGUID(iid, IID_IEndpointReinstall)) {
        *object = nullptr;
        return STATUS_INVALID_PARAMETER;
    }
    return CAudioHal::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CUac1DspHal::ParseControlDescriptors(PUCHAR descriptor, ULONG length)
{
    return ParseUac1Family(kUac1DspFamily, this, descriptor, length);
}

NTSTATUS CUac1DspHal::BuildDevice()
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsb(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    const DspDeviceRow* row = kDspDevices;
    while ((row->idVendor || row->idProduct) && (row->idVendor != m_vendorId || row->idProduct != m_productId))
        ++row;
    m_chip = {row->featureMask, 0, row->endpointFlags};
    m_endpointRecord = {};
    m_endpointRecord.FeatureMask = m_chip.featureMask;
    m_endpointRecord.Flags = m_chip.endpointFlags;
    return ParseConfiguration(usb.Get());
}

NTSTATUS CUac1DspHal::CreateEngine(bool capture, UCHAR interfaceNumber, ULONG controlId, CCyclicStreamEngine** engine)
{
    *engine = nullptr;
    CUac1RenderEngine* made = nullptr;
    if (capture)
        made = new (NonPagedPoolNx, kUac1EntityTag) CUac1CaptureEngine(nullptr, interfaceNumber, controlId);
    else
        made = new (NonPagedPoolNx, kUac1EntityTag) CDspRenderEngine(nullptr, interfaceNumber, controlId);
    if (!made)
        return STATUS_INSUFFICIENT_RESOURCES;
    made->AddRef();
    *engine = made;
    return STATUS_SUCCESS;
}

NTSTATUS CUac1DspHal::AddFormats(CCyclicStreamEngine* engine, const UCHAR* descriptor, const UacStreamGeneral& general,
                                 UCHAR setting, const USB_ENDPOINT_DESCRIPTOR* endpoint)
{
    return uac1::AddFormats(engine, descriptor, general, setting, endpoint,
                            engine->IsCapture() ? nullptr : EightChannels);
}
