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
    return WithClient(file, [&](AsioClient* client) {
        if (client->notifyEvent || !handle)
            return STATUS_INVALID_PARAMETER;
        PVOID event = nullptr;
        NTSTATUS status =
            ObReferenceObjectByHandle(*handle, EVENT_MODIFY_STATE, *ExEventObjectType, UserMode, &event, nullptr);
        if (NT_SUCCESS(status))
            client->notifyEvent = static_cast<PKEVENT>(event);
        return status;
    });
}

NTSTATUS CUsbAudioDevice::ClearNotifyEvent(PFILE_OBJECT file)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient* client) {
        PKEVENT event = client->notifyEvent;
        if (!event)
            return STATUS_INVALID_PARAMETER;
        client->notifyEvent = nullptr;
        ObDereferenceObject(event);
        return STATUS_SUCCESS;
    });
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
    return WithClient(file, [&](AsioClient*) {
        if (!buffer)
            return STATUS_INVALID_PARAMETER;
        AsioPut32(buffer, 0, m_ownerFlag);
        return STATUS_SUCCESS;
    });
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
    bool passed = true;
    ULONG visited = 0;
    NTSTATUS status =
        ForEachAsioEngine([&](ULONG, IStreamEngine* engine) { return passed = test(engine, a, b); }, &visited);
    if (!NT_SUCCESS(status))
        return status;
    if (!passed)
        return STATUS_UNSUCCESSFUL;
    return visited ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
}

// ---- settings requests

NTSTATUS CUsbAudioDevice::GetDeviceName(PFILE_OBJECT file, PVOID buffer, PULONG length)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient*) {
        if (!length)
            return STATUS_INVALID_PARAMETER;
        if (!m_productIndex) {
            // The built-in name, cut to what the buffer holds.
            if (*length == 0) {
                *length = sizeof(kBuiltInName);
                return STATUS_BUFFER_OVERFLOW;
            }
            if (!buffer)
                return STATUS_INVALID_PARAMETER;
            const ULONG chars = *length - 1 < sizeof(kBuiltInName) - 1 ? *length - 1 : sizeof(kBuiltInName) - 1;
            RtlCopyMemory(buffer, kBuiltInName, chars);
            static_cast<PCHAR>(buffer)[chars] = 0;
            *length = chars + 1;
            return STATUS_SUCCESS;
        }
        CPoolBuffer<UCHAR> descriptor;
        if (!descriptor.AllocateZeroed(NonPagedPoolNx, kStringBufferBytes, kUsbDeviceBufferTag))
            return STATUS_INVALID_PARAMETER;
        ULONG received = 0;
        NTSTATUS status = ReadDescriptor(USB_STRING_DESCRIPTOR_TYPE, m_productIndex, kEnglishUs, descriptor.Get(),
                                         kStringRequestBytes, &received);
        WCHAR text[kStringRequestBytes / 2];
        if (NT_SUCCESS(status) && DeviceStringText(descriptor.Get(), received, text, ARRAYSIZE(text)) < 0)
            status = STATUS_UNSUCCESSFUL;
        if (!NT_SUCCESS(status))
            return status;
        UNICODE_STRING unicode;
        RtlInitUnicodeString(&unicode, text);
        ANSI_STRING ansi = {};
        status = RtlUnicodeStringToAnsiString(&ansi, &unicode, TRUE);
        if (!NT_SUCCESS(status))
            return status;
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
        return status;
    });
}

NTSTATUS CUsbAudioDevice::GetChannels(PFILE_OBJECT file, PVOID buffer, ULONG outputLength)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient*) {
        if (!buffer || outputLength != 16)
            return STATUS_INVALID_PARAMETER;
        RtlZeroMemory(buffer, 16);
        ULONG endpoints = 0, outputs = 0, inputs = 0;
        NTSTATUS status = ForEachAsioEngine(
            [&](ULONG, IStreamEngine* engine) {
                // The channel counts are PCM ones in either format type.
                (engine->IsCapture() ? inputs : outputs) += EndpointChannels(engine, kAsioFormatPcm);
                return true;
            },
            &endpoints);
        if (NT_SUCCESS(status) && !endpoints)
            status = STATUS_INVALID_PARAMETER;
        if (NT_SUCCESS(status)) {
            AsioPut32(buffer, 0, endpoints);
            AsioPut32(buffer, 4, outputs);
            AsioPut32(buffer, 8, inputs);
        }
        return status;
    });
}

NTSTATUS CUsbAudioDevice::GetChannelInfo(PFILE_OBJECT file, PVOID buffer, ULONG outputLength)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient* client) {
        if (!buffer)
            return STATUS_INVALID_PARAMETER;
        CPoolBuffer<WCHAR> name;
        if (!name.AllocateZeroed(PagedPool, kNameBufferBytes / sizeof(WCHAR), kUsbDeviceBufferTag))
            return STATUS_INSUFFICIENT_RESOURCES;
        if (outputLength != kChannelInfoBytes)
            return STATUS_INVALID_PARAMETER;
        AsioPut32(buffer, 12, 0);
        const ULONG channel = AsioGet32(buffer, 0);
        const ULONG input = AsioGet32(buffer, 4) ? 1 : 0;
        ULONG first = 0, visited = 0;
        bool found = false;
        NTSTATUS status = ForEachAsioEngine(
            [&](ULONG, IStreamEngine* engine) {
                if ((engine->IsCapture() ? 1u : 0u) != input)
                    return true;
                const ULONG c = EndpointChannels(engine, client->formatType);
                if (channel >= first && channel - first < c) {
                    found = true;
                    engine->GetName(name.Get());
                    name[kNameBufferBytes / sizeof(WCHAR) - 1] = 0;
                    auto* text = static_cast<PCHAR>(buffer) + 20;
                    RtlZeroMemory(text, 32);
                    RtlStringCchPrintfA(text, 32, "%ws_%02d ch", name.Get(), channel - first);
                    AsioPut32(buffer, 8, m_owner ? 1 : 0);
                    AsioPut32(buffer, 16,
                              client->formatType == kAsioFormatDsd ? kAsioSampleDsd : m_asio.deviceSampleType);
                    return false;
                }
                first += c;
                return true;
            },
            &visited);
        // No ASIO endpoint, or a channel past the last one: not there.
        if (NT_SUCCESS(status) && (!visited || !found))
            status = STATUS_INVALID_PARAMETER;
        return status;
    });
}

NTSTATUS CUsbAudioDevice::GetSampleRates(PFILE_OBJECT file, PVOID buffer, PULONG length)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient* client) {
        if (!length)
            return STATUS_INVALID_PARAMETER;
        ULONG kept = (1u << ARRAYSIZE(kReportOrder)) - 1;
        ULONG visited = 0;
        NTSTATUS status = ForEachAsioEngine(
            [&](ULONG, IStreamEngine* engine) {
                kept &= SampleTypeSet(engine);
                return true;
            },
            &visited);
        ULONG k = 0;
        for (ULONG bit = 0; bit < ARRAYSIZE(kReportOrder); ++bit)
            k += (kept >> bit) & 1;
        const ULONG needed = 8 + 4 * k;
        if (!buffer) {
            // A size query.
            if (*length != 0)
                return STATUS_INVALID_PARAMETER;
            if (!NT_SUCCESS(status))
                return status;
            *length = needed;
            return visited ? STATUS_BUFFER_OVERFLOW : STATUS_INVALID_PARAMETER;
        }
        if (*length < needed) {
            *length = needed;
            return STATUS_BUFFER_TOO_SMALL;
        }
        client->sampleType = m_asio.clientSampleType;
        AsioPut32(buffer, 0, client->sampleType);
        AsioPut32(buffer, 4, k);
        ULONG at = 8;
        for (ULONG bit = 0; bit < ARRAYSIZE(kReportOrder); ++bit)
            if ((kept >> bit) & 1) {
                AsioPut32(buffer, at, kReportOrder[bit]);
                at += 4;
            }
        *length = needed;
        return STATUS_SUCCESS;
    });
}

NTSTATUS CUsbAudioDevice::GetLatencyTable(PFILE_OBJECT file, PVOID buffer, PULONG length)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient* client) {
        if (!length)
            return STATUS_INVALID_PARAMETER;
        if (!buffer) {
            if (*length != 0)
                return STATUS_INVALID_PARAMETER;
            *length = 40;
            return STATUS_BUFFER_OVERFLOW;
        }
        if (*length < 40)
            return STATUS_BUFFER_TOO_SMALL;
        client->latencyIndex = m_asio.latencyIndex;
        AsioPut32(buffer, 0, client->latencyIndex);
        AsioPut32(buffer, 4, 8);
        for (ULONG i = 0; i < 8; ++i)
            AsioPut32(buffer, 8 + 4 * i, kAsioLatencyTable[i]);
        return STATUS_SUCCESS;
    });
}

NTSTATUS CUsbAudioDevice::SetBitDepth(PFILE_OBJECT file, ULONG sampleType)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient* client) {
        client->sampleType = sampleType;
        m_asio.clientSampleType = sampleType;
        NotifyAllClients();
        return STATUS_SUCCESS;
    });
}

NTSTATUS CUsbAudioDevice::SetLatency(PFILE_OBJECT file, ULONG index)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient* client) {
        if (index >= ARRAYSIZE(kAsioLatencyTable))
            return STATUS_INVALID_PARAMETER;
        client->latencyIndex = index;
        m_asio.latencyIndex = index;
        WriteAsioSetting(L"ASIOMLDataLatency", index);
        NotifyAllClients();
        return STATUS_SUCCESS;
    });
}

NTSTATUS CUsbAudioDevice::GetLatencies(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient* client) {
        if (!buffer)
            return STATUS_INVALID_PARAMETER;
        client->latencyIndex = m_asio.latencyIndex;
        ULONG input = 0, output = 0;
        AsioLatencies(client->sampleRate, client->formatType, client->latencyIndex, &input, &output);
        AsioPut32(buffer, 0, input);
        AsioPut32(buffer, 4, output);
        return STATUS_SUCCESS;
    });
}

NTSTATUS CUsbAudioDevice::GetSampleRate(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient*) {
        if (!buffer)
            return STATUS_INVALID_PARAMETER;
        AsioPut32(buffer, 0, m_asio.sampleRate);
        return STATUS_SUCCESS;
    });
}

NTSTATUS CUsbAudioDevice::GetFormatType(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient* client) {
        if (!buffer)
            return STATUS_INVALID_PARAMETER;
        AsioPut32(buffer, 0, client->formatType);
        return STATUS_SUCCESS;
    });
}

NTSTATUS CUsbAudioDevice::CanSampleRate(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient* client) {
        if (!buffer)
            return STATUS_INVALID_PARAMETER;
        return TestEveryEndpoint(HasRate, AsioGet32(buffer, 0), client->formatType);
    });
}

NTSTATUS CUsbAudioDevice::SetSampleRate(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient* client) {
        const ULONG rate = buffer ? AsioGet32(buffer, 0) : 0;
        if (!buffer || !AsioRateFitsType(rate, client->formatType, 0))
            return STATUS_INVALID_PARAMETER;
        NTSTATUS status = TestEveryEndpoint(HasRate, rate, client->formatType);
        if (!NT_SUCCESS(status))
            return status;
        // A buffer owner keeps streaming at its old rate.
        if (!client->buffers)
            client->sampleRate = rate;
        m_asio.sampleRate = rate;
        WriteAsioSetting(L"ASIOMLSampleRate", rate);
        if (client->buffers)
            NotifyAllClients();
        return STATUS_SUCCESS;
    });
}

NTSTATUS CUsbAudioDevice::GetBufferSize(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient* client) {
        if (!buffer)
            return STATUS_INVALID_PARAMETER;
        client->latencyIndex = m_asio.latencyIndex;
        ULONG sizes[4] = {};
        NTSTATUS status = AsioBufferSizes(client->sampleRate, client->formatType, client->latencyIndex, sizes);
        if (NT_SUCCESS(status))
            for (ULONG i = 0; i < 4; ++i)
                AsioPut32(buffer, 4 * i, sizes[i]);
        return status;
    });
}

NTSTATUS CUsbAudioDevice::CanFormatType(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient*) {
        return buffer ? TestEveryEndpoint(HasFormatType, AsioGet32(buffer, 0), 0) : STATUS_INVALID_PARAMETER;
    });
}

NTSTATUS CUsbAudioDevice::SetFormatType(PFILE_OBJECT file, PVOID buffer)
{
    PAGED_CODE();
    return WithClient(file, [&](AsioClient* client) {
        if (!buffer)
            return STATUS_INVALID_PARAMETER;
        const ULONG type = AsioGet32(buffer, 0);
        NTSTATUS status = TestEveryEndpoint(HasFormatType, type, 0);
        if (NT_SUCCESS(status))
            client->formatType = type;
        return status;
    });
}
