// CUsbAudioDevice: the private ASIO interface's clients, settings requests and shared channel buffers.
#include "driver/core/Settings.h"
#include "driver/core/UsbAudioDevice.h"
#include "driver/core/UsbAudioDeviceTables.h"
#include "driver/host/usb/UsbdLib.h"

namespace {

const ULONG kNameBufferBytes = 102;
const ULONG kChannelInfoBytes = 52;
const ULONG kStringBufferBytes = 260;
const ULONG kStringRequestBytes = 256;
const USHORT kEnglishUs = 0x0409;
const char kBuiltInName[] = "R-Solva USB ASIO Device";
const ULONG kReportOrder[] = {16, 17, 24, 27, 18};

// A broken client list ends the system at once.
[[noreturn]] void FailFast()
{
    __builtin_trap();
}

void InsertHead(PLIST_ENTRY head, PLIST_ENTRY entry)
{
    PLIST_ENTRY first = head->Flink;
    if (first->Blink != head)
        FailFast();
    entry->Flink = first;
    entry->Blink = head;
    first->Blink = entry;
    head->Flink = entry;
}

void Unlink(PLIST_ENTRY entry)
{
    PLIST_ENTRY next = entry->Flink;
    PLIST_ENTRY previous = entry->Blink;
    if (next->Blink != entry || previous->Flink != entry)
        FailFast();
    previous->Flink = next;
    next->Blink = previous;
}

void Put32(PVOID buffer, ULONG offset, ULONG value)
{
    RtlCopyMemory(static_cast<PUCHAR>(buffer) + offset, &value, sizeof(value));
}

ULONG Get32(PCVOID buffer, ULONG offset)
{
    ULONG value = 0;
    RtlCopyMemory(&value, static_cast<const UCHAR*>(buffer) + offset, sizeof(value));
    return value;
}

bool HasRate(IStreamEngine* engine, ULONG rate, ULONG formatType)
{
    const ULONG count = engine->GetFormatCount();
    for (ULONG i = 0; i < count; ++i) {
        WAVEFORMATEXTENSIBLE format = {};
        if (NT_SUCCESS(engine->GetFormat(i, &format)) && AsioFormatHasRate(format, rate, formatType))
            return true;
    }
    return false;
}

bool HasFormatType(IStreamEngine* engine, ULONG formatType, ULONG)
{
    const ULONG count = engine->GetFormatCount();
    for (ULONG i = 0; i < count; ++i) {
        WAVEFORMATEXTENSIBLE format = {};
        if (!NT_SUCCESS(engine->GetFormat(i, &format)))
            continue;
        if ((formatType == kAsioFormatPcm && AsioIsPcmFormat(format))
            || (formatType == kAsioFormatDsd && AsioIsDsdFormat(format)))
            return true;
    }
    return false;
}

// Bit k of the result: the endpoint carries sample type kReportOrder[k].
ULONG SampleTypeSet(IStreamEngine* engine)
{
    ULONG set = 0;
    const ULONG count = engine->GetFormatCount();
    for (ULONG i = 0; i < count; ++i) {
        WAVEFORMATEXTENSIBLE format = {};
        if (!NT_SUCCESS(engine->GetFormat(i, &format)))
            continue;
        const ULONG code = AsioSampleTypeOfFormat(format);
        for (ULONG k = 0; k < ARRAYSIZE(kReportOrder); ++k)
            if (kReportOrder[k] == code)
                set |= 1u << k;
    }
    return set;
}

}  // namespace

// ---- clients

CUsbAudioDevice::AsioClient* CUsbAudioDevice::FindClient(PFILE_OBJECT file)
{
    if (!file || !m_clients.Flink)
        return nullptr;
    for (PLIST_ENTRY entry = m_clients.Flink; entry != &m_clients; entry = entry->Flink) {
        auto* client = reinterpret_cast<AsioClient*>(entry);
        if (client->file == file)
            return client;
    }
    return nullptr;
}

NTSTATUS CUsbAudioDevice::Open(PFILE_OBJECT file)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    auto* client =
        static_cast<AsioClient*>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(AsioClient), kUsbDeviceBufferTag));
    NTSTATUS status = STATUS_UNSUCCESSFUL;
    if (client) {
        RtlZeroMemory(client, sizeof(*client));
        client->file = file;
        client->sampleType = m_asio.deviceSampleType;
        client->latencyIndex = m_asio.latencyIndex;
        client->sampleRate = m_asio.sampleRate;
        InsertHead(&m_clients, &client->links);
        status = STATUS_SUCCESS;
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::Close(PFILE_OBJECT file)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    if (!client) {
        m_deviceMutex.Unlock();
        return STATUS_UNSUCCESSFUL;
    }
    if (client->buffers) {
        StopStreams();
        DisposeBuffers(file);
    }
    if (PKEVENT event = client->switchEvent) {
        client->switchEvent = nullptr;
        ObDereferenceObject(event);
    }
    if (client == m_owner) {
        m_owner = nullptr;
        m_ownerFlag = 0;
    }
    if (!m_ownerFlag) {
        WriteAsioSetting(L"ASIOMLDataBitDepth", m_asio.clientSampleType);
        m_asio.deviceSampleType = m_asio.clientSampleType;
    }
    if (PKEVENT event = client->notifyEvent) {
        client->notifyEvent = nullptr;
        ObDereferenceObject(event);
    }
    Unlink(&client->links);
    ExFreePoolWithTag(client, kUsbDeviceBufferTag);
    m_deviceMutex.Unlock();
    return STATUS_SUCCESS;
}

// The owner's clean-up: a held stop completes as cancelled and the buffers go while the handle's process is
// still the caller.
NTSTATUS CUsbAudioDevice::Cleanup(PFILE_OBJECT file)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    if (client && client == m_owner) {
        PIRP held = nullptr;
        if (m_pendingStop && IoGetCurrentIrpStackLocation(m_pendingStop)->FileObject == file)
            held = TakePendingStop();
        if (held) {
            held->IoStatus.Status = STATUS_CANCELLED;
            held->IoStatus.Information = 0;
            IoCompleteRequest(held, IO_NO_INCREMENT);
        }
        if (client->buffers)
            DisposeBuffers(file);
    }
    m_deviceMutex.Unlock();
    return STATUS_SUCCESS;
}

NTSTATUS CUsbAudioDevice::SetNotifyEvent(PFILE_OBJECT file, PHANDLE handle)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (client && !client->notifyEvent && handle) {
        PVOID event = nullptr;
        status = ObReferenceObjectByHandle(*handle, EVENT_MODIFY_STATE, *ExEventObjectType, UserMode, &event, nullptr);
        if (NT_SUCCESS(status))
            client->notifyEvent = static_cast<PKEVENT>(event);
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::ClearNotifyEvent(PFILE_OBJECT file)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (client && client->notifyEvent) {
        PKEVENT event = client->notifyEvent;
        client->notifyEvent = nullptr;
        ObDereferenceObject(event);
        status = STATUS_SUCCESS;
    }
    m_deviceMutex.Unlock();
    return status;
}

void CUsbAudioDevice::NotifyAllClients()
{
    for (PLIST_ENTRY entry = m_clients.Flink; entry != &m_clients; entry = entry->Flink) {
        auto* client = reinterpret_cast<AsioClient*>(entry);
        if (client->notifyEvent)
            KeSetEvent(client->notifyEvent, IO_SOUND_INCREMENT, FALSE);
    }
}

void CUsbAudioDevice::WriteAsioSetting(PCWSTR name, ULONG value)
{
    AccessBinarySetting(m_deviceObject, SettingWrite, &value, sizeof(value), name);
}

NTSTATUS CUsbAudioDevice::GetOwner(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (FindClient(file) && buffer) {
        Put32(buffer, 0, m_ownerFlag);
        status = STATUS_SUCCESS;
    }
    m_deviceMutex.Unlock();
    return status;
}

// The destructor's part: what clients are left go, with the events they still hold.
void CUsbAudioDevice::FreeAsioClients()
{
    if (!m_clients.Flink)
        return;
    while (m_clients.Flink != &m_clients) {
        auto* client = reinterpret_cast<AsioClient*>(m_clients.Flink);
        if (client->notifyEvent)
            ObDereferenceObject(client->notifyEvent);
        if (client->switchEvent)
            ObDereferenceObject(client->switchEvent);
        Unlink(&client->links);
        ExFreePoolWithTag(client, kUsbDeviceBufferTag);
    }
    m_owner = nullptr;
    m_ownerFlag = 0;
}

// ---- endpoints

bool CUsbAudioDevice::IsAsioEndpoint(ULONG index)
{
    EndpointRecord record = {};
    GetEndpointInfo(index, &record);
    return (record.Flags & EndpointRecordFlagAsio) != 0;
}

ULONG CUsbAudioDevice::EndpointChannels(IStreamEngine* engine, ULONG formatType)
{
    ULONG channels = 0;
    const ULONG count = engine->GetFormatCount();
    for (ULONG i = 0; i < count; ++i) {
        WAVEFORMATEXTENSIBLE format = {};
        if (!NT_SUCCESS(engine->GetFormat(i, &format)))
            continue;
        const bool kind = formatType == kAsioFormatDsd ? AsioIsDsdFormat(format) : AsioIsPcmFormat(format);
        if (kind && format.Format.nChannels > channels)
            channels = format.Format.nChannels;
    }
    return channels;
}

NTSTATUS CUsbAudioDevice::TestEveryEndpoint(bool (*test)(IStreamEngine* engine, ULONG a, ULONG b), ULONG a, ULONG b)
{
    const ULONG engines = GetStreamEngineCount();
    bool any = false;
    for (ULONG i = 0; i < engines; ++i) {
        if (!IsAsioEndpoint(i))
            continue;
        IStreamEngine* engine = nullptr;
        NTSTATUS status = GetStreamEngine(i, &engine);
        if (!NT_SUCCESS(status))
            return status;
        any = true;
        if (!test(engine, a, b))
            return STATUS_UNSUCCESSFUL;
    }
    return any ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
}

// ---- settings requests

NTSTATUS CUsbAudioDevice::GetDeviceName(PFILE_OBJECT file, PVOID buffer, PULONG length)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (!FindClient(file) || !length) {
        m_deviceMutex.Unlock();
        return status;
    }
    if (!m_productIndex) {
        const ULONG needed = sizeof(kBuiltInName);
        if (*length == 0) {
            *length = needed;
            status = STATUS_BUFFER_OVERFLOW;
        } else if (buffer) {
            const ULONG chars = *length - 1 < needed - 1 ? *length - 1 : needed - 1;
            RtlCopyMemory(buffer, kBuiltInName, chars);
            static_cast<PCHAR>(buffer)[chars] = 0;
            *length = chars + 1;
            status = STATUS_SUCCESS;
        }
        m_deviceMutex.Unlock();
        return status;
    }
    CPoolBuffer<UCHAR> descriptor;
    if (!descriptor.AllocateZeroed(NonPagedPoolNx, kStringBufferBytes, kUsbDeviceBufferTag)) {
        m_deviceMutex.Unlock();
        return STATUS_INVALID_PARAMETER;
    }
    ULONG received = 0;
    status = ReadDescriptor(USB_STRING_DESCRIPTOR_TYPE, m_productIndex, kEnglishUs, descriptor.Get(),
                            kStringRequestBytes, &received);
    WCHAR text[kStringRequestBytes / 2];
    if (NT_SUCCESS(status) && DeviceStringText(descriptor.Get(), received, text, ARRAYSIZE(text)) < 0)
        status = STATUS_UNSUCCESSFUL;
    if (NT_SUCCESS(status)) {
        UNICODE_STRING unicode;
        RtlInitUnicodeString(&unicode, text);
        ANSI_STRING ansi = {};
        status = RtlUnicodeStringToAnsiString(&ansi, &unicode, TRUE);
        if (NT_SUCCESS(status)) {
            const ULONG needed = ansi.Length + 1u;
            if (*length == 0) {
                status = STATUS_BUFFER_OVERFLOW;
            } else if (*length < needed || !buffer) {
                status = STATUS_BUFFER_TOO_SMALL;
            } else {
                RtlCopyMemory(buffer, ansi.Buffer, ansi.Length);
                static_cast<PCHAR>(buffer)[ansi.Length] = 0;
            }
            *length = needed;
            RtlFreeAnsiString(&ansi);
        }
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::GetChannels(PFILE_OBJECT file, PVOID buffer, ULONG outputLength)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (FindClient(file) && buffer && outputLength == 16) {
        RtlZeroMemory(buffer, 16);
        ULONG endpoints = 0, outputs = 0, inputs = 0;
        status = STATUS_SUCCESS;
        const ULONG engines = GetStreamEngineCount();
        for (ULONG i = 0; i < engines && NT_SUCCESS(status); ++i) {
            if (!IsAsioEndpoint(i))
                continue;
            IStreamEngine* engine = nullptr;
            status = GetStreamEngine(i, &engine);
            if (!NT_SUCCESS(status))
                break;
            const ULONG c = EndpointChannels(engine, kAsioFormatPcm);
            (engine->IsCapture() ? inputs : outputs) += c;
            ++endpoints;
        }
        if (NT_SUCCESS(status) && !endpoints)
            status = STATUS_INVALID_PARAMETER;
        if (NT_SUCCESS(status)) {
            Put32(buffer, 0, endpoints);
            Put32(buffer, 4, outputs);
            Put32(buffer, 8, inputs);
        }
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::GetChannelInfo(PFILE_OBJECT file, PVOID buffer, ULONG outputLength)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    CPoolBuffer<WCHAR> name;
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (!client || !buffer) {
        m_deviceMutex.Unlock();
        return status;
    }
    if (!name.AllocateZeroed(PagedPool, kNameBufferBytes / sizeof(WCHAR), kUsbDeviceBufferTag)) {
        m_deviceMutex.Unlock();
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    if (outputLength != kChannelInfoBytes) {
        m_deviceMutex.Unlock();
        return STATUS_INVALID_PARAMETER;
    }
    Put32(buffer, 12, 0);
    const ULONG channel = Get32(buffer, 0);
    const ULONG input = Get32(buffer, 4) ? 1 : 0;
    const ULONG engines = GetStreamEngineCount();
    ULONG first = 0;
    bool any = false, found = false;
    for (ULONG i = 0; i < engines && !found; ++i) {
        if (!IsAsioEndpoint(i))
            continue;
        IStreamEngine* engine = nullptr;
        status = GetStreamEngine(i, &engine);
        if (!NT_SUCCESS(status))
            break;
        any = true;
        if ((engine->IsCapture() ? 1u : 0u) != input)
            continue;
        const ULONG c = EndpointChannels(engine, client->formatType);
        if (channel >= first && channel - first < c) {
            found = true;
            engine->GetName(name.Get());
            name[kNameBufferBytes / sizeof(WCHAR) - 1] = 0;
            auto* text = static_cast<PCHAR>(buffer) + 20;
            RtlZeroMemory(text, 32);
            RtlStringCchPrintfA(text, 32, "%ws_%02d ch", name.Get(), channel - first);
            Put32(buffer, 8, m_owner ? 1 : 0);
            Put32(buffer, 16, client->formatType == kAsioFormatDsd ? kAsioSampleDsd : m_asio.deviceSampleType);
        }
        first += c;
    }
    if (NT_SUCCESS(status) && !any)
        status = STATUS_INVALID_PARAMETER;
    // A channel past the last one is not there.
    if (NT_SUCCESS(status) && !found)
        status = STATUS_INVALID_PARAMETER;
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::GetSampleRates(PFILE_OBJECT file, PVOID buffer, PULONG length)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    if (!client || !length) {
        m_deviceMutex.Unlock();
        return STATUS_INVALID_PARAMETER;
    }
    ULONG kept = (1u << ARRAYSIZE(kReportOrder)) - 1;
    NTSTATUS status = STATUS_SUCCESS;
    bool visited = false;
    const ULONG engines = GetStreamEngineCount();
    for (ULONG i = 0; i < engines; ++i) {
        if (!IsAsioEndpoint(i))
            continue;
        IStreamEngine* engine = nullptr;
        status = GetStreamEngine(i, &engine);
        if (!NT_SUCCESS(status))
            break;
        visited = true;
        kept &= SampleTypeSet(engine);
    }
    ULONG k = 0;
    for (ULONG bit = 0; bit < ARRAYSIZE(kReportOrder); ++bit)
        k += (kept >> bit) & 1;
    const ULONG needed = 8 + 4 * k;
    if (buffer) {
        if (*length < needed) {
            *length = needed;
            m_deviceMutex.Unlock();
            return STATUS_BUFFER_TOO_SMALL;
        }
        client->sampleType = m_asio.clientSampleType;
        Put32(buffer, 0, client->sampleType);
        Put32(buffer, 4, k);
        ULONG at = 8;
        for (ULONG bit = 0; bit < ARRAYSIZE(kReportOrder); ++bit)
            if ((kept >> bit) & 1) {
                Put32(buffer, at, kReportOrder[bit]);
                at += 4;
            }
        *length = needed;
        m_deviceMutex.Unlock();
        return STATUS_SUCCESS;
    }
    if (*length != 0) {
        status = STATUS_INVALID_PARAMETER;
    } else if (NT_SUCCESS(status)) {
        *length = needed;
        status = visited ? STATUS_BUFFER_OVERFLOW : STATUS_INVALID_PARAMETER;
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::GetLatencyTable(PFILE_OBJECT file, PVOID buffer, PULONG length)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (client && length) {
        if (buffer && *length >= 40) {
            client->latencyIndex = m_asio.latencyIndex;
            Put32(buffer, 0, client->latencyIndex);
            Put32(buffer, 4, 8);
            for (ULONG i = 0; i < 8; ++i)
                Put32(buffer, 8 + 4 * i, kAsioLatencyTable[i]);
            status = STATUS_SUCCESS;
        } else if (buffer) {
            status = STATUS_BUFFER_TOO_SMALL;
        } else if (*length == 0) {
            *length = 40;
            status = STATUS_BUFFER_OVERFLOW;
        }
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::SetBitDepth(PFILE_OBJECT file, ULONG sampleType)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (client) {
        client->sampleType = sampleType;
        m_asio.clientSampleType = sampleType;
        NotifyAllClients();
        status = STATUS_SUCCESS;
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::SetLatency(PFILE_OBJECT file, ULONG index)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (client && index < 8) {
        client->latencyIndex = index;
        m_asio.latencyIndex = index;
        WriteAsioSetting(L"ASIOMLDataLatency", index);
        NotifyAllClients();
        status = STATUS_SUCCESS;
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::GetLatencies(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (client && buffer) {
        client->latencyIndex = m_asio.latencyIndex;
        ULONG input = 0, output = 0;
        AsioLatencies(client->sampleRate, client->formatType, client->latencyIndex, &input, &output);
        Put32(buffer, 0, input);
        Put32(buffer, 4, output);
        status = STATUS_SUCCESS;
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::GetSampleRate(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (FindClient(file) && buffer) {
        Put32(buffer, 0, m_asio.sampleRate);
        status = STATUS_SUCCESS;
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::GetFormatType(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (client && buffer) {
        Put32(buffer, 0, client->formatType);
        status = STATUS_SUCCESS;
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::CanSampleRate(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (client && buffer)
        status =
            TestEveryEndpoint([](IStreamEngine* engine, ULONG rate, ULONG type) { return HasRate(engine, rate, type); },
                              Get32(buffer, 0), client->formatType);
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::SetSampleRate(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    const ULONG rate = buffer ? Get32(buffer, 0) : 0;
    if (client && buffer && AsioRateFitsType(rate, client->formatType, 0))
        status = TestEveryEndpoint([](IStreamEngine* engine, ULONG r, ULONG type) { return HasRate(engine, r, type); },
                                   rate, client->formatType);
    if (NT_SUCCESS(status)) {
        // A buffer owner keeps streaming at its old rate.
        if (!client->buffers)
            client->sampleRate = rate;
        m_asio.sampleRate = rate;
        WriteAsioSetting(L"ASIOMLSampleRate", rate);
        if (client->buffers)
            NotifyAllClients();
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::GetBufferSize(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (client && buffer) {
        client->latencyIndex = m_asio.latencyIndex;
        ULONG sizes[4] = {};
        status = AsioBufferSizes(client->sampleRate, client->formatType, client->latencyIndex, sizes);
        if (NT_SUCCESS(status))
            for (ULONG i = 0; i < 4; ++i)
                Put32(buffer, 4 * i, sizes[i]);
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::CanFormatType(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (FindClient(file) && buffer)
        status = TestEveryEndpoint(HasFormatType, Get32(buffer, 0), 0);
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::SetFormatType(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (client && buffer) {
        const ULONG type = Get32(buffer, 0);
        status = TestEveryEndpoint(HasFormatType, type, 0);
        if (NT_SUCCESS(status))
            client->formatType = type;
    }
    m_deviceMutex.Unlock();
    return status;
}
