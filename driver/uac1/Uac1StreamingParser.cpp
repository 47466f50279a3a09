// ParseUac1StreamingInterfaces: AS_GENERAL creates the engine, FORMAT_TYPE adds its formats, and the engine
// collects the controls between its streaming terminal and the device's other terminal.
#include "driver/uac1/Uac1StreamingParser.h"

#include "driver/core/EngineInterfaces.h"
#include "driver/host/usb/DescriptorWalker.h"

#include <cstring>

const ULONG kUac1ContinuousRates[kUac1RateTableSize] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};

namespace {

const UCHAR kAudioClass = 1;
const UCHAR kAudioStreamingSubclass = 2;
const UCHAR kCsInterface = 0x24;
const UCHAR kCsEndpoint = 0x25;
const UCHAR kAsGeneral = 1;
const UCHAR kFormatType = 2;
const ULONG kRingIds = 20;
const ULONG kMaxOutputTerminals = 10;
const ULONG kMaxRates = 64;

ULONG Le24(const UCHAR* bytes)
{
    return bytes[0] | (bytes[1] << 8) | (static_cast<ULONG>(bytes[2]) << 16);
}

// Breadth-first collection of controls upstream of an id; each id is taken once, so a cycle ends.
class CPathWalk
{
public:
    CPathWalk(CAudioHal* hal) : m_hal(hal) {}

    bool Seen(ULONG id) const
    {
        for (ULONG i = 0; i < m_seenCount; ++i)
            if (m_seen[i] == id)
                return true;
        return false;
    }
    bool Push(ULONG id)
    {
        if (m_count == kRingIds)
            return false;
        m_ring[(m_head + m_count++) % kRingIds] = id;
        return true;
    }
    bool Pop(ULONG* id)
    {
        if (m_count == 0)
            return false;
        *id = m_ring[m_head];
        m_head = (m_head + 1) % kRingIds;
        --m_count;
        return true;
    }
    void Reset() { m_head = m_count = m_seenCount = 0; }
    // Queues the object's sources; false when the ring is too small.
    bool PushSources(IAudioObject* object)
    {
        ULONG ids[kRingIds];
        ULONG count = object->GetSourceCount();
        if (count > kRingIds - m_count)
            return false;
        if (!NT_SUCCESS(object->GetSourceIds(&count, ids)))
            return true;
        for (ULONG i = 0; i < count; ++i)
            Push(ids[i]);
        return true;
    }
    void MarkSeen(ULONG id)
    {
        if (m_seenCount < kSeen)
            m_seen[m_seenCount++] = id;
    }
    bool SeenFull() const { return m_seenCount == kSeen; }

    // Adds every control upstream of id (itself included) to the engine; sum controls end a branch.
    NTSTATUS AddUpstream(CCyclicStreamEngine* engine, ULONG id, ULONG* added)
    {
        Reset();
        Push(id);
        ULONG next;
        while (Pop(&next)) {
            if (Seen(next))
                continue;
            if (SeenFull())
                return STATUS_INSUFFICIENT_RESOURCES;
            MarkSeen(next);
            IAudioObject* held = nullptr;
            if (NT_SUCCESS(engine->FindControlById(next, &held)))
                continue;
            IAudioObject* object = nullptr;
            NTSTATUS status = m_hal->FindAudioObject(next, &object);
            if (!NT_SUCCESS(status))
                return status;
            status = engine->AddControl(object);
            if (!NT_SUCCESS(status))
                return status;
            ++*added;
            if (object->GetSourceCount() != 0 && object->GetKind() != 5 && !PushSources(object))
                return STATUS_INSUFFICIENT_RESOURCES;
        }
        return STATUS_SUCCESS;
    }

    // Whether target lies upstream of id.
    NTSTATUS LeadsTo(ULONG id, ULONG target, bool* found)
    {
        Reset();
        *found = false;
        Push(id);
        ULONG next;
        while (Pop(&next)) {
            if (next == target) {
                *found = true;
                return STATUS_SUCCESS;
            }
            if (Seen(next))
                continue;
            if (SeenFull())
                return STATUS_INSUFFICIENT_RESOURCES;
            MarkSeen(next);
            IAudioObject* object = nullptr;
            if (!NT_SUCCESS(m_hal->FindAudioObject(next, &object)))
                continue;
            if (!PushSources(object))
                return STATUS_INSUFFICIENT_RESOURCES;
        }
        return STATUS_SUCCESS;
    }

private:
    static const ULONG kSeen = 256;
    CAudioHal* m_hal;
    ULONG m_ring[kRingIds] = {};
    ULONG m_head = 0;
    ULONG m_count = 0;
    ULONG m_seen[kSeen] = {};
    ULONG m_seenCount = 0;
};

NTSTATUS CollectPath(CAudioHal* hal, CCyclicStreamEngine* engine, ULONG controlId, ULONG* added)
{
    CPathWalk walk(hal);
    if (engine->IsCapture())
        return walk.AddUpstream(engine, controlId, added);
    ULONG outputs[kMaxOutputTerminals];
    ULONG count = 0;
    for (ULONG i = 0; i < hal->GetAudioObjectCount() && count < kMaxOutputTerminals; ++i) {
        IAudioObject* object = nullptr;
        if (!NT_SUCCESS(hal->GetAudioObject(i, &object)) || object->GetKind() != AudioObjectKindOutputTerminal)
            continue;
        CRef<ITerminalInfo> info;
        ULONG pinKind = 0;
        if (NT_SUCCESS(QueryFace(object, IID_ITerminalInfo, info)))
            info->GetPinKind(&pinKind);
        if (pinKind != 0)
            outputs[count++] = object->GetId();
    }
    if (count == 0)
        return STATUS_INVALID_PARAMETER;
    bool any = false;
    for (ULONG i = 0; i < count; ++i) {
        bool found = false;
        NTSTATUS status = walk.LeadsTo(outputs[i], controlId, &found);
        if (!NT_SUCCESS(status))
            return status;
        if (!found)
            continue;
        any = true;
        status = walk.AddUpstream(engine, outputs[i], added);
        if (!NT_SUCCESS(status))
            return status;
    }
    return any ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
}

// The isochronous endpoint of the stream's direction in the alternate setting that ahead is in (the last one,
// as the engine takes its data pipe); null when the setting has none. ahead is a copy: the walk is not moved.
const USB_ENDPOINT_DESCRIPTOR* FindDataEndpoint(CDescriptorWalker ahead, bool in)
{
    const USB_ENDPOINT_DESCRIPTOR* found = nullptr;
    for (const USB_COMMON_DESCRIPTOR* next = ahead.Next();
         next && next->bDescriptorType != USB_INTERFACE_DESCRIPTOR_TYPE; next = ahead.Next()) {
        if (next->bDescriptorType != USB_ENDPOINT_DESCRIPTOR_TYPE)
            continue;
        const auto* endpoint = reinterpret_cast<const USB_ENDPOINT_DESCRIPTOR*>(next);
        if ((endpoint->bmAttributes & 0x03) == 1 && ((endpoint->bEndpointAddress & 0x80) != 0) == in)
            found = endpoint;
    }
    return found;
}

}  // namespace

namespace uac1 {

const GUID kSubtypePcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
const GUID kSubtypeDolbyDigital = {0x00000092, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
const GUID kSubtypeWmaPro = {0x00000164, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

bool MakeFormatRecord(UCHAR channels, UCHAR subframeSize, UCHAR bitResolution, ULONG rate, bool capture,
                      WAVEFORMATEXTENSIBLE* format)
{
    memset(format, 0, sizeof(*format));
    if (channels == 0 || subframeSize == 0 || rate == 0)
        return false;
    format->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format->Format.nChannels = channels;
    format->Format.nSamplesPerSec = rate;
    // 255 x 255-byte frames at a 24-bit rate overflow 32 bits.
    const ULONGLONG bytesPerSecond = static_cast<ULONGLONG>(rate) * channels * subframeSize;
    if (bytesPerSecond > 0xFFFFFFFFull)
        return false;
    format->Format.nBlockAlign = static_cast<USHORT>(channels * subframeSize);
    format->Format.nAvgBytesPerSec = static_cast<ULONG>(bytesPerSecond);
    format->Format.wBitsPerSample = static_cast<USHORT>(8 * subframeSize);
    format->Format.cbSize = 22;
    format->Samples.wValidBitsPerSample = bitResolution;
    switch (channels) {
    case 1:
        format->dwChannelMask = 0x4;
        break;
    case 2:
        format->dwChannelMask = 0x3;
        break;
    case 4:
        format->dwChannelMask = capture ? 0 : 0x33;
        break;
    case 6:
        format->dwChannelMask = capture ? 0 : 0x3F;
        break;
    case 8:
        format->dwChannelMask = capture ? 0 : 0x63F;
        break;
    default:
        format->dwChannelMask = 0;
        break;
    }
    format->SubFormat = kSubtypePcm;
    return true;
}

bool LargestPacketFits(UCHAR channels, UCHAR subframeSize, ULONG rate, ULONG packetsPerMs, USHORT maxPacketSize)
{
    if (packetsPerMs == 0)
        return false;
    const ULONGLONG packetsPerSecond = 1000ull * packetsPerMs;
    const ULONGLONG frames = (rate + packetsPerSecond - 1) / packetsPerSecond;
    const ULONGLONG capacity = (maxPacketSize & 0x7FFull) * (1 + ((maxPacketSize >> 11) & 3u));
    return frames * channels * subframeSize <= capacity;
}

NTSTATUS ReadRates(const UCHAR* descriptor, ULONG* rates, ULONG capacity, ULONG* count)
{
    *count = 0;
    const UCHAR length = descriptor[0];
    if (length < 8)
        return STATUS_INVALID_PARAMETER;
    const UCHAR discrete = descriptor[7];
    if (discrete > 0) {
        // Only the rates that lie within bLength.
        for (ULONG i = 0; i < discrete && 8 + 3 * (i + 1) <= length && *count < capacity; ++i)
            rates[(*count)++] = Le24(descriptor + 8 + 3 * i);
        return STATUS_SUCCESS;
    }
    if (length < 14)
        return STATUS_INVALID_PARAMETER;
    const ULONG lower = Le24(descriptor + 8);
    const ULONG upper = Le24(descriptor + 11);
    ULONG first = kUac1RateTableSize;
    ULONG last = kUac1RateTableSize;
    for (ULONG i = kUac1RateTableSize; i-- > 0;) {
        if (kUac1ContinuousRates[i] >= lower)
            first = i;
        if (kUac1ContinuousRates[i] >= upper)
            last = i;
    }
    if (first == kUac1RateTableSize || last == kUac1RateTableSize)
        return STATUS_INVALID_PARAMETER;
    for (ULONG i = first; i <= last && *count < capacity; ++i)
        rates[(*count)++] = kUac1ContinuousRates[i];
    return STATUS_SUCCESS;
}

// Class descriptors carry at least their subtype; AS_GENERAL 7 bytes, FORMAT_TYPE 8 plus its rates.
ULONG ClassMinimum(const USB_COMMON_DESCRIPTOR* descriptor)
{
    if (descriptor->bDescriptorType != kCsInterface)
        return 2;
    const auto* bytes = reinterpret_cast<const UCHAR*>(descriptor);
    if (descriptor->bLength < 3)
        return 3;
    if (bytes[2] == kAsGeneral)
        return 7;
    if (bytes[2] == kFormatType) {
        if (descriptor->bLength < 8)
            return 8;
        if (bytes[3] != 1 && bytes[3] != 3)
            return 8;
        return bytes[7] == 0 ? 14 : 8 + 3u * bytes[7];
    }
    return 3;
}

void ReadGeneral(const UCHAR* descriptor, UacStreamGeneral* general)
{
    general->TerminalLink = descriptor[3];
    general->FormatTag = static_cast<USHORT>(descriptor[5] | (descriptor[6] << 8));
}

// endpoint: the setting's data endpoint, or null (then no packet bound is known and every rate is kept).
NTSTATUS AddFormats(CCyclicStreamEngine* engine, const UCHAR* descriptor, const UacStreamGeneral& general,
                    UCHAR setting, const USB_ENDPOINT_DESCRIPTOR* endpoint, FormatRewrite rewrite)
{
    const UCHAR type = descriptor[3];
    if (type != 1 && type != 3)
        return STATUS_INVALID_PARAMETER;
    const USHORT formatTag = general.FormatTag;
    ULONG rates[kMaxRates];
    ULONG count = 0;
    NTSTATUS status = ReadRates(descriptor, rates, kMaxRates, &count);
    if (!NT_SUCCESS(status))
        return status;
    const bool capture = engine->IsCapture() != 0;
    IUsbDevice* usb = engine->UsbDevice();
    const ULONG packetsPerMs =
        endpoint ? CCyclicStreamEngine::PacketsPerMillisecond(endpoint, usb && usb->IsHighSpeed()) : 1;
    // Type I: bNrChannels, bSubframeSize, bBitResolution at 4-6. Type III has the same layout.
    for (ULONG i = 0; i < count && NT_SUCCESS(status); ++i) {
        WAVEFORMATEXTENSIBLE format;
        if (!MakeFormatRecord(descriptor[4], descriptor[5], descriptor[6], rates[i], capture, &format))
            continue;  // nothing to stream with no channels or empty samples, or sizes beyond their fields
        if (endpoint
            && !LargestPacketFits(descriptor[4], descriptor[5], rates[i], packetsPerMs, endpoint->wMaxPacketSize))
            continue;
        if (rewrite)
            rewrite(&format);
        const GUID* subtypes[2] = {&kSubtypePcm, nullptr};
        if (type == 3) {
            if ((formatTag & 0x2001) == 0)
                continue;
            subtypes[0] = &kSubtypeDolbyDigital;
            subtypes[1] = &kSubtypeWmaPro;
        }
        for (const GUID* subtype : subtypes) {
            if (!subtype || !NT_SUCCESS(status))
                continue;
            format.SubFormat = *subtype;
            status = engine->AddFormatWithAltSetting(&format, setting);
            if (NT_SUCCESS(status) && capture && descriptor[4] < 4 && format.dwChannelMask != 0) {
                WAVEFORMATEXTENSIBLE unmasked = format;
                unmasked.dwChannelMask = 0;
                status = engine->AddFormatWithAltSetting(&unmasked, setting);
            }
        }
    }
    return status;
}

}  // namespace uac1

NTSTATUS ParseUac1StreamingInterfaces(CAudioHal* hal, IUac1StreamingSite* site,
                                      PUSB_CONFIGURATION_DESCRIPTOR configuration, PUSB_INTERFACE_DESCRIPTOR first,
                                      ULONG remaining)
{
    if (!hal || !site || !configuration || !first || remaining <= 8 || first->bLength < 9
        || first->bInterfaceClass != kAudioClass || first->bInterfaceSubClass != kAudioStreamingSubclass
        || first->bInterfaceProtocol != site->GetStreamingProtocol())
        return STATUS_INVALID_PARAMETER;
    CDescriptorWalker walker(first, remaining, site->GetClassMinimum());
    const USB_COMMON_DESCRIPTOR* descriptor = walker.Next();
    NTSTATUS status = STATUS_SUCCESS;
    while (descriptor && NT_SUCCESS(status)) {
        // descriptor is an AudioStreaming interface descriptor.
        const auto* interface = reinterpret_cast<const USB_INTERFACE_DESCRIPTOR*>(descriptor);
        const UCHAR number = interface->bInterfaceNumber;
        UCHAR setting = interface->bAlternateSetting;
        UacStreamGeneral general = {};
        CRef<CCyclicStreamEngine> engine;  // the HAL keeps its own reference once it lists the engine
        ULONG pathControls = 0;
        descriptor = nullptr;
        while (NT_SUCCESS(status)) {
            const USB_COMMON_DESCRIPTOR* next = walker.Next();
            if (!next) {
                if (walker.IsMalformed())
                    status = STATUS_UNSUCCESSFUL;
                break;
            }
            const UCHAR type = next->bDescriptorType;
            if (type != USB_INTERFACE_DESCRIPTOR_TYPE && type != USB_ENDPOINT_DESCRIPTOR_TYPE && type != kCsInterface
                && type != kCsEndpoint) {
                descriptor = next;
                break;
            }
            if (type == USB_INTERFACE_DESCRIPTOR_TYPE) {
                const auto* other = reinterpret_cast<const USB_INTERFACE_DESCRIPTOR*>(next);
                if (other->bInterfaceNumber != number) {
                    descriptor = next;
                    break;
                }
                setting = other->bAlternateSetting;
                continue;
            }
            if (type != kCsInterface)
                continue;
            const auto* bytes = reinterpret_cast<const UCHAR*>(next);
            if (bytes[2] == kAsGeneral) {
                site->ReadGeneral(bytes, &general);
                if (engine)
                    continue;
                ULONG kind = 0;
                ULONG controlId = 0;
                status = site->FindTerminal(general.TerminalLink, &kind, &controlId);
                if (!NT_SUCCESS(status))
                    break;
                if (kind != Uac1EntityInputTerminal && kind != Uac1EntityOutputTerminal) {
                    status = STATUS_INVALID_PARAMETER;
                    break;
                }
                const bool capture = kind == Uac1EntityOutputTerminal;
                status = site->CreateEngine(capture, number, controlId, engine.Out());
                if (!NT_SUCCESS(status))
                    break;
                {
                    // The engine borrows the HAL: the HAL owns its engines.
                    CRef<IAudioHal> halFace;
                    status = QueryFace(static_cast<IAudioHal*>(hal), IID_IAudioHal, halFace);
                    if (NT_SUCCESS(status))
                        status = engine->Init(capture ? 1 : 0, halFace.Get());
                }
                if (NT_SUCCESS(status))
                    status = hal->AddStreamEngine(engine.Get());
                if (NT_SUCCESS(status))
                    status = CollectPath(hal, engine.Get(), controlId, &pathControls);
            } else if (bytes[2] == kFormatType) {
                if (!engine) {
                    status = STATUS_INVALID_PARAMETER;
                    break;
                }
                status = site->AddFormats(engine.Get(), bytes, general, setting,
                                          FindDataEndpoint(walker, engine->IsCapture() != 0));
            }
        }
        if (engine) {
            if (NT_SUCCESS(status))
                status = site->AddSoftControls(engine.Get(), pathControls);
            if (NT_SUCCESS(status))
                status = engine->AllocateScratch();
            engine.Reset();
        }
        if (!NT_SUCCESS(status))
            break;
        // The next AudioStreaming interface.
        while (descriptor) {
            if (descriptor->bDescriptorType == USB_INTERFACE_DESCRIPTOR_TYPE) {
                const auto* candidate = reinterpret_cast<const USB_INTERFACE_DESCRIPTOR*>(descriptor);
                if (candidate->bInterfaceClass == kAudioClass
                    && candidate->bInterfaceSubClass == kAudioStreamingSubclass)
                    break;
            }
            descriptor = walker.Next();
        }
        if (!descriptor && walker.IsMalformed())
            status = STATUS_UNSUCCESSFUL;
    }
    if (NT_SUCCESS(status))
        status = site->LinkTerminalTypes();
    return status;
}
