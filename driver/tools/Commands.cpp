// The tool's commands: list the device's filters, play a WAV file to it, capture from it. Every request goes
// through the audio-engine client, so the driver's dispatch sees it as it would a client's.
#include "driver/entry/DriverEntry.h"
#include "driver/filters/MiniportWaveCyclic.h"
#include "driver/host/ks/KsPort.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/tools/EffectCommands.h"
#include "driver/tools/ToolSession.h"
#include "driver/tools/ToolTables.h"
#include "driver/tools/WavFile.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

namespace k4210tool {
namespace {

using CStreamRequest = host::CAudioEngineClient::CStreamRequest;

// Requests of this many milliseconds of audio each, this many in flight, as an audio engine keeps them.
constexpr ULONG kRequestMs = 10;
constexpr size_t kRequestsInFlight = 8;
// Simulated time a stream may take beyond its own length before the run gives up.
constexpr unsigned kStreamMarginMs = 5000;
constexpr ULONG kEndpointRecordSize = 32;

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::string NameOf(const GUID& guid)
{
    for (size_t i = 0; i < kGuidNameCount; ++i)
        if (IsEqualGUID(*kGuidNames[i].guid, guid))
            return kGuidNames[i].name;
    return Narrow(host::GuidText(guid));
}

int Refuse(const std::string& message)
{
    std::fprintf(stderr, "k4210tool: %s\n", message.c_str());
    return 1;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
        bytes->insert(bytes->end(), block, block + got);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// A KSMULTIPLE_ITEM answer's records (each padded to 8 bytes when variable is set, sized by its first ULONG).
std::vector<std::vector<UCHAR>> Items(const std::vector<UCHAR>& list, size_t itemSize, bool variable)
{
    std::vector<std::vector<UCHAR>> items;
    if (list.size() < sizeof(KSMULTIPLE_ITEM))
        return items;
    KSMULTIPLE_ITEM header;
    std::memcpy(&header, list.data(), sizeof(header));
    size_t at = sizeof(header);
    const size_t end = header.Size < list.size() ? header.Size : list.size();
    for (ULONG i = 0; i < header.Count && at < end; ++i) {
        size_t size = itemSize;
        if (variable) {
            ULONG declared = 0;
            if (end - at < sizeof(declared))
                break;
            std::memcpy(&declared, list.data() + at, sizeof(declared));
            size = declared;
        }
        if (size == 0 || size > end - at)
            break;
        items.emplace_back(list.begin() + static_cast<ptrdiff_t>(at), list.begin() + static_cast<ptrdiff_t>(at + size));
        at += variable ? (size + 7) & ~size_t{7} : size;
    }
    return items;
}

NTSTATUS FilterList(host::CAudioEngineClient& client, PFILE_OBJECT filter, const GUID& set, ULONG id,
                    std::vector<UCHAR>* list)
{
    KSPROPERTY property = {};
    property.Set = set;
    property.Id = id;
    property.Flags = KSPROPERTY_TYPE_GET;
    return client.GetVariable(filter, &property, sizeof(property), list);
}

NTSTATUS PinList(host::CAudioEngineClient& client, PFILE_OBJECT filter, ULONG pin, ULONG id, std::vector<UCHAR>* list)
{
    KSP_PIN property = {};
    property.Property.Set = KSPROPSETID_Pin;
    property.Property.Id = id;
    property.Property.Flags = KSPROPERTY_TYPE_GET;
    property.PinId = pin;
    return client.GetVariable(filter, &property, sizeof(property), list);
}

// A name answer (KSPROPERTY_PIN_NAME, KSPROPERTY_TOPOLOGY_NAME) as text; "-" without one.
std::string NameAnswer(host::CAudioEngineClient& client, PFILE_OBJECT filter, const void* request, ULONG size)
{
    std::vector<UCHAR> answer;
    if (!NT_SUCCESS(client.GetVariable(filter, request, size, &answer)))
        return "-";
    std::u16string text;
    for (size_t at = 0; at + 1 < answer.size(); at += 2) {
        char16_t c = static_cast<char16_t>(answer[at] | answer[at + 1] << 8);
        if (c == 0)
            break;
        text += c;
    }
    return "\"" + Narrow(text) + "\"";
}

// The name of a pin (KSPROPERTY_PIN_NAME, a KSP_PIN) or a node (KSPROPERTY_TOPOLOGY_NAME, a KSP_NODE): both
// records are the property followed by the instance's number.
std::string ItemName(host::CAudioEngineClient& client, PFILE_OBJECT filter, const GUID& set, ULONG id, ULONG instance)
{
    static_assert(sizeof(KSP_PIN) == sizeof(KSP_NODE), "pin and node records");
    KSP_NODE request = {};
    request.Property.Set = set;
    request.Property.Id = id;
    request.Property.Flags = KSPROPERTY_TYPE_GET;
    request.NodeId = instance;
    return NameAnswer(client, filter, &request, sizeof(request));
}

std::vector<GUID> Guids(host::CAudioEngineClient& client, PFILE_OBJECT filter, ULONG id)
{
    std::vector<UCHAR> list;
    std::vector<GUID> guids;
    if (NT_SUCCESS(FilterList(client, filter, KSPROPSETID_Topology, id, &list)))
        for (const std::vector<UCHAR>& item : Items(list, sizeof(GUID), false)) {
            GUID guid;
            std::memcpy(&guid, item.data(), sizeof(guid));
            guids.push_back(guid);
        }
    return guids;
}

std::vector<KSDATARANGE_AUDIO> AudioRanges(host::CAudioEngineClient& client, PFILE_OBJECT filter, ULONG pin)
{
    std::vector<UCHAR> list;
    std::vector<KSDATARANGE_AUDIO> ranges;
    if (NT_SUCCESS(PinList(client, filter, pin, KSPROPERTY_PIN_DATARANGES, &list)))
        for (const std::vector<UCHAR>& item : Items(list, 0, true)) {
            KSDATARANGE_AUDIO range = {};
            std::memcpy(&range, item.data(), item.size() < sizeof(range) ? item.size() : sizeof(range));
            ranges.push_back(range);
        }
    return ranges;
}

std::string RangeText(const KSDATARANGE_AUDIO& range)
{
    std::string text = NameOf(range.DataRange.SubFormat);
    if (range.DataRange.FormatSize >= sizeof(KSDATARANGE_AUDIO))
        text += ", up to " + std::to_string(range.MaximumChannels) + " channels, "
            + std::to_string(range.MinimumBitsPerSample) + ".." + std::to_string(range.MaximumBitsPerSample) + " bits, "
            + std::to_string(range.MinimumSampleFrequency) + ".." + std::to_string(range.MaximumSampleFrequency)
            + " Hz";
    return text;
}

// The wave filter of the direction (its categories name render or capture), opened; its name in name.
PFILE_OBJECT OpenWaveFilter(host::CAudioEngineClient& client, bool capture, std::u16string* name)
{
    const GUID& wanted = capture ? KSCATEGORY_CAPTURE : KSCATEGORY_RENDER;
    for (const std::u16string& filterName : client.Filters()) {
        PFILE_OBJECT filter = nullptr;
        if (!NT_SUCCESS(client.OpenFilter(filterName, &filter)))
            continue;
        for (const GUID& category : Guids(client, filter, KSPROPERTY_TOPOLOGY_CATEGORIES))
            if (IsEqualGUID(category, wanted)) {
                *name = filterName;
                return filter;
            }
        client.Close(filter);
    }
    return nullptr;
}

// The WAV's samples as the pin takes them: the format's sub-format (the extensible record's, else the one its
// tag stands for).
GUID SubFormatOf(const WavFile& wav)
{
    GUID guid = KSDATAFORMAT_SUBTYPE_PCM;
    if (wav.FormatTag() == kWaveFormatExtensible)
        std::memcpy(&guid, wav.format.data() + 24, sizeof(guid));
    else
        guid.Data1 = wav.FormatTag();
    return guid;
}

bool Fits(const WavFile& wav, const KSDATARANGE_AUDIO& range)
{
    return range.DataRange.FormatSize >= sizeof(KSDATARANGE_AUDIO)
        && IsEqualGUID(range.DataRange.SubFormat, SubFormatOf(wav)) && wav.Channels() <= range.MaximumChannels
        && wav.ValidBits() >= range.MinimumBitsPerSample && wav.ValidBits() <= range.MaximumBitsPerSample
        && wav.SampleRate() >= range.MinimumSampleFrequency && wav.SampleRate() <= range.MaximumSampleFrequency;
}

std::string WavText(const WavFile& wav)
{
    std::string kind = wav.SubFormatTag() == kWaveFormatPcm ? "PCM"
        : wav.SubFormatTag() == kWaveFormatIeeeFloat        ? "IEEE float"
                                                            : "format tag " + std::to_string(wav.SubFormatTag());
    return kind + ", " + std::to_string(wav.Channels()) + " channels, " + std::to_string(wav.ValidBits()) + " bits, "
        + std::to_string(wav.SampleRate()) + " Hz";
}

std::string Offered(const std::vector<KSDATARANGE_AUDIO>& ranges)
{
    std::string text;
    for (const KSDATARANGE_AUDIO& range : ranges)
        text += (text.empty() ? "" : "; ") + RangeText(range);
    return text;
}

// The data format of a pin that streams the WAV's samples: KSDATAFORMAT and the WAV's format record.
std::vector<UCHAR> PinFormat(const WavFile& wav)
{
    std::vector<UCHAR> format(sizeof(KSDATAFORMAT) + wav.format.size());
    KSDATAFORMAT header = {};
    header.FormatSize = static_cast<ULONG>(format.size());
    header.SampleSize = wav.BlockAlign();
    header.MajorFormat = KSDATAFORMAT_TYPE_AUDIO;
    header.SubFormat = SubFormatOf(wav);
    header.Specifier = KSDATAFORMAT_SPECIFIER_WAVEFORMATEX;
    std::memcpy(format.data(), &header, sizeof(header));
    std::memcpy(format.data() + sizeof(header), wav.format.data(), wav.format.size());
    return format;
}

// The stream requests an audio engine keeps on a pin: the buffer cut into requests of chunk bytes, at most
// kRequestsInFlight pending, refilled as they end; a request that ends badly stops the feeding. Owns the pin:
// its close completes what is still pending before the requests go.
class CStreamWindow
{
public:
    CStreamWindow(host::CAudioEngineClient& client, PFILE_OBJECT pin, bool write, uint8_t* data, size_t size,
                  ULONG chunk)
        : m_client(client), m_pin(pin), m_write(write), m_data(data), m_size(size), m_chunk(chunk)
    {}
    ~CStreamWindow() { m_client.Close(m_pin); }
    CStreamWindow(const CStreamWindow&) = delete;
    CStreamWindow& operator=(const CStreamWindow&) = delete;

    void Feed()
    {
        while (!m_requests.empty() && m_requests.front()->Done()) {
            if (!NT_SUCCESS(m_requests.front()->Status()))
                m_failed = m_requests.front()->Status();
            m_filled += m_requests.front()->DataUsed();
            m_requests.pop_front();
        }
        while (m_requests.size() < kRequestsInFlight && m_queued < m_size && NT_SUCCESS(m_failed)) {
            ULONG size = static_cast<ULONG>(m_size - m_queued < m_chunk ? m_size - m_queued : m_chunk);
            m_requests.emplace_back(new CStreamRequest);
            NTSTATUS status = m_write ? m_client.Write(m_pin, m_data + m_queued, size, m_requests.back().get())
                                      : m_client.Read(m_pin, m_data + m_queued, size, m_requests.back().get());
            if (status != STATUS_PENDING && !NT_SUCCESS(status))
                m_failed = status;
            m_queued += size;
        }
    }
    bool AllQueued() const { return m_queued == m_size; }
    bool AllEnded() const { return AllQueued() && m_requests.empty(); }
    NTSTATUS Failed() const { return m_failed; }
    // Capture: the bytes the ended requests were filled with.
    size_t Filled() const { return m_filled; }

private:
    host::CAudioEngineClient& m_client;
    const PFILE_OBJECT m_pin;
    const bool m_write;
    uint8_t* const m_data;
    const size_t m_size;
    const ULONG m_chunk;
    std::deque<std::unique_ptr<CStreamRequest>> m_requests;
    size_t m_queued = 0;
    size_t m_filled = 0;
    NTSTATUS m_failed = STATUS_SUCCESS;
};

void AppendHex(std::string* out, const UCHAR* bytes, size_t count)
{
    char text[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(text, sizeof(text), i ? " %02x" : "%02x", bytes[i]);
        *out += text;
    }
}

std::string FlagsText(ULONG flags, const char* const* names, size_t count)
{
    std::string text;
    for (size_t bit = 0; bit < count; ++bit)
        if (flags & (1u << bit))
            text += std::string(text.empty() ? "" : "|") + names[bit];
    return text.empty() ? "-" : text;
}

void ListAutomation(std::string* out, const char* indent, const PCAUTOMATION_TABLE* table)
{
    if (!table)
        return;
    static const char* const kPropertyFlags[] = {"get", "set"};
    for (ULONG i = 0; i < table->PropertyCount; ++i) {
        const auto* item = reinterpret_cast<const PCPROPERTY_ITEM*>(reinterpret_cast<const UCHAR*>(table->Properties)
                                                                    + static_cast<size_t>(i) * table->PropertyItemSize);
        std::string flags = FlagsText(item->Flags, kPropertyFlags, 2);
        if (item->Flags & PCPROPERTY_ITEM_FLAG_BASICSUPPORT)
            flags += "|basic-support";
        *out += std::string(indent) + "property " + NameOf(*item->Set) + " " + std::to_string(item->Id) + " " + flags
            + "\n";
    }
    for (ULONG i = 0; i < table->EventCount; ++i) {
        const auto* item = reinterpret_cast<const PCEVENT_ITEM*>(reinterpret_cast<const UCHAR*>(table->Events)
                                                                 + static_cast<size_t>(i) * table->EventItemSize);
        *out += std::string(indent) + "event " + NameOf(*item->Set) + " " + std::to_string(item->Id) + "\n";
    }
}

std::string NodeText(ULONG node)
{
    return node == KSFILTER_NODE ? "filter" : "node " + std::to_string(node);
}

void ListFilter(host::CAudioEngineClient& client, const std::u16string& name, std::string* out)
{
    PFILE_OBJECT filter = nullptr;
    NTSTATUS status = client.OpenFilter(name, &filter);
    *out += "filter " + Narrow(name) + "\n";
    if (!NT_SUCCESS(status)) {
        *out += "  open failed: " + StatusText(status) + "\n";
        return;
    }
    std::string categories;
    for (const GUID& category : Guids(client, filter, KSPROPERTY_TOPOLOGY_CATEGORIES))
        categories += (categories.empty() ? "" : ", ") + NameOf(category);
    *out += "  categories: " + categories + "\n";
    const PCFILTER_DESCRIPTOR* description = host::ks::FilterDescription(filter);
    if (description)
        ListAutomation(out, "  ", description->AutomationTable);

    UCHAR record[kEndpointRecordSize] = {};
    ULONG returned = 0;
    if (NT_SUCCESS(client.Get(filter, KSPROPSETID_PrivateAudio, 1, record, sizeof(record), &returned))) {
        *out += "  endpoint record: ";
        AppendHex(out, record, returned < sizeof(record) ? returned : sizeof(record));
        *out += "\n";
    }

    ULONG pins = 0;
    client.GetPin(filter, 0, KSPROPSETID_Pin, KSPROPERTY_PIN_CTYPES, &pins, sizeof(pins));
    static const char* const kFlows[] = {"-", "in", "out"};
    static const char* const kCommunications[] = {"none", "sink", "source", "both", "bridge"};
    for (ULONG pin = 0; pin < pins; ++pin) {
        ULONG flow = 0, communication = 0;
        GUID category = {};
        KSPIN_CINSTANCES instances = {};
        client.GetPin(filter, pin, KSPROPSETID_Pin, KSPROPERTY_PIN_DATAFLOW, &flow, sizeof(flow));
        client.GetPin(filter, pin, KSPROPSETID_Pin, KSPROPERTY_PIN_COMMUNICATION, &communication,
                      sizeof(communication));
        bool hasCategory = NT_SUCCESS(
            client.GetPin(filter, pin, KSPROPSETID_Pin, KSPROPERTY_PIN_CATEGORY, &category, sizeof(category)));
        client.GetPin(filter, pin, KSPROPSETID_Pin, KSPROPERTY_PIN_CINSTANCES, &instances, sizeof(instances));
        *out += "  pin " + std::to_string(pin) + ": flow " + (flow < 3 ? kFlows[flow] : "?") + ", communication "
            + (communication < 5 ? kCommunications[communication] : "?") + ", category "
            + (hasCategory ? NameOf(category) : "-") + ", name "
            + ItemName(client, filter, KSPROPSETID_Pin, KSPROPERTY_PIN_NAME, pin) + ", instances "
            + std::to_string(instances.CurrentCount) + "/" + std::to_string(instances.PossibleCount) + "\n";
        std::vector<UCHAR> list;
        if (NT_SUCCESS(PinList(client, filter, pin, KSPROPERTY_PIN_DATARANGES, &list)))
            for (const std::vector<UCHAR>& item : Items(list, 0, true)) {
                KSDATARANGE_AUDIO range = {};
                std::memcpy(&range, item.data(), item.size() < sizeof(range) ? item.size() : sizeof(range));
                *out += "    range " + NameOf(range.DataRange.MajorFormat) + " " + RangeText(range) + " "
                    + NameOf(range.DataRange.Specifier) + "\n";
            }
        std::vector<UCHAR> connection;
        if (NT_SUCCESS(PinList(client, filter, pin, KSPROPERTY_PIN_PHYSICALCONNECTION, &connection))
            && connection.size() >= 2 * sizeof(ULONG)) {
            ULONG otherPin;
            std::memcpy(&otherPin, connection.data() + sizeof(ULONG), sizeof(otherPin));
            std::u16string other;
            for (size_t at = 2 * sizeof(ULONG); at + 1 < connection.size(); at += 2) {
                char16_t c = static_cast<char16_t>(connection[at] | connection[at + 1] << 8);
                if (c == 0)
                    break;
                other += c;
            }
            *out += "    physical connection: " + Narrow(other) + " pin " + std::to_string(otherPin) + "\n";
        }
        if (description && pin < description->PinCount)
            ListAutomation(out, "    ", PcPinDescriptor(description, pin)->AutomationTable);
    }

    std::vector<GUID> nodes = Guids(client, filter, KSPROPERTY_TOPOLOGY_NODES);
    for (ULONG node = 0; node < nodes.size(); ++node) {
        std::string name = ItemName(client, filter, KSPROPSETID_Topology, KSPROPERTY_TOPOLOGY_NAME, node);
        // A name GUID without a text (a vendor control's own identifier) is shown as the GUID.
        if (name == "-" && description && node < description->NodeCount && PcNodeDescriptor(description, node)->Name)
            name = NameOf(*PcNodeDescriptor(description, node)->Name);
        *out += "  node " + std::to_string(node) + ": " + NameOf(nodes[node]) + ", name " + name + "\n";
        if (description && node < description->NodeCount)
            ListAutomation(out, "    ", PcNodeDescriptor(description, node)->AutomationTable);
    }
    std::vector<UCHAR> list;
    if (NT_SUCCESS(FilterList(client, filter, KSPROPSETID_Topology, KSPROPERTY_TOPOLOGY_CONNECTIONS, &list)))
        for (const std::vector<UCHAR>& item : Items(list, sizeof(KSTOPOLOGY_CONNECTION), false)) {
            KSTOPOLOGY_CONNECTION c;
            std::memcpy(&c, item.data(), sizeof(c));
            *out += "  connection " + NodeText(c.FromNode) + " pin " + std::to_string(c.FromNodePin) + " -> "
                + NodeText(c.ToNode) + " pin " + std::to_string(c.ToNodePin) + "\n";
        }
    client.Close(filter);
}

void ListInterface(const char* label, const GUID& interfaceClass, std::string* out)
{
    std::vector<host::InterfaceState> states = host::DeviceInterfaces(interfaceClass);
    if (states.empty())
        *out += std::string("interface ") + label + ": not registered\n";
    for (const host::InterfaceState& state : states)
        *out += std::string("interface ") + label + ": " + (state.enabled ? "enabled" : "disabled") + "\n";
}

}  // namespace

int RunList(CToolSession& session, const ToolOptions&)
{
    host::CAudioEngineClient& client = session.Client();
    std::string out = std::string("device ") + session.DeviceRow().name + ": " + session.DeviceRow().description + "\n";
    ListInterface("enumeration", GUID_ENUM_PRIVATE_INTERFACE, &out);
    ListInterface("ASIO", GUID_ASIO_PRIVATE_INTERFACE, &out);
    for (const std::u16string& name : client.Filters())
        ListFilter(client, name, &out);
    std::fputs(out.c_str(), stdout);
    return 0;
}

int RunPlay(CToolSession& session, const ToolOptions& options)
{
    const std::string& input = options.operands[0];
    if (options.deviceOut.empty())
        return Refuse("play needs --device-out out.wav");
    std::vector<uint8_t> bytes;
    if (!ReadFile(input, &bytes))
        return Refuse("cannot read " + input);
    WavFile wav;
    std::string error;
    if (!ParseWav(bytes, &wav, &error))
        return Refuse(input + ": " + error);

    std::vector<EffectSwitch> switches;
    if (!ParseSwitches(options.switches, &switches, &error))
        return Refuse(error);

    host::CAudioEngineClient& client = session.Client();
    std::u16string filterName;
    PFILE_OBJECT filter = OpenWaveFilter(client, false, &filterName);
    if (!filter)
        return Refuse("the device has no render filter");
    std::vector<KSDATARANGE_AUDIO> ranges = AudioRanges(client, filter, 0);
    bool fits = false;
    for (const KSDATARANGE_AUDIO& range : ranges)
        fits = fits || Fits(wav, range);
    const std::string refusal = input + ": " + WavText(wav) + " is not offered by " + Narrow(filterName)
        + " (offered: " + Offered(ranges) + ")";
    if (!fits)
        return Refuse(refusal);
    std::vector<UCHAR> format = PinFormat(wav);
    PFILE_OBJECT pin = nullptr;
    if (!NT_SUCCESS(client.OpenPin(filter, 0, reinterpret_cast<const KSDATAFORMAT*>(format.data()), &pin)))
        return Refuse(refusal);
    const ULONG bytesPerMs = wav.SampleRate() / 1000 * wav.BlockAlign();
    const size_t total = wav.data.size();
    CStreamWindow window(client, pin, true, wav.data.data(), total,
                         bytesPerMs != 0 ? bytesPerMs * kRequestMs : wav.BlockAlign());
    window.Feed();  // pre-rolled before RUN
    session.Device().ClearOutRecord(host::fixture::kRenderEndpoint);
    // Switches at 0 s hold from the first frame; the others follow the play position.
    auto applyDue = [&](uint64_t streamBytes) {
        for (EffectSwitch& change : switches) {
            if (change.setting
                && streamBytes >= static_cast<uint64_t>(change.seconds * wav.SampleRate()) * wav.BlockAlign()) {
                const NTSTATUS result = ApplySwitch(client, change);
                if (!NT_SUCCESS(result))
                    error = std::string("the ") + change.setting + " switch failed: status " + StatusText(result);
                change.setting = nullptr;
            }
        }
    };
    applyDue(0);
    if (!error.empty())
        return Refuse(error);
    NTSTATUS status = client.SetState(pin, KSSTATE_RUN);
    if (!NT_SUCCESS(status))
        return Refuse("the render pin does not run: status " + StatusText(status));

    // The device has the last byte when its OUT endpoint received the prefill and the whole file.
    ULONG msPerTransfer = 0, transfersQueued = 0;
    host::ks::GetRenderTransferTiming(&msPerTransfer, &transfersQueued);
    const uint64_t prefill = uint64_t{bytesPerMs} * msPerTransfer * transfersQueued;
    const uint64_t target = prefill + total;
    // A device that folds the stream receives its endpoint's channels of every frame.
    const unsigned endpointChannels = session.DeviceRow().endpointChannels;
    const unsigned fold = endpointChannels && wav.Channels() > endpointChannels ? wav.Channels() / endpointChannels : 1;
    auto received = [&] {
        KSAUDIO_POSITION position = {};
        if (!NT_SUCCESS(client.GetPosition(pin, &position)))
            return false;
        if (position.PlayOffset >= prefill)
            applyDue(position.PlayOffset - prefill);
        if (position.PlayOffset < target)
            return false;
        return session.Device().OutRecord(host::fixture::kRenderEndpoint).bytes.size() >= target / fold;
    };
    const unsigned lengthMs = static_cast<unsigned>(target / (bytesPerMs ? bytesPerMs : 1));
    bool done = session.RunUntil(
        [&] {
            window.Feed();
            return !NT_SUCCESS(window.Failed()) || (window.AllQueued() && received());
        },
        lengthMs + kStreamMarginMs);
    status = client.SetState(pin, KSSTATE_STOP);
    if (!NT_SUCCESS(window.Failed()))
        return Refuse("a write request failed: status " + StatusText(window.Failed()));
    if (!done)
        return Refuse("the device did not receive the whole file");
    if (!NT_SUCCESS(status))
        return Refuse("the render pin does not stop: status " + StatusText(status));
    if (!error.empty())
        return Refuse(error);
    host::SimOutRecord record = session.Device().OutRecord(host::fixture::kRenderEndpoint);
    std::vector<uint8_t> deviceFormat = wav.format;
    if (fold > 1)
        deviceFormat = PcmFormatRecord(static_cast<uint16_t>(endpointChannels), wav.SampleRate(),
                                       static_cast<uint16_t>(wav.BlockAlign() / wav.Channels() * 8));
    if (!session.StageOutput(options.deviceOut, BuildWav(deviceFormat, record.bytes), &error))
        return Refuse(error);
    return 0;
}

int RunCapture(CToolSession& session, const ToolOptions& options)
{
    const std::string& output = options.operands[0];
    if (options.seconds == 0)
        return Refuse("capture needs --seconds N (N at least 1)");
    host::CAudioEngineClient& client = session.Client();
    std::u16string filterName;
    PFILE_OBJECT filter = OpenWaveFilter(client, true, &filterName);
    if (!filter)
        return Refuse("the device has no capture filter");
    // The device's own format: what the pin makes of its first range.
    std::vector<KSDATARANGE_AUDIO> ranges = AudioRanges(client, filter, 0);
    std::vector<UCHAR> format;
    NTSTATUS status = ranges.empty() ? STATUS_NO_MATCH : client.Intersect(filter, 0, {&ranges[0].DataRange}, &format);
    if (!NT_SUCCESS(status) || format.size() < sizeof(KSDATAFORMAT) + sizeof(WAVEFORMATEX))
        return Refuse("the capture pin offers no format: status " + StatusText(status));
    WAVEFORMATEX wave;
    std::memcpy(&wave, format.data() + sizeof(KSDATAFORMAT), sizeof(wave));
    const size_t waveSize = sizeof(WAVEFORMATEX) + wave.cbSize;
    if (sizeof(KSDATAFORMAT) + waveSize > format.size() || wave.nBlockAlign == 0)
        return Refuse("the capture pin's format is malformed");
    std::vector<uint8_t> waveFormat(format.begin() + sizeof(KSDATAFORMAT),
                                    format.begin() + static_cast<ptrdiff_t>(sizeof(KSDATAFORMAT) + waveSize));

    std::vector<uint8_t> data(uint64_t{wave.nAvgBytesPerSec} * options.seconds);
    PFILE_OBJECT pin = nullptr;
    status = client.OpenPin(filter, 0, reinterpret_cast<const KSDATAFORMAT*>(format.data()), &pin);
    if (!NT_SUCCESS(status))
        return Refuse("the capture pin does not open: status " + StatusText(status));
    CStreamWindow window(client, pin, false, data.data(), data.size(), wave.nAvgBytesPerSec / 1000 * kRequestMs);
    window.Feed();
    status = client.SetState(pin, KSSTATE_RUN);
    if (!NT_SUCCESS(status))
        return Refuse("the capture pin does not run: status " + StatusText(status));
    bool done = session.RunUntil(
        [&] {
            window.Feed();
            return !NT_SUCCESS(window.Failed()) || window.AllEnded();
        },
        options.seconds * 1000 + kStreamMarginMs);
    status = client.SetState(pin, KSSTATE_STOP);
    if (!NT_SUCCESS(window.Failed()))
        return Refuse("a read request failed: status " + StatusText(window.Failed()));
    if (!done || window.Filled() != data.size())
        return Refuse("the device did not deliver " + std::to_string(options.seconds) + " s of audio");
    if (!NT_SUCCESS(status))
        return Refuse("the capture pin does not stop: status " + StatusText(status));
    std::string error;
    if (!session.StageOutput(output, BuildWav(waveFormat, data), &error))
        return Refuse(error);
    return 0;
}

}  // namespace k4210tool
