// CStreamEngine: formats, controls, processors, the wave subdevice, and block processing in 512-frame chunks.
#include "driver/core/StreamEngine.h"

#include "driver/core/AudioHal.h"
#include "driver/core/CallbackRegistration.h"
#include "driver/core/EngineInterfaces.h"
#include "driver/kit/Kit.h"

#include <xmmintrin.h>

#include <cstring>

namespace {

// 51 and 49 characters (102 and 98 bytes where a character is 2 bytes).
const ULONG kNameBufferBytes = (kEngineNameChars + 1) * sizeof(WCHAR);
const size_t kCallbackNameBytes = 49 * sizeof(WCHAR);
const ULONG kScratchFloats = kEngineChunkFrames * kEngineMaxChannels;
const ULONG kWavePin = 1;

// Characters before the terminator, at most limit (the C library's wide routines assume 4-byte characters).
size_t BoundedLength(PCWSTR text, size_t limit)
{
    size_t length = 0;
    while (length < limit && text[length] != L'\0')
        ++length;
    return length;
}

CObjectList* NewList()
{
    auto* list = static_cast<CObjectList*>(ExAllocatePoolWithTag(NonPagedPool, sizeof(CObjectList), kStreamEngineTag));
    return list ? list->Init() : nullptr;
}

// The pin kind of a terminal, 0 when it has none; false when the object is no terminal. info keeps the
// terminal's face.
bool TerminalPinKind(IAudioObject* object, ULONG* kind, CRef<ITerminalInfo>& info)
{
    if (!NT_SUCCESS(QueryFace(object, IID_ITerminalInfo, info)))
        return false;
    *kind = 0;
    NTSTATUS status = info->GetPinKind(kind);
    if (!NT_SUCCESS(status))
        *kind = 0;
    return true;
}

bool TerminalPinKind(IAudioObject* object, ULONG* kind)
{
    CRef<ITerminalInfo> info;
    return TerminalPinKind(object, kind, info);
}

}  // namespace

CStreamEngine::CStreamEngine(PUNKNOWN outer, ULONG interfaceNumber)
    : CUnknown(outer), m_interfaceNumber(interfaceNumber)
{}

CStreamEngine::~CStreamEngine()
{
    EmptyAndFree(m_processors, true);
    EmptyAndFree(m_controls, true);
    for (CObjectList** formats : {&m_formats, &m_stereoFormats}) {
        PVOID data;
        while (*formats && (*formats)->RemoveHead(&data))
            ExFreePoolWithTag(data, kStreamEngineTag);
        EmptyAndFree(*formats, false);
    }
    // The cyclic engine empties its client lists before this runs; wait for it as a stream may still close.
    for (CObjectList** clients : {&m_clients, &m_allocatedClients, &m_runningClients}) {
        while (*clients && !(*clients)->IsEmpty()) {
            LARGE_INTEGER interval;
            interval.QuadPart = -50 * 10000LL;
            KeDelayExecutionThread(KernelMode, FALSE, &interval);
        }
        EmptyAndFree(*clients, false);
    }
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_processingLock);
    CObjectList* listB = m_listB;
    CObjectList* listC = m_listC;
    m_listB = nullptr;
    m_listC = nullptr;
    KeReleaseSpinLock(&m_processingLock, irql);
    EmptyAndFree(listB, true);
    EmptyAndFree(listC, true);
    if (m_callbackObject) {
        ObDereferenceObject(m_callbackObject);
        m_callbackObject = nullptr;
    }
    // The wave port before the topology port it connects to.
    m_wavePort.Reset();
    m_topologyPort.Reset();
}

void CStreamEngine::EmptyAndFree(CObjectList*& list, bool release)
{
    if (!list)
        return;
    PVOID data;
    while (list->RemoveHead(&data))
        if (release && data)
            static_cast<IUnknown*>(data)->Release();
    ExFreePoolWithTag(list, kStreamEngineTag);
    list = nullptr;
}

NTSTATUS CStreamEngine::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IStreamEngine))
        return AnswerQuery(static_cast<IStreamEngine*>(this), object);
    *object = nullptr;
    return STATUS_INVALID_PARAMETER;
}

NTSTATUS CStreamEngine::CreateCallbackObject(PCWSTR format, PCALLBACK_OBJECT* object)
{
    CPoolBuffer<WCHAR> name;
    if (!name.Allocate(PagedPool, kNameBufferBytes / sizeof(WCHAR), kStreamEngineTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    RtlStringCbPrintfW(name.Get(), kCallbackNameBytes, format, static_cast<PVOID>(this));
    UNICODE_STRING text;
    RtlInitUnicodeString(&text, name.Get());
    OBJECT_ATTRIBUTES attributes;
    // Temporary: the name goes with the engine's reference, so a replugged device leaves nothing behind.
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    return ExCreateCallback(object, &attributes, TRUE, TRUE);
}

NTSTATUS CStreamEngine::Init(ULONG capture)
{
    m_capture = capture;
    CObjectList** lists[] = {&m_processors,       &m_controls,       &m_formats, &m_stereoFormats, &m_clients,
                             &m_allocatedClients, &m_runningClients, &m_listB,   &m_listC};
    NTSTATUS status = STATUS_SUCCESS;
    for (CObjectList** list : lists) {
        if (!*list)
            *list = NewList();
        if (!*list)
            status = STATUS_INSUFFICIENT_RESOURCES;
    }
    if (NT_SUCCESS(status) && !m_name) {
        if (m_name.Allocate(PagedPool, kNameBufferBytes / sizeof(WCHAR), kStreamEngineTag))
            m_name[0] = L'\0';
        else
            status = STATUS_INSUFFICIENT_RESOURCES;
    }
    if (NT_SUCCESS(status) && !m_callbackObject)
        status = CreateCallbackObject(L"\\Callback\\StreamEngineAddr%p", &m_callbackObject);
    KeInitializeSpinLock(&m_processingLock);
    if (!NT_SUCCESS(status)) {
        for (CObjectList** list : lists)
            EmptyAndFree(*list, false);
        m_name.Reset();
    }
    return status;
}

ULONG CStreamEngine::GetEndpointType()
{
    if (!m_controls)
        return 0;
    ULONG result = 0;
    ULONG terminals = 0;
    CObjectListNode* position = m_controls->GetHeadPosition();
    PVOID data;
    while (m_controls->GetNext(&position, &data)) {
        auto* object = static_cast<IAudioObject*>(data);
        ULONG kind = object->GetKind();
        ULONG pinKind = 0;
        if (!m_capture) {
            if (kind == AudioObjectKindTerminalType) {
                CRef<ITerminalTypeSelect> select;
                if (NT_SUCCESS(QueryFace(object, IID_ITerminalTypeSelect, select))) {
                    ULONG type = 0;
                    select->GetCurrentType(&type);
                    return type;
                }
            } else if (kind == AudioObjectKindOutputTerminal && TerminalPinKind(object, &pinKind)) {
                result = pinKind;
            }
        } else if (kind == AudioObjectKindInputTerminal && TerminalPinKind(object, &pinKind) && pinKind != 0) {
            ++terminals;
            if (terminals == 1 || (result == EndpointTypeSpdif && pinKind != EndpointTypeSpdif))
                result = pinKind;
        }
    }
    if (terminals > 1)
        result = EndpointTypeMultipleInputs;
    return result;
}

NTSTATUS CStreamEngine::SetName(PCWSTR name)
{
    size_t length = name ? BoundedLength(name, kEngineNameChars + 1) : 0;
    if (!name || length > kEngineNameChars)
        return STATUS_INVALID_PARAMETER;
    if (!m_name)
        return STATUS_UNSUCCESSFUL;
    memcpy(m_name.Get(), name, length * sizeof(WCHAR));
    m_name[length] = L'\0';
    return STATUS_SUCCESS;
}

NTSTATUS CStreamEngine::GetName(PWSTR buffer)
{
    if (!buffer)
        return STATUS_INVALID_PARAMETER;
    if (!m_name)
        return STATUS_UNSUCCESSFUL;
    size_t length = BoundedLength(m_name.Get(), kEngineNameChars);
    memcpy(buffer, m_name.Get(), length * sizeof(WCHAR));
    buffer[length] = L'\0';
    return STATUS_SUCCESS;
}

CObjectList* CStreamEngine::OfferedFormats()
{
    if (!m_capture) {
        ULONG type = GetEndpointType();
        // An endpoint without stereo formats (a stream the engine folds down) offers what it has.
        if ((type == EndpointTypeHeadphones || type == EndpointTypeSpdif || type == EndpointTypeHeadset
             || type == EndpointTypeFrontHeadphones)
            && m_stereoFormats && !m_stereoFormats->IsEmpty())
            return m_stereoFormats;
    }
    return m_formats;
}

ULONG CStreamEngine::GetFormatCount()
{
    CObjectList* list = OfferedFormats();
    return list ? static_cast<ULONG>(list->GetCount()) : 0;
}

NTSTATUS CStreamEngine::GetFormat(ULONG index, PWAVEFORMATEXTENSIBLE format)
{
    CObjectList* list = OfferedFormats();
    if (!list)
        return STATUS_UNSUCCESSFUL;
    PVOID data;
    if (!format || !list->GetAt(index, &data))
        return STATUS_INVALID_PARAMETER;
    memcpy(format, data, sizeof(WAVEFORMATEXTENSIBLE));
    return STATUS_SUCCESS;
}

ULONG CStreamEngine::GetTerminalCount()
{
    return m_controls ? static_cast<ULONG>(m_controls->GetCount()) : 0;
}

NTSTATUS CStreamEngine::GetTerminal(ULONG index, IAudioObject** terminal)
{
    if (!m_controls)
        return STATUS_UNSUCCESSFUL;
    PVOID data;
    if (!terminal || !m_controls->GetAt(index, &data))
        return STATUS_INVALID_PARAMETER;
    *terminal = static_cast<IAudioObject*>(data);
    return STATUS_SUCCESS;
}

NTSTATUS CStreamEngine::SetMiniportFactory(PMINIPORTFACTORY factory, REFCLSID classId)
{
    if (!factory)
        return STATUS_NO_SUCH_DEVICE;
    m_miniportFactory = factory;
    m_miniportClassId = classId;
    return STATUS_SUCCESS;
}

NTSTATUS CStreamEngine::SetTopology(PUNKNOWN topologyPort, PUNKNOWN topologyMiniport)
{
    PAGED_CODE();
    if (!topologyPort || !topologyMiniport)
        return STATUS_NO_SUCH_DEVICE;
    topologyPort->AddRef();
    m_topologyPort.Attach(topologyPort);
    PVOID info = nullptr;
    NTSTATUS status = topologyMiniport->QueryInterface(IID_ISubdeviceInfo, &info);
    m_topologyInfo = NT_SUCCESS(status) ? static_cast<ISubdeviceInfo*>(info) : nullptr;
    // Borrowed: the topology port keeps its miniport alive.
    if (m_topologyInfo)
        m_topologyInfo->Release();
    return status;
}

NTSTATUS CStreamEngine::Install(PDEVICE_OBJECT deviceObject, PIRP irp, PUNKNOWN adapter)
{
    PAGED_CODE();
    if (!m_miniportFactory)
        return STATUS_UNSUCCESSFUL;

    bool present = false;
    ULONG wantedKind = m_capture ? AudioObjectKindInputTerminal : AudioObjectKindOutputTerminal;
    for (ULONG i = 0; i < GetTerminalCount(); ++i) {
        IAudioObject* object;  // borrowed from the control list
        ULONG pinKind = 0;
        CRef<ITerminalInfo> info;
        if (!NT_SUCCESS(GetTerminal(i, &object)) || object->GetKind() != wantedKind
            || !TerminalPinKind(object, &pinKind, info))
            continue;
        if (pinKind != 0) {
            ULONG jacks = 0;
            JackRecord first = {};
            if (!NT_SUCCESS(info->GetJackCount(&jacks, 0)) || jacks == 0)
                present = true;
            else if (NT_SUCCESS(info->GetJackDescriptions(sizeof(first), &first, 0)))
                present = present || first.Connected != 0;
        }
    }

    if (!present)
        return m_wavePort ? RemoveMiniport(deviceObject, irp, adapter) : STATUS_SUCCESS;
    if (m_wavePort)
        return STATUS_SUCCESS;

    CRef<IAudioHal> hal;
    if (!NT_SUCCESS(QueryFace(adapter, IID_IAudioHal, hal)))
        return STATUS_UNSUCCESSFUL;
    ULONG index = 0;
    bool found = false;
    for (ULONG count = hal->GetStreamEngineCount(); index < count; ++index) {
        IStreamEngine* engine = nullptr;  // borrowed from the HAL's list
        if (!NT_SUCCESS(hal->GetStreamEngine(index, &engine)))
            break;
        if (engine == static_cast<IStreamEngine*>(this)) {
            found = true;
            break;
        }
    }
    hal.Reset();
    if (!found)
        return STATUS_UNSUCCESSFUL;

    CRef<IPort> port;
    NTSTATUS status = PcNewPort(port.Out(), m_miniportClassId);
    if (!NT_SUCCESS(status))
        return status;
    CRef<IUnknown> miniport;
    status = m_miniportFactory(miniport.Out(), m_miniportClassId, nullptr, NonPagedPool, index);
    if (NT_SUCCESS(status))
        status = port->Init(deviceObject, irp, miniport.Get(), adapter, nullptr);
    CRef<ISubdeviceInfo> info;
    if (NT_SUCCESS(status) && !NT_SUCCESS(QueryFace(miniport.Get(), IID_ISubdeviceInfo, info)))
        status = STATUS_UNSUCCESSFUL;
    PCWSTR subdeviceName = nullptr;
    ULONG pin = 0;
    if (NT_SUCCESS(status))
        status = info->GetSubdeviceName(&subdeviceName);
    if (NT_SUCCESS(status))
        status = info->LookupNodeIndex(&pin);
    if (NT_SUCCESS(status))
        status = m_topologyInfo ? m_topologyInfo->LookupNodeIndex(&pin) : STATUS_UNSUCCESSFUL;
    if (NT_SUCCESS(status))
        status = PcRegisterSubdevice(deviceObject, subdeviceName, port.Get());
    if (NT_SUCCESS(status)) {
        m_wavePort.Attach(port.Detach());
        m_topologyPin = pin;
        if (m_capture)
            status = PcRegisterPhysicalConnection(deviceObject, m_topologyPort.Get(), pin, m_wavePort.Get(), kWavePin);
        else
            status = PcRegisterPhysicalConnection(deviceObject, m_wavePort.Get(), kWavePin, m_topologyPort.Get(), pin);
        if (!NT_SUCCESS(status)) {
            // Not half installed: the subdevice goes again (it stays only when port class keeps it).
            CRef<IUnregisterSubdevice> subdevice;
            if (NT_SUCCESS(QueryFace(m_wavePort.Get(), IID_IUnregisterSubdevice, subdevice))
                && NT_SUCCESS(subdevice->UnregisterSubdevice(deviceObject, m_wavePort.Get())))
                m_wavePort.Reset();
        }
    }
    return status;
}

NTSTATUS CStreamEngine::RemoveMiniport(PDEVICE_OBJECT deviceObject, PIRP, PUNKNOWN)
{
    PAGED_CODE();
    if (!m_wavePort)
        return STATUS_SUCCESS;
    PUNKNOWN source = m_capture ? m_topologyPort.Get() : m_wavePort.Get();
    CRef<IUnregisterPhysicalConnection> connection;
    CRef<IUnregisterSubdevice> subdevice;
    QueryFace(source, IID_IUnregisterPhysicalConnection, connection);
    QueryFace(m_wavePort.Get(), IID_IUnregisterSubdevice, subdevice);
    NTSTATUS status = connection && subdevice ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
    if (NT_SUCCESS(status)) {
        if (m_capture)
            status = connection->UnregisterPhysicalConnection(deviceObject, m_topologyPort.Get(), m_topologyPin,
                                                              m_wavePort.Get(), kWavePin);
        else
            status = connection->UnregisterPhysicalConnection(deviceObject, m_wavePort.Get(), kWavePin,
                                                              m_topologyPort.Get(), m_topologyPin);
    }
    if (NT_SUCCESS(status))
        status = subdevice->UnregisterSubdevice(deviceObject, m_wavePort.Get());
    connection.Reset();
    subdevice.Reset();
    if (NT_SUCCESS(status))
        m_wavePort.Reset();
    return status;
}

USHORT CStreamEngine::SampleTag(const WAVEFORMATEXTENSIBLE& format)
{
    return format.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE ? static_cast<USHORT>(format.SubFormat.Data1 & 0xFFFF)
                                                              : format.Format.wFormatTag;
}

NTSTATUS CStreamEngine::IsFormatSupported(PWAVEFORMATEXTENSIBLE format)
{
    if (!m_formats || !format)
        return STATUS_NO_MATCH;
    const size_t kExtensibleExtra = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    bool extensible = format->Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE;
    // An extensible request is exactly 40 bytes; anything else claiming that tag matches nothing.
    if (extensible && format->Format.cbSize != kExtensibleExtra)
        return STATUS_NO_MATCH;
    CObjectListNode* position = m_formats->GetHeadPosition();
    PVOID data;
    while (m_formats->GetNext(&position, &data)) {
        const auto* listed = static_cast<const WAVEFORMATEXTENSIBLE*>(data);
        if (extensible) {
            if (memcmp(listed, format, sizeof(WAVEFORMATEXTENSIBLE)) == 0)
                return STATUS_SUCCESS;
            continue;
        }
        if (listed->Format.nChannels == format->Format.nChannels
            && listed->Format.nSamplesPerSec == format->Format.nSamplesPerSec
            && listed->Format.wBitsPerSample == format->Format.wBitsPerSample
            && (listed->SubFormat.Data1 & 0xFFFF) == format->Format.wFormatTag) {
            USHORT tag = format->Format.wFormatTag;
            memcpy(&format->Format, &listed->Format, 16);
            format->Format.wFormatTag = tag;
            format->Format.cbSize = 0;
            return STATUS_SUCCESS;
        }
    }
    return STATUS_NO_MATCH;
}

NTSTATUS CStreamEngine::RegisterCallback(PCALLBACK_FUNCTION function, PVOID context, PVOID* registration)
{
    return RegisterOnCallbackObject(m_callbackObject, function, context, registration);
}

NTSTATUS CStreamEngine::UnregisterCallback(PVOID registration)
{
    return UnregisterFromCallbackObject(registration);
}

NTSTATUS CStreamEngine::AddFormat(const WAVEFORMATEXTENSIBLE* format)
{
    // A block align of 0 would make every buffer length a division by zero.
    if (!format || format->Format.nBlockAlign == 0)
        return STATUS_INVALID_PARAMETER;
    if (!m_formats || !m_stereoFormats)
        return STATUS_UNSUCCESSFUL;
    // Each list owns its own copy of the format.
    auto addCopy = [format](CObjectList* list) {
        CPoolBuffer<WAVEFORMATEXTENSIBLE> copy;
        if (!copy.Allocate(NonPagedPool, 1, kStreamEngineTag))
            return STATUS_INSUFFICIENT_RESOURCES;
        *copy.Get() = *format;
        if (!list->AddTail(copy.Get()))
            return STATUS_INSUFFICIENT_RESOURCES;
        copy.Detach();  // the list's now
        return STATUS_SUCCESS;
    };
    NTSTATUS status = addCopy(m_formats);
    if (NT_SUCCESS(status) && format->Format.nChannels == 2)
        status = addCopy(m_stereoFormats);
    return status;
}

NTSTATUS CStreamEngine::AddControl(IAudioObject* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (!m_controls)
        return STATUS_UNSUCCESSFUL;
    if (FindLastById<IAudioObject>(m_controls, object->GetId()))
        return STATUS_SUCCESS;
    NTSTATUS status = AddReferenced(m_controls, object);
    if (!NT_SUCCESS(status))
        return status;
    CRef<IDspProcessor> processor;
    if (NT_SUCCESS(QueryFace(object, IID_IDspProcessor, processor)))
        return AddProcessor(processor.Get());
    return STATUS_SUCCESS;
}

NTSTATUS CStreamEngine::AddProcessor(IUnknown* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (!m_processors)
        return STATUS_UNSUCCESSFUL;
    // The list keeps the processor face: every call goes through it.
    CRef<IDspProcessor> processor;
    if (!NT_SUCCESS(QueryFace(object, IID_IDspProcessor, processor)))
        return STATUS_INVALID_PARAMETER;
    if (!m_processors->AddTail(processor.Get()))
        return STATUS_INSUFFICIENT_RESOURCES;
    processor.Detach();  // the list's reference now
    return STATUS_SUCCESS;
}

NTSTATUS CStreamEngine::AllocateScratch()
{
    if (!m_floatScratch)
        (void)m_floatScratch.Allocate(NonPagedPool, kScratchFloats, kStreamEngineTag);
    if (!m_channelBuffers)
        (void)m_channelBuffers.AllocateZeroed(NonPagedPool, kEngineMaxChannels, kStreamEngineTag);
    if (!m_floatScratch || !m_channelBuffers)
        return STATUS_INSUFFICIENT_RESOURCES;
    NTSTATUS status = STATUS_SUCCESS;
    for (ULONG i = 0; i < kEngineMaxChannels; ++i) {
        if (!m_channelBlocks[i] && m_channelBlocks[i].Allocate(NonPagedPool, kEngineChunkFrames, kStreamEngineTag))
            m_channelBuffers[i] = m_channelBlocks[i].Get();
        if (!m_channelBuffers[i])
            status = STATUS_INSUFFICIENT_RESOURCES;
    }
    return status;
}

bool CStreamEngine::FramesOf(ULONG bytes, ULONG* frames) const
{
    ULONG blockAlign = m_currentFormat.Format.nBlockAlign;
    if (blockAlign == 0 || bytes % blockAlign != 0) {
        DbgPrint("0 != lBufSize(%d) Div m_CurrentWaveFormat.Format.nBlockAlign(%d) \n", bytes, blockAlign);
        return false;
    }
    *frames = bytes / blockAlign;
    return true;
}

bool CStreamEngine::CanConvert() const
{
    const WAVEFORMATEX& format = m_currentFormat.Format;
    ULONG sampleBytes = format.wBitsPerSample / 8;
    // More than 8 channels, or a block align that is not channels x sample size, would overrun the buffers.
    return m_floatScratch && m_channelBuffers && m_channelBuffers[kEngineMaxChannels - 1] && format.nChannels >= 1
        && format.nChannels <= kEngineMaxChannels && (sampleBytes == 2 || sampleBytes == 3 || sampleBytes == 4)
        && format.wBitsPerSample % 8 == 0 && format.nBlockAlign == format.nChannels * sampleBytes;
}

void CStreamEngine::PcmToPlanarFloat(const UCHAR* pcm, ULONG frames)
{
    int channels = m_currentFormat.Format.nChannels;
    int samples = static_cast<int>(frames) * channels;
    switch (m_currentFormat.Format.wBitsPerSample) {
    case 16:
        kitConvert_16s32f_Sfs(reinterpret_cast<const Kit16s*>(pcm), m_floatScratch.Get(), samples, 15);
        break;
    case 24:
        kitConvert_24s32f(pcm, m_floatScratch.Get(), samples);
        kitDivC_32f_I(8388608.0f, m_floatScratch.Get(), samples);
        break;
    case 32:
        kitConvert_32s32f_Sfs(reinterpret_cast<const Kit32s*>(pcm), m_floatScratch.Get(), samples, 31);
        break;
    default:
        return;
    }
    kitDeinterleave_32f(m_floatScratch.Get(), channels, static_cast<int>(frames), m_channelBuffers.Get());
}

void CStreamEngine::PlanarFloatToPcm(PUCHAR pcm, ULONG frames)
{
    int channels = m_currentFormat.Format.nChannels;
    int samples = static_cast<int>(frames) * channels;
    kitInterleave_32f(m_channelBuffers.Get(), channels, static_cast<int>(frames), m_floatScratch.Get());
    switch (m_currentFormat.Format.wBitsPerSample) {
    case 16:
        kitConvert_32f16s_Sfs(m_floatScratch.Get(), reinterpret_cast<Kit16s*>(pcm), samples, kitRndZero, -15);
        break;
    case 24:
        kitConvert_32f24s_Sfs(m_floatScratch.Get(), pcm, samples, -23);
        break;
    case 32:
        kitConvert_32f32s_Sfs(m_floatScratch.Get(), reinterpret_cast<Kit32s*>(pcm), samples, kitRndZero, -31);
        break;
    default:
        break;
    }
}

NTSTATUS CStreamEngine::ProcessChunks(PUCHAR buffer, ULONG frames, bool withAttached)
{
    USHORT tag = SampleTag(m_currentFormat);
    ULONG blockAlign = m_currentFormat.Format.nBlockAlign;
    bool pcm = tag == WAVE_FORMAT_PCM;
    // PCM the buffers cannot hold passes through unprocessed.
    if (pcm && !CanConvert())
        return STATUS_SUCCESS;
    for (ULONG done = 0; done < frames;) {
        ULONG chunk = frames - done < kEngineChunkFrames ? frames - done : kEngineChunkFrames;
        PUCHAR data = buffer + static_cast<size_t>(done) * blockAlign;
        NTSTATUS status;
        if (pcm) {
            PcmToPlanarFloat(data, chunk);
            status = RunProcessors(data, chunk, WAVE_FORMAT_PCM);
            if (NT_SUCCESS(status) && withAttached && m_listB && !m_listB->IsEmpty())
                status = RunListBChunk(chunk);
            if (NT_SUCCESS(status) && withAttached && m_listC && !m_listC->IsEmpty())
                status = RunListCChunk(chunk);
            if (NT_SUCCESS(status))
                PlanarFloatToPcm(data, chunk);
        } else {
            status = RunProcessors(data, chunk, tag);
        }
        if (!NT_SUCCESS(status))
            return status;
        done += chunk;
    }
    return STATUS_SUCCESS;
}

NTSTATUS CStreamEngine::ProcessBuffer(PVOID buffer, ULONG bytes)
{
    ASSERT_NONPAGED(buffer);
    ULONG frames;
    if (!FramesOf(bytes, &frames))
        return STATUS_UNSUCCESSFUL;
    FloatModeScope floatMode;
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_processingLock);
    NTSTATUS status = STATUS_SUCCESS;
    bool idle = (!m_processors || m_processors->IsEmpty()) && (!m_listB || m_listB->IsEmpty())
        && (!m_listC || m_listC->IsEmpty());
    if (!idle && buffer)
        status = ProcessChunks(static_cast<PUCHAR>(buffer), frames, true);
    KeReleaseSpinLock(&m_processingLock, irql);
    return status;
}

NTSTATUS CStreamEngine::ProcessBufferUnlocked(PVOID buffer, ULONG bytes)
{
    ASSERT_NONPAGED(buffer);
    ULONG frames;
    if (!FramesOf(bytes, &frames))
        return STATUS_UNSUCCESSFUL;
    FloatModeScope floatMode;
    if (!m_processors || m_processors->IsEmpty() || !buffer)
        return STATUS_SUCCESS;
    return ProcessChunks(static_cast<PUCHAR>(buffer), frames, false);
}

NTSTATUS CStreamEngine::RunProcessors(PVOID buffer, ULONG frames, USHORT formatTag)
{
    ASSERT_NONPAGED(buffer);
    PVOID data = formatTag == WAVE_FORMAT_PCM ? static_cast<PVOID>(m_channelBuffers.Get()) : buffer;
    return RunAttached(m_processors, data, frames);
}

NTSTATUS CStreamEngine::RunAttached(CObjectList* list, PVOID data, ULONG frames)
{
    if (!list)
        return STATUS_SUCCESS;
    CObjectListNode* position = list->GetHeadPosition();
    PVOID entry;
    while (list->GetNext(&position, &entry)) {
        NTSTATUS status = static_cast<IDspProcessor*>(entry)->Process(&m_currentFormat, data, frames);
        if (!NT_SUCCESS(status))
            return status;
    }
    return STATUS_SUCCESS;
}

NTSTATUS CStreamEngine::RunListBChunk(ULONG frames)
{
    return RunAttached(m_listB, m_channelBuffers.Get(), frames);
}

NTSTATUS CStreamEngine::RunListCChunk(ULONG frames)
{
    return RunAttached(m_listC, m_channelBuffers.Get(), frames);
}

NTSTATUS CStreamEngine::RunListBuffer(CObjectList* list, PVOID buffer, ULONG bytes)
{
    ULONG frames;
    if (!FramesOf(bytes, &frames))
        return STATUS_UNSUCCESSFUL;
    FloatModeScope floatMode;
    if (SampleTag(m_currentFormat) != WAVE_FORMAT_PCM)
        return STATUS_SUCCESS;
    return RunAttached(list, buffer, frames);
}

NTSTATUS CStreamEngine::RunListB(PVOID buffer, ULONG bytes)
{
    ASSERT_NONPAGED(buffer);
    return RunListBuffer(m_listB, buffer, bytes);
}

NTSTATUS CStreamEngine::RunListC(PVOID buffer, ULONG bytes)
{
    ASSERT_NONPAGED(buffer);
    return RunListBuffer(m_listC, buffer, bytes);
}
