// A simulated USB device under the driver: answers URBs and the internal USB requests from its descriptor set,
// a script of control replies and per-endpoint models (recording OUT endpoints, generating IN endpoints, feedback,
// interrupt and bulk data), on a frame counter that tests step and a host program runs in real time.
#pragma once

#include "driver/host/usb/UsbDescriptorBuilder.h"
#include "driver/host/usb/Usbdi.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace host {

// Called exactly once per request with its final status; the URB's Hdr.Status and lengths are set before.
// Runs on the thread that submitted the request (immediate completion), or on the thread that steps the frames,
// cancels, disconnects or pushes data (deferred completion). Never called with the device's lock held.
using SimCompletion = std::function<void(NTSTATUS status)>;

// Which control requests a scripted reply answers; -1 matches any value.
struct ControlMatch
{
    int bmRequestType = -1;
    int bRequest = -1;
    int wValue = -1;
    int wIndex = -1;
};

struct ControlReply
{
    enum class Kind
    {
        Data,
        Stall,
        NoAnswer,
        Disconnect
    };
    Kind kind = Kind::Data;
    UsbBytes data;          // IN: what the device sends (fewer bytes than asked is a short reply); OUT: ignored
    ULONG delayFrames = 0;  // the reply comes this many frames after the request

    static ControlReply Value(UsbBytes data, ULONG delayFrames = 0)
    {
        return {Kind::Data, std::move(data), delayFrames};
    }
    static ControlReply Accept() { return {Kind::Data, {}, 0}; }
    static ControlReply Stall() { return {Kind::Stall, {}, 0}; }
    // Pending until the request is cancelled or the device disconnects.
    static ControlReply NoAnswer() { return {Kind::NoAnswer, {}, 0}; }
    // The device leaves the bus on this request; it and everything pending fail as not connected.
    static ControlReply Disconnect() { return {Kind::Disconnect, {}, 0}; }
};

// One control request as the device saw it.
struct ControlRecord
{
    USB_DEFAULT_PIPE_SETUP_PACKET setup;
    UsbBytes outData;
};

// What an OUT endpoint received, in bus order: the bytes and the size of every packet (isochronous) or transfer.
struct SimOutRecord
{
    UsbBytes bytes;
    std::vector<ULONG> packetSizes;
    ULONG transfers = 0;
};

// The signal an isochronous IN endpoint sends: a sine per channel (channel c shifted by c quarter periods),
// little-endian samples of bytesPerSample bytes carrying validBits bits, left-justified.
struct SimSignal
{
    ULONG sampleRate = 48000;
    UCHAR channels = 1;
    UCHAR bytesPerSample = 2;
    UCHAR validBits = 16;
    double frequency = 1000.0;
    double amplitude = 0.5;  // of full scale
};

// The sample the signal carries for channel at frame (frame 0 is the first one the endpoint sends).
LONG SimSignalSample(const SimSignal& signal, ULONGLONG frame, unsigned channel);

// A fault on one packet of the next isochronous transfer of an endpoint.
struct IsoPacketFault
{
    ULONG packet = 0;
    USBD_STATUS status = USBD_STATUS_SUCCESS;  // an error status fails the packet (OUT: not recorded)
    bool empty = false;                        // IN: the packet carries no data
};

// The raw feedback value for a rate: 10.14 samples per frame in 3 bytes at full speed, 16.16 per microframe in
// 4 bytes at high speed.
ULONG FeedbackValueFor(ULONG sampleRate, bool highSpeed);

class CSimUsbDevice
{
public:
    explicit CSimUsbDevice(UsbDescriptorSet descriptors);
    // Stops pacing; requests still pending are dropped without completion.
    ~CSimUsbDevice();
    CSimUsbDevice(const CSimUsbDevice&) = delete;
    CSimUsbDevice& operator=(const CSimUsbDevice&) = delete;

    // ---- The bus side ----

    // Takes a URB (IOCTL_INTERNAL_USB_SUBMIT_URB). Returns the final status after calling completion when the request
    // completes at once, else STATUS_PENDING (completion comes later, also when the request is cancelled).
    NTSTATUS SubmitUrb(PURB urb, SimCompletion completion);
    // Every internal USB request by its I/O control code and Argument1 (the URB, the ULONG port status, the
    // USB_IDLE_CALLBACK_INFO, or nothing); the same contract as SubmitUrb.
    NTSTATUS InternalDeviceControl(ULONG ioControlCode, PVOID argument1, SimCompletion completion);
    // Completes a pending request (URB or idle request, by the pointer it was submitted with) as cancelled;
    // false when it is not pending (it completed already or never came).
    bool Cancel(PVOID request);
    // IRP_MN_QUERY_INTERFACE for USB_BUS_INTERFACE_USBDI_GUID: fills version 0 or 1 and takes a reference.
    NTSTATUS QueryBusInterface(PVOID interfaceBuffer, USHORT size, USHORT version);

    // Transfer buffers given only as an MDL are mapped through this (none by default: such transfers fail).
    void SetMdlMapper(std::function<PVOID(PMDL)> mapper);

    // ---- Script and device state ----

    // Every control request answered with data or a stall (scripted, modelled or standard) completes this many
    // frames after it came, or later when its reply says so; 0 (the default): at once. Configuration and
    // interface selection and a scripted disconnection stay immediate.
    void SetControlDelay(ULONG frames);
    // The device's sample clock runs ppm parts per million fast (> 0) or slow against the bus frames (at most
    // 10 %): IN endpoints send frames and feedback endpoints ask for frames at that rate. 0 by default.
    void SetClockOffset(LONG ppm);
    // A scripted reply; the reply added last is tried first; times < 0 means for ever.
    void Script(const ControlMatch& match, ControlReply reply, int times = -1);
    // A value the device keeps: an IN request (getRequest) reads it, an OUT request (setRequest, -1 for none) replaces
    // it. requestType is bmRequestType without the direction bit (type and recipient). With accepted values, an OUT
    // request carrying any other value stalls (a clock that refuses a rate).
    void AddControlValue(UCHAR requestType, UCHAR getRequest, int setRequest, USHORT wValue, USHORT wIndex,
                         UsbBytes value, std::vector<UsbBytes> accepted = {});
    // A handler for replies that depend on the device's state: asked after the script and before the control
    // values, it answers a request or passes it on (nullopt; it may still note it, a SET for example). It runs
    // with the device's lock held and must not call the device.
    using ControlHandler =
        std::function<std::optional<ControlReply>(const USB_DEFAULT_PIPE_SETUP_PACKET& setup, const UsbBytes& outData)>;
    void AddControlHandler(ControlHandler handler);
    UsbBytes ControlValue(UCHAR requestType, USHORT wValue, USHORT wIndex) const;
    std::vector<ControlRecord> ControlLog() const;
    void ClearControlLog();

    // The device leaves the bus: pending requests fail with STATUS_DEVICE_NOT_CONNECTED, later ones at once.
    void Disconnect();
    bool IsConnected() const;
    // Results of the next IOCTL_INTERNAL_USB_GET_PORT_STATUS requests, in order (then: the real port state).
    void QueuePortStatus(NTSTATUS status, ULONG portStatus);
    ULONG ResetPortCount() const;
    ULONG CyclePortCount() const;
    // Whether the bus grants the USBDI interface, and the references it holds out.
    void SetBusInterfaceAvailable(bool available);
    LONG BusInterfaceReferences() const;
    // Idle requests: supported (they pend) or completed at once with STATUS_NOT_SUPPORTED.
    void SetIdleSupported(bool supported);
    bool IdleRequestPending() const;
    // Calls the pending idle request's callback (the bus wants to suspend); false when none is pending.
    bool InvokeIdleCallback();
    // Completes the pending idle request with this status; false when none is pending.
    bool CompleteIdleRequest(NTSTATUS status);

    // ---- Endpoints ----

    SimOutRecord OutRecord(UCHAR endpointAddress) const;
    void ClearOutRecord(UCHAR endpointAddress);
    void SetSignal(UCHAR endpointAddress, const SimSignal& signal);
    // Frames of the signal the endpoint has sent so far.
    ULONGLONG SignalFramesSent(UCHAR endpointAddress) const;
    void SetFeedbackValue(UCHAR endpointAddress, ULONG rawValue);
    // Data for an interrupt or bulk IN endpoint (a status word, a message); a pending transfer takes it at once.
    void PushInData(UCHAR endpointAddress, UsbBytes data);
    void QueueIsoFault(UCHAR endpointAddress, const IsoPacketFault& fault);
    // Until a pipe reset: transfers on the endpoint fail with USBD_STATUS_STALL_PID.
    void HaltEndpoint(UCHAR endpointAddress);
    ULONG PipeResetCount(UCHAR endpointAddress) const;
    ULONG PipeAbortCount(UCHAR endpointAddress) const;
    // The interface's selected alternate setting; -1 when it has no open pipes set up (not configured).
    int AlternateSetting(UCHAR interfaceNumber) const;
    // URBs not yet completed (the idle request not counted).
    ULONG PendingRequests() const;

    // ---- Frames ----

    // The 32-bit number of the current 1 ms frame.
    ULONG CurrentFrame() const;
    void SetFrameNumber(ULONG frame);
    // Moves the bus on frame by frame, completing what falls due in each frame (completions may queue new work).
    void AdvanceFrames(ULONG frames);
    // A host program's pacing: one frame per millisecond of real time; or frames as fast as transfers come.
    void StartRealTimePacing();
    void StartFreeRunningPacing();
    void StopPacing();

    bool IsHighSpeed() const { return m_descriptors.highSpeed; }
    const UsbDescriptorSet& Descriptors() const { return m_descriptors; }

    // How SubmitUrb handles a URB function.
    enum class UrbKind
    {
        SelectConfiguration,
        SelectInterface,
        Pipe,
        FrameNumber,
        Transfer,
        Control,
        Descriptor,
        VendorOrClass
    };
    struct UrbRow
    {
        USHORT function;
        UrbKind kind;
        size_t minimumLength;  // UrbHeader.Length below this is refused
        UCHAR recipient;       // Descriptor and VendorOrClass: BMREQUEST_TO_*
        bool vendor;           // VendorOrClass: a vendor request, else a class request
    };

private:
    static const UrbRow* FindUrbRow(USHORT function);
    NTSTATUS ControlUrb(PURB urb, const UrbRow& row, SimCompletion completion, std::unique_lock<std::mutex>& lock);
    struct Pipe
    {
        UCHAR interfaceNumber;
        UCHAR address;
        UCHAR attributes;
        USHORT maxPacketSize;  // wMaxPacketSize as the descriptor gives it
        UCHAR interval;
        ULONG packetsPerFrame;
        bool feedback;
        bool open = true;
        ULONGLONG nextFrame = 0;  // first frame after the last transfer scheduled

        UCHAR Type() const { return attributes & USB_ENDPOINT_TYPE_MASK; }
        bool In() const { return (address & USB_ENDPOINT_DIRECTION_MASK) != 0; }
        // Bytes per (micro)frame: the size plus the extra high-bandwidth transactions.
        ULONG MaxBytes() const { return (maxPacketSize & 0x7FFu) * (1 + ((maxPacketSize >> 11) & 3u)); }
    };
    struct Pending
    {
        enum class Kind
        {
            Control,
            Iso,
            InData,
            Idle
        };
        Kind kind;
        PVOID request;  // what Cancel finds it by: the URB or the idle information
        PURB urb = nullptr;
        SimCompletion completion;
        Pipe* pipe = nullptr;
        ULONGLONG due = ~0ull;  // frame at which it completes; ~0: when something else completes it
        ULONGLONG sequence = 0;
        ControlReply reply;
        PVOID buffer = nullptr;
        PULONG transferLength = nullptr;
        bool in = false;
    };
    struct EndpointState
    {
        SimOutRecord record;
        std::optional<SimSignal> signal;
        ULONGLONG framesSent = 0;
        ULONGLONG accumulator = 0;  // rate remainder of the packets sent, in frames x packets per second x 10^6
        std::optional<ULONG> feedback;
        std::deque<UsbBytes> inData;
        std::vector<IsoPacketFault> faults;  // for the next transfer that completes
        bool halted = false;
        ULONG resets = 0;
        ULONG aborts = 0;
    };
    struct ControlValueEntry
    {
        UCHAR requestType;
        UCHAR getRequest;
        int setRequest;
        USHORT wValue;
        USHORT wIndex;
        UsbBytes value;
        std::vector<UsbBytes> accepted;
    };
    struct ScriptRule
    {
        ControlMatch match;
        ControlReply reply;
        int remaining;
    };
    using Done = std::pair<SimCompletion, NTSTATUS>;

    // Ends a request: its URB status, then the lock released, the completions of done (when given) and the
    // request's own completion; returns status.
    static NTSTATUS Finish(PURB urb, USBD_STATUS usbdStatus, NTSTATUS status, SimCompletion& completion,
                           std::unique_lock<std::mutex>& lock, std::vector<Done>* done = nullptr);
    NTSTATUS Queue(Pending&& pending, std::unique_lock<std::mutex>& lock);
    NTSTATUS Control(PURB urb, const USB_DEFAULT_PIPE_SETUP_PACKET& setup, PVOID buffer, PULONG transferLength, bool in,
                     SimCompletion completion, std::unique_lock<std::mutex>& lock);
    ControlReply Answer(const USB_DEFAULT_PIPE_SETUP_PACKET& setup, const UsbBytes& outData);
    bool StandardAnswer(const USB_DEFAULT_PIPE_SETUP_PACKET& setup, UsbBytes& reply);
    NTSTATUS SelectConfiguration(PURB urb, SimCompletion completion, std::unique_lock<std::mutex>& lock);
    NTSTATUS SelectInterface(PURB urb, SimCompletion completion, std::unique_lock<std::mutex>& lock);
    USBD_STATUS OpenInterface(UCHAR configurationIndex, PUSBD_INTERFACE_INFORMATION info, size_t capacity,
                              std::vector<Done>& done);
    NTSTATUS Transfer(PURB urb, SimCompletion completion, std::unique_lock<std::mutex>& lock);
    // Every pending URB (the idle request stays) completes cancelled.
    void CancelTransfers(std::vector<Done>& done);
    NTSTATUS Isochronous(PURB urb, Pipe& pipe, PVOID buffer, SimCompletion completion,
                         std::unique_lock<std::mutex>& lock);
    NTSTATUS PipeRequest(PURB urb, SimCompletion completion, std::unique_lock<std::mutex>& lock);
    void CompleteIso(Pending& pending, std::vector<Done>& done);
    bool IsFeedbackEndpoint(UCHAR address) const;
    bool IsClockSource(UCHAR entityId) const;
    void CompleteControl(Pending& pending, std::vector<Done>& done);
    bool TakeInData(Pending& pending, std::vector<Done>& done);
    void ClosePipes(int interfaceNumber, std::vector<Done>& done);
    void FailAllPending(USBD_STATUS usbdStatus, NTSTATUS status, std::vector<Done>& done);
    static void Abandon(Pending& pending, USBD_STATUS usbdStatus, NTSTATUS status, std::vector<Done>& done);
    void CancelPipe(Pipe* pipe, std::vector<Done>& done);
    Pipe* FindPipe(USBD_PIPE_HANDLE handle);
    PVOID MapBuffer(PVOID buffer, PMDL mdl);
    EndpointState& Endpoint(UCHAR address);
    const USB_INTERFACE_DESCRIPTOR* FindInterface(UCHAR configurationIndex, UCHAR number, UCHAR alternate) const;
    static void RunDone(std::vector<Done>& done);
    void PacingLoop(bool realTime);

    static VOID BusReference(PVOID context);
    static VOID BusDereference(PVOID context);
    static VOID BusGetVersion(PVOID context, PUSBD_VERSION_INFORMATION version, PULONG capabilities);
    static NTSTATUS BusQueryTime(PVOID context, PULONG frame);
    static NTSTATUS BusSubmitIsoOut(PVOID context, PURB urb);
    static NTSTATUS BusQueryInformation(PVOID context, ULONG level, PVOID buffer, PULONG bufferLength,
                                        PULONG actualLength);
    static BOOLEAN BusIsHighSpeed(PVOID context);

    const UsbDescriptorSet m_descriptors;
    mutable std::mutex m_lock;
    std::condition_variable m_work;
    bool m_connected = true;
    ULONGLONG m_frame = 0x100;
    ULONGLONG m_sequence = 0;
    std::list<Pending> m_pending;
    std::vector<ScriptRule> m_script;
    std::vector<ControlValueEntry> m_values;
    std::vector<ControlHandler> m_handlers;
    std::vector<ControlRecord> m_log;
    std::map<PVOID, std::unique_ptr<Pipe>> m_pipes;  // every pipe ever opened, so that stale handles are recognised
    std::map<UCHAR, EndpointState> m_endpoints;
    std::map<UCHAR, int> m_alternateSettings;
    int m_configurationIndex = -1;
    UCHAR m_configurationToken = 0;  // its address is the configuration handle
    std::map<UCHAR, UCHAR> m_interfaceTokens;
    std::deque<std::pair<NTSTATUS, ULONG>> m_portStatus;
    ULONG m_resets = 0;
    ULONG m_cycles = 0;
    bool m_busInterfaceAvailable = true;
    LONG m_busReferences = 0;
    bool m_idleSupported = true;
    ULONG m_controlDelayFrames = 0;
    LONG m_clockOffsetPpm = 0;
    std::function<PVOID(PMDL)> m_mdlMapper;
    std::thread m_pacer;
    bool m_stopPacing = false;
};

}  // namespace host
