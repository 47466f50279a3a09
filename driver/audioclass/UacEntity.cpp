// CUacEntity, entity linking and the persisted value names.
#include "driver/audioclass/UacEntity.h"

#include "driver/audioclass/Controls.h"
#include "driver/host/Callback.h"

CUacEntity::CUacEntity(PUNKNOWN outer, ULONG provisionalId) : CAudioObject(outer, provisionalId, 0) {}

CUacEntity::~CUacEntity()
{
    ReleaseAllAndFree<IAudioObject>(m_controls, kEntityTag);
}

NTSTATUS CUacEntity::SetDescriptor(const UCHAR* descriptor, IAudioHal* device)
{
    PAGED_CODE();
    if (!descriptor || !device || descriptor[0] == 0)
        return STATUS_INVALID_PARAMETER;
    const ULONG length = descriptor[0];
    CPoolBuffer<UCHAR> copy;
    CPoolBuffer<CObjectList> list;
    const bool copied = copy.Allocate(PagedPool, length, kEntityTag);
    const bool listed = list.Allocate(NonPagedPoolNx, 1, kEntityTag);
    if (!copied || !listed)
        return STATUS_INSUFFICIENT_RESOURCES;
    RtlCopyMemory(copy.Get(), descriptor, length);
    m_descriptor = static_cast<CPoolBuffer<UCHAR>&&>(copy);
    m_descriptorLength = length;
    if (!m_controls)
        m_controls = list.Detach()->Init();  // freed with its objects in the destructor
    m_device = device;
    return STATUS_SUCCESS;
}

NTSTATUS CUacEntity::GetPinControlId(ULONG, ULONG, PULONG controlId)
{
    PAGED_CODE();
    ULONG count = 0;
    if (!controlId || !NT_SUCCESS(GetControlCount(&count)) || count != 1)
        return STATUS_UNSUCCESSFUL;
    return GetOutputControlId(controlId);
}

NTSTATUS CUacEntity::AddControl(IAudioObject* control)
{
    PAGED_CODE();
    if (!control)
        return STATUS_INVALID_PARAMETER;
    if (!m_controls)
        return STATUS_UNSUCCESSFUL;
    return NT_SUCCESS(AddReferenced(m_controls, control, true)) ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}

NTSTATUS CUacEntity::GetControl(ULONG index, IAudioObject** control)
{
    PAGED_CODE();
    if (!m_controls || !control)
        return STATUS_UNSUCCESSFUL;
    PVOID data = nullptr;
    if (!m_controls->GetAt(index, &data)) {
        *control = nullptr;
        return STATUS_UNSUCCESSFUL;
    }
    *control = static_cast<IAudioObject*>(data);
    return STATUS_SUCCESS;
}

NTSTATUS CUacEntity::GetControlCount(PULONG count)
{
    PAGED_CODE();
    if (!m_controls || !count)
        return STATUS_UNSUCCESSFUL;
    *count = static_cast<ULONG>(m_controls->GetCount());
    return STATUS_SUCCESS;
}

NTSTATUS CUacEntity::GetOutputControlId(PULONG id)
{
    PAGED_CODE();
    ULONG count = 0;
    if (!id || !NT_SUCCESS(GetControlCount(&count)) || count == 0)
        return STATUS_UNSUCCESSFUL;
    IAudioObject* last = nullptr;
    GetControl(count - 1, &last);
    *id = last->GetId();
    return STATUS_SUCCESS;
}

bool KindTakesOneSource(ULONG kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 15:
    case 18:
    case 19:
    case 20:
    case 22:
    case 23:
        return true;
    default:
        return false;
    }
}

NTSTATUS CUacEntity::ConnectInputs(ULONG count, const ULONG* ids)
{
    PAGED_CODE();
    IAudioObject* first = nullptr;
    if (!ids || !NT_SUCCESS(GetControl(0, &first)))
        return STATUS_UNSUCCESSFUL;
    const ULONG kind = first->GetKind();
    if (KindTakesOneSource(kind))
        first->SetSourceIds(1, ids);
    else if (kind == ControlKindSelector)
        static_cast<CSelectorControl*>(first)->SetInputIds(count, ids);
    else if (kind == ControlKindSum)
        static_cast<CSumControl*>(first)->SetInputIds(count, ids);
    return STATUS_SUCCESS;
}

void CUacEntity::ChainControls()
{
    PAGED_CODE();
    if (!m_controls || m_controls->IsEmpty())
        return;
    CObjectListNode* position = m_controls->GetHeadPosition();
    PVOID data = nullptr;
    m_controls->GetNext(&position, &data);
    ULONG running = static_cast<IAudioObject*>(data)->GetId();
    while (m_controls->GetNext(&position, &data)) {
        auto* control = static_cast<IAudioObject*>(data);
        const ULONG kind = control->GetKind();
        if (KindTakesOneSource(kind))
            control->SetSourceIds(1, &running);
        if (kind != ControlKindOutputTerminal)
            running = control->GetId();
    }
}

NTSTATUS CUacEntity::QueryUsbDevice(IUsbDevice** usb)
{
    PAGED_CODE();
    if (!m_device)
        return STATUS_UNSUCCESSFUL;
    return m_device->QueryInterface(IID_IUsbDevice, reinterpret_cast<PVOID*>(usb));
}

NTSTATUS LinkEntities(IUacHost* host)
{
    PAGED_CODE();
    const ULONG entities = host->GetEntityCount();
    for (ULONG index = 0; index < entities; ++index) {
        IAudioObject* object = nullptr;
        if (!NT_SUCCESS(host->GetEntity(index, &object)))
            continue;
        CUacEntity* entity = AsEntity(object);
        ULONG exit = 0;
        const ULONG count = entity->GetSourceCount();
        if (!NT_SUCCESS(entity->GetOutputControlId(&exit)) || count < 1 || count > 9)
            continue;
        ULONG ids[9] = {};
        ULONG got = count;
        entity->GetSourceIds(&got, ids);
        for (ULONG i = 0; i < got; ++i) {
            IAudioObject* source = nullptr;
            const NTSTATUS status = host->FindEntity(ids[i], &source);
            if (!NT_SUCCESS(status))
                return status;
            ULONG sourceExit = 0;
            if (NT_SUCCESS(AsEntity(source)->GetOutputControlId(&sourceExit)))
                ids[i] = sourceExit;
        }
        entity->ConnectInputs(got, ids);
    }
    return STATUS_SUCCESS;
}

void NotifyControlChange(PVOID callbackObject, ULONG controlId)
{
    if (!callbackObject)
        return;
    ControlChangeRecord record = {1, 1, controlId, 0, 0};
    ExNotifyCallback(callbackObject, &record, nullptr);
}

void ChannelValueBaseName(PWSTR name, ULONG controlId, ULONG outputType)
{
    RtlStringCchPrintfW(name, kValueNameChars, L"%s%02d_%2d_", L"Unit", controlId, outputType);
}

void ControlValueName(PWSTR name, ULONG controlId)
{
    RtlStringCchPrintfW(name, kValueNameChars, L"%s%02d_", L"Unit", controlId);
}

void TerminalTypeValueName(PWSTR name, ULONG terminalId)
{
    RtlStringCchPrintfW(name, kValueNameChars, L"%s%02d", L"UACUnit", terminalId);
}
