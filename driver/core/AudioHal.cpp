// CAudioHal.
#include "driver/core/AudioHal.h"

#include "driver/core/CallbackRegistration.h"
#include "driver/core/LinkInterfaces.h"

namespace {

const ULONG kNameTag = 'pmeT';
const size_t kNameBufferBytes = 102;
const size_t kNameFormatBytes = 98;
const ULONG kMaxSelectorInputs = 10;

CObjectList* NewList()
{
    auto* list = static_cast<CObjectList*>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(CObjectList), kHalListTag));
    return list ? list->Init() : nullptr;
}

// The entry at index, borrowed: a null out pointer or an index past the end is an invalid parameter, a list
// never made is unsuccessful.
template <class T>
NTSTATUS GetListed(const CObjectList* list, ULONG index, T** entry)
{
    if (!entry)
        return STATUS_INVALID_PARAMETER;
    *entry = nullptr;
    if (!list)
        return STATUS_UNSUCCESSFUL;
    PVOID data;
    if (!list->GetAt(index, &data))
        return STATUS_INVALID_PARAMETER;
    *entry = static_cast<T*>(data);
    return STATUS_SUCCESS;
}

// Calls the operation on every listed object, in list order; what each returns is not looked at.
void CallEach(const CObjectList* list, NTSTATUS (IAudioObject::*operation)())
{
    if (!list)
        return;
    CObjectListNode* position = list->GetHeadPosition();
    PVOID data;
    while (list->GetNext(&position, &data))
        (static_cast<IAudioObject*>(data)->*operation)();
}

}  // namespace

// One object of a chain being linked, so that a chain that loops back is seen.
struct CAudioHal::LinkVisit
{
    ULONG id;
    const LinkVisit* downstream;
};

CAudioHal::CAudioHal(PUNKNOWN outer) : CUnknown(outer) {}

CAudioHal::~CAudioHal()
{
    FreeLists();
    if (m_callbackObject)
        ObDereferenceObject(m_callbackObject);
}

NTSTATUS CAudioHal::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IAudioHal))
        return AnswerQuery(static_cast<IAudioHal*>(this), object);
    if (IsEqualGUID(iid, IID_IAdapterPowerManagement))
        return AnswerQuery(static_cast<IAdapterPowerManagement*>(this), object);
    *object = nullptr;
    return STATUS_INVALID_PARAMETER;
}

NTSTATUS CAudioHal::GetEndpointInfo(ULONG endpointIndex, EndpointRecord* record)
{
    (void)endpointIndex;
    if (!record)
        return STATUS_INVALID_PARAMETER;
    *record = m_endpointRecord;
    return STATUS_SUCCESS;
}

NTSTATUS CAudioHal::GetDeviceInfo(ULONG unused1, ULONG unused2, EndpointRecord* record)
{
    (void)unused1;
    (void)unused2;
    if (!record)
        return STATUS_INVALID_PARAMETER;
    *record = m_endpointRecord;
    return STATUS_SUCCESS;
}

NTSTATUS CAudioHal::GetComponentId(PKSCOMPONENTID componentId)
{
    (void)componentId;
    return STATUS_INVALID_DEVICE_REQUEST;
}

ULONG CAudioHal::GetStreamEngineCount()
{
    return m_streamEngines ? static_cast<ULONG>(m_streamEngines->GetCount()) : 0;
}

NTSTATUS CAudioHal::GetStreamEngine(ULONG index, IStreamEngine** engine)
{
    return GetListed(m_streamEngines, index, engine);
}

ULONG CAudioHal::GetAudioObjectCount()
{
    return m_audioObjects ? static_cast<ULONG>(m_audioObjects->GetCount()) : 0;
}

NTSTATUS CAudioHal::GetAudioObject(ULONG index, IAudioObject** object)
{
    return GetListed(m_audioObjects, index, object);
}

NTSTATUS CAudioHal::Init(PRESOURCELIST resources, PDEVICE_OBJECT deviceObject, PDEVICE_OBJECT lowerDeviceObject,
                         PDEVICE_OBJECT physicalDeviceObject)
{
    PAGED_CODE();
    (void)resources;
    NTSTATUS status = STATUS_SUCCESS;
    CPoolBuffer<WCHAR> name;
    m_audioObjects = NewList();
    m_streamEngines = NewList();
    if (!m_audioObjects || !m_streamEngines)
        status = STATUS_INSUFFICIENT_RESOURCES;

    if (NT_SUCCESS(status)) {
        if (!name.Allocate(PagedPool, kNameBufferBytes / sizeof(WCHAR), kNameTag))
            status = STATUS_INSUFFICIENT_RESOURCES;
    }
    if (NT_SUCCESS(status) && !m_callbackObject) {
        RtlStringCbPrintfW(name.Get(), kNameFormatBytes, L"\\Callback\\AudioHalAddr%p", static_cast<IAudioHal*>(this));
        UNICODE_STRING text;
        RtlInitUnicodeString(&text, name.Get());
        OBJECT_ATTRIBUTES attributes;
        // Temporary: the name goes with the HAL's reference, so a replugged device leaves nothing behind.
        InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
        status = ExCreateCallback(&m_callbackObject, &attributes, TRUE, TRUE);
    }
    if (NT_SUCCESS(status)) {
        m_deviceObject = deviceObject;
        m_lowerDeviceObject = lowerDeviceObject;
        m_physicalDeviceObject = physicalDeviceObject;
        m_powerState = PowerDeviceD0;
        status = BuildDevice();
        if (NT_SUCCESS(status))
            status = RefreshEndpoints();
    }
    if (!NT_SUCCESS(status))
        FreeLists();
    return status;
}

NTSTATUS CAudioHal::Start()
{
    PAGED_CODE();
    CallEach(m_audioObjects, &IAudioObject::Start);
    return STATUS_SUCCESS;
}

NTSTATUS CAudioHal::Stop()
{
    PAGED_CODE();
    CallEach(m_audioObjects, &IAudioObject::Stop);
    return STATUS_SUCCESS;
}

NTSTATUS CAudioHal::RegisterCallback(PCALLBACK_FUNCTION function, PVOID context, PVOID* registration)
{
    return RegisterOnCallbackObject(m_callbackObject, function, context, registration);
}

NTSTATUS CAudioHal::UnregisterCallback(PVOID registration)
{
    return UnregisterFromCallbackObject(registration);
}

NTSTATUS CAudioHal::RefreshEndpoints()
{
    PAGED_CODE();
    ULONG count = GetAudioObjectCount();
    for (ULONG i = 0; i < count; ++i) {
        IAudioObject* object;
        if (!NT_SUCCESS(GetAudioObject(i, &object)) || object->GetKind() != AudioObjectKindSelector)
            continue;
        ULONG sources = object->GetSourceCount();
        if (sources > kMaxSelectorInputs)
            continue;
        CRef<ISelector> selector;
        if (!NT_SUCCESS(object->QueryInterface(IID_ISelector, selector.OutVoid())))
            continue;
        ULONG ids[kMaxSelectorInputs] = {};
        ULONG read = sources;
        if (!NT_SUCCESS(object->GetSourceIds(&read, ids)))
            continue;
        for (ULONG p = 1; p <= read; ++p)
            LinkSelectorInput(p, selector.Get(), ids[p - 1], nullptr);
    }
    BindVendorControls();
    return RestoreAll(true);
}

// Links the chain that feeds selector input `position`, from its upstream end. A chain that comes back to an
// object already on it (a loop in the device's topology) ends there.
void CAudioHal::LinkSelectorInput(ULONG position, ISelector* selector, ULONG id, const LinkVisit* downstream)
{
    for (const LinkVisit* visit = downstream; visit; visit = visit->downstream)
        if (visit->id == id)
            return;
    IAudioObject* object;
    if (!NT_SUCCESS(FindAudioObject(id, &object)))
        return;
    if (object->GetSourceCount() == 1) {
        ULONG upstream = 0;
        ULONG one = 1;
        if (NT_SUCCESS(object->GetSourceIds(&one, &upstream)) && one == 1) {
            LinkVisit visit{id, downstream};
            LinkSelectorInput(position, selector, upstream, &visit);
        }
    }
    ULONG selected = 0;
    selector->GetSelected(&selected);
    CRef<IControlLink> link;
    if (NT_SUCCESS(object->QueryInterface(IID_IControlLink, link.OutVoid()))) {
        selector->AddListener(link.Get());
        link->SetLinkTarget(position);
        link->SetLinkMode(selected);
    }
}

void CAudioHal::BindVendorControls()
{
    ULONG engines = GetStreamEngineCount();
    for (ULONG i = 0; i < engines; ++i) {
        IStreamEngine* engine;
        if (!NT_SUCCESS(GetStreamEngine(i, &engine)) || !engine->IsCapture())
            continue;
        ULONG terminals = engine->GetTerminalCount();
        for (ULONG t = 0; t < terminals; ++t) {
            IAudioObject* terminal = nullptr;
            if (!NT_SUCCESS(engine->GetTerminal(t, &terminal)) || !terminal)
                continue;
            CRef<IVendorValueControl> value;
            CRef<IVendorSwitchControl> toggle;
            if (NT_SUCCESS(terminal->QueryInterface(IID_IVendorValueControl, value.OutVoid())))
                value->BindEngine(engine);
            else if (NT_SUCCESS(terminal->QueryInterface(IID_IVendorSwitchControl, toggle.OutVoid())))
                toggle->BindEngine(engine);
        }
    }
}

NTSTATUS CAudioHal::RestoreAll(bool stopAtFailure)
{
    if (!m_audioObjects)
        return STATUS_SUCCESS;
    CObjectListNode* position = m_audioObjects->GetHeadPosition();
    PVOID data;
    while (m_audioObjects->GetNext(&position, &data)) {
        NTSTATUS status = static_cast<IAudioObject*>(data)->RestoreState();
        if (!NT_SUCCESS(status) && stopAtFailure)
            return status;
    }
    return STATUS_SUCCESS;
}

void CAudioHal::PowerChangeState(POWER_STATE newState)
{
    PAGED_CODE();
    DEVICE_POWER_STATE state = newState.DeviceState;
    if (state == m_powerState)
        return;
    if (state == PowerDeviceD0) {
        RestoreAll(false);
        m_powerState = state;
    } else if (state >= PowerDeviceD1 && state <= PowerDeviceD3) {
        m_powerState = state;
    }
}

NTSTATUS CAudioHal::QueryPowerChangeState(POWER_STATE newStateQuery)
{
    (void)newStateQuery;
    return STATUS_SUCCESS;
}

NTSTATUS CAudioHal::QueryDeviceCapabilities(PDEVICE_CAPABILITIES capabilities)
{
    if (!capabilities)
        return STATUS_INVALID_PARAMETER;
    capabilities->SurpriseRemovalOK = TRUE;
    return STATUS_SUCCESS;
}

NTSTATUS CAudioHal::AddAudioObject(IAudioObject* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (!m_audioObjects)
        return STATUS_UNSUCCESSFUL;
    return AddReferenced(m_audioObjects, object);
}

NTSTATUS CAudioHal::AddStreamEngine(IStreamEngine* engine)
{
    if (!engine)
        return STATUS_INVALID_PARAMETER;
    if (!m_streamEngines)
        return STATUS_UNSUCCESSFUL;
    return AddReferenced(m_streamEngines, engine);
}

NTSTATUS CAudioHal::FindAudioObject(ULONG id, IAudioObject** object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    *object = nullptr;
    if (!m_audioObjects)
        return STATUS_UNSUCCESSFUL;
    *object = FindLastById<IAudioObject>(m_audioObjects, id);
    return *object ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}

void CAudioHal::FreeLists()
{
    ReleaseAllAndFree<IAudioObject>(m_audioObjects, kHalListTag);
    ReleaseAllAndFree<IStreamEngine>(m_streamEngines, kHalListTag);
}
