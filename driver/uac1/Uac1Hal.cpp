#include "driver/uac1/Uac1Hal.h"

#include "driver/audioclass/Controls.h"
#include "driver/audioclass/UacEntity.h"
#include "driver/core/EndpointNames.h"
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

NTSTATUS TransferDone(PDEVICE_OBJECT, PIRP, PVOID context)
{
    KeSetEvent(static_cast<PKEVENT>(context), IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

}  // namespace

NTSTATUS CreateUac1Hal(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId)
{
    *hal = nullptr;
    auto* object = new (NonPagedPoolNx, kUac1HalTag) CUac1Hal(outer, vendorId, productId);
    if (!object)
        return STATUS_INSUFFICIENT_RESOURCES;
    object->NonDelegatingAddRef();
    *hal = object->NonDelegatingUnknown();
    return STATUS_SUCCESS;
}

void RegisterUac1Hal()
{
    SetHalFactory(HalClass::Uac1, CreateUac1Hal);
}

CUac1Hal::CUac1Hal(PUNKNOWN outer, USHORT vendorId, USHORT productId)
    : CAudioHal(outer), m_vendorId(vendorId), m_productId(productId)
{
    KeInitializeEvent(&m_stopEvent, NotificationEvent, FALSE);
    KeInitializeEvent(&m_exitEvent, NotificationEvent, FALSE);
}

CUac1Hal::~CUac1Hal()
{
    Stop();
    m_interfaceInfo.Reset();
    ReleaseAllAndFree<IAudioObject>(m_entities, kUac1HalTag);
}

NTSTATUS CUac1Hal::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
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

NTSTATUS CUac1Hal::QueryUsb(IUsbDevice** usb)
{
    PVOID face = nullptr;
    NTSTATUS status = GetOuterUnknown()->QueryInterface(IID_IUsbDevice, &face);
    *usb = NT_SUCCESS(status) ? static_cast<IUsbDevice*>(face) : nullptr;
    return status;
}

// ---- IUsbStreamingHal

NTSTATUS CUac1Hal::GetCallbackObject(PVOID* callbackObject)
{
    if (!callbackObject)
        return STATUS_UNSUCCESSFUL;
    *callbackObject = m_callbackObject;
    return STATUS_SUCCESS;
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

NTSTATUS CUac1Hal::ReinstallChangedEndpoints(ULONG)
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
                    NTSTATUS status = Reinstall(engine);
                    if (!NT_SUCCESS(status))
                        return status;
                }
            }
            break;
        }
    }
    return STATUS_SUCCESS;
}

NTSTATUS CUac1Hal::Reinstall(IStreamEngine* engine)
{
    PAGED_CODE();
    CPoolBuffer<WCHAR> name;
    if (!name.Allocate(PagedPool, kEndpointNameBytes / sizeof(WCHAR), kEndpointNameTag))
        return STATUS_UNSUCCESSFUL;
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
    if (NT_SUCCESS(status))
        status = engine->Install(m_deviceObject, nullptr, adapter);
    return status;
}

// ---- IAudioHal

NTSTATUS CUac1Hal::Init(PRESOURCELIST resources, PDEVICE_OBJECT deviceObject, PDEVICE_OBJECT lowerDeviceObject,
                        PDEVICE_OBJECT physicalDeviceObject)
{
    PAGED_CODE();
    if (!m_entities) {
        m_entities = static_cast<CObjectList*>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(CObjectList), kUac1HalTag));
        if (!m_entities)
            return STATUS_INSUFFICIENT_RESOURCES;
        m_entities->Init();
    }
    return CAudioHal::Init(resources, deviceObject, lowerDeviceObject, physicalDeviceObject);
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
    PUSB_CONFIGURATION_DESCRIPTOR configuration = NT_SUCCESS(status) ? usb->GetConfigurationDescriptor() : nullptr;
    if (NT_SUCCESS(status) && !configuration)
        status = STATUS_UNSUCCESSFUL;
    if (NT_SUCCESS(status)) {
        const ULONG total = configuration->wTotalLength;
        PUSB_INTERFACE_DESCRIPTOR control =
            USBD_ParseConfigurationDescriptorEx(configuration, configuration, -1, -1, USB_DEVICE_CLASS_AUDIO, 1, -1);
        if (control) {
            m_controlInterface = control->bInterfaceNumber;
            ULONG offset =
                static_cast<ULONG>(reinterpret_cast<PUCHAR>(control) - reinterpret_cast<PUCHAR>(configuration));
            status = ParseControlDescriptors(reinterpret_cast<PUCHAR>(control), total - offset);
        }
        PUSB_INTERFACE_DESCRIPTOR streaming =
            USBD_ParseConfigurationDescriptorEx(configuration, configuration, -1, -1, USB_DEVICE_CLASS_AUDIO, 2, -1);
        if (NT_SUCCESS(status) && streaming) {
            ULONG offset =
                static_cast<ULONG>(reinterpret_cast<PUCHAR>(streaming) - reinterpret_cast<PUCHAR>(configuration));
            status = ParseStreamingInterface(configuration, streaming, total - offset);
        }
    }
    return status;
}

NTSTATUS CUac1Hal::GetDeviceInfo(ULONG isCapture, ULONG endpointType, EndpointRecord* record)
{
    if (!record)
        return STATUS_UNSUCCESSFUL;
    chip::FillDeviceInfo(m_chip, m_vendorId, m_productId, isCapture == 1, endpointType, record);
    return STATUS_SUCCESS;
}

NTSTATUS CUac1Hal::GetEndpointInfo(ULONG endpointIndex, EndpointRecord* record)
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

void CUac1Hal::PowerChangeState(POWER_STATE newState)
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
        const ULONG engines = GetStreamEngineCount();
        for (ULONG e = 0; e < engines; ++e) {
            IStreamEngine* engine = nullptr;
            if (NT_SUCCESS(GetStreamEngine(e, &engine)))
                engine->Install(m_deviceObject, nullptr, static_cast<IAudioHal*>(this));
        }
        Start();
    } else {
        Stop();
    }
}

// ---- entities

NTSTATUS CUac1Hal::AddEntity(IAudioObject* entity)
{
    if (!m_entities || !entity)
        return STATUS_INVALID_PARAMETER;
    return AddReferenced(m_entities, entity, true);
}

NTSTATUS CUac1Hal::FindEntity(ULONG id, IAudioObject** entity)
{
    *entity = nullptr;
    if (!m_entities)
        return STATUS_UNSUCCESSFUL;
    *entity = FindLastById<IAudioObject>(m_entities, id);
    return *entity ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}

ULONG CUac1Hal::GetEntityCount()
{
    return m_entities ? static_cast<ULONG>(m_entities->GetCount()) : 0;
}

NTSTATUS CUac1Hal::GetEntity(ULONG index, IAudioObject** entity)
{
    *entity = nullptr;
    PVOID data = nullptr;
    if (!m_entities || !m_entities->GetAt(index, &data))
        return STATUS_INVALID_PARAMETER;
    *entity = static_cast<IAudioObject*>(data);
    return STATUS_SUCCESS;
}

// ---- IUac1StreamingSite

NTSTATUS CUac1Hal::FindTerminal(UCHAR terminalId, PULONG entityKind, PULONG controlId)
{
    IAudioObject* entity = nullptr;
    NTSTATUS status = FindEntity(terminalId, &entity);
    if (!NT_SUCCESS(status))
        return status;
    *entityKind = entity->GetKind();
    return AsEntity(entity)->GetOutputControlId(controlId);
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

namespace {

// A new control of the HAL's own with its first reference in control; false when the pool has no memory.
template <class Control>
bool NewSoftControl(CRef<Control>& control, ULONG id)
{
    Control* made = new (NonPagedPoolNx, kUac1HalTag) Control(nullptr, id);
    if (made)
        made->AddRef();
    control.Attach(made);
    return made != nullptr;
}

// Systems before 6.0 cannot pick a capture source without a selector node.
bool SystemNeedsCaptureSelector()
{
    ULONG major = 0;
    PsGetVersion(&major, nullptr, nullptr, nullptr);
    return major < 6;
}

}  // namespace

NTSTATUS CUac1Hal::AddSoftControl(CAudioObject* control, CCyclicStreamEngine* engine)
{
    NTSTATUS status = AddAudioObject(control);
    if (NT_SUCCESS(status))
        status = engine->AddControl(control);
    return status;
}

NTSTATUS CUac1Hal::ConnectOutputTerminal(ULONG outputControlId, ULONG sourceId)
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

NTSTATUS CUac1Hal::AddSelector(CCyclicStreamEngine* engine, ULONG sourceId, ULONG* selectorId)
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

NTSTATUS CUac1Hal::AddSoftControls(CCyclicStreamEngine* engine, ULONG pathControls)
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

NTSTATUS CUac1Hal::LinkTerminalTypes()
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
        ULONG engines = GetStreamEngineCount();
        for (ULONG e = 0; e < engines; ++e) {
            IStreamEngine* engine = nullptr;
            if (NT_SUCCESS(GetStreamEngine(e, &engine)))
                engine->Install(m_deviceObject, nullptr, static_cast<IAudioHal*>(this));
        }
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
        status = FindStatusPipe(usb.Get());
        if (NT_SUCCESS(status) && m_statusPipe != kNoStatusPipe)
            status = StartStatusThread();
    }
    usb.Reset();
    if (!NT_SUCCESS(status))
        return status;
    return CAudioHal::Start();
}

// Selects setting 0 of the control interface and keeps its interface information when one of its pipes is
// the status endpoint (interrupt IN, 2-byte packets); otherwise m_statusPipe stays kNoStatusPipe. A device
// without endpoints there, or no memory for the request, just has no status thread.
NTSTATUS CUac1Hal::FindStatusPipe(IUsbDevice* usb)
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
    const auto* interfaceInfo = reinterpret_cast<const USBD_INTERFACE_INFORMATION*>(copy.Get());
    for (ULONG p = 0; p < interfaceInfo->NumberOfPipes; ++p) {
        const USBD_PIPE_INFORMATION& pipe = interfaceInfo->Pipes[p];
        if ((pipe.EndpointAddress & kEndpointDirectionIn) && pipe.PipeType == UsbdPipeTypeInterrupt
            && pipe.MaximumPacketSize == kStatusPacketBytes) {
            m_statusPipe = static_cast<UCHAR>(p);
            m_interfaceInfo = static_cast<CPoolBuffer<UCHAR>&&>(copy);
            break;
        }
    }
    return STATUS_SUCCESS;
}

// The status thread over the pipe FindStatusPipe found; when it cannot be created the pipe is given up.
NTSTATUS CUac1Hal::StartStatusThread()
{
    PAGED_CODE();
    HANDLE handle = nullptr;
    NTSTATUS status =
        PsCreateSystemThread(&handle, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr, StatusThreadStart, this);
    if (!NT_SUCCESS(status)) {
        m_interfaceInfo.Reset();
        m_statusPipe = kNoStatusPipe;
        return status;
    }
    PVOID thread = nullptr;
    if (NT_SUCCESS(ObReferenceObjectByHandle(handle, THREAD_ALL_ACCESS, *PsThreadType, KernelMode, &thread, nullptr))) {
        m_statusThread = static_cast<PKTHREAD>(thread);
        KeSetPriorityThread(m_statusThread, kStatusThreadPriority);
    }
    ZwClose(handle);
    return STATUS_SUCCESS;
}

NTSTATUS CUac1Hal::Stop()
{
    PAGED_CODE();
    NTSTATUS status = CAudioHal::Stop();
    if (NT_SUCCESS(status) && m_statusPipe != kNoStatusPipe) {
        KeSetEvent(&m_stopEvent, IO_NO_INCREMENT, FALSE);
        KeWaitForSingleObject(&m_exitEvent, Executive, KernelMode, FALSE, nullptr);
        if (m_statusThread) {
            KeWaitForSingleObject(m_statusThread, Executive, KernelMode, FALSE, nullptr);
            ObDereferenceObject(m_statusThread);
            m_statusThread = nullptr;
        }
        m_interfaceInfo.Reset();
        m_statusPipe = kNoStatusPipe;
        KeClearEvent(&m_stopEvent);
        KeClearEvent(&m_exitEvent);
    }
    return STATUS_SUCCESS;
}

void CUac1Hal::StatusThreadStart(PVOID context)
{
    auto* hal = static_cast<CUac1Hal*>(context);
    hal->StatusLoop();
    KeSetEvent(&hal->m_exitEvent, IO_NO_INCREMENT, FALSE);
    PsTerminateSystemThread(STATUS_SUCCESS);
}

void CUac1Hal::StatusLoop()
{
    // Non-paged: the bus and the completion routine use them.
    CPoolBuffer<KEVENT> doneEvent;
    CPoolBuffer<struct _URB_BULK_OR_INTERRUPT_TRANSFER> transferRequest;
    CPoolBuffer<struct _URB_PIPE_REQUEST> abortRequest;
    CRef<IUsbDevice> usb;
    PIRP irp = nullptr;
    if (doneEvent.Allocate(NonPagedPoolNx, 1, kUac1HalTag) && transferRequest.Allocate(NonPagedPoolNx, 1, kUrbTag)
        && abortRequest.Allocate(NonPagedPoolNx, 1, kUrbTag) && NT_SUCCESS(QueryUsb(usb.Out())))
        irp = usb->AllocateIrp();
    PKEVENT done = doneEvent.Get();
    auto* transfer = reinterpret_cast<PURB>(transferRequest.Get());
    auto* abort = reinterpret_cast<PURB>(abortRequest.Get());
    if (irp) {
        USBD_PIPE_HANDLE pipe =
            reinterpret_cast<const USBD_INTERFACE_INFORMATION*>(m_interfaceInfo.Get())->Pipes[m_statusPipe].PipeHandle;
        UCHAR status[2] = {};
        KeInitializeEvent(done, NotificationEvent, FALSE);
        auto submit = [&]() {
            // The event is cleared before every submission: a set event means the bus gave the IRP back.
            KeClearEvent(done);
            RtlZeroMemory(transfer, sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER));
            UsbBuildInterruptOrBulkTransferRequest(transfer, sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER), pipe, status,
                                                   nullptr, sizeof(status),
                                                   USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK, nullptr);
            PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
            next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
            next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
            next->Parameters.Others.Argument1 = transfer;
            IoSetCompletionRoutine(irp, TransferDone, done, TRUE, TRUE, TRUE);
            NTSTATUS result = usb->CallLowerDriver(irp);
            if (!NT_SUCCESS(result) && result != STATUS_PENDING)
                KeSetEvent(done, IO_NO_INCREMENT, FALSE);  // the completion routine ran or never will
            return result;
        };
        NTSTATUS submitted = submit();
        if (NT_SUCCESS(submitted)) {
            ULONG count = GetEntityCount();
            for (ULONG i = 0; i < count; ++i) {
                IAudioObject* entity = nullptr;
                if (NT_SUCCESS(GetEntity(i, &entity)))
                    NotifyEntityChange(entity->GetId());
            }
            PVOID events[2] = {done, &m_stopEvent};
            for (;;) {
                NTSTATUS woke =
                    KeWaitForMultipleObjects(2, events, WaitAny, Executive, KernelMode, FALSE, nullptr, nullptr);
                if (woke == STATUS_WAIT_0) {
                    if (!NT_SUCCESS(irp->IoStatus.Status))
                        break;
                    if ((status[0] & 0x0F) == 0)
                        NotifyEntityChange(status[1]);
                    IoReuseIrp(irp, STATUS_SUCCESS);
                    if (!NT_SUCCESS(submit()))
                        break;
                } else {
                    RtlZeroMemory(abort, sizeof(_URB_PIPE_REQUEST));
                    abort->UrbHeader.Length = sizeof(_URB_PIPE_REQUEST);
                    abort->UrbHeader.Function = URB_FUNCTION_ABORT_PIPE;
                    abort->UrbPipeRequest.PipeHandle = pipe;
                    // A device that is no longer ready refuses every URB: the transfer is cancelled here instead,
                    // and a cancelled IRP always completes.
                    if (!NT_SUCCESS(usb->SubmitUrb(abort)))
                        IoCancelIrp(irp);
                    break;
                }
            }
            KeWaitForSingleObject(done, Executive, KernelMode, FALSE, nullptr);
        }
        usb->FreeIrp(irp);
    }
}
