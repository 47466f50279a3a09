// The ASIO engine callback for one 1 ms stereo transfer (48 kHz, 32-bit containers: 384 bytes) against a
// plain memcpy of the same bytes out of the same ring, with the same wrap. Prints the times and their ratio;
// not pass/fail.
#include "driver/core/UsbAudioDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const ULONG kTag = 'hcnB';
const ULONG kTransferBytes = 48 * 2 * 4;
const ULONG kRingBytes = 15360;  // 40 ms of 1920 frames
const int kCalls = 200000;
const int kRuns = 7;

// A device whose one channel entry stands for made buffers: a render ring and an attached engine client.
class CBenchDevice : public CUsbAudioDevice
{
public:
    CBenchDevice() : CUsbAudioDevice(nullptr) {}

    bool AddRenderChannel(CyclicClient* client)
    {
        if (!m_asioChannels.AllocateZeroed(NonPagedPoolNx, 1, kUsbDeviceBufferTag))
            return false;
        AsioChannelEntry& entry = m_asioChannels[0];
        entry.recordBytes = (sizeof(AsioChannelHeader) + kRingBytes + PAGE_SIZE - 1) & ~(PAGE_SIZE - 1);
        entry.record =
            static_cast<PUCHAR>(ExAllocatePoolWithTag(NonPagedPoolNx, entry.recordBytes, kUsbDeviceBufferTag));
        if (!entry.record)
            return false;
        std::memset(entry.record, 0x21, entry.recordBytes);
        entry.client = client;
        entry.state.Selected = 1;
        entry.state.Channels = 2;
        entry.state.RingSize = kRingBytes;
        m_channelCount = 1;
        return true;
    }
};

template <class F>
double BestNsPerCall(F&& f)
{
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i)
            f();
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ns / kCalls);
    }
    return best;
}

}  // namespace

int main()
{
    host::ThreadScope scope;
    CyclicClient client = {};
    client.Kind = CyclicClientAsio;
    client.Attached = TRUE;
    auto* device = new (NonPagedPoolNx, kTag) CBenchDevice;
    device->NonDelegatingAddRef();
    if (!device->AddRenderChannel(&client)) {
        std::fprintf(stderr, "no memory\n");
        return 1;
    }
    std::vector<UCHAR> data(kTransferBytes);
    CyclicNotice notice = {&client, 3, reinterpret_cast<ULONG_PTR>(data.data()), kTransferBytes};
    const double callback = BestNsPerCall([&] { device->AsioEngineCallback(&notice); });

    std::vector<UCHAR> ring(kRingBytes, 0x21);
    ULONG position = 0;
    volatile UCHAR sink = 0;
    const double copy = BestNsPerCall([&] {
        const ULONG first = std::min(kRingBytes - position, kTransferBytes);
        std::memcpy(data.data(), ring.data() + position, first);
        std::memcpy(data.data() + first, ring.data(), kTransferBytes - first);
        position = (position + kTransferBytes) % kRingBytes;
        sink = sink + data[0];
    });
    std::printf("ASIO engine callback, one 1 ms stereo transfer (%u bytes): %.1f ns; memcpy of it: %.1f ns; "
                "ratio %.2f (best of %d runs of %d calls)\n",
                kTransferBytes, callback, copy, callback / copy, kRuns, kCalls);
    device->NonDelegatingRelease();
    return 0;
}
