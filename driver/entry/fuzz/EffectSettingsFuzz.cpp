// The effect controls of the started effects headset through its topology filter: persisted values under any
// control's names (1 to 4 bytes) before the start, then vendor-control and audio property requests on any node
// with small instance words and values (rooms, angles, switches, counts) or any bytes, and value blocks of the
// controls with several values. The device is removed and the stack torn down at the end, which saves the
// controls' state.
#include "driver/effects/DspEffectControls.h"
#include "driver/entry/fuzz/PnpPlug.h"
#include "driver/filters/TopologyTables.h"
#include "driver/host/Registry.h"
#include "driver/host/fuzz/FuzzHost.h"
#include "driver/host/ks/AudioEngineClient.h"
#include "driver/host/ks/KsPort.h"
#include "driver/host/usb/EffectsFixtures.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::u16string kSettingsKey = u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Class\\"
                                    u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\0000\\Settings";

const ULONG kFlags[] = {KSPROPERTY_TYPE_GET, KSPROPERTY_TYPE_SET, KSPROPERTY_TYPE_BASICSUPPORT};
// The vendor-control set's node GUID, value count, value ranges and value block; the audio set's on/off byte.
const ULONG kIds[] = {1, 2, 3, 4, 28};

// A filter with the nodes of its effect controls (by their names).
struct Filter
{
    PFILE_OBJECT file = nullptr;
    std::vector<ULONG> effectNodes;
};

std::vector<ULONG> EffectNodes(PFILE_OBJECT file)
{
    std::vector<ULONG> nodes;
    const PCFILTER_DESCRIPTOR* description = host::ks::FilterDescription(file);
    for (ULONG i = 0; description && i < description->NodeCount; ++i) {
        const PCNODE_DESCRIPTOR* record = PcNodeDescriptor(description, i);
        if (record->Name
            && (IsEqualGUID(*record->Name, kSurroundControlGuid) || IsEqualGUID(*record->Name, kHeadphoneControlGuid)))
            nodes.push_back(i);
    }
    return nodes;
}

// A word a control takes: mostly small (an index, a count, a room, an angle code, a switch).
ULONG Word(FuzzedDataProvider& data)
{
    return data.ConsumeIntegralInRange<int>(0, 3) ? data.ConsumeIntegralInRange<ULONG>(0, 12)
                                                  : data.ConsumeIntegral<ULONG>();
}

void Append(std::vector<UCHAR>& bytes, ULONG word)
{
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    std::memcpy(bytes.data() + at, &word, 4);
}

// "UnitNN_" (the control's value) or "UnitNN_<index>" (a value of a control with several).
void WritePersisted(FuzzedDataProvider& data)
{
    for (int n = data.ConsumeIntegralInRange<int>(0, 4); n > 0; --n) {
        const int id = data.ConsumeIntegralInRange<int>(0, 31);
        std::u16string name = u"Unit";
        name += static_cast<char16_t>(u'0' + id / 10);
        name += static_cast<char16_t>(u'0' + id % 10);
        name += u'_';
        const int index = data.ConsumeIntegralInRange<int>(-1, 3);
        if (index >= 0)
            name += static_cast<char16_t>(u'0' + index);
        const ULONG value = Word(data);
        host::WriteRegistryValue(kSettingsKey, name, REG_BINARY, &value, data.ConsumeIntegralInRange<ULONG>(1, 4));
    }
}

// A value block request on an effect control's node, well formed but for its values: the instance {first,
// count, count values} of a SET (first and count at most one past the control's), or {first, count} of a GET
// with the room its answer takes. Random bytes rarely make the exact instance length the block needs.
void SendValueBlock(FuzzedDataProvider& data, host::CAudioEngineClient& client, const Filter& filter)
{
    KSNODEPROPERTY record = {};
    record.Property.Set = topology::KSPROPSETID_VendorControl;
    record.Property.Id = 4;
    const bool set = data.ConsumeBool();
    record.Property.Flags = (set ? KSPROPERTY_TYPE_SET : KSPROPERTY_TYPE_GET) | KSPROPERTY_TYPE_TOPOLOGY;
    record.NodeId = filter.effectNodes[data.ConsumeIntegralInRange<size_t>(0, filter.effectNodes.size() - 1)];
    std::vector<UCHAR> request(sizeof(record));
    std::memcpy(request.data(), &record, sizeof(record));
    const ULONG count = data.ConsumeIntegralInRange<ULONG>(0, 3);
    Append(request, data.ConsumeIntegralInRange<ULONG>(0, 2));
    Append(request, count);
    if (set)
        for (ULONG k = 0; k < count; ++k)
            Append(request, Word(data));
    std::vector<UCHAR> value(set ? 4 : 8 + 4 * count);
    ULONG returned = 0;
    client.Property(filter.file, request.data(), static_cast<ULONG>(request.size()), value.data(),
                    static_cast<ULONG>(value.size()), &returned);
}

void SendProperty(FuzzedDataProvider& data, host::CAudioEngineClient& client, const Filter& filter)
{
    if (!filter.effectNodes.empty() && data.ConsumeIntegralInRange<int>(0, 3) == 0) {
        SendValueBlock(data, client, filter);
        return;
    }
    KSNODEPROPERTY record = {};
    record.Property.Set = data.ConsumeBool() ? topology::KSPROPSETID_VendorControl : KSPROPSETID_Audio;
    record.Property.Id = data.ConsumeBool() ? data.PickValueInArray(kIds) : data.ConsumeIntegralInRange<ULONG>(0, 30);
    record.Property.Flags = data.PickValueInArray(kFlags) | KSPROPERTY_TYPE_TOPOLOGY;
    record.NodeId = !filter.effectNodes.empty() && data.ConsumeBool()
        ? filter.effectNodes[data.ConsumeIntegralInRange<size_t>(0, filter.effectNodes.size() - 1)]
        : data.ConsumeIntegralInRange<ULONG>(0, 24);
    std::vector<UCHAR> request(sizeof(record));
    std::memcpy(request.data(), &record, sizeof(record));
    for (int n = data.ConsumeIntegralInRange<int>(0, 3); n > 0; --n)
        Append(request, Word(data));
    std::vector<UCHAR> value;
    for (int n = data.ConsumeIntegralInRange<int>(0, 6); n > 0; --n)
        Append(value, Word(data));
    value.resize(data.ConsumeIntegralInRange<size_t>(0, 32));
    ULONG returned = 0;
    client.Property(filter.file, request.data(), static_cast<ULONG>(request.size()),
                    value.empty() ? nullptr : value.data(), static_cast<ULONG>(value.size()), &returned);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    host::ResetRegistry();
    WritePersisted(data);
    std::unique_ptr<host::CSimUsbDevice> device = host::CreateVelmaroFxHeadset();
    fuzzpnp::CPnpPlug plug(std::move(device));
    if (plug.Start()) {
        host::CAudioEngineClient client(plug.Stack().PhysicalDeviceObject());
        std::vector<Filter> filters;
        for (const std::u16string& name : client.Filters()) {
            Filter filter;
            if (NT_SUCCESS(client.OpenFilter(name, &filter.file))) {
                filter.effectNodes = EffectNodes(filter.file);
                filters.push_back(filter);
            }
        }
        while (!filters.empty() && data.remaining_bytes() > 0)
            SendProperty(data, client, filters[data.ConsumeIntegralInRange<size_t>(0, filters.size() - 1)]);
    }
    return 0;
}
