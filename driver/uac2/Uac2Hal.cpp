#include "driver/uac2/Uac2Hal.h"

#include "driver/audioclass/UacEntity.h"
#include "driver/core/Settings.h"
#include "driver/uac1/Uac1StreamingParser.h"
#include "driver/uac2/Uac2Engines.h"
#include "driver/uac2/Uac2Entities.h"

namespace {

const UCHAR kCsInterface = 0x24;
const UCHAR kAsGeneral = 1;
const UCHAR kFormatType = 2;
const UCHAR kConnectorControl = 2;  // the terminals' connector control selector
const UCHAR kCurAttribute = 1;
const ULONG kNoControl = 0xFFFFFFFF;  // no control id written
const ULONG kFormatPcm = 1u << 0;
const ULONG kFormatWmaPro = 1u << 12;  // type III: IEC 61937 WMA Pro
const ULONG kFormatDsd = (1u << 31) | (1u << 15);

ULONG Le32(const UCHAR* bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<ULONG>(bytes[3]) << 24);
}

}  // namespace

NTSTATUS CreateUac2Hal(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId)
{
    return CreateUacHal<CUac2Hal>(hal, outer, vendorId, productId, kUac2EntityTag);
}

void RegisterUac2Hal()
{
    SetHalFactory(HalClass::Uac2, CreateUac2Hal);
}

CUac2Hal::CUac2Hal(PUNKNOWN outer, USHORT vendorId, USHORT productId)
    : CUacHal(outer, vendorId, productId, kUac2EntityTag)
{}

CUac2Hal::~CUac2Hal()
{
    Stop();
}

NTSTATUS CUac2Hal::ParseControlDescriptors(PUCHAR descriptor, ULONG length)
{
    return ParseUac2ControlDescriptors(this, descriptor, length);
}

NTSTATUS CUac2Hal::ParseStreamingInterface(PUSB_CONFIGURATION_DESCRIPTOR configuration,
                                           PUSB_INTERFACE_DESCRIPTOR descriptor, ULONG length)
{
    return ParseUac1StreamingInterfaces(this, this, configuration, descriptor, length);
}

// No identification: the feature mask and the endpoint flags stay as they are.
NTSTATUS CUac2Hal::BuildDevice()
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsb(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    return ParseConfiguration(usb.Get());
}

NTSTATUS CUac2Hal::GetDeviceInfo(ULONG isCapture, ULONG endpointType, EndpointRecord* record)
{
    if (!record)
        return STATUS_UNSUCCESSFUL;
    uac2::FillDeviceInfo(m_vendorId, m_productId, isCapture == 1, endpointType, m_endpointRecord.FeatureMask,
                         m_endpointRecord.Flags, GetStreamEngineCount(), record);
    return STATUS_SUCCESS;
}

void CUac2Hal::BeforeReinstall()
{
    PAGED_CODE();
    ULONG milliseconds = 0;
    if (!NT_SUCCESS(AccessBinarySetting(m_deviceObject, SettingRead, &milliseconds, sizeof(milliseconds),
                                        L"UpdateMiniportDelay"))
        || milliseconds == 0)
        return;
    if (milliseconds > kMaxMiniportDelayMs)
        milliseconds = kMaxMiniportDelayMs;
    LARGE_INTEGER interval;
    interval.QuadPart = -10000LL * milliseconds;  // relative, 100 ns units
    KeDelayExecutionThread(KernelMode, FALSE, &interval);
}

// ---- the streaming parse

NTSTATUS CUac2Hal::CreateEngine(bool capture, UCHAR interfaceNumber, ULONG controlId, CCyclicStreamEngine** engine)
{
    *engine = nullptr;
    // The terminal whose exit the engine streams, and the exit control of its clock source.
    IAudioObject* terminal = nullptr;
    for (ULONG i = 0; i < GetEntityCount() && !terminal; ++i) {
        IAudioObject* entity = nullptr;
        ULONG exitId = 0;
        if (NT_SUCCESS(GetEntity(i, &entity))
            && (entity->GetKind() == EntityKindInputTerminal || entity->GetKind() == EntityKindOutputTerminal)
            && NT_SUCCESS(AsEntity(entity)->GetOutputControlId(&exitId)) && exitId == controlId)
            terminal = entity;
    }
    if (!terminal)
        return STATUS_INVALID_PARAMETER;
    CRef<IClockedTerminal> clocked;
    NTSTATUS status = QueryFace(terminal, IID_IClockedTerminal, clocked);
    ULONG clockEntityId = 0;
    if (NT_SUCCESS(status))
        status = clocked->GetClockSourceId(&clockEntityId);
    IAudioObject* clock = nullptr;
    if (NT_SUCCESS(status))
        status = FindEntity(clockEntityId, &clock);
    ULONG clockId = 0;
    if (NT_SUCCESS(status))
        status = AsEntity(clock)->GetOutputControlId(&clockId);
    if (!NT_SUCCESS(status))
        return status;
    CCyclicStreamEngine* made = nullptr;
    if (capture)
        made = new (NonPagedPoolNx, kUac2EntityTag) CUac2CaptureEngine(nullptr, interfaceNumber, controlId, clockId);
    else
        made = new (NonPagedPoolNx, kUac2EntityTag) CUac2RenderEngine(nullptr, interfaceNumber, controlId, clockId);
    if (!made)
        return STATUS_INSUFFICIENT_RESOURCES;
    made->AddRef();
    *engine = made;
    return STATUS_SUCCESS;
}

NTSTATUS CUac2Hal::AddSoftControls(CCyclicStreamEngine* engine, ULONG pathControls)
{
    if (engine->IsCapture() && pathControls != 2) {
        for (ULONG i = 0; i < engine->GetTerminalCount(); ++i) {
            IAudioObject* control = nullptr;
            CRef<ISumControl> sum;
            if (NT_SUCCESS(engine->GetTerminal(i, &control)) && control && control->GetKind() == ControlKindSum
                && NT_SUCCESS(QueryFace(control, IID_ISumControl, sum)))
                sum->SetBypass(TRUE);
        }
    }
    return CUacHal::AddSoftControls(engine, pathControls);
}

CDescriptorWalker::MinimumLengthFunction CUac2Hal::GetClassMinimum()
{
    return uac2::StreamingClassMinimum;
}

void CUac2Hal::ReadGeneral(const UCHAR* descriptor, UacStreamGeneral* general)
{
    general->TerminalLink = descriptor[3];
    general->FormatType = descriptor[5];
    general->Formats = Le32(descriptor + 6);
    general->Channels = descriptor[10];
    general->ChannelConfig = Le32(descriptor + 11);
}

NTSTATUS CUac2Hal::AddFormats(CCyclicStreamEngine* engine, const UCHAR* descriptor, const UacStreamGeneral& general,
                              UCHAR setting, const USB_ENDPOINT_DESCRIPTOR* endpoint)
{
    const UCHAR type = general.FormatType;
    if (type != 1 && type != 3)
        return STATUS_INVALID_PARAMETER;
    const UCHAR subslot = descriptor[4];
    const bool capture = engine->IsCapture() != 0;
    // The HAL made its engines: the capture flag tells the class.
    const ULONG clockId = capture ? static_cast<CUac2CaptureEngine*>(engine)->ClockId()
                                  : static_cast<CUac2RenderEngine*>(engine)->ClockId();
    IAudioObject* clockObject = nullptr;
    NTSTATUS status = FindAudioObject(clockId, &clockObject);
    CRef<IClockSource> clock;
    if (NT_SUCCESS(status))
        status = QueryFace(clockObject, IID_IClockSource, clock);
    ULONG count = 0;
    if (NT_SUCCESS(status))
        status = clock->GetRateCount(&count);
    if (!NT_SUCCESS(status) || count == 0)
        return status;
    CPoolBuffer<ULONG> rates;
    if (!rates.AllocateZeroed(PagedPool, count, kUac2EntityTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    status = clock->GetRates(&count, rates.Get());
    IUsbDevice* usb = engine->UsbDevice();
    const ULONG packetsPerMs =
        endpoint ? CCyclicStreamEngine::PacketsPerMillisecond(endpoint, usb && usb->IsHighSpeed()) : 1;
    for (ULONG i = 0; i < count && NT_SUCCESS(status); ++i) {
        const ULONG rate = rates.Get()[i];
        WAVEFORMATEXTENSIBLE format;
        // Nothing to stream with no channels or empty subslots.
        if (!uac1::MakeFormatRecord(general.Channels, subslot, descriptor[5], rate, capture, &format))
            continue;
        if (endpoint
            && !uac1::LargestPacketFits(general.Channels, subslot, rate, packetsPerMs, endpoint->wMaxPacketSize))
            continue;
        format.dwChannelMask = general.ChannelConfig;
        if (type == 1 && (general.Formats & kFormatPcm)) {
            status = engine->AddFormatWithAltSetting(&format, setting);
        } else if (type == 1 && (general.Formats & kFormatDsd)) {
            // DSD runs only where the clock takes the rate and the interface then allows the setting.
            if (!NT_SUCCESS(clock->SetSampleRate(rate)))
                continue;
            const BOOLEAN runs = capture ? static_cast<CUac2CaptureEngine*>(engine)->CanRunSetting(setting, rate)
                                         : static_cast<CUac2RenderEngine*>(engine)->CanRunSetting(setting, rate);
            if (!runs)
                continue;
            format.SubFormat = uac1::kSubtypePcm;
            format.SubFormat.Data1 = ChipVendorId;
            status = engine->AddFormatWithAltSetting(&format, setting);
        } else if (type == 3) {
            if (general.Formats & kFormatPcm) {
                format.SubFormat = uac1::kSubtypeDolbyDigital;
                status = engine->AddFormatWithAltSetting(&format, setting);
            }
            if (NT_SUCCESS(status) && (general.Formats & kFormatWmaPro)) {
                format.SubFormat = uac1::kSubtypeWmaPro;
                status = engine->AddFormatWithAltSetting(&format, setting);
            }
        }
    }
    return status;
}

// ---- the interrupt messages

NTSTATUS CUac2Hal::NotifyControlChange(ULONG entityId, ULONG selector, ULONG channel)
{
    IAudioObject* entity = nullptr;
    NTSTATUS status = FindEntity(entityId, &entity);
    if (!NT_SUCCESS(status))
        return status;
    const ULONG kind = entity->GetKind();
    ULONG controlId = kNoControl;
    status = AsEntity(entity)->GetPinControlId(selector, channel, &controlId);
    if (!NT_SUCCESS(status))
        return status;
    if (kind == EntityKindInputTerminal || kind == EntityKindOutputTerminal) {
        if (selector == kConnectorControl)
            InstallEngines();
        return STATUS_SUCCESS;
    }
    // An entity may take the message without naming a control: then there is nothing to report.
    if (controlId != kNoControl)
        ::NotifyControlChange(m_callbackObject, controlId);
    return STATUS_SUCCESS;
}

NTSTATUS CUac2Hal::Start()
{
    PAGED_CODE();
    if (m_statusThread)
        return STATUS_SUCCESS;  // already watching
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsb(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    status = FindStatusPipes(usb.Get());
    usb.Reset();
    if (NT_SUCCESS(status) && m_interruptPipe != kNoPipe)
        status = StartStatusThread(kStatusThreadPriority);
    return status;
}

NTSTATUS CUac2Hal::Stop()
{
    PAGED_CODE();
    if (m_interruptPipe != kNoPipe)
        StopStatusThread();
    return STATUS_SUCCESS;
}

// The first IN interrupt pipe of 6-byte packets and the first IN bulk pipe; a second pipe of either kind ends
// the scan.
bool CUac2Hal::PickStatusPipes(const USBD_INTERFACE_INFORMATION& info)
{
    ClearStatusPipes();
    for (ULONG p = 0; p < info.NumberOfPipes; ++p) {
        const USBD_PIPE_INFORMATION& pipe = info.Pipes[p];
        if (!(pipe.EndpointAddress & kEndpointDirectionIn))
            continue;
        UCHAR* slot = nullptr;
        if (pipe.PipeType == UsbdPipeTypeInterrupt && pipe.MaximumPacketSize == kInterruptMessageBytes)
            slot = &m_interruptPipe;
        else if (pipe.PipeType == UsbdPipeTypeBulk)
            slot = &m_bulkPipe;
        if (!slot)
            continue;
        if (*slot != kNoPipe)
            break;
        *slot = static_cast<UCHAR>(p);
    }
    if (m_interruptPipe == kNoPipe) {
        ClearStatusPipes();
        return false;
    }
    return true;
}

void CUac2Hal::ClearStatusPipes()
{
    m_interruptPipe = kNoPipe;
    m_bulkPipe = kNoPipe;
}

void CUac2Hal::StatusLoop()
{
    CRef<IUsbDevice> usb;
    if (!NT_SUCCESS(QueryUsb(usb.Out())))
        return;
    const USBD_INTERFACE_INFORMATION* info = StatusInterface();
    const USBD_PIPE_HANDLE interruptPipe = info->Pipes[m_interruptPipe].PipeHandle;
    const bool haveBulk = m_bulkPipe != kNoPipe;
    const USBD_PIPE_HANDLE bulkPipe = haveBulk ? info->Pipes[m_bulkPipe].PipeHandle : nullptr;
    CStatusTransfer interrupt;
    CStatusTransfer bulk;
    CPoolBuffer<UCHAR> bulkData;
    if (!interrupt.Allocate(usb.Get(), kUac2EntityTag))
        return;
    if (haveBulk
        && (!bulkData.Allocate(NonPagedPoolNx, kBulkBytes, kUac2EntityTag)
            || !bulk.Allocate(usb.Get(), kUac2EntityTag)))
        return;
    UCHAR message[kInterruptMessageBytes] = {};
    bool interruptPending = false;
    bool bulkPending = false;
    // The bulk data is drained, never read.
    if (haveBulk)
        bulkPending = NT_SUCCESS(bulk.Submit(bulkPipe, bulkData.Get(), kBulkBytes));
    if (!haveBulk || bulkPending)
        interruptPending = NT_SUCCESS(interrupt.Submit(interruptPipe, message, sizeof(message)));
    PVOID events[3] = {interrupt.Done(), &m_stopEvent, bulk.Done()};
    while (interruptPending && (!haveBulk || bulkPending)) {
        NTSTATUS woke =
            KeWaitForMultipleObjects(haveBulk ? 3 : 2, events, WaitAny, Executive, KernelMode, FALSE, nullptr, nullptr);
        if (woke == STATUS_WAIT_0) {
            interruptPending = false;
            if (!NT_SUCCESS(interrupt.Irp()->IoStatus.Status))
                break;
            // Class-specific, from the interface, a CUR change, for this control interface; only whole messages.
            if (interrupt.Received() == sizeof(message) && (message[0] & 0x03) == 0 && message[1] == kCurAttribute
                && message[4] == m_controlInterface)
                NotifyControlChange(message[5], message[3], message[2]);
            interruptPending = NT_SUCCESS(interrupt.Submit(interruptPipe, message, sizeof(message)));
        } else if (woke == STATUS_WAIT_0 + 2) {
            bulkPending = false;
            if (!NT_SUCCESS(bulk.Irp()->IoStatus.Status))
                break;
            bulkPending = NT_SUCCESS(bulk.Submit(bulkPipe, bulkData.Get(), kBulkBytes));
        } else {
            break;
        }
    }
    // Every transfer still out is given back before its blocks go.
    if (interruptPending) {
        interrupt.Abort(interruptPipe);
        KeWaitForSingleObject(interrupt.Done(), Executive, KernelMode, FALSE, nullptr);
    }
    if (bulkPending) {
        bulk.Abort(bulkPipe);
        KeWaitForSingleObject(bulk.Done(), Executive, KernelMode, FALSE, nullptr);
    }
}

namespace uac2 {

ULONG StreamingClassMinimum(const USB_COMMON_DESCRIPTOR* descriptor)
{
    if (descriptor->bDescriptorType != kCsInterface)
        return 2;
    if (descriptor->bLength < 3)
        return 3;
    const UCHAR subtype = reinterpret_cast<const UCHAR*>(descriptor)[2];
    if (subtype == kAsGeneral)
        return 16;
    if (subtype == kFormatType)
        return 6;
    return 3;
}

void FillDeviceInfo(USHORT vendorId, USHORT productId, bool capture, ULONG endpointType, ULONG featureMask,
                    ULONG endpointFlags, ULONG engines, EndpointRecord* record)
{
    RtlZeroMemory(record, sizeof(*record));
    const ULONG typeBit = endpointType < 32 ? 1u << endpointType : 0;
    for (ULONG i = 0; i < kDeviceInfoRowCount; ++i) {
        const DeviceInfoRow& row = kDeviceInfoRows[i];
        if ((row.VendorId && (row.VendorId != vendorId || row.ProductId != productId))
            || (row.Capture >= 0 && (row.Capture == 1) != capture) || (row.TypeMask && !(row.TypeMask & typeBit)))
            continue;
        record->FeatureMask = (featureMask & row.FeatureMaskKept) | row.Word0;
        switch (row.FlagsFrom) {
        case DeviceInfoRow::FixedFlags:
            record->Flags = row.Word6;
            break;
        case DeviceInfoRow::HalFlags:
            record->Flags = endpointFlags;
            break;
        case DeviceInfoRow::HalFlagsOneEngine:
            record->Flags = engines == 1 ? endpointFlags : 0;
            break;
        }
        return;
    }
}

}  // namespace uac2
