// The private ASIO interface from user processes: on a started 1.0 headset whose chip offers ASIO, one or two
// processes (64- or 32-bit) open the interface and send any request code with any input and output lengths and
// contents, write any words into the channel records they were handed while the clock runs, and close. The
// device is removed and the stack torn down at the end.
#include "driver/core/AsioPrivate.h"
#include "driver/entry/fuzz/AsioFuzzSupport.h"
#include "driver/entry/fuzz/PnpPlug.h"
#include "driver/host/Registry.h"
#include "driver/host/UserIo.h"
#include "driver/host/fuzz/FuzzHost.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// One process of the run with its open file, its event and the channel records it was handed.
struct Client
{
    explicit Client(bool is32bit) : process(is32bit) {}
    host::UserProcess process;
    HANDLE file = nullptr;
    HANDLE event = nullptr;
    std::vector<PUCHAR> records;
};

// The input words of a request: mostly small values (channel numbers, counts, rates), the event handle where
// the input asks for it, cut to any length.
std::vector<UCHAR> Input(FuzzedDataProvider& data, Client& client)
{
    std::vector<UCHAR> bytes;
    for (int n = data.ConsumeIntegralInRange<int>(0, 12); n > 0; --n) {
        ULONG word = 0;
        switch (data.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            word = data.ConsumeIntegralInRange<ULONG>(0, 8);
            break;
        case 1:
            word = data.PickValueInArray({44100u, 48000u, 96000u, 192000u, 480u, 1024u});
            break;
        case 2:
            word = static_cast<ULONG>(reinterpret_cast<ULONG_PTR>(client.event));
            break;
        default:
            word = data.ConsumeIntegral<ULONG>();
            break;
        }
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &word, 4);
    }
    bytes.resize(data.ConsumeIntegralInRange<size_t>(0, bytes.size()));
    return bytes;
}

void Send(FuzzedDataProvider& data, Client& client, ULONG code, const std::vector<UCHAR>& in)
{
    std::vector<UCHAR> out(data.ConsumeIntegralInRange<size_t>(0, 96));
    ULONG_PTR information = 0;
    const NTSTATUS status = host::DeviceIoControl(client.process, client.file, code, in.empty() ? nullptr : in.data(),
                                                  static_cast<ULONG>(in.size()), out.empty() ? nullptr : out.data(),
                                                  static_cast<ULONG>(out.size()), &information);
    if (code != IOCTL_ASIO_CREATE_BUFFERS || !NT_SUCCESS(status))
        return;
    // The addresses of the channel records, one pointer-sized word each.
    const size_t width = client.process.Is32bit() ? 4 : 8;
    for (size_t at = 0; at + width <= information && at + width <= out.size(); at += width) {
        ULONGLONG address = 0;
        std::memcpy(&address, out.data() + at, width);
        if (PVOID record = client.process.Resolve(static_cast<ULONG_PTR>(address), sizeof(AsioChannelHeader)))
            client.records.push_back(static_cast<PUCHAR>(record));
    }
}

void Request(FuzzedDataProvider& data, Client& client)
{
    const ULONG code =
        data.ConsumeIntegralInRange<int>(0, 15) ? asiofuzz::PickAsioCode(data) : data.ConsumeIntegral<ULONG>();
    Send(data, client, code, Input(data, client));
}

// What a host application sends to stream: buffers for stereo render and mono capture (the words varied a
// little), then START with the event's handle.
void StartLikeAHost(FuzzedDataProvider& data, Client& client)
{
    ULONG words[] = {0, 3, data.PickValueInArray({480u, 256u, 1024u, 64u}), 0, 0, 0, 1, 1, 0};
    if (data.ConsumeBool())
        words[data.ConsumeIntegralInRange<size_t>(0, 8)] = data.ConsumeIntegralInRange<ULONG>(0, 4);
    std::vector<UCHAR> in(sizeof(words));
    std::memcpy(in.data(), words, sizeof(words));
    Send(data, client, IOCTL_ASIO_CREATE_BUFFERS, in);
    in.assign(client.process.Is32bit() ? 4 : 8, 0);
    std::memcpy(in.data(), &client.event, in.size());
    Send(data, client, IOCTL_ASIO_START, in);
}

// The process writes a word into a header it was handed (if it still has the mapping).
void WriteHeader(FuzzedDataProvider& data, Client& client)
{
    if (client.records.empty())
        return;
    PUCHAR record = client.records[data.ConsumeIntegralInRange<size_t>(0, client.records.size() - 1)];
    const size_t word = data.ConsumeIntegralInRange<size_t>(0, sizeof(AsioChannelHeader) / 4 - 1);
    if (!client.process.Resolve(reinterpret_cast<ULONG_PTR>(record) + word * 4, 4))
        return;
    const ULONG value =
        data.ConsumeBool() ? data.ConsumeIntegralInRange<ULONG>(0, 8192) : data.ConsumeIntegral<ULONG>();
    std::memcpy(record + word * 4, &value, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    host::ResetRegistry();
    std::unique_ptr<host::CSimUsbDevice> device = asiofuzz::CreateAsioHeadset();
    fuzzpnp::CPnpPlug plug(std::move(device), true);
    if (plug.Start()) {
        const std::vector<host::InterfaceState> states = host::DeviceInterfaces(GUID_ASIO_PRIVATE_INTERFACE);
        std::vector<std::unique_ptr<Client>> clients;
        for (int n = data.ConsumeIntegralInRange<int>(1, 2); n > 0 && states.size() == 1; --n) {
            auto client = std::make_unique<Client>(data.ConsumeBool());
            if (NT_SUCCESS(host::OpenFile(client->process, states[0].link, &client->file))) {
                client->event = client->process.CreateEvent(NotificationEvent);
                clients.push_back(std::move(client));
            }
        }
        while (!clients.empty() && data.remaining_bytes() > 0) {
            Client& client = *clients[data.ConsumeIntegralInRange<size_t>(0, clients.size() - 1)];
            switch (data.ConsumeIntegralInRange<int>(0, 4)) {
            case 0:
            case 1:
                Request(data, client);
                break;
            case 2:
                WriteHeader(data, client);
                break;
            case 3:
                StartLikeAHost(data, client);
                break;
            default:
                host::AdvanceTimeMs(data.ConsumeIntegralInRange<int>(1, 20));
                break;
            }
        }
        for (std::unique_ptr<Client>& client : clients) {
            host::CloseFile(client->process, client->file);
            client->process.CloseHandle(client->event);
        }
    }
    return 0;
}
