// CUsbAudioDevice: requests, descriptors, configuration, bus interface, device strings and port recovery.
#include "driver/core/UsbAudioDevice.h"

#include "driver/core/CreateHal.h"
#include "driver/core/EndpointReinstall.h"
#include "driver/core/IniImport.h"
#include "driver/core/Settings.h"
#include "driver/core/UsbAudioDeviceTables.h"
#include "driver/host/usb/UsbdLib.h"

namespace {

const ULONG kManufacturerBufferTag = ' rts';
const ULONG kTempTag = 'pmeT';
const USHORT kEnglishUs = 0x0409;
// String descriptors: 256 bytes asked into a 260-byte buffer.
const ULONG kStringBufferBytes = 260;
const ULONG kStringRequestBytes = 256;
const ULONG kKeyInformationBytes = 512;
const size_t kKeyPathChars = 400;
const LONGLONG kPortRetryDelay = 100 * 10000;  // 100 ns units

const GUID kComponentGuid = {0x8F1275F0, 0x26E9, 0x4264, {0xBA, 0x4D, 0x39, 0xFF, 0xF0, 0x1D, 0x94, 0xAA}};

struct WaitContext
{
    KEVENT event;
};

// Stops the completion at this driver so that the sender keeps the IRP; runs at up to DISPATCH_LEVEL.
NTSTATUS SignalCompletion(PDEVICE_OBJECT device, PIRP irp, PVOID context)
{
    (void)device;
    (void)irp;
    KeSetEvent(&static_cast<WaitContext*>(context)->event, IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

}  // namespace

LONG DeviceStringText(const UCHAR* descriptor, ULONG received, PWCHAR text, ULONG capacity)
{
    if (!capacity)
        return -1;
    text[0] = 0;
    if (!descriptor || received < 2 || descriptor[0] < 2)
        return -1;
    // A device that claims more than it sent gets only what it sent.
    ULONG bytes = descriptor[0] < received ? descriptor[0] : received;
    ULONG chars = (bytes - 2) / 2;
    while (chars > 0) {
        USHORT last;
        RtlCopyMemory(&last, descriptor + 2 + (chars - 1) * 2, sizeof(last));
        if (last != L' ')
            break;
        --chars;
    }
    if (chars > capacity - 1)
        chars = capacity - 1;
    for (ULONG i = 0; i < chars; ++i) {
        USHORT unit;
        RtlCopyMemory(&unit, descriptor + 2 + i * 2, sizeof(unit));
        text[i] = unit;
    }
    text[chars] = 0;
    return static_cast<LONG>(chars);
}

PCWSTR NextHardwareId(PWCHAR ids, ULONG chars, PULONG position)
{
    ULONG start = *position;
    if (start >= chars || !ids[start])
        return nullptr;
    ULONG end = start;
    while (end < chars && ids[end])
        ++end;
    if (start == 0) {
        for (ULONG i = 0; i < end; ++i) {
            if (ids[i] == L',') {
                ids[i] = 0;
                break;
            }
        }
    }
    *position = end + 1;
    return ids + start;
}

NTSTATUS CreateUsbAudioDevice(PUNKNOWN* adapter)
{
    if (!adapter)
        return STATUS_INVALID_PARAMETER;
    *adapter = nullptr;
    auto* device = new (NonPagedPoolNx, kUsbAudioDeviceTag) CUsbAudioDevice(nullptr);
    if (!device)
        return STATUS_INSUFFICIENT_RESOURCES;
    IAudioHal* face = device;
    face->AddRef();
    *adapter = face;
    return STATUS_SUCCESS;
}

CUsbAudioDevice::CUsbAudioDevice(PUNKNOWN outer) : CAudioHal(outer)
{
    m_clients.Flink = m_clients.Blink = &m_clients;
    KeInitializeEvent(&m_idleDone, NotificationEvent, TRUE);
    KeInitializeEvent(&m_powerUp, NotificationEvent, TRUE);
    KeInitializeEvent(&m_workItemDone, NotificationEvent, TRUE);
    KeInitializeTimerEx(&m_idleTimer, NotificationTimer);
    KeInitializeDpc(&m_idleDpc, IdleTimerDpc, this);
    HoldTimerResolution(true);
}

// Stop, release, free: the HAL goes first, since it may still use the device data below.
CUsbAudioDevice::~CUsbAudioDevice()
{
    if (PIRP held = TakePendingStop()) {
        held->IoStatus.Status = STATUS_DEVICE_NOT_CONNECTED;
        held->IoStatus.Information = 0;
        IoCompleteRequest(held, IO_NO_INCREMENT);
    }
    StopIdle();
    // What a client left: its buffers go in its process, then the blocks with the events they hold.
    if (m_owner && m_owner->buffers)
        DisposeOwnerBuffers();
    else if (m_ownerProcess || m_channelCount)
        ReleaseChannels();
    FreeAsioClients();
    m_halAudio = nullptr;
    m_halPower = nullptr;
    m_halStreaming = nullptr;
    m_hal.Reset();
    FreeDeviceData();
    m_asioChannels.Reset();
    if (m_busInterface.BusContext && m_busInterface.InterfaceDereference)
        m_busInterface.InterfaceDereference(m_busInterface.BusContext);
    // Balanced whatever the power state: a device destroyed in D3 dropped its request already.
    HoldTimerResolution(false);
}

NTSTATUS CUsbAudioDevice::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IUsbDevice))
        return AnswerQuery(static_cast<IUsbDevice*>(this), object);
    if (IsEqualGUID(iid, IID_IAsioPrivateRequest))
        return AnswerQuery(static_cast<IAsioPrivateRequest*>(this), object);
    if (IsEqualGUID(iid, IID_IUsbStreamingHal)) {
        if (!m_halStreaming) {
            *object = nullptr;
            return STATUS_INVALID_PARAMETER;
        }
        return AnswerQuery(m_halStreaming, object);
    }
    // The output-type controls reach the HAL's re-installation through the device object.
    if (IsEqualGUID(iid, IID_IEndpointReinstall)) {
        if (!m_hal) {
            *object = nullptr;
            return STATUS_INVALID_PARAMETER;
        }
        return m_hal->QueryInterface(iid, object);
    }
    return CAudioHal::NonDelegatingQueryInterface(iid, object);
}

// ---- requests

NTSTATUS CUsbAudioDevice::SetDeviceReady(BOOLEAN ready)
{
    m_deviceReady = ready ? 1 : 0;
    return STATUS_SUCCESS;
}

NTSTATUS CUsbAudioDevice::CallLowerDriver(PIRP irp)
{
    return IofCallDriver(m_lowerDeviceObject, irp);
}

NTSTATUS CUsbAudioDevice::SubmitUrb(PURB urb)
{
    PAGED_CODE();
    if (!m_deviceReady)
        return STATUS_UNSUCCESSFUL;
    PIRP irp = IoAllocateIrp(m_irpStackSize, FALSE);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    // The first location is this driver's, the next one the lower driver's.
    IoSetNextIrpStackLocation(irp);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.Others.Argument1 = urb;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    WaitContext wait;
    KeInitializeEvent(&wait.event, NotificationEvent, FALSE);
    IoSetCompletionRoutine(irp, SignalCompletion, &wait, TRUE, TRUE, TRUE);

    InterlockedIncrement(&m_busyCount);
    NTSTATUS status = IofCallDriver(m_lowerDeviceObject, irp);
    if (status == STATUS_PENDING) {
        LARGE_INTEGER timeout;
        timeout.QuadPart = -kUrbTimeout;
        if (KeWaitForSingleObject(&wait.event, Executive, KernelMode, FALSE, &timeout) == STATUS_TIMEOUT) {
            IoCancelIrp(irp);
            KeWaitForSingleObject(&wait.event, Executive, KernelMode, FALSE, nullptr);
        }
    }
    status = irp->IoStatus.Status;
    if (status == STATUS_DEVICE_NOT_CONNECTED)
        m_deviceReady = 0;
    IoFreeIrp(irp);
    InterlockedDecrement(&m_busyCount);
    return status;
}

NTSTATUS CUsbAudioDevice::QueryBusTime(PULONG frameNumber)
{
    if (!frameNumber)
        return STATUS_INVALID_PARAMETER;
    *frameNumber = 0;
    if (!m_busInterface.BusContext || !m_busInterface.QueryBusTime)
        return STATUS_UNSUCCESSFUL;
    NTSTATUS status = m_busInterface.QueryBusTime(m_busInterface.BusContext, frameNumber);
    if (!NT_SUCCESS(status))
        *frameNumber = 0;
    return status;
}

PIRP CUsbAudioDevice::AllocateIrp()
{
    return IoAllocateIrp(m_irpStackSize, FALSE);
}

NTSTATUS CUsbAudioDevice::FreeIrp(PIRP irp)
{
    IoFreeIrp(irp);
    return STATUS_SUCCESS;
}

LONG CUsbAudioDevice::IncrementIoCount()
{
    return InterlockedIncrement(&m_streamCount);
}

LONG CUsbAudioDevice::DecrementIoCount()
{
    return InterlockedDecrement(&m_streamCount);
}

// A port request that completes to its own event; the bus answers these at once.
NTSTATUS CUsbAudioDevice::SendPortRequest(ULONG ioControlCode, PVOID argument)
{
    KEVENT event;
    IO_STATUS_BLOCK ioStatus = {};
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    PIRP irp = IoBuildDeviceIoControlRequest(ioControlCode, m_lowerDeviceObject, nullptr, 0, nullptr, 0, TRUE, &event,
                                             &ioStatus);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = argument;
    NTSTATUS status = IofCallDriver(m_lowerDeviceObject, irp);
    if (status == STATUS_PENDING) {
        KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr);
        status = ioStatus.Status;
    }
    return status;
}

BOOLEAN CUsbAudioDevice::ResetPort()
{
    PAGED_CODE();
    m_portMutex.Lock();
    if (m_deviceReady) {
        ULONG portStatus = 0;
        NTSTATUS status = SendPortRequest(IOCTL_INTERNAL_USB_GET_PORT_STATUS, &portStatus);
        if (NT_SUCCESS(status)) {
            if (!(portStatus & USBD_PORT_CONNECTED))
                m_deviceReady = 0;
        } else if (status == STATUS_NO_SUCH_DEVICE) {
            LARGE_INTEGER delay;
            delay.QuadPart = -kPortRetryDelay;
            KeDelayExecutionThread(KernelMode, FALSE, &delay);
            portStatus = 0;
            status = SendPortRequest(IOCTL_INTERNAL_USB_GET_PORT_STATUS, &portStatus);
            if (!NT_SUCCESS(status)) {
                CyclePort();
            } else if ((portStatus & USBD_PORT_CONNECTED)
                       && SendPortRequest(IOCTL_INTERNAL_USB_RESET_PORT, nullptr) != STATUS_INSUFFICIENT_RESOURCES) {
                // The HAL sets the device up again after the reset.
                if (m_halPower) {
                    POWER_STATE state;
                    state.DeviceState = PowerDeviceD3;
                    m_halPower->PowerChangeState(state);
                    state.DeviceState = PowerDeviceD0;
                    m_halPower->PowerChangeState(state);
                }
            } else {
                m_deviceReady = 0;
            }
        } else {
            m_deviceReady = 0;
        }
    }
    BOOLEAN gone = m_deviceReady ? FALSE : TRUE;
    m_portMutex.Unlock();
    return gone;
}

BOOLEAN CUsbAudioDevice::CyclePort()
{
    PAGED_CODE();
    if (InterlockedCompareExchange(&m_cyclePortDone, 1, 0) == 0) {
        SendPortRequest(IOCTL_INTERNAL_USB_CYCLE_PORT, nullptr);
        // The device comes back as a new device object.
        m_deviceReady = 0;
    }
    return m_deviceReady ? FALSE : TRUE;
}

// ---- IAudioHal

NTSTATUS CUsbAudioDevice::GetEndpointInfo(ULONG endpointIndex, EndpointRecord* record)
{
    return m_halAudio ? m_halAudio->GetEndpointInfo(endpointIndex, record)
                      : CAudioHal::GetEndpointInfo(endpointIndex, record);
}

ULONG CUsbAudioDevice::GetStreamEngineCount()
{
    return m_halAudio ? m_halAudio->GetStreamEngineCount() : CAudioHal::GetStreamEngineCount();
}

NTSTATUS CUsbAudioDevice::GetStreamEngine(ULONG index, IStreamEngine** engine)
{
    return m_halAudio ? m_halAudio->GetStreamEngine(index, engine) : CAudioHal::GetStreamEngine(index, engine);
}

ULONG CUsbAudioDevice::GetAudioObjectCount()
{
    return m_halAudio ? m_halAudio->GetAudioObjectCount() : CAudioHal::GetAudioObjectCount();
}

NTSTATUS CUsbAudioDevice::GetAudioObject(ULONG index, IAudioObject** object)
{
    return m_halAudio ? m_halAudio->GetAudioObject(index, object) : CAudioHal::GetAudioObject(index, object);
}

NTSTATUS CUsbAudioDevice::Start()
{
    return m_halAudio ? m_halAudio->Start() : CAudioHal::Start();
}

NTSTATUS CUsbAudioDevice::RegisterCallback(PCALLBACK_FUNCTION function, PVOID context, PVOID* registration)
{
    return m_halAudio ? m_halAudio->RegisterCallback(function, context, registration)
                      : CAudioHal::RegisterCallback(function, context, registration);
}

NTSTATUS CUsbAudioDevice::UnregisterCallback(PVOID registration)
{
    return m_halAudio ? m_halAudio->UnregisterCallback(registration) : CAudioHal::UnregisterCallback(registration);
}

NTSTATUS CUsbAudioDevice::GetComponentId(PKSCOMPONENTID componentId)
{
    if (!componentId)
        return STATUS_INVALID_PARAMETER;
    RtlZeroMemory(componentId, sizeof(KSCOMPONENTID));
    // The USB vendor and product GUIDs of the kernel-streaming headers.
    componentId->Manufacturer = {
        0x4E1CECD2u + m_vendorId, 0x1679, 0x463B, {0xA7, 0x2F, 0xA5, 0xBF, 0x64, 0xC8, 0x6E, 0xBA}};
    componentId->Product = {
        0xABCC5A5Eu + m_productId, 0xC263, 0x463B, {0xA7, 0x2F, 0xA5, 0xBF, 0x64, 0xC8, 0x6E, 0xBA}};
    componentId->Component = kComponentGuid;
    return STATUS_SUCCESS;
}

NTSTATUS CUsbAudioDevice::Init(PRESOURCELIST resources, PDEVICE_OBJECT deviceObject, PDEVICE_OBJECT lowerDeviceObject,
                               PDEVICE_OBJECT physicalDeviceObject)
{
    PAGED_CODE();
    m_deviceReady = 1;
    IniImport(deviceObject);
    NTSTATUS status = CAudioHal::Init(resources, deviceObject, lowerDeviceObject, physicalDeviceObject);
    m_busyCount = 1;
    if (NT_SUCCESS(status)) {
        ReadSelectiveSuspend();
        ArmIdleTimer();
    }
    return status;
}

// One set request at most is outstanding, so that every path (D3, D0, destruction) leaves the system's count
// balanced.
void CUsbAudioDevice::HoldTimerResolution(bool hold)
{
    if (hold == m_timerResolutionHeld)
        return;
    ExSetTimerResolution(hold ? 10000 : 0, hold ? TRUE : FALSE);
    m_timerResolutionHeld = hold;
}

PUSBD_INTERFACE_INFORMATION CUsbAudioDevice::GetInterfaceInformation(ULONG index) const
{
    return m_interfaces && index < m_interfaceCount ? m_interfaces[index] : nullptr;
}

NTSTATUS CUsbAudioDevice::NewStreamingHal(const USB_INTERFACE_DESCRIPTOR* controlInterface, PUNKNOWN* hal)
{
    PAGED_CODE();
    *hal = nullptr;
    HalClass halClass = HalClass::Uac1;
    if (controlInterface->bInterfaceProtocol != 0) {
        halClass = ChooseHalClass(controlInterface->bInterfaceProtocol, nullptr, 0);
    } else {
        // The chip string; zero-filled so that nothing stale is taken for a code unit.
        CPoolBuffer<UCHAR> buffer;
        if (!buffer.AllocateZeroed(NonPagedPoolNx, kChipStringBytes, kChipTempTag))
            return STATUS_INSUFFICIENT_RESOURCES;
        ULONG received = 0;
        if (!NT_SUCCESS(ReadDescriptor(USB_STRING_DESCRIPTOR_TYPE, kChipStringIndex, kEnglishUs, buffer.Get(),
                                       kChipStringBytes, &received))) {
            RtlZeroMemory(buffer.Get(), kChipStringBytes);
            received = 0;
            if (!NT_SUCCESS(ReadDescriptor(USB_STRING_DESCRIPTOR_TYPE, kChipStringFallbackIndex, kEnglishUs,
                                           buffer.Get(), kChipStringBytes, &received)))
                received = 0;
        }
        halClass = ChooseHalClass(0, buffer.Get(), received);
    }
    if (halClass == HalClass::None)
        return STATUS_UNSUCCESSFUL;
    HalFactory factory = GetHalFactory(halClass);
    if (!factory)
        return STATUS_NOT_SUPPORTED;
    return factory(hal, GetOuterUnknown(), m_vendorId, m_productId);
}

// ---- the device build

NTSTATUS CUsbAudioDevice::BuildDevice()
{
    PAGED_CODE();
    m_irpStackSize = static_cast<CCHAR>(m_deviceObject->StackSize + 1);
    NTSTATUS status = ReadDescriptors();
    if (NT_SUCCESS(status))
        status = SelectConfiguration();
    if (NT_SUCCESS(status))
        status = QueryBusInterface();
    if (NT_SUCCESS(status))
        status = CreateHal();
    if (NT_SUCCESS(status))
        status = m_halAudio->Init(nullptr, m_deviceObject, m_lowerDeviceObject, m_physicalDeviceObject);
    if (!NT_SUCCESS(status))
        return status;
    NameDevice();

    ULONG engines = GetStreamEngineCount();
    if (!m_asioChannels.AllocateZeroed(NonPagedPoolNx, engines ? engines : 1, kUsbDeviceBufferTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    ReadAsioSettings();
    return STATUS_SUCCESS;
}

NTSTATUS CUsbAudioDevice::ReadDescriptor(UCHAR type, UCHAR index, USHORT language, PVOID buffer, ULONG length,
                                         PULONG received)
{
    *received = 0;
    CPoolBuffer<struct _URB_CONTROL_DESCRIPTOR_REQUEST> request;
    if (!request.AllocateZeroed(NonPagedPoolNx, 1, kUsbDeviceBufferTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    auto* urb = reinterpret_cast<PURB>(request.Get());
    UsbBuildGetDescriptorRequest(urb, sizeof(struct _URB_CONTROL_DESCRIPTOR_REQUEST), type, index, language, buffer,
                                 nullptr, length, nullptr);
    NTSTATUS status = SubmitUrb(urb);
    if (NT_SUCCESS(status)) {
        ULONG moved = urb->UrbControlDescriptorRequest.TransferBufferLength;
        *received = moved < length ? moved : length;
    }
    return status;
}

// Only what the device returned counts: the stored configuration's wTotalLength is the transferred length,
// and a configuration that does not even carry its own 9-byte header is refused.
NTSTATUS CUsbAudioDevice::ReadDescriptors()
{
    USB_DEVICE_DESCRIPTOR device = {};
    ULONG received = 0;
    NTSTATUS status = ReadDescriptor(USB_DEVICE_DESCRIPTOR_TYPE, 0, 0, &device, sizeof(device), &received);
    if (!NT_SUCCESS(status))
        return status;
    m_vendorId = device.idVendor;
    m_productId = device.idProduct;
    m_manufacturerIndex = device.iManufacturer;
    m_productIndex = device.iProduct;

    USB_CONFIGURATION_DESCRIPTOR header = {};
    status = ReadDescriptor(USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, &header, sizeof(header), &received);
    if (!NT_SUCCESS(status))
        return status;
    if (received < sizeof(header) || header.bLength < sizeof(header) || header.wTotalLength < sizeof(header))
        return STATUS_DEVICE_DATA_ERROR;

    const ULONG total = header.wTotalLength;
    CPoolBuffer<UCHAR> block;
    if (!block.AllocateZeroed(NonPagedPoolNx, total, kUsbDeviceBufferTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    auto* configuration = reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(block.Get());
    status = ReadDescriptor(USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, configuration, total, &received);
    if (NT_SUCCESS(status) && (received < sizeof(header) || configuration->bLength < sizeof(header)))
        status = STATUS_DEVICE_DATA_ERROR;
    if (!NT_SUCCESS(status))
        return status;
    configuration->wTotalLength = static_cast<USHORT>(received);
    m_configuration = static_cast<CPoolBuffer<UCHAR>&&>(block);
    return STATUS_SUCCESS;
}

// Interface numbers need not be consecutive: alternate setting 0 of every number that exists is taken until
// bNumInterfaces of them are found.
NTSTATUS CUsbAudioDevice::SelectConfiguration()
{
    PUSB_CONFIGURATION_DESCRIPTOR configuration = Configuration();
    const ULONG wanted = configuration->bNumInterfaces;
    if (!wanted)
        return STATUS_DEVICE_DATA_ERROR;
    CPoolBuffer<USBD_INTERFACE_LIST_ENTRY> list;  // ends with an empty entry
    if (!list.AllocateZeroed(NonPagedPoolNx, wanted + 1ULL, kTempTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    ULONG found = 0;
    for (ULONG number = 0; number <= 255 && found < wanted; ++number) {
        PUSB_INTERFACE_DESCRIPTOR descriptor =
            USBD_ParseConfigurationDescriptorEx(configuration, configuration, static_cast<LONG>(number), 0, -1, -1, -1);
        if (descriptor)
            list[found++].InterfaceDescriptor = descriptor;
    }

    NTSTATUS status = STATUS_SUCCESS;
    CPoolBuffer<URB> urb;  // the bus library's block
    if (found)
        urb.Attach(USBD_CreateConfigurationRequestEx(configuration, list.Get()), 1, USBD_REQUEST_POOL_TAG);
    if (!found)
        status = STATUS_DEVICE_DATA_ERROR;
    else if (!urb)
        status = STATUS_INSUFFICIENT_RESOURCES;
    if (NT_SUCCESS(status)) {
        PUSBD_INTERFACE_INFORMATION first = list[0].Interface;
        for (ULONG p = 0; p < first->NumberOfPipes; ++p) {
            first->Pipes[p].MaximumTransferSize = 0xFFFFFFFF;
            first->Pipes[p].PipeFlags = 0;
            first->Pipes[p].PipeHandle = nullptr;
        }
        status = SubmitUrb(urb.Get());
    }
    if (NT_SUCCESS(status) && !m_interfaces.AllocateZeroed(NonPagedPoolNx, found, kUsbDeviceBufferTag))
        status = STATUS_INSUFFICIENT_RESOURCES;
    for (ULONG i = 0; NT_SUCCESS(status) && i < found; ++i) {
        USHORT length = list[i].Interface->Length;
        m_interfaces[i] = static_cast<PUSBD_INTERFACE_INFORMATION>(
            ExAllocatePoolWithTag(NonPagedPoolNx, length, kUsbDeviceBufferTag));
        if (!m_interfaces[i]) {
            status = STATUS_INSUFFICIENT_RESOURCES;
            break;
        }
        RtlCopyMemory(m_interfaces[i], list[i].Interface, length);
        m_interfaceCount = i + 1;
    }
    if (NT_SUCCESS(status))
        m_configurationHandle = urb->UrbSelectConfiguration.ConfigurationHandle;
    return status;
}

NTSTATUS CUsbAudioDevice::QueryBusInterface()
{
    PIRP irp = IoAllocateIrp(m_lowerDeviceObject->StackSize, FALSE);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = IRP_MJ_PNP;
    next->MinorFunction = IRP_MN_QUERY_INTERFACE;
    next->Parameters.QueryInterface.InterfaceType = &USB_BUS_INTERFACE_USBDI_GUID;
    next->Parameters.QueryInterface.Size = sizeof(USB_BUS_INTERFACE_USBDI_V1);
    next->Parameters.QueryInterface.Version = USB_BUSIF_USBDI_VERSION_1;
    next->Parameters.QueryInterface.Interface = reinterpret_cast<PINTERFACE>(&m_busInterface);
    next->Parameters.QueryInterface.InterfaceSpecificData = nullptr;
    WaitContext wait;
    KeInitializeEvent(&wait.event, NotificationEvent, FALSE);
    IoSetCompletionRoutine(irp, SignalCompletion, &wait, TRUE, TRUE, TRUE);
    if (IofCallDriver(m_lowerDeviceObject, irp) == STATUS_PENDING)
        KeWaitForSingleObject(&wait.event, Executive, KernelMode, FALSE, nullptr);
    NTSTATUS status = irp->IoStatus.Status;
    IoFreeIrp(irp);

    if (NT_SUCCESS(status) && m_busInterface.BusContext) {
        m_highSpeed = m_busInterface.IsDeviceHighSpeed && m_busInterface.IsDeviceHighSpeed(m_busInterface.BusContext)
            ? TRUE
            : FALSE;
        return STATUS_SUCCESS;
    }
    m_busInterface.BusContext = nullptr;
    return STATUS_UNSUCCESSFUL;
}

NTSTATUS CUsbAudioDevice::CreateHal()
{
    PAGED_CODE();
    PUSB_CONFIGURATION_DESCRIPTOR configuration = Configuration();
    if (!configuration)
        return STATUS_UNSUCCESSFUL;
    const USB_INTERFACE_DESCRIPTOR* control =
        USBD_ParseConfigurationDescriptorEx(configuration, configuration, -1, -1, USB_DEVICE_CLASS_AUDIO, 1, -1);
    if (!control)
        return STATUS_UNSUCCESSFUL;
    m_controlInterface = control->bInterfaceNumber;

    NTSTATUS status = NewStreamingHal(control, m_hal.Out());
    if (!NT_SUCCESS(status))
        return status;
    PUNKNOWN hal = m_hal.Get();
    // The HAL is aggregated: each face it hands out holds a reference on this object, which the stored
    // (borrowed) pointers give back.
    PUNKNOWN outer = GetOuterUnknown();
    status = hal->QueryInterface(IID_IAudioHal, reinterpret_cast<PVOID*>(&m_halAudio));
    if (!NT_SUCCESS(status))
        return status;
    outer->Release();
    if (NT_SUCCESS(hal->QueryInterface(IID_IUsbStreamingHal, reinterpret_cast<PVOID*>(&m_halStreaming))))
        outer->Release();
    else
        m_halStreaming = nullptr;
    status = hal->QueryInterface(IID_IAdapterPowerManagement, reinterpret_cast<PVOID*>(&m_halPower));
    if (NT_SUCCESS(status))
        outer->Release();
    else
        m_halPower = nullptr;
    return status;
}

// ---- device strings

void CUsbAudioDevice::NameDevice()
{
    PAGED_CODE();
    WCHAR text[kDeviceStringChars + 1];
    if (m_productIndex && ReadDeviceString(m_productIndex, kUsbDeviceBufferTag, text, ARRAYSIZE(text)))
        WriteDeviceString(L"FriendlyName", text);
    // Index 0 is the language table, never a name.
    const bool manufacturer =
        m_manufacturerIndex && (m_vendorId != ChipVendorId || StoresChipManufacturerString(m_productId));
    if (manufacturer && ReadDeviceString(m_manufacturerIndex, kManufacturerBufferTag, text, ARRAYSIZE(text)))
        WriteDeviceString(L"Mfg", text);
}

bool CUsbAudioDevice::ReadDeviceString(UCHAR index, ULONG bufferTag, PWCHAR text, ULONG capacity)
{
    CPoolBuffer<UCHAR> buffer;
    if (!buffer.AllocateZeroed(NonPagedPoolNx, kStringBufferBytes, bufferTag))
        return false;
    ULONG received = 0;
    return NT_SUCCESS(ReadDescriptor(USB_STRING_DESCRIPTOR_TYPE, index, kEnglishUs, buffer.Get(), kStringRequestBytes,
                                     &received))
        && DeviceStringText(buffer.Get(), received, text, capacity) >= 0;
}

namespace {

struct StringValue
{
    UNICODE_STRING name;
    PCWSTR text;
    ULONG bytes;
};

NTSTATUS SetStringValue(HANDLE key, PVOID context)
{
    auto* value = static_cast<StringValue*>(context);
    return ZwSetValueKey(key, &value->name, 0, REG_SZ, const_cast<PWSTR>(value->text), value->bytes);
}

}  // namespace

// Sets the value on the device's hardware key under every hardware id; the status of the last attempt.
NTSTATUS CUsbAudioDevice::WriteDeviceString(PCWSTR valueName, PCWSTR text)
{
    PAGED_CODE();
    StringValue value;
    RtlInitUnicodeString(&value.name, valueName);
    value.text = text;
    value.bytes = 0;
    while (text[value.bytes / sizeof(WCHAR)])
        value.bytes += sizeof(WCHAR);
    value.bytes += sizeof(WCHAR);
    return VisitDeviceKeys(nullptr, KEY_WRITE, SetStringValue, &value);
}

NTSTATUS CUsbAudioDevice::VisitDeviceKeys(PCWSTR subKey, ACCESS_MASK access,
                                          NTSTATUS (*visit)(HANDLE key, PVOID context), PVOID context)
{
    PAGED_CODE();
    ULONG idBytes = 0;
    IoGetDeviceProperty(m_physicalDeviceObject, DevicePropertyHardwareID, 0, nullptr, &idBytes);
    if (!idBytes)
        return STATUS_UNSUCCESSFUL;
    // Two more terminators behind the list, whatever the bus put there.
    const ULONG idChars = idBytes / sizeof(WCHAR) + 2;
    CPoolBuffer<WCHAR> ids;
    CPoolBuffer<UCHAR> info;  // a KEY_BASIC_INFORMATION
    CPoolBuffer<WCHAR> path;
    CPoolBuffer<WCHAR> keyName;
    if (!ids.AllocateZeroed(PagedPool, idChars, kTempTag) || !info.Allocate(PagedPool, kKeyInformationBytes, kTempTag)
        || !path.Allocate(PagedPool, kKeyPathChars, kTempTag)
        || !keyName.Allocate(PagedPool, kKeyInformationBytes / sizeof(WCHAR), kTempTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    NTSTATUS status =
        IoGetDeviceProperty(m_physicalDeviceObject, DevicePropertyHardwareID, idBytes, ids.Get(), &idBytes);
    if (NT_SUCCESS(status))
        status = ReadDeviceKeyName(info, keyName);
    if (!NT_SUCCESS(status))
        return status;

    ULONG position = 0;
    while (PCWSTR id = NextHardwareId(ids.Get(), idChars, &position)) {
        HANDLE key = nullptr;
        status = STATUS_OBJECT_NAME_NOT_FOUND;
        PCWSTR formats[] = {L"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Enum\\%s\\%s",
                            L"\\Registry\\Machine\\Enum\\%s\\%s"};
        PCWSTR subFormats[] = {L"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Enum\\%s\\%s\\%s",
                               L"\\Registry\\Machine\\Enum\\%s\\%s\\%s"};
        for (int f = 0; f < 2; ++f) {
            NTSTATUS printed = subKey
                ? RtlStringCchPrintfW(path.Get(), kKeyPathChars, subFormats[f], id, keyName.Get(), subKey)
                : RtlStringCchPrintfW(path.Get(), kKeyPathChars, formats[f], id, keyName.Get());
            if (printed != STATUS_SUCCESS)
                continue;
            UNICODE_STRING keyPath;
            RtlInitUnicodeString(&keyPath, path.Get());
            OBJECT_ATTRIBUTES attributes;
            InitializeObjectAttributes(&attributes, &keyPath, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr,
                                       nullptr);
            status = ZwOpenKey(&key, access, &attributes);
            if (NT_SUCCESS(status))
                break;
        }
        if (NT_SUCCESS(status)) {
            status = visit(key, context);
            ZwClose(key);
        }
    }
    return status;
}

// The name of the device's hardware key (its last path element), cut to what keyName holds.
NTSTATUS CUsbAudioDevice::ReadDeviceKeyName(const CPoolBuffer<UCHAR>& info, const CPoolBuffer<WCHAR>& keyName)
{
    PAGED_CODE();
    HANDLE key = nullptr;
    NTSTATUS status = IoOpenDeviceRegistryKey(
        m_physicalDeviceObject, PLUGPLAY_REGKEY_DEVICE | PLUGPLAY_REGKEY_CURRENT_HWPROFILE, KEY_READ, &key);
    if (!NT_SUCCESS(status))
        return status;
    ULONG length = 0;
    status = ZwQueryKey(key, KeyBasicInformation, info.Get(), static_cast<ULONG>(info.Bytes()), &length);
    ZwClose(key);
    if (!NT_SUCCESS(status))
        return status;
    const auto* basic = reinterpret_cast<const KEY_BASIC_INFORMATION*>(info.Get());
    ULONG chars = basic->NameLength / sizeof(WCHAR);
    ULONG room = static_cast<ULONG>((info.Bytes() - FIELD_OFFSET(KEY_BASIC_INFORMATION, Name)) / sizeof(WCHAR));
    if (chars >= room)
        chars = room - 1;
    RtlCopyMemory(keyName.Get(), basic->Name, chars * sizeof(WCHAR));
    keyName[chars] = 0;
    return STATUS_SUCCESS;
}

// ---- ASIO values

void CUsbAudioDevice::ReadAsioSettings()
{
    m_asio = {AsioSampleInt16Lsb, AsioSampleInt16Lsb, 4, 48000};
    ULONG value = 0;
    if (NT_SUCCESS(AccessBinarySetting(m_deviceObject, SettingRead, &value, sizeof(value), L"ASIOMLDataBitDepth"))) {
        m_asio.deviceSampleType = value;
        m_asio.clientSampleType = value;
    }
    // An index the table does not have becomes the default one.
    if (NT_SUCCESS(AccessBinarySetting(m_deviceObject, SettingRead, &value, sizeof(value), L"ASIOMLDataLatency")))
        m_asio.latencyIndex = value < ARRAYSIZE(kAsioLatencyTable) ? value : kAsioDefaultLatencyIndex;
    if (NT_SUCCESS(AccessBinarySetting(m_deviceObject, SettingRead, &value, sizeof(value), L"ASIOMLSampleRate")))
        m_asio.sampleRate = value;

    ULONG engines = GetStreamEngineCount();
    for (ULONG i = 0; i < engines; ++i) {
        EndpointRecord record = {};
        GetEndpointInfo(i, &record);
        if (!(record.Flags & EndpointRecordFlagAsio))
            continue;
        if (AccessBinarySetting(m_deviceObject, SettingRead, &value, sizeof(value), L"ASIOMLDataBitDepth")
            != STATUS_OBJECT_NAME_NOT_FOUND)
            continue;
        ULONG sampleType = AsioSampleInt16Lsb;
        bool quirk = FindAsioSampleTypeQuirk(m_vendorId, m_productId, &sampleType);
        m_asio.deviceSampleType = sampleType;
        m_asio.clientSampleType = sampleType;
        if (quirk)
            AccessBinarySetting(m_deviceObject, SettingWrite, &sampleType, sizeof(sampleType), L"ASIOMLDataBitDepth");
        break;
    }
}

void CUsbAudioDevice::FreeDeviceData()
{
    for (ULONG i = 0; i < m_interfaceCount; ++i)
        ExFreePoolWithTag(m_interfaces[i], kUsbDeviceBufferTag);
    m_interfaces.Reset();
    m_interfaceCount = 0;
    m_configuration.Reset();
}
