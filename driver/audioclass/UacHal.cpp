#include "driver/audioclass/UacHal.h"

#include "driver/audioclass/Controls.h"
#include "driver/audioclass/UacEntity.h"
#include "driver/core/EndpointNames.h"
#include "driver/host/usb/UsbdLib.h"

namespace {

const ULONG kUrbTag = ' BRU';  // "URB "

NTSTATUS TransferDone(PDEVICE_OBJECT, PIRP, PVOID context)
{
    KeSetEvent(static_cast<PKEVENT>(context), IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Systems before 6.0 cannot pick a capture source without a selector node.
bool SystemNeedsCaptureSelector()
{
    ULONG major = 0;
    PsGetVersion(&major, nullptr, nullptr, nullptr);
    return major < 6;
}

}  // namespace

CUacHal::CUacHal(PUNKNOWN outer, USHORT vendorId, USHORT productId, ULONG tag)
    : CAudioHal(outer), m_tag(tag), m_vendorId(vendorId), m_productId(productId)
{
    KeInitializeEvent(&m_stopEvent, NotificationEvent, FALSE);
    KeInitializeEvent(&m_exitEvent, NotificationEvent, FALSE);
}

CUacHal::~CUacHal()
{
    m_interfaceInfo.Reset();
    ReleaseAllAndFree<IAudioObject>(m_entities, m_tag);
}

NTSTATUS CUacHal::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IUsbStreamingHal))
        return AnswerQuery(static_cast<IUsbStreamingHal*>(this), object);
    if (IsEqualGUID(iid, IID_IEndpointReinstall))
        return AnswerQuery(static_cast<IEndpointReinstall*>(this), object);
    // IUnknown, IAudioHal and the power face are the base HAL's.
    return CAudioHal::NonDelegatingQueryInterface(iid, object);
}

// A new control of the HAL's own with its first reference in control; false when the pool has no memory.
template <class Control>
bool CUacHal::NewSoftControl(CRef<Control>& control, ULONG id)
{
    Control* made = new (NonPagedPoolNx, m_tag) Control(nullptr, id);
    if (made)
        made->AddRef();
    control.Attach(made);
    return made != nullptr;
}

NTSTATUS CUacHal::QueryUsb(IUsbDevice** usb)
{
    PVOID face = nullptr;
    NTSTATUS status = GetOuterUnknown()->QueryInterface(IID_IUsbDevice, &face);
    *usb = NT_SUCCESS(status) ? static_cast<IUsbDevice*>(face) : nullptr;
    return status;
}

NTSTATUS CUacHal::GetCallbackObject(PVOID* callbackObject)
{
    if (!callbackObject)
        return STATUS_UNSUCCESSFUL;
    *callbackObject = m_callbackObject;
    return STATUS_SUCCESS;
}

NTSTATUS CUacHal::ReinstallChangedEndpoints(ULONG entityId)
{
    ULONG engines = GetStreamEngineCount();
    if (!engines)
        return STATUS_UNSUCCESSFUL;
    for (ULONG e = 0; e < engines; ++e) {
        IStreamEngine* engine = nullptr;
        if (!NT_SUCCESS(GetStreamEngine(e, &engine)))
            continue;
        ULONG terminals = engine->GetTerminalCount();
        for (ULONG t = 0; t < terminals; ++t) {
            IAudioObject* terminal = nullptr;
            if (!NT_SUCCESS(engine->GetTerminal(t, &terminal)) || !terminal
                || terminal->GetKind() != ControlKindTerminalType)
                continue;
            CRef<ITerminalTypeSelect> select;
            if (NT_SUCCESS(QueryFace(terminal, IID_ITerminalTypeSelect, select))) {
                bool changed = select->IsTypeChanged() != FALSE;
                if (changed)
                    select->ClearTypeChanged();
                select.Reset();
                if (changed) {
                    NTSTATUS status = Reinstall(engine, entityId);
                    if (!NT_SUCCESS(status))
                        return status;
                }
            }
            break;
        }
    }
    return STATUS_SUCCESS;
}

NTSTATUS CUacHal::Reinstall(IStreamEngine* engine, ULONG entityId)
{
    PAGED_CODE();
    CPoolBuffer<WCHAR> name;
    if (!name.Allocate(PagedPool, kEndpointNameBytes / sizeof(WCHAR), kEndpointNameTag)) {
        BeforeReinstall();
        return STATUS_UNSUCCESSFUL;
    }
    PUNKNOWN adapter = static_cast<IAudioHal*>(this);
    NTSTATUS status = engine->RemoveMiniport(m_deviceObject, nullptr, adapter);
    if (NT_SUCCESS(status)) {
        // The engine keeps the number it was installed with: the count of earlier engines of its kind.
        const ULONG capture = engine->IsCapture();
        const ULONG type = engine->GetEndpointType();
        ULONG number = 0;
        IStreamEngine* other = nullptr;
        for (ULONG e = 0; NT_SUCCESS(GetStreamEngine(e, &other)) && other != engine; ++e) {
            if (other->IsCapture() == capture && other->GetEndpointType() == type)
                ++number;
        }
        FormatEndpointName(name.Get(), kEndpointNameBytes - 4, capture, type, number);
        engine->SetName(name.Get());
    }
    name.Reset();
    return NT_SUCCESS(status) ? FinishReinstall(engine, entityId) : status;
}

NTSTATUS CUacHal::FinishReinstall(IStreamEngine* engine, ULONG)
{
    PAGED_CODE();
    BeforeReinstall();
    return engine->Install(m_deviceObject, nullptr, static_cast<IAudioHal*>(this));
}

NTSTATUS CUacHal::Init(PRESOURCELIST resources, PDEVICE_OBJECT deviceObject, PDEVICE_OBJECT lowerDeviceObject,
                       PDEVICE_OBJECT physicalDeviceObject)
{
    PAGED_CODE();
    if (!m_entities) {
        m_entities = static_cast<CObjectList*>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(CObjectList), m_tag));
        if (!m_entities)
            return STATUS_INSUFFICIENT_RESOURCES;
        m_entities->Init();
    }
    return CAudioHal::Init(resources, deviceObject, lowerDeviceObject, physicalDeviceObject);
}

NTSTATUS CUacHal::GetEndpointInfo(ULONG endpointIndex, EndpointRecord* record)
{
    ULONG isCapture = 0, type = 0;
    ULONG engines = GetStreamEngineCount();
    if (engines) {
        IStreamEngine* engine = nullptr;
        ULONG index = endpointIndex < engines ? endpointIndex : engines - 1;
        if (NT_SUCCESS(GetStreamEngine(index, &engine))) {
            isCapture = engine->IsCapture();
            type = engine->GetEndpointType();
        }
    }
    NTSTATUS status = GetDeviceInfo(isCapture, type, record);
    return NT_SUCCESS(status) ? STATUS_SUCCESS : status;
}

void CUacHal::PowerChangeState(POWER_STATE newState)
{
    PAGED_CODE();
    const DEVICE_POWER_STATE state = newState.DeviceState;
    if (state == m_powerState || state < PowerDeviceD0 || state > PowerDeviceD3)
        return;
    if (state == PowerDeviceD0 && NT_SUCCESS(RestoreDeviceRegisters())) {
        const ULONG objects = GetAudioObjectCount();
        for (ULONG i = 0; i < objects; ++i) {
            IAudioObject* object = nullptr;
            if (!NT_SUCCESS(GetAudioObject(i, &object)) || !NT_SUCCESS(object->RestoreState()))
                break;
        }
    }
    m_powerState = state;
    if (state == PowerDeviceD0) {
        InstallEngines();
        Start();
    } else {
        Stop();
    }
}

// ---- entities

NTSTATUS CUacHal::AddEntity(IAudioObject* entity)
{
    if (!m_entities || !entity)
        return STATUS_INVALID_PARAMETER;
    return AddReferenced(m_entities, entity, true);
}

NTSTATUS CUacHal::FindEntity(ULONG id, IAudioObject** entity)
{
    *entity = nullptr;
    if (!m_entities)
        return STATUS_UNSUCCESSFUL;
    *entity = FindLastById<IAudioObject>(m_entities, id);
    return *entity ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}

ULONG CUacHal::GetEntityCount()
{
    return m_entities ? static_cast<ULONG>(m_entities->GetCount()) : 0;
}

NTSTATUS CUacHal::GetEntity(ULONG index, IAudioObject** entity)
{
    *entity = nullptr;
    PVOID data = nullptr;
    if (!m_entities || !m_entities->GetAt(index, &data))
        return STATUS_INVALID_PARAMETER;
    *entity = static_cast<IAudioObject*>(data);
    return STATUS_SUCCESS;
}

// ---- IUac1StreamingSite

NTSTATUS CUacHal::FindTerminal(UCHAR terminalId, PULONG entityKind, PULONG controlId)
{
    IAudioObject* entity = nullptr;
    NTSTATUS status = FindEntity(terminalId, &entity);
    if (!NT_SUCCESS(status))
        return status;
    *entityKind = entity->GetKind();
    return AsEntity(entity)->GetOutputControlId(controlId);
}

NTSTATUS CUacHal::AddSoftControl(CAudioObject* control, CCyclicStreamEngine* engine)
{
    NTSTATUS status = AddAudioObject(control);
    if (NT_SUCCESS(status))
        status = engine->AddControl(control);
    return status;
}

NTSTATUS CUacHal::ConnectOutputTerminal(ULONG outputControlId, ULONG sourceId)
{
    for (ULONG i = 0; i < GetEntityCount(); ++i) {
        IAudioObject* entity = nullptr;
        ULONG controlId = 0;
        if (!NT_SUCCESS(GetEntity(i, &entity)) || entity->GetKind() != EntityKindOutputTerminal
            || !NT_SUCCESS(AsEntity(entity)->GetOutputControlId(&controlId)) || controlId != outputControlId)
            continue;
        return AsEntity(entity)->ConnectInputs(1, &sourceId);
    }
    return STATUS_SUCCESS;
}

NTSTATUS CUacHal::AddSelector(CCyclicStreamEngine* engine, ULONG sourceId, ULONG* selectorId)
{
    *selectorId = GetAudioObjectCount();
    CRef<CSelectorControl> selector;
    if (!NewSoftControl(selector, *selectorId))
        return STATUS_INSUFFICIENT_RESOURCES;
    NTSTATUS status = selector->SetSourceIds(1, &sourceId);
    if (NT_SUCCESS(status))
        status = AddSoftControl(selector.Get(), engine);
    return status;
}

NTSTATUS CUacHal::AddSoftControls(CCyclicStreamEngine* engine, ULONG pathControls)
{
    const bool capture = engine->IsCapture() != 0;
    ULONG inputId = 0, outputId = 0, terminals = 0, selectors = 0;
    bool haveInput = false, haveOutput = false;
    for (ULONG i = 0; i < engine->GetTerminalCount(); ++i) {
        IAudioObject* control = nullptr;
        if (!NT_SUCCESS(engine->GetTerminal(i, &control)) || !control)
            continue;
        switch (control->GetKind()) {
        case ControlKindInputTerminal:
            inputId = control->GetId();
            haveInput = true;
            ++terminals;
            break;
        case ControlKindOutputTerminal:
            outputId = control->GetId();
            haveOutput = true;
            ++terminals;
            break;
        case ControlKindSelector:
            ++selectors;
            break;
        default:
            break;
        }
    }

    if (pathControls == 2) {
        // Only the two terminals: the stream itself has to carry the mute.
        if (!haveInput || !haveOutput)
            return STATUS_SUCCESS;
        const ULONG muteId = GetAudioObjectCount();
        CRef<CSoftMuteControl> mute;
        if (!NewSoftControl(mute, muteId))
            return STATUS_INSUFFICIENT_RESOURCES;
        NTSTATUS status = mute->InitChannels(inputId, 1);
        if (NT_SUCCESS(status))
            status = AddSoftControl(mute.Get(), engine);
        mute.Reset();
        if (!NT_SUCCESS(status))
            return status;
        ULONG lastId = muteId;
        if (capture && SystemNeedsCaptureSelector()) {
            status = AddSelector(engine, muteId, &lastId);
            if (!NT_SUCCESS(status))
                return status;
        }
        return ConnectOutputTerminal(outputId, lastId);
    }
    if (!capture || terminals != 2 || !haveInput || !haveOutput || selectors != 0 || !SystemNeedsCaptureSelector())
        return STATUS_SUCCESS;
    IAudioObject* output = nullptr;
    NTSTATUS status = FindAudioObject(outputId, &output);
    if (!NT_SUCCESS(status))
        return status;
    ULONG count = 1, sourceId = 0;
    if (output->GetSourceCount() == 0 || !NT_SUCCESS(output->GetSourceIds(&count, &sourceId)) || count != 1)
        return STATUS_SUCCESS;
    ULONG selectorId = 0;
    status = AddSelector(engine, sourceId, &selectorId);
    if (!NT_SUCCESS(status))
        return status;
    return ConnectOutputTerminal(outputId, selectorId);
}

NTSTATUS CUacHal::LinkTerminalTypes()
{
    const ULONG objects = GetAudioObjectCount();
    for (ULONG i = 0; i < objects; ++i) {
        IAudioObject* object = nullptr;
        if (!NT_SUCCESS(GetAudioObject(i, &object)) || object->GetKind() != ControlKindTerminalType
            || object->GetSourceCount() == 0)
            continue;
        ULONG count = 1, sourceId = 0;
        if (!NT_SUCCESS(object->GetSourceIds(&count, &sourceId)) || count != 1)
            continue;
        CRef<ITerminalTypeSelect> select;
        if (!NT_SUCCESS(QueryFace(object, IID_ITerminalTypeSelect, select)))
            continue;
        ULONG type = 0;
        NTSTATUS status = select->GetCurrentType(&type);
        // Bounded by the object count so that a cycle in the sources cannot hang the build.
        for (ULONG step = 0; NT_SUCCESS(status) && step < objects; ++step) {
            IAudioObject* control = nullptr;
            if (!NT_SUCCESS(FindAudioObject(sourceId, &control)) || control->GetSourceCount() != 1)
                break;
            CRef<IChannelControl> channel;
            if (NT_SUCCESS(QueryFace(control, IID_IChannelControl, channel))) {
                status = channel->SetOutputType(type, nullptr);
                if (NT_SUCCESS(status))
                    status = select->AddListener(channel.Get());
            }
            count = 1;
            if (NT_SUCCESS(status) && !NT_SUCCESS(control->GetSourceIds(&count, &sourceId)))
                break;
        }
        select.Reset();
        if (!NT_SUCCESS(status))
            return status;
    }
    return STATUS_SUCCESS;
}

// ---- parsing

NTSTATUS CUacHal::ParseConfiguration(IUsbDevice* usb)
{
    PAGED_CODE();
    PUSB_CONFIGURATION_DESCRIPTOR configuration = usb->GetConfigurationDescriptor();
    if (!configuration)
        return STATUS_UNSUCCESSFUL;
    NTSTATUS status = STATUS_SUCCESS;
    const ULONG total = configuration->wTotalLength;
    PUSB_INTERFACE_DESCRIPTOR control =
        USBD_ParseConfigurationDescriptorEx(configuration, configuration, -1, -1, USB_DEVICE_CLASS_AUDIO, 1, -1);
    if (control) {
        m_controlInterface = control->bInterfaceNumber;
        ULONG offset = static_cast<ULONG>(reinterpret_cast<PUCHAR>(control) - reinterpret_cast<PUCHAR>(configuration));
        status = ParseControlDescriptors(reinterpret_cast<PUCHAR>(control), total - offset);
    }
    PUSB_INTERFACE_DESCRIPTOR streaming =
        USBD_ParseConfigurationDescriptorEx(configuration, configuration, -1, -1, USB_DEVICE_CLASS_AUDIO, 2, -1);
    if (NT_SUCCESS(status) && streaming) {
        ULONG offset =
            static_cast<ULONG>(reinterpret_cast<PUCHAR>(streaming) - reinterpret_cast<PUCHAR>(configuration));
        status = ParseStreamingInterface(configuration, streaming, total - offset);
    }
    return status;
}

void CUacHal::InstallEngines()
{
    ULONG engines = GetStreamEngineCount();
    for (ULONG e = 0; e < engines; ++e) {
        IStreamEngine* engine = nullptr;
        if (NT_SUCCESS(GetStreamEngine(e, &engine)))
            engine->Install(m_deviceObject, nullptr, static_cast<IAudioHal*>(this));
    }
}

// ---- the status pipes and their thread

NTSTATUS CUacHal::FindStatusPipes(IUsbDevice* usb)
{
    PAGED_CODE();
    PUSB_CONFIGURATION_DESCRIPTOR configuration = usb->GetConfigurationDescriptor();
    PUSB_INTERFACE_DESCRIPTOR control = configuration
        ? USBD_ParseConfigurationDescriptorEx(configuration, configuration, m_controlInterface, 0, -1, -1, -1)
        : nullptr;
    if (!control || !control->bNumEndpoints)
        return STATUS_SUCCESS;
    const auto size = static_cast<USHORT>(GET_SELECT_INTERFACE_REQUEST_SIZE(control->bNumEndpoints));
    CPoolBuffer<UCHAR> request;
    if (!request.AllocateZeroed(NonPagedPoolNx, size, kUrbTag))
        return STATUS_SUCCESS;
    auto* urb = reinterpret_cast<PURB>(request.Get());
    UsbBuildSelectInterfaceRequest(urb, size, usb->GetConfigurationHandle(), control->bInterfaceNumber, 0);
    NTSTATUS status = usb->SubmitUrb(urb);
    if (!NT_SUCCESS(status))
        return status;
    const USBD_INTERFACE_INFORMATION& info = urb->UrbSelectInterface.Interface;
    CPoolBuffer<UCHAR> copy;
    if (!copy.Allocate(NonPagedPoolNx, info.Length, kUrbTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    RtlCopyMemory(copy.Get(), &info, info.Length);
    if (PickStatusPipes(*reinterpret_cast<const USBD_INTERFACE_INFORMATION*>(copy.Get())))
        m_interfaceInfo = static_cast<CPoolBuffer<UCHAR>&&>(copy);
    return STATUS_SUCCESS;
}

NTSTATUS CUacHal::StartStatusThread(KPRIORITY priority)
{
    PAGED_CODE();
    HANDLE handle = nullptr;
    NTSTATUS status =
        PsCreateSystemThread(&handle, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr, StatusThreadStart, this);
    if (!NT_SUCCESS(status)) {
        m_interfaceInfo.Reset();
        ClearStatusPipes();
        return status;
    }
    PVOID thread = nullptr;
    if (NT_SUCCESS(ObReferenceObjectByHandle(handle, THREAD_ALL_ACCESS, *PsThreadType, KernelMode, &thread, nullptr))) {
        m_statusThread = static_cast<PKTHREAD>(thread);
        KeSetPriorityThread(m_statusThread, priority);
    }
    ZwClose(handle);
    return STATUS_SUCCESS;
}

void CUacHal::StopStatusThread()
{
    PAGED_CODE();
    KeSetEvent(&m_stopEvent, IO_NO_INCREMENT, FALSE);
    KeWaitForSingleObject(&m_exitEvent, Executive, KernelMode, FALSE, nullptr);
    if (m_statusThread) {
        KeWaitForSingleObject(m_statusThread, Executive, KernelMode, FALSE, nullptr);
        ObDereferenceObject(m_statusThread);
        m_statusThread = nullptr;
    }
    m_interfaceInfo.Reset();
    ClearStatusPipes();
    KeClearEvent(&m_stopEvent);
    KeClearEvent(&m_exitEvent);
}

void CUacHal::StatusThreadStart(PVOID context)
{
    auto* hal = static_cast<CUacHal*>(context);
    hal->StatusLoop();
    KeSetEvent(&hal->m_exitEvent, IO_NO_INCREMENT, FALSE);
    PsTerminateSystemThread(STATUS_SUCCESS);
}

CUacHal::CStatusTransfer::~CStatusTransfer()
{
    if (m_irp)
        m_usb->FreeIrp(m_irp);
}

bool CUacHal::CStatusTransfer::Allocate(IUsbDevice* usb, ULONG tag)
{
    // Non-paged: the bus and the completion routine use them.
    m_usb = usb;
    if (!m_done.Allocate(NonPagedPoolNx, 1, tag) || !m_transfer.Allocate(NonPagedPoolNx, 1, kUrbTag)
        || !m_abort.Allocate(NonPagedPoolNx, 1, kUrbTag))
        return false;
    KeInitializeEvent(m_done.Get(), NotificationEvent, FALSE);
    m_irp = usb->AllocateIrp();
    return m_irp != nullptr;
}

NTSTATUS CUacHal::CStatusTransfer::Submit(USBD_PIPE_HANDLE pipe, PVOID buffer, ULONG length)
{
    PKEVENT done = m_done.Get();
    auto* transfer = reinterpret_cast<PURB>(m_transfer.Get());
    KeClearEvent(done);
    IoReuseIrp(m_irp, STATUS_SUCCESS);
    RtlZeroMemory(transfer, sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER));
    UsbBuildInterruptOrBulkTransferRequest(transfer, sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER), pipe, buffer, nullptr,
                                           length, USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK, nullptr);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(m_irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = transfer;
    IoSetCompletionRoutine(m_irp, TransferDone, done, TRUE, TRUE, TRUE);
    NTSTATUS result = m_usb->CallLowerDriver(m_irp);
    if (!NT_SUCCESS(result) && result != STATUS_PENDING)
        KeSetEvent(done, IO_NO_INCREMENT, FALSE);  // the completion routine ran or never will
    return result;
}

void CUacHal::CStatusTransfer::Abort(USBD_PIPE_HANDLE pipe)
{
    auto* abort = reinterpret_cast<PURB>(m_abort.Get());
    RtlZeroMemory(abort, sizeof(_URB_PIPE_REQUEST));
    abort->UrbHeader.Length = sizeof(_URB_PIPE_REQUEST);
    abort->UrbHeader.Function = URB_FUNCTION_ABORT_PIPE;
    abort->UrbPipeRequest.PipeHandle = pipe;
    // A device that is no longer ready refuses every URB: the transfer is cancelled here instead, and a cancelled
    // IRP always completes.
    if (!NT_SUCCESS(m_usb->SubmitUrb(abort)))
        IoCancelIrp(m_irp);
}

ULONG CUacHal::CStatusTransfer::Received() const
{
    return reinterpret_cast<const _URB_BULK_OR_INTERRUPT_TRANSFER*>(m_transfer.Get())->TransferBufferLength;
}
