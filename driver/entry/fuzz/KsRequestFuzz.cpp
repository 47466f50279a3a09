// Kernel-streaming requests on the started headset's filters, as the audio stack could send them: property
// requests with any set, id, flags, node or pin and buffer sizes, and pin creation with any connect and format
// record (properties then go to the pin as well). The device is removed and the stack torn down at the end.
#include "driver/entry/fuzz/PnpPlug.h"
#include "driver/filters/MiniportWaveCyclic.h"
#include "driver/filters/TopologyTables.h"
#include "driver/host/fuzz/FuzzHost.h"
#include "driver/host/ks/AudioEngineClient.h"
#include "driver/host/usb/AudioFixtures.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <vector>

namespace {

const GUID* const kSets[] = {
    &KSPROPSETID_Pin,
    &KSPROPSETID_Topology,
    &KSPROPSETID_Connection,
    &KSPROPSETID_Audio,
    &topology::KSPROPSETID_Jack,
    &KSPROPSETID_PrivateAudio,
    &topology::KSPROPSETID_NodeTypeGuid,
    &topology::KSPROPSETID_TerminalType,
    &topology::KSPROPSETID_VendorBlock,
    &topology::KSPROPSETID_VendorControl,
    &topology::KSPROPSETID_PinInfo,
};

const ULONG kFlags[] = {
    KSPROPERTY_TYPE_GET,
    KSPROPERTY_TYPE_SET,
    KSPROPERTY_TYPE_BASICSUPPORT,
    KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_TOPOLOGY,
    KSPROPERTY_TYPE_SET | KSPROPERTY_TYPE_TOPOLOGY,
    KSPROPERTY_TYPE_BASICSUPPORT | KSPROPERTY_TYPE_TOPOLOGY,
};

// A request record: KSPROPERTY, then a node or pin id and reserved word, then any bytes; cut to any length.
std::vector<UCHAR> Request(FuzzedDataProvider& data)
{
    KSNODEPROPERTY record = {};
    record.Property.Set = *data.PickValueInArray(kSets);
    record.Property.Id = data.ConsumeIntegralInRange<ULONG>(0, 40);
    record.Property.Flags = data.ConsumeBool() ? data.PickValueInArray(kFlags) : data.ConsumeIntegral<ULONG>();
    record.NodeId = data.ConsumeBool() ? data.ConsumeIntegralInRange<ULONG>(0, 16) : data.ConsumeIntegral<ULONG>();
    std::vector<UCHAR> bytes(sizeof(record));
    std::memcpy(bytes.data(), &record, sizeof(record));
    const std::vector<UCHAR> more = data.ConsumeBytes<UCHAR>(data.ConsumeIntegralInRange<size_t>(0, 96));
    bytes.insert(bytes.end(), more.begin(), more.end());
    bytes.resize(data.ConsumeIntegralInRange<size_t>(0, bytes.size()));
    return bytes;
}

void SendProperty(FuzzedDataProvider& data, host::CAudioEngineClient& client, PFILE_OBJECT file)
{
    std::vector<UCHAR> request = Request(data);
    std::vector<UCHAR> value = data.ConsumeBytes<UCHAR>(data.ConsumeIntegralInRange<size_t>(0, 128));
    value.resize(data.ConsumeIntegralInRange<size_t>(0, 256));
    ULONG returned = 0;
    client.Property(file, request.empty() ? nullptr : request.data(), static_cast<ULONG>(request.size()),
                    value.empty() ? nullptr : value.data(), static_cast<ULONG>(value.size()), &returned);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    std::unique_ptr<host::CSimUsbDevice> device = host::CreateVelmaroProHeadset();
    fuzzpnp::CPnpPlug plug(std::move(device));
    if (plug.Start()) {
        host::CAudioEngineClient client(plug.Stack().PhysicalDeviceObject());
        const std::vector<std::u16string> names = client.Filters();
        std::vector<PFILE_OBJECT> filters;
        for (const std::u16string& name : names) {
            PFILE_OBJECT filter = nullptr;
            if (NT_SUCCESS(client.OpenFilter(name, &filter)))
                filters.push_back(filter);
        }
        std::vector<PFILE_OBJECT> pins;
        while (!filters.empty() && data.remaining_bytes() > 0) {
            PFILE_OBJECT filter = filters[data.ConsumeIntegralInRange<size_t>(0, filters.size() - 1)];
            switch (data.ConsumeIntegralInRange<int>(0, 2)) {
            case 0:
                SendProperty(data, client, filter);
                break;
            case 1: {
                std::vector<UCHAR> open = data.ConsumeBytes<UCHAR>(data.ConsumeIntegralInRange<size_t>(0, 160));
                const ULONG openSize = static_cast<ULONG>(open.size());
                open.push_back(0);  // never a null buffer, also for an empty record
                PFILE_OBJECT pin = nullptr;
                if (NT_SUCCESS(client.OpenPinRaw(filter, open.data(), openSize, &pin)))
                    pins.push_back(pin);
                break;
            }
            default:
                if (!pins.empty())
                    SendProperty(data, client, pins[data.ConsumeIntegralInRange<size_t>(0, pins.size() - 1)]);
                break;
            }
        }
    }
    return 0;
}
