// The private ASIO interface from a simulated user process (64- or 32-bit): any sequence of its device controls
// with any input and output lengths and contents, the notify event's handle where one is taken, and writes into
// the channel headers CREATE_BUFFERS mapped into the process, while time runs; then the file closes, the
// process ends and the device goes.
#include "driver/core/AsioPrivate.h"
#include "driver/entry/fuzz/AsioFuzzSupport.h"
#include "driver/entry/fuzz/PnpPlug.h"
#include "driver/host/Registry.h"
#include "driver/host/UserIo.h"
#include "driver/host/fuzz/FuzzHost.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    host::ResetRegistry();
    std::unique_ptr<host::CSimUsbDevice> device = asiofuzz::CreateAsioHeadset();
    fuzzpnp::CPnpPlug plug(std::move(device), true);
    if (plug.Start()) {
        const std::vector<host::InterfaceState> states = host::DeviceInterfaces(GUID_ASIO_PRIVATE_INTERFACE);
        host::UserProcess process(data.ConsumeBool());
        HANDLE file = nullptr;
        if (states.size() == 1 && NT_SUCCESS(host::OpenFile(process, states[0].link, &file))) {
            const HANDLE event = process.CreateEvent(NotificationEvent);
            const size_t width = process.Is32bit() ? 4 : 8;
            std::vector<ULONG_PTR> headers;  // user addresses of the channel headers
            while (data.remaining_bytes() > 0) {
                switch (data.ConsumeIntegralInRange<int>(0, 3)) {
                case 0:
                case 1: {
                    const ULONG code =
                        data.ConsumeBool() ? asiofuzz::PickAsioCode(data) : data.ConsumeIntegral<ULONG>();
                    std::vector<UCHAR> in;
                    if (data.ConsumeIntegralInRange<int>(0, 3) == 0) {
                        in.resize(width);
                        std::memcpy(in.data(), &event, width);
                    } else {
                        in = data.ConsumeBytes<UCHAR>(data.ConsumeIntegralInRange<size_t>(0, 48));
                    }
                    std::vector<UCHAR> out(data.ConsumeIntegralInRange<size_t>(0, 64));
                    ULONG_PTR information = 0;
                    const NTSTATUS status = host::DeviceIoControl(
                        process, file, code, in.empty() ? nullptr : in.data(), static_cast<ULONG>(in.size()),
                        out.empty() ? nullptr : out.data(), static_cast<ULONG>(out.size()), &information);
                    if (code == IOCTL_ASIO_CREATE_BUFFERS && NT_SUCCESS(status)) {
                        headers.clear();
                        for (size_t at = 0; at + width <= out.size() && at + width <= information; at += width) {
                            ULONG_PTR address = 0;
                            std::memcpy(&address, out.data() + at, width);
                            headers.push_back(address);
                        }
                    }
                    break;
                }
                case 2:
                    if (!headers.empty()) {
                        const ULONG_PTR header = headers[data.ConsumeIntegralInRange<size_t>(0, headers.size() - 1)];
                        const size_t offset = data.ConsumeIntegralInRange<size_t>(0, sizeof(AsioChannelHeader) - 4);
                        if (auto* target = static_cast<UCHAR*>(process.Resolve(header + offset, 4))) {
                            const ULONG value = data.ConsumeIntegral<ULONG>();
                            std::memcpy(target, &value, 4);
                        }
                    }
                    break;
                default:
                    host::AdvanceTimeMs(data.ConsumeIntegralInRange<int>(1, 50));
                    break;
                }
            }
            host::CloseFile(process, file);
            process.CloseHandle(event);
        }
    }
    return 0;
}
