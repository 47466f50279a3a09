// The tool's effect commands: the effects headset's switches and headphone values, set through the topology
// filter's nodes (found by their name GUIDs) as a client sets them, and the switches a play applies on the way.
#include "driver/tools/EffectCommands.h"

#include "driver/effects/DspEffectControls.h"
#include "driver/filters/TopologyTables.h"
#include "driver/host/ks/KsPort.h"
#include "driver/tools/ToolSession.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace k4210tool {
namespace {

constexpr ULONG kDevSpecific = 28;
constexpr ULONG kVendorValues = 4;

struct EffectSetting
{
    const char* name;
    const GUID* node;
    int valueIndex;    // -1: the on/off byte (DEV_SPECIFIC); else the index in the value block
    unsigned maximum;  // on/off: 1
};
const EffectSetting kEffectSettings[] = {
    {"surround", &kSurroundControlGuid, -1, 1},
    {"headphone", &kHeadphoneControlGuid, -1, 1},
    {"room", &kHeadphoneControlGuid, 0, 2},
    {"variant", &kHeadphoneControlGuid, 1, 1},
};

const EffectSetting* FindSetting(const std::string& name)
{
    for (const EffectSetting& setting : kEffectSettings)
        if (name == setting.name)
            return &setting;
    return nullptr;
}

bool ParseValue(const EffectSetting& setting, const std::string& text, ULONG* value)
{
    if (setting.valueIndex < 0) {
        if (text != "on" && text != "off")
            return false;
        *value = text == "on";
        return true;
    }
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end || parsed > setting.maximum)
        return false;
    *value = static_cast<ULONG>(parsed);
    return true;
}

// The topology filter, opened.
PFILE_OBJECT OpenTopology(host::CAudioEngineClient& client)
{
    for (const std::u16string& name : client.Filters()) {
        PFILE_OBJECT filter = nullptr;
        if (!NT_SUCCESS(client.OpenFilter(name, &filter)))
            continue;
        const PCFILTER_DESCRIPTOR* description = host::ks::FilterDescription(filter);
        if (description && description->AutomationTable == &g_topologyFilterTable)
            return filter;
        client.Close(filter);
    }
    return nullptr;
}

// The node whose name is the GUID; false without one.
bool FindNode(PFILE_OBJECT topology, const GUID& name, ULONG* node)
{
    const PCFILTER_DESCRIPTOR* description = host::ks::FilterDescription(topology);
    for (ULONG i = 0; description && i < description->NodeCount; ++i) {
        const PCNODE_DESCRIPTOR* record = PcNodeDescriptor(description, i);
        if (record->Name && IsEqualGUID(*record->Name, name)) {
            *node = i;
            return true;
        }
    }
    return false;
}

// A node request of the value block: the node property record, then the instance (the record's own size, so no
// padding comes between).
std::vector<UCHAR> VendorValuesRequest(ULONG node, ULONG verb, const ULONG* instance, size_t instanceBytes)
{
    KSNODEPROPERTY property = {};
    property.Property.Set = topology::KSPROPSETID_VendorControl;
    property.Property.Id = kVendorValues;
    property.Property.Flags = verb | KSPROPERTY_TYPE_TOPOLOGY;
    property.NodeId = node;
    std::vector<UCHAR> request(sizeof(property) + instanceBytes);
    std::memcpy(request.data(), &property, sizeof(property));
    std::memcpy(request.data() + sizeof(property), instance, instanceBytes);
    return request;
}

NTSTATUS Apply(host::CAudioEngineClient& client, PFILE_OBJECT topology, ULONG node, const EffectSetting& setting,
               ULONG value)
{
    if (setting.valueIndex < 0)
        return client.SetNode(topology, node, KSPROPSETID_Audio, kDevSpecific, &value, sizeof(value));
    const ULONG instance[3] = {static_cast<ULONG>(setting.valueIndex), 1, value};
    const std::vector<UCHAR> request = VendorValuesRequest(node, KSPROPERTY_TYPE_SET, instance, sizeof(instance));
    // The block travels in the instance; the value buffer holds it again, as clients send it.
    ULONG block[3] = {8 + 4, 1, value};
    return client.Property(topology, request.data(), static_cast<ULONG>(request.size()), block, sizeof(block));
}

NTSTATUS Read(host::CAudioEngineClient& client, PFILE_OBJECT topology, ULONG node, const EffectSetting& setting,
              ULONG* value)
{
    *value = 0;
    if (setting.valueIndex < 0)
        return client.GetNode(topology, node, KSPROPSETID_Audio, kDevSpecific, value, sizeof(*value));
    const ULONG instance[2] = {static_cast<ULONG>(setting.valueIndex), 1};
    const std::vector<UCHAR> request = VendorValuesRequest(node, KSPROPERTY_TYPE_GET, instance, sizeof(instance));
    ULONG block[3] = {};
    const NTSTATUS status =
        client.Property(topology, request.data(), static_cast<ULONG>(request.size()), block, sizeof(block));
    *value = block[2];
    return status;
}

int Refuse(const std::string& message)
{
    std::fprintf(stderr, "k4210tool: %s\n", message.c_str());
    return 1;
}

}  // namespace

bool ParseSwitches(const std::string& text, std::vector<EffectSwitch>* switches, std::string* error)
{
    size_t at = 0;
    while (at <= text.size() && !text.empty()) {
        const size_t end = text.find(',', at) == std::string::npos ? text.size() : text.find(',', at);
        const std::string item = text.substr(at, end - at);
        const size_t colon = item.find(':');
        const size_t mark = item.find('@');
        const EffectSetting* setting = colon == std::string::npos ? nullptr : FindSetting(item.substr(0, colon));
        EffectSwitch s = {};
        char* rest = nullptr;
        if (!setting || mark == std::string::npos || mark < colon
            || !ParseValue(*setting, item.substr(colon + 1, mark - colon - 1), &s.value)) {
            *error = "bad switch " + item + " (setting:value@seconds)";
            return false;
        }
        s.seconds = std::strtod(item.c_str() + mark + 1, &rest);
        if (mark + 1 == item.size() || *rest || s.seconds < 0) {
            *error = "bad switch time in " + item;
            return false;
        }
        s.setting = setting->name;
        switches->push_back(s);
        at = end + 1;
    }
    return true;
}

NTSTATUS ApplySwitch(host::CAudioEngineClient& client, const EffectSwitch& change)
{
    const EffectSetting* setting = FindSetting(change.setting);
    PFILE_OBJECT topology = OpenTopology(client);
    if (!setting || !topology)
        return STATUS_NOT_FOUND;
    ULONG node = 0;
    NTSTATUS status = FindNode(topology, *setting->node, &node) ? Apply(client, topology, node, *setting, change.value)
                                                                : STATUS_NOT_FOUND;
    client.Close(topology);
    return status;
}

int RunSet(CToolSession& session, const ToolOptions& options)
{
    const EffectSetting* setting = FindSetting(options.operands[0]);
    ULONG value = 0;
    if (!setting || !ParseValue(*setting, options.operands[1], &value))
        return Refuse("set takes surround|headphone on|off, room 0..2 or variant 0|1");
    host::CAudioEngineClient& client = session.Client();
    PFILE_OBJECT topology = OpenTopology(client);
    if (!topology)
        return Refuse("the device has no topology filter");
    ULONG node = 0;
    if (!FindNode(topology, *setting->node, &node)) {
        client.Close(topology);
        return Refuse(std::string("the device has no ") + setting->name + " control");
    }
    NTSTATUS status = Apply(client, topology, node, *setting, value);
    ULONG now = 0;
    if (NT_SUCCESS(status))
        status = Read(client, topology, node, *setting, &now);
    client.Close(topology);
    if (!NT_SUCCESS(status))
        return Refuse(std::string("set ") + setting->name + " failed: status " + StatusText(status));
    if (setting->valueIndex < 0)
        std::printf("%s %s\n", setting->name, (now & 0xFF) ? "on" : "off");
    else
        std::printf("%s %u\n", setting->name, now);
    return 0;
}

}  // namespace k4210tool
