// The data-intersection property on the started headset (one of a few 1.0 and 2.0 fixtures): the client's data
// ranges from the input (KSDATARANGE or KSDATARANGE_AUDIO records of any size, GUIDs from a table or raw, any
// channel, bit and rate bounds and flags, an attribute list behind a flagged range) with an output buffer of any
// size, on any pin of every filter; the format that comes back is checked against the output and its own size
// and then opened as a pin. The device leaves and the stack is torn down at the end.
#include "driver/entry/fuzz/PnpPlug.h"
#include "driver/host/fuzz/FuzzHost.h"
#include "driver/host/ks/AudioEngineClient.h"
#include "driver/host/usb/AudioFixtures.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr ULONG kRangeAttributes = 0x2;          // an attribute list follows the range
constexpr ULONG kRangeRequiredAttributes = 0x4;  // the attributes must be met
constexpr GUID kSubtypeDolbyDigital = {0x00000092, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

const GUID kMajorFormats[] = {KSDATAFORMAT_TYPE_AUDIO, KSDATAFORMAT_SPECIFIER_WILDCARD, KSDATAFORMAT_SUBTYPE_PCM};
const GUID kSubFormats[] = {KSDATAFORMAT_SUBTYPE_PCM, KSDATAFORMAT_SPECIFIER_WILDCARD, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT,
                            KSDATAFORMAT_SUBTYPE_ANALOG, kSubtypeDolbyDigital};
const GUID kSpecifiers[] = {KSDATAFORMAT_SPECIFIER_WAVEFORMATEX, KSDATAFORMAT_SPECIFIER_WILDCARD,
                            KSDATAFORMAT_SPECIFIER_DSOUND, KSDATAFORMAT_SPECIFIER_NONE};
const ULONG kChannels[] = {2, 1, 0, 6, 8, 3, 0xFFFFFFFF};
const ULONG kBits[] = {16, 8, 24, 32, 0, 20, 64};
const ULONG kRates[] = {48000, 44100, 8000, 96000, 192000, 0, 0xFFFFFFFF};

// The headset the input picks: the 1.0 headset; a 1.0 device of several formats and rates; 2.0 devices.
std::unique_ptr<host::CSimUsbDevice> Fixture(int which)
{
    host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
    switch (which) {
    case 1:
        options.hid = false;
        options.renderFormats = {host::AudioStreamFormat{2, 2, 16}, host::AudioStreamFormat{2, 3, 24}};
        options.captureFormats = {host::AudioStreamFormat{1, 2, 16}, host::AudioStreamFormat{2, 2, 16}};
        options.rates = {44100, 48000, 96000};
        return host::CreateUac1Device(options);
    case 2:
        options.hid = false;
        options.rates = {44100, 48000};
        return host::CreateUac2Device(options);
    case 3:
        options.hid = false;
        options.highSpeed = true;
        options.feedback = true;
        options.renderFormats = {host::AudioStreamFormat{2, 4, 24}, host::AudioStreamFormat{2, 2, 16}};
        options.rates = {48000, 96000};
        options.continuousRateLow = 8000;
        options.continuousRateHigh = 32000;
        return host::CreateUac2Device(options);
    default:
        return host::CreateVelmaroProHeadset();
    }
}

GUID Guid(FuzzedDataProvider& data, const GUID* table, size_t count)
{
    GUID guid = table[data.ConsumeIntegralInRange<size_t>(0, count - 1)];
    if (data.ConsumeIntegralInRange<int>(0, 7) == 7) {
        const std::vector<UCHAR> bytes = data.ConsumeBytes<UCHAR>(sizeof(GUID));
        if (!bytes.empty())
            std::memcpy(&guid, bytes.data(), bytes.size());
    }
    return guid;
}

template <size_t N>
ULONG Bound(FuzzedDataProvider& data, const ULONG (&table)[N])
{
    return data.ConsumeIntegralInRange<int>(0, 7) == 7 ? data.ConsumeIntegral<ULONG>() : data.PickValueInArray(table);
}

// One client range, padded to 8 bytes, with its attribute list when flagged.
void AppendRange(FuzzedDataProvider& data, std::vector<UCHAR>* list)
{
    KSDATARANGE_AUDIO range = {};
    const int kind = data.ConsumeIntegralInRange<int>(0, 3);
    range.DataRange.FormatSize = kind == 1 ? sizeof(KSDATARANGE) : sizeof(KSDATARANGE_AUDIO);
    range.DataRange.Flags = data.PickValueInArray<ULONG>(
        {0, kRangeAttributes, kRangeRequiredAttributes, kRangeAttributes | kRangeRequiredAttributes});
    range.DataRange.SampleSize = data.ConsumeBool() ? data.ConsumeIntegral<ULONG>() : 0;
    range.DataRange.MajorFormat = Guid(data, kMajorFormats, ARRAYSIZE(kMajorFormats));
    range.DataRange.SubFormat = Guid(data, kSubFormats, ARRAYSIZE(kSubFormats));
    range.DataRange.Specifier = Guid(data, kSpecifiers, ARRAYSIZE(kSpecifiers));
    range.MaximumChannels = Bound(data, kChannels);
    range.MinimumBitsPerSample = Bound(data, kBits);
    range.MaximumBitsPerSample = data.ConsumeBool() ? Bound(data, kBits) : range.MinimumBitsPerSample;
    range.MinimumSampleFrequency = Bound(data, kRates);
    range.MaximumSampleFrequency = data.ConsumeBool() ? Bound(data, kRates) : range.MinimumSampleFrequency;
    std::vector<UCHAR> bytes(sizeof(range));
    std::memcpy(bytes.data(), &range, sizeof(range));
    if (kind == 3) {
        // Any size, the record's bytes as far as it goes and the input's after them.
        const size_t size = data.ConsumeIntegralInRange<size_t>(0, 96);
        const std::vector<UCHAR> more = data.ConsumeBytes<UCHAR>(size > bytes.size() ? size - bytes.size() : 0);
        bytes.resize(size < bytes.size() ? size : bytes.size());
        bytes.insert(bytes.end(), more.begin(), more.end());
        if (bytes.size() >= sizeof(ULONG)) {
            const ULONG said = data.ConsumeBool() ? static_cast<ULONG>(bytes.size()) : data.ConsumeIntegral<ULONG>();
            std::memcpy(bytes.data(), &said, sizeof(said));
        }
    } else {
        bytes.resize(range.DataRange.FormatSize);
    }
    bytes.resize((bytes.size() + 7) & ~size_t{7});
    list->insert(list->end(), bytes.begin(), bytes.end());
    if (range.DataRange.Flags & kRangeAttributes && data.ConsumeBool()) {
        // KSMULTIPLE_ITEM, then KSATTRIBUTE records (Size, Flags, Attribute GUID).
        const ULONG count = data.ConsumeIntegralInRange<ULONG>(0, 2);
        std::vector<UCHAR> attributes(sizeof(KSMULTIPLE_ITEM) + count * (2 * sizeof(ULONG) + sizeof(GUID)));
        const KSMULTIPLE_ITEM header = {static_cast<ULONG>(attributes.size()), count};
        std::memcpy(attributes.data(), &header, sizeof(header));
        for (ULONG i = 0; i < count; ++i) {
            UCHAR* at = attributes.data() + sizeof(header) + i * (2 * sizeof(ULONG) + sizeof(GUID));
            const ULONG fields[2] = {2 * sizeof(ULONG) + sizeof(GUID), data.ConsumeIntegralInRange<ULONG>(0, 1)};
            const GUID attribute = Guid(data, kSpecifiers, ARRAYSIZE(kSpecifiers));
            std::memcpy(at, fields, sizeof(fields));
            std::memcpy(at + sizeof(fields), &attribute, sizeof(attribute));
        }
        list->insert(list->end(), attributes.begin(), attributes.end());
    }
}

// The output buffer: none, too small, exact for a wave or extensible format, or large.
size_t OutputSize(FuzzedDataProvider& data)
{
    switch (data.ConsumeIntegralInRange<int>(0, 4)) {
    case 1:
        return 0;
    case 2:
        return data.ConsumeIntegralInRange<size_t>(1, sizeof(KSDATAFORMAT_WAVEFORMATEXTENSIBLE) - 1);
    case 3:
        return sizeof(KSDATAFORMAT) + sizeof(WAVEFORMATEX);
    case 4:
        return data.ConsumeIntegralInRange<size_t>(sizeof(KSDATAFORMAT_WAVEFORMATEXTENSIBLE) + 1, 512);
    default:
        return sizeof(KSDATAFORMAT_WAVEFORMATEXTENSIBLE);
    }
}

struct Query
{
    std::vector<UCHAR> request;
    ULONG pinId;
    size_t outputSize;
};

Query MakeQuery(FuzzedDataProvider& data)
{
    KSP_PIN property = {};
    property.Property.Set = KSPROPSETID_Pin;
    property.Property.Id = KSPROPERTY_PIN_DATAINTERSECTION;
    property.Property.Flags = KSPROPERTY_TYPE_GET;
    property.PinId = data.ConsumeIntegralInRange<int>(0, 15) == 15 ? data.ConsumeIntegral<ULONG>()
                                                                   : data.ConsumeIntegralInRange<ULONG>(0, 2);
    std::vector<UCHAR> request(sizeof(KSP_PIN) + sizeof(KSMULTIPLE_ITEM));
    const ULONG count = (data.ConsumeIntegralInRange<ULONG>(0, 3) + 1) % 4;
    for (ULONG i = 0; i < count; ++i)
        AppendRange(data, &request);
    KSMULTIPLE_ITEM header = {static_cast<ULONG>(request.size() - sizeof(KSP_PIN)), count};
    if (data.ConsumeIntegralInRange<int>(0, 7) == 7)
        header.Size = data.ConsumeIntegral<ULONG>() % (header.Size + 64);
    if (data.ConsumeIntegralInRange<int>(0, 7) == 7)
        header.Count = data.ConsumeIntegral<ULONG>();
    std::memcpy(request.data(), &property, sizeof(property));
    std::memcpy(request.data() + sizeof(property), &header, sizeof(header));
    if (data.ConsumeIntegralInRange<int>(0, 15) == 15)
        request.resize(data.ConsumeIntegralInRange<size_t>(0, request.size()));
    return {request, property.PinId, OutputSize(data)};
}

// The query on the filter; the format that came back, checked, opens a pin.
void Intersect(host::CAudioEngineClient& client, PFILE_OBJECT filter, const Query& query)
{
    const std::vector<UCHAR>& request = query.request;
    const size_t outputSize = query.outputSize;
    std::vector<UCHAR> output(outputSize);  // exactly as long as said, so a write past it is caught
    ULONG returned = 0;
    const NTSTATUS status =
        client.Property(filter, request.empty() ? nullptr : request.data(), static_cast<ULONG>(request.size()),
                        output.empty() ? nullptr : output.data(), static_cast<ULONG>(outputSize), &returned);
    if (!NT_SUCCESS(status))
        return;
    if (returned > outputSize)
        host::FuzzCheckFailed("the intersection returned more than the output holds",
                              std::to_string(returned) + " > " + std::to_string(outputSize));
    if (returned < sizeof(KSDATAFORMAT))
        host::FuzzCheckFailed("the intersection returned less than a data format", std::to_string(returned));
    KSDATAFORMAT format;
    std::memcpy(&format, output.data(), sizeof(format));
    if (format.FormatSize != returned)
        host::FuzzCheckFailed("the format's size is not the size returned",
                              std::to_string(format.FormatSize) + " != " + std::to_string(returned));
    PFILE_OBJECT pin = nullptr;
    if (NT_SUCCESS(client.OpenPin(filter, query.pinId, reinterpret_cast<const KSDATAFORMAT*>(output.data()), &pin)))
        client.Close(pin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    std::unique_ptr<host::CSimUsbDevice> device = Fixture(data.ConsumeIntegralInRange<int>(0, 3));
    fuzzpnp::CPnpPlug plug(std::move(device));
    if (plug.Start()) {
        host::CAudioEngineClient client(plug.Stack().PhysicalDeviceObject());
        std::vector<PFILE_OBJECT> filters;
        for (const std::u16string& name : client.Filters()) {
            PFILE_OBJECT filter = nullptr;
            if (NT_SUCCESS(client.OpenFilter(name, &filter)))
                filters.push_back(filter);
        }
        // Each request on every filter, while the input lasts.
        while (!filters.empty() && data.remaining_bytes() > 0) {
            const Query query = MakeQuery(data);
            for (PFILE_OBJECT filter : filters)
                Intersect(client, filter, query);
        }
    }
    plug.Device().Disconnect();
    return 0;
}
