#include "driver/uac1/Uac1Hal.h"

#include "driver/audioclass/UacEntity.h"
#include "driver/host/usb/UsbdLib.h"
#include "driver/uac1/Uac1CaptureEngine.h"
#include "driver/uac1/Uac1Entities.h"
#include "driver/uac1/Uac1RenderEngine.h"

namespace {

const ULONG kUrbTag = ' BRU';  // "URB "
const USHORT kEnglishUs = 0x0409;

// Reads the chip string, index 0x50 else 0x32, into a zero-filled buffer; received 0 when neither came.
NTSTATUS ReadChipString(IUsbDevice* usb, PUCHAR buffer, PULONG received)
{
    *received = 0;
    CPoolBuffer<struct _URB_CONTROL_DESCRIPTOR_REQUEST> request;
    if (!request.Allocate(NonPagedPoolNx, 1, kChipTempTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    auto* urb = reinterpret_cast<PURB>(request.Get());
    NTSTATUS status = STATUS_UNSUCCESSFUL;
    for (UCHAR index : {kChipStringIndex, kChipStringFallbackIndex}) {
        RtlZeroMemory(buffer, kChipStringBytes);
        RtlZeroMemory(urb, sizeof(_URB_CONTROL_DESCRIPTOR_REQUEST));
        UsbBuildGetDescriptorRequest(urb, sizeof(_URB_CONTROL_DESCRIPTOR_REQUEST), USB_STRING_DESCRIPTOR_TYPE, index,
                                     kEnglishUs, buffer, nullptr, kChipStringBytes, nullptr);
        status = usb->SubmitUrb(urb);
        if (NT_SUCCESS(status)) {
            ULONG length = urb->UrbControlDescriptorRequest.TransferBufferLength;
            *received = length < kChipStringBytes ? length : kChipStringBytes;
            break;
        }
    }
    return status;
}

}  // namespace

NTSTATUS CreateUac1Hal(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId)
{
    return CreateUacHal<CUac1Hal>(hal, outer, vendorId, productId, kUac1HalTag);
}

void RegisterUac1Hal()
{
    SetHalFactory(HalClass::Uac1, CreateUac1Hal);
}

CUac1Hal::CUac1Hal(PUNKNOWN outer, USHORT vendorId, USHORT productId) : CUacHal(outer, vendorId, productId, kUac1HalTag)
{}

CUac1Hal::~CUac1Hal()
{
    Stop();
}

NTSTATUS CUac1Hal::ParseControlDescriptors(PUCHAR descriptor, ULONG length)
{
    return ParseUac1ControlDescriptors(this, descriptor, length);
}

NTSTATUS CUac1Hal::ParseStreamingInterface(PUSB_CONFIGURATION_DESCRIPTOR configuration,
                                           PUSB_INTERFACE_DESCRIPTOR descriptor, ULONG length)
{
    return ParseUac1StreamingInterfaces(this, this, configuration, descriptor, length);
}

NTSTATUS CUac1Hal::ReadRegister(IUsbDevice* usb, UCHAR request, USHORT value, PUCHAR byte)
{
    *byte = 0;
    CPoolBuffer<struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST> block;
    if (!block.AllocateZeroed(NonPagedPoolNx, 1, kChipTempTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    auto* urb = reinterpret_cast<PURB>(block.Get());
    UsbBuildVendorRequest(urb, URB_FUNCTION_VENDOR_OTHER, sizeof(_URB_CONTROL_VENDOR_OR_CLASS_REQUEST),
                          USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK, 0, request, value, 0, byte, nullptr, 1,
                          nullptr);
    return usb->SubmitUrb(urb);
}

NTSTATUS CUac1Hal::IdentifyChip(IUsbDevice* usb)
{
    CPoolBuffer<UCHAR> chipString;
    if (!chipString.Allocate(NonPagedPoolNx, kChipStringBytes, kChipTempTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    PUCHAR buffer = chipString.Get();
    ULONG received = 0;
    NTSTATUS status = ReadChipString(usb, buffer, &received);
    m_chip = {};
    RtlZeroMemory(&m_endpointRecord, sizeof(m_endpointRecord));
    if (!NT_SUCCESS(status)) {
        if (status != STATUS_INSUFFICIENT_RESOURCES && chip::IdentifyWithoutString(m_vendorId, m_productId, &m_chip))
            status = STATUS_SUCCESS;
    } else if (ChipStringIs(buffer, received, 1, "7348")) {
        UCHAR value = 0;
        status = ReadRegister(usb, 0x02, 0x0051, &value);
        if (status == STATUS_INSUFFICIENT_RESOURCES)
            status = STATUS_SUCCESS;  // the byte counts as 0
        if (NT_SUCCESS(status))
            chip::IdentifyRegisterChip(value, m_vendorId, m_productId, &m_chip);
    } else if (ChipStringIs(buffer, received, 1, "RSA130")) {
        UCHAR a = 0, b = 0;
        status = ReadRegister(usb, 0x00, 0x001A, &a);
        if (NT_SUCCESS(status))
            status = ReadRegister(usb, 0x00, 0x0020, &b);
        if (NT_SUCCESS(status))
            status = chip::IdentifyRsaChip(a, b, &m_chip);
    }
    chipString.Reset();
    m_endpointRecord.FeatureMask = m_chip.featureMask;
    m_endpointRecord.DeviceValue = m_chip.value4;
    m_endpointRecord.Flags = m_chip.endpointFlags;
    return status;
}

NTSTATUS CUac1Hal::BuildDevice()
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsb(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    status = IdentifyChip(usb.Get());
    if (NT_SUCCESS(status))
        status = ParseConfiguration(usb.Get());
    return status;
}

NTSTATUS CUac1Hal::GetDeviceInfo(ULONG isCapture, ULONG endpointType, EndpointRecord* record)
{
    if (!record)
        return STATUS_UNSUCCESSFUL;
    chip::FillDeviceInfo(m_chip, m_vendorId, m_productId, isCapture == 1, endpointType, record);
    return STATUS_SUCCESS;
}

NTSTATUS CUac1Hal::CreateEngine(bool capture, UCHAR interfaceNumber, ULONG controlId, CCyclicStreamEngine** engine)
{
    *engine = nullptr;
    CUac1RenderEngine* made = capture
        ? new (NonPagedPoolNx, kUac1HalTag) CUac1CaptureEngine(nullptr, interfaceNumber, controlId)
        : new (NonPagedPoolNx, kUac1HalTag) CUac1RenderEngine(nullptr, interfaceNumber, controlId);
    if (!made)
        return STATUS_INSUFFICIENT_RESOURCES;
    made->AddRef();
    *engine = made;
    return STATUS_SUCCESS;
}

// ---- the status interrupt

NTSTATUS CUac1Hal::NotifyEntityChange(ULONG id)
{
    IAudioObject* entity = nullptr;
    NTSTATUS status = FindEntity(id, &entity);
    if (!NT_SUCCESS(status))
        return status;
    ULONG kind = entity->GetKind();
    ULONG pinControl = 0;
    status = AsEntity(entity)->GetPinControlId(0, 0, &pinControl);
    if (!NT_SUCCESS(status))
        return status;
    if (kind == EntityKindInputTerminal || kind == EntityKindOutputTerminal) {
        InstallEngines();
        return STATUS_SUCCESS;
    }
    ULONG controls = 0;
    AsEntity(entity)->GetControlCount(&controls);
    for (ULONG c = 0; c < controls; ++c) {
        IAudioObject* control = nullptr;
        if (!NT_SUCCESS(AsEntity(entity)->GetControl(c, &control)) || !control)
            continue;
        control->SaveState();
        NotifyControlChange(m_callbackObject, control->GetId());
    }
    return STATUS_SUCCESS;
}

NTSTATUS CUac1Hal::Start()
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsb(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    if (!m_statusThread) {
        status = FindStatusPipes(usb.Get());
        if (NT_SUCCESS(status) && m_statusPipe != kNoStatusPipe)
            status = StartStatusThread(kStatusThreadPriority);
    }
    usb.Reset();
    if (!NT_SUCCESS(status))
        return status;
    return CAudioHal::Start();
}

// The status pipe is the first IN interrupt pipe of 2-byte packets.
bool CUac1Hal::PickStatusPipes(const USBD_INTERFACE_INFORMATION& info)
{
    for (ULONG p = 0; p < info.NumberOfPipes; ++p) {
        const USBD_PIPE_INFORMATION& pipe = info.Pipes[p];
        if ((pipe.EndpointAddress & kEndpointDirectionIn) && pipe.PipeType == UsbdPipeTypeInterrupt
            && pipe.MaximumPacketSize == kStatusPacketBytes) {
            m_statusPipe = static_cast<UCHAR>(p);
            return true;
        }
    }
    return false;
}

NTSTATUS CUac1Hal::Stop()
{
    PAGED_CODE();
    NTSTATUS status = CAudioHal::Stop();
    if (NT_SUCCESS(status) && m_statusPipe != kNoStatusPipe)
        StopStatusThread();
    return STATUS_SUCCESS;
}

void CUac1Hal::StatusLoop()
{
    CRef<IUsbDevice> usb;
    if (!NT_SUCCESS(QueryUsb(usb.Out())))
        return;
    CStatusTransfer transfer;
    if (!transfer.Allocate(usb.Get(), kUac1HalTag))
        return;
    USBD_PIPE_HANDLE pipe = StatusInterface()->Pipes[m_statusPipe].PipeHandle;
    UCHAR status[kStatusPacketBytes] = {};
    if (!NT_SUCCESS(transfer.Submit(pipe, status, sizeof(status))))
        return;
    ULONG count = GetEntityCount();
    for (ULONG i = 0; i < count; ++i) {
        IAudioObject* entity = nullptr;
        if (NT_SUCCESS(GetEntity(i, &entity)))
            NotifyEntityChange(entity->GetId());
    }
    PVOID events[2] = {transfer.Done(), &m_stopEvent};
    for (;;) {
        NTSTATUS woke = KeWaitForMultipleObjects(2, events, WaitAny, Executive, KernelMode, FALSE, nullptr, nullptr);
        if (woke == STATUS_WAIT_0) {
            if (!NT_SUCCESS(transfer.Irp()->IoStatus.Status))
                break;
            if ((status[0] & 0x0F) == 0)
                NotifyEntityChange(status[1]);
            if (!NT_SUCCESS(transfer.Submit(pipe, status, sizeof(status))))
                break;
        } else {
            transfer.Abort(pipe);
            break;
        }
    }
    KeWaitForSingleObject(transfer.Done(), Executive, KernelMode, FALSE, nullptr);
}

// ---- the Audio Class 1.0 format reader

CDescriptorWalker::MinimumLengthFunction CUac1Hal::GetClassMinimum()
{
    return uac1::ClassMinimum;
}

void CUac1Hal::ReadGeneral(const UCHAR* descriptor, UacStreamGeneral* general)
{
    uac1::ReadGeneral(descriptor, general);
}

NTSTATUS CUac1Hal::AddFormats(CCyclicStreamEngine* engine, const UCHAR* descriptor, const UacStreamGeneral& general,
                              UCHAR setting, const USB_ENDPOINT_DESCRIPTOR* endpoint)
{
    return uac1::AddFormats(engine, descriptor, general, setting, endpoint);
}
