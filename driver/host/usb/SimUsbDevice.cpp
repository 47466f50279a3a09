// The simulated USB device.
#include "driver/host/usb/SimUsbDevice.h"

#include "driver/host/usb/DescriptorWalker.h"
#include "driver/host/usb/UsbAudio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#ifndef STATUS_DEVICE_BUSY
#define STATUS_DEVICE_BUSY ((NTSTATUS)0x80000011L)
#endif

namespace host {

namespace {

constexpr ULONG kMaxIsoPackets = 1024;
constexpr LONGLONG kPartsPerMillion = 1000000;

bool Matches(int wanted, ULONG actual)
{
    return wanted < 0 || static_cast<ULONG>(wanted) == actual;
}

USB_DEFAULT_PIPE_SETUP_PACKET Setup(UCHAR requestType, UCHAR request, USHORT value, USHORT index, USHORT length)
{
    USB_DEFAULT_PIPE_SETUP_PACKET setup;
    setup.bmRequestType = requestType;
    setup.bRequest = request;
    setup.wValue = value;
    setup.wIndex = index;
    setup.wLength = length;
    return setup;
}

void PutLe(UCHAR* destination, ULONG value, unsigned bytes)
{
    for (unsigned i = 0; i < bytes; ++i) {
        destination[i] = static_cast<UCHAR>(value >> (8 * i));
    }
}

// The URB functions the device takes: the least header length each needs and, for the control requests, the
// recipient and request type they stand for. Any other function is refused.
const CSimUsbDevice::UrbRow kUrbRows[] = {
    {URB_FUNCTION_SELECT_CONFIGURATION, CSimUsbDevice::UrbKind::SelectConfiguration,
     offsetof(struct _URB_SELECT_CONFIGURATION, Interface), 0, false},
    {URB_FUNCTION_SELECT_INTERFACE, CSimUsbDevice::UrbKind::SelectInterface,
     offsetof(struct _URB_SELECT_INTERFACE, Interface) + offsetof(USBD_INTERFACE_INFORMATION, Pipes), 0, false},
    {URB_FUNCTION_ABORT_PIPE, CSimUsbDevice::UrbKind::Pipe, sizeof(struct _URB_PIPE_REQUEST), 0, false},
    {URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL, CSimUsbDevice::UrbKind::Pipe, sizeof(struct _URB_PIPE_REQUEST), 0,
     false},
    {URB_FUNCTION_SYNC_RESET_PIPE, CSimUsbDevice::UrbKind::Pipe, sizeof(struct _URB_PIPE_REQUEST), 0, false},
    {URB_FUNCTION_SYNC_CLEAR_STALL, CSimUsbDevice::UrbKind::Pipe, sizeof(struct _URB_PIPE_REQUEST), 0, false},
    {URB_FUNCTION_GET_CURRENT_FRAME_NUMBER, CSimUsbDevice::UrbKind::FrameNumber,
     sizeof(struct _URB_GET_CURRENT_FRAME_NUMBER), 0, false},
    {URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER, CSimUsbDevice::UrbKind::Transfer,
     sizeof(struct _URB_BULK_OR_INTERRUPT_TRANSFER), 0, false},
    {URB_FUNCTION_ISOCH_TRANSFER, CSimUsbDevice::UrbKind::Transfer, GET_ISO_URB_SIZE(1), 0, false},
    {URB_FUNCTION_CONTROL_TRANSFER, CSimUsbDevice::UrbKind::Control, sizeof(struct _URB_CONTROL_TRANSFER), 0, false},
    {URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE, CSimUsbDevice::UrbKind::Descriptor,
     sizeof(struct _URB_CONTROL_DESCRIPTOR_REQUEST), BMREQUEST_TO_DEVICE, false},
    {URB_FUNCTION_GET_DESCRIPTOR_FROM_INTERFACE, CSimUsbDevice::UrbKind::Descriptor,
     sizeof(struct _URB_CONTROL_DESCRIPTOR_REQUEST), BMREQUEST_TO_INTERFACE, false},
    {URB_FUNCTION_GET_DESCRIPTOR_FROM_ENDPOINT, CSimUsbDevice::UrbKind::Descriptor,
     sizeof(struct _URB_CONTROL_DESCRIPTOR_REQUEST), BMREQUEST_TO_ENDPOINT, false},
    {URB_FUNCTION_VENDOR_DEVICE, CSimUsbDevice::UrbKind::VendorOrClass,
     sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST), BMREQUEST_TO_DEVICE, true},
    {URB_FUNCTION_VENDOR_INTERFACE, CSimUsbDevice::UrbKind::VendorOrClass,
     sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST), BMREQUEST_TO_INTERFACE, true},
    {URB_FUNCTION_VENDOR_ENDPOINT, CSimUsbDevice::UrbKind::VendorOrClass,
     sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST), BMREQUEST_TO_ENDPOINT, true},
    {URB_FUNCTION_VENDOR_OTHER, CSimUsbDevice::UrbKind::VendorOrClass,
     sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST), BMREQUEST_TO_OTHER, true},
    {URB_FUNCTION_CLASS_DEVICE, CSimUsbDevice::UrbKind::VendorOrClass,
     sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST), BMREQUEST_TO_DEVICE, false},
    {URB_FUNCTION_CLASS_INTERFACE, CSimUsbDevice::UrbKind::VendorOrClass,
     sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST), BMREQUEST_TO_INTERFACE, false},
    {URB_FUNCTION_CLASS_ENDPOINT, CSimUsbDevice::UrbKind::VendorOrClass,
     sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST), BMREQUEST_TO_ENDPOINT, false},
    {URB_FUNCTION_CLASS_OTHER, CSimUsbDevice::UrbKind::VendorOrClass,
     sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST), BMREQUEST_TO_OTHER, false},
};

}  // namespace

const CSimUsbDevice::UrbRow* CSimUsbDevice::FindUrbRow(USHORT function)
{
    for (const UrbRow& row : kUrbRows) {
        if (row.function == function) {
            return &row;
        }
    }
    return nullptr;
}

LONG SimSignalSample(const SimSignal& signal, ULONGLONG frame, unsigned channel)
{
    const double pi = 3.14159265358979323846;
    const double phase =
        2.0 * pi * signal.frequency * static_cast<double>(frame) / signal.sampleRate + channel * pi / 2;
    const double fullScale = static_cast<double>((1ll << (signal.validBits - 1)) - 1);
    return static_cast<LONG>(std::lround(signal.amplitude * fullScale * std::sin(phase)));
}

ULONG FeedbackValueFor(ULONG sampleRate, bool highSpeed)
{
    return highSpeed ? static_cast<ULONG>((static_cast<ULONGLONG>(sampleRate) << 16) / 8000)
                     : static_cast<ULONG>((static_cast<ULONGLONG>(sampleRate) << 14) / 1000);
}

CSimUsbDevice::CSimUsbDevice(UsbDescriptorSet descriptors) : m_descriptors(std::move(descriptors)) {}

CSimUsbDevice::~CSimUsbDevice()
{
    StopPacing();
}

// ---- Completion plumbing ----

NTSTATUS CSimUsbDevice::Finish(PURB urb, USBD_STATUS usbdStatus, NTSTATUS status, SimCompletion& completion,
                               std::unique_lock<std::mutex>& lock, std::vector<Done>* done)
{
    if (urb) {
        urb->UrbHeader.Status = usbdStatus;
    }
    lock.unlock();
    if (done) {
        RunDone(*done);
    }
    if (completion) {
        completion(status);
    }
    return status;
}

NTSTATUS CSimUsbDevice::Queue(Pending&& pending, std::unique_lock<std::mutex>& lock)
{
    if (pending.urb) {
        pending.urb->UrbHeader.Status = USBD_STATUS_PENDING;
    }
    pending.sequence = m_sequence++;
    m_pending.push_back(std::move(pending));
    m_work.notify_all();
    lock.unlock();
    return STATUS_PENDING;
}

void CSimUsbDevice::RunDone(std::vector<Done>& done)
{
    for (Done& d : done) {
        if (d.first) {
            d.first(d.second);
        }
    }
    done.clear();
}

void CSimUsbDevice::Abandon(Pending& pending, USBD_STATUS usbdStatus, NTSTATUS status, std::vector<Done>& done)
{
    if (pending.urb) {
        pending.urb->UrbHeader.Status = usbdStatus;
        if (pending.kind == Pending::Kind::Iso) {
            auto& iso = pending.urb->UrbIsochronousTransfer;
            for (ULONG i = 0; i < iso.NumberOfPackets; ++i) {
                iso.IsoPacket[i].Status = usbdStatus;
                if (pending.in) {
                    iso.IsoPacket[i].Length = 0;
                }
            }
            iso.ErrorCount = iso.NumberOfPackets;
        }
    }
    if (pending.transferLength) {
        *pending.transferLength = 0;
    }
    done.emplace_back(std::move(pending.completion), status);
}

void CSimUsbDevice::FailAllPending(USBD_STATUS usbdStatus, NTSTATUS status, std::vector<Done>& done)
{
    for (Pending& p : m_pending) {
        Abandon(p, usbdStatus, status, done);
    }
    m_pending.clear();
}

void CSimUsbDevice::CancelPipe(Pipe* pipe, std::vector<Done>& done)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->pipe == pipe) {
            Abandon(*it, USBD_STATUS_CANCELED, STATUS_CANCELLED, done);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

void CSimUsbDevice::CancelTransfers(std::vector<Done>& done)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->kind != Pending::Kind::Idle) {
            Abandon(*it, USBD_STATUS_CANCELED, STATUS_CANCELLED, done);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

void CSimUsbDevice::ClosePipes(int interfaceNumber, std::vector<Done>& done)
{
    for (auto& [handle, pipe] : m_pipes) {
        if (pipe->open && (interfaceNumber < 0 || pipe->interfaceNumber == interfaceNumber)) {
            CancelPipe(pipe.get(), done);
            pipe->open = false;
        }
    }
}

bool CSimUsbDevice::Cancel(PVOID request)
{
    std::vector<Done> done;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = std::find_if(m_pending.begin(), m_pending.end(),
                               [request](const Pending& p) { return p.request == request; });
        if (it == m_pending.end()) {
            return false;
        }
        Abandon(*it, USBD_STATUS_CANCELED, STATUS_CANCELLED, done);
        m_pending.erase(it);
    }
    RunDone(done);
    return true;
}

// ---- Requests ----

NTSTATUS CSimUsbDevice::InternalDeviceControl(ULONG ioControlCode, PVOID argument1, SimCompletion completion)
{
    if (ioControlCode == IOCTL_INTERNAL_USB_SUBMIT_URB) {
        return SubmitUrb(static_cast<PURB>(argument1), std::move(completion));
    }
    std::unique_lock<std::mutex> lock(m_lock);
    NTSTATUS status = STATUS_SUCCESS;
    std::vector<Done> done;
    switch (ioControlCode) {
    case IOCTL_INTERNAL_USB_GET_PORT_STATUS: {
        ULONG portStatus = m_connected ? (USBD_PORT_ENABLED | USBD_PORT_CONNECTED) : 0;
        if (!m_portStatus.empty()) {
            status = m_portStatus.front().first;
            portStatus = m_portStatus.front().second;
            m_portStatus.pop_front();
        }
        if (!argument1) {
            status = STATUS_INVALID_PARAMETER;
        } else if (NT_SUCCESS(status)) {
            *static_cast<PULONG>(argument1) = portStatus;
        }
        break;
    }
    case IOCTL_INTERNAL_USB_RESET_PORT:
        if (!m_connected) {
            status = STATUS_DEVICE_NOT_CONNECTED;
            break;
        }
        // As a hub does: every transfer in flight ends cancelled and the schedule starts again; the device keeps
        // its address, configuration and alternate settings, so the pipe handles stay valid.
        ++m_resets;
        for (auto& [address, endpoint] : m_endpoints) {
            endpoint.halted = false;
        }
        CancelTransfers(done);
        for (auto& [handle, pipe] : m_pipes) {
            pipe->nextFrame = 0;
        }
        break;
    case IOCTL_INTERNAL_USB_CYCLE_PORT:
        // The device leaves and comes back as a new device (a new device object), so this one is gone.
        ++m_cycles;
        m_connected = false;
        FailAllPending(USBD_STATUS_DEVICE_GONE, STATUS_DEVICE_NOT_CONNECTED, done);
        break;
    case IOCTL_INTERNAL_USB_SUBMIT_IDLE_NOTIFICATION: {
        auto* info = static_cast<PUSB_IDLE_CALLBACK_INFO>(argument1);
        const bool busy = std::any_of(m_pending.begin(), m_pending.end(),
                                      [](const Pending& p) { return p.kind == Pending::Kind::Idle; });
        if (!info || !info->IdleCallback) {
            status = STATUS_INVALID_PARAMETER;
        } else if (!m_connected) {
            status = STATUS_DEVICE_NOT_CONNECTED;
        } else if (!m_idleSupported) {
            status = STATUS_NOT_SUPPORTED;
        } else if (busy) {
            status = STATUS_DEVICE_BUSY;
        } else {
            Pending pending;
            pending.kind = Pending::Kind::Idle;
            pending.request = info;
            pending.completion = std::move(completion);
            return Queue(std::move(pending), lock);
        }
        break;
    }
    default:
        status = STATUS_INVALID_DEVICE_REQUEST;
        break;
    }
    return Finish(nullptr, 0, status, completion, lock, &done);
}

NTSTATUS CSimUsbDevice::SubmitUrb(PURB urb, SimCompletion completion)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!urb) {
        return Finish(nullptr, 0, STATUS_INVALID_PARAMETER, completion, lock);
    }
    if (!m_connected) {
        return Finish(urb, USBD_STATUS_DEVICE_GONE, STATUS_DEVICE_NOT_CONNECTED, completion, lock);
    }
    const UrbRow* row = FindUrbRow(urb->UrbHeader.Function);
    if (!row) {
        return Finish(urb, USBD_STATUS_INVALID_URB_FUNCTION, STATUS_INVALID_PARAMETER, completion, lock);
    }
    if (urb->UrbHeader.Length < row->minimumLength) {
        return Finish(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER, completion, lock);
    }
    switch (row->kind) {
    case UrbKind::SelectConfiguration:
        return SelectConfiguration(urb, std::move(completion), lock);
    case UrbKind::SelectInterface:
        return SelectInterface(urb, std::move(completion), lock);
    case UrbKind::Pipe:
        return PipeRequest(urb, std::move(completion), lock);
    case UrbKind::FrameNumber:
        urb->UrbGetCurrentFrameNumber.FrameNumber = static_cast<ULONG>(m_frame);
        return Finish(urb, USBD_STATUS_SUCCESS, STATUS_SUCCESS, completion, lock);
    case UrbKind::Transfer:
        return Transfer(urb, std::move(completion), lock);
    case UrbKind::Control:
    case UrbKind::Descriptor:
    case UrbKind::VendorOrClass:
        return ControlUrb(urb, *row, std::move(completion), lock);
    }
    return Finish(urb, USBD_STATUS_INVALID_URB_FUNCTION, STATUS_INVALID_PARAMETER, completion, lock);
}

NTSTATUS CSimUsbDevice::ControlUrb(PURB urb, const UrbRow& row, SimCompletion completion,
                                   std::unique_lock<std::mutex>& lock)
{
    USB_DEFAULT_PIPE_SETUP_PACKET setup;
    PULONG length;
    PVOID buffer;
    bool in;
    if (row.kind == UrbKind::Control) {
        auto& t = urb->UrbControlTransfer;
        if (t.PipeHandle && !(t.TransferFlags & USBD_DEFAULT_PIPE_TRANSFER)) {
            // Only the default control pipe exists.
            return Finish(urb, USBD_STATUS_INVALID_PIPE_HANDLE, STATUS_INVALID_PARAMETER, completion, lock);
        }
        std::memcpy(&setup, t.SetupPacket, sizeof(setup));
        length = &t.TransferBufferLength;
        buffer = MapBuffer(t.TransferBuffer, t.TransferBufferMDL);
        in = (t.TransferFlags & USBD_TRANSFER_DIRECTION_IN) != 0;
    } else if (row.kind == UrbKind::Descriptor) {
        auto& d = urb->UrbControlDescriptorRequest;
        setup = Setup(static_cast<UCHAR>(0x80 | row.recipient), USB_REQUEST_GET_DESCRIPTOR,
                      USB_DESCRIPTOR_MAKE_TYPE_AND_INDEX(d.DescriptorType, d.Index), d.LanguageId, 0);
        length = &d.TransferBufferLength;
        buffer = MapBuffer(d.TransferBuffer, d.TransferBufferMDL);
        in = true;
    } else {
        auto& v = urb->UrbControlVendorClassRequest;
        in = (v.TransferFlags & USBD_TRANSFER_DIRECTION_IN) != 0;
        const UCHAR requestType =
            static_cast<UCHAR>((in ? 0x80 : 0) | (row.vendor ? BMREQUEST_VENDOR : BMREQUEST_CLASS) << 5 | row.recipient
                               | v.RequestTypeReservedBits);
        setup = Setup(requestType, v.Request, v.Value, v.Index, 0);
        length = &v.TransferBufferLength;
        buffer = MapBuffer(v.TransferBuffer, v.TransferBufferMDL);
    }
    // wLength is 16 bits.
    if (*length > 0xFFFF) {
        return Finish(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER, completion, lock);
    }
    setup.wLength = static_cast<USHORT>(*length);
    return Control(urb, setup, buffer, length, in, std::move(completion), lock);
}

PVOID CSimUsbDevice::MapBuffer(PVOID buffer, PMDL mdl)
{
    if (buffer || !mdl || !m_mdlMapper) {
        return buffer;
    }
    return m_mdlMapper(mdl);
}

// ---- Control requests ----

NTSTATUS CSimUsbDevice::Control(PURB urb, const USB_DEFAULT_PIPE_SETUP_PACKET& setup, PVOID buffer,
                                PULONG transferLength, bool in, SimCompletion completion,
                                std::unique_lock<std::mutex>& lock)
{
    if (setup.wLength && !buffer) {
        return Finish(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER, completion, lock);
    }
    ControlRecord record{setup, {}};
    record.setup.bmRequestType = static_cast<UCHAR>((setup.bmRequestType & 0x7F) | (in ? 0x80 : 0));
    if (!in && setup.wLength) {
        const auto* data = static_cast<const UCHAR*>(buffer);
        record.outData.assign(data, data + setup.wLength);
    }
    m_log.push_back(record);
    ControlReply reply = Answer(record.setup, record.outData);
    if (reply.kind == ControlReply::Kind::Data || reply.kind == ControlReply::Kind::Stall) {
        reply.delayFrames = std::max(reply.delayFrames, m_controlDelayFrames);
    }

    switch (reply.kind) {
    case ControlReply::Kind::Stall:
        if (reply.delayFrames) {
            break;
        }
        *transferLength = 0;
        return Finish(urb, USBD_STATUS_STALL_PID, STATUS_UNSUCCESSFUL, completion, lock);
    case ControlReply::Kind::Disconnect: {
        std::vector<Done> done;
        m_connected = false;
        FailAllPending(USBD_STATUS_DEVICE_GONE, STATUS_DEVICE_NOT_CONNECTED, done);
        *transferLength = 0;
        return Finish(urb, USBD_STATUS_DEVICE_GONE, STATUS_DEVICE_NOT_CONNECTED, completion, lock, &done);
    }
    case ControlReply::Kind::NoAnswer:
    case ControlReply::Kind::Data:
        if (reply.kind == ControlReply::Kind::Data && !reply.delayFrames) {
            if (in) {
                const ULONG count = std::min<ULONG>(setup.wLength, static_cast<ULONG>(reply.data.size()));
                if (count) {
                    std::memcpy(buffer, reply.data.data(), count);
                }
                *transferLength = count;
            }
            return Finish(urb, USBD_STATUS_SUCCESS, STATUS_SUCCESS, completion, lock);
        }
        break;
    }
    // Unanswered, or answered (data or a stall) some frames later.
    Pending pending;
    pending.kind = Pending::Kind::Control;
    pending.request = urb;
    pending.urb = urb;
    pending.completion = std::move(completion);
    pending.due = reply.kind == ControlReply::Kind::NoAnswer ? ~0ull : m_frame + reply.delayFrames;
    pending.reply = std::move(reply);
    pending.buffer = buffer;
    pending.transferLength = transferLength;
    pending.in = in;
    return Queue(std::move(pending), lock);
}

void CSimUsbDevice::CompleteControl(Pending& pending, std::vector<Done>& done)
{
    if (pending.reply.kind == ControlReply::Kind::Stall) {
        *pending.transferLength = 0;
        pending.urb->UrbHeader.Status = USBD_STATUS_STALL_PID;
        done.emplace_back(std::move(pending.completion), STATUS_UNSUCCESSFUL);
        return;
    }
    if (pending.in) {
        const ULONG count = std::min<ULONG>(*pending.transferLength, static_cast<ULONG>(pending.reply.data.size()));
        if (count) {
            std::memcpy(pending.buffer, pending.reply.data.data(), count);
        }
        *pending.transferLength = count;
    }
    pending.urb->UrbHeader.Status = USBD_STATUS_SUCCESS;
    done.emplace_back(std::move(pending.completion), STATUS_SUCCESS);
}

ControlReply CSimUsbDevice::Answer(const USB_DEFAULT_PIPE_SETUP_PACKET& setup, const UsbBytes& outData)
{
    for (auto rule = m_script.rbegin(); rule != m_script.rend(); ++rule) {
        const ControlMatch& m = rule->match;
        if (rule->remaining != 0 && Matches(m.bmRequestType, setup.bmRequestType) && Matches(m.bRequest, setup.bRequest)
            && Matches(m.wValue, setup.wValue) && Matches(m.wIndex, setup.wIndex)) {
            if (rule->remaining > 0) {
                --rule->remaining;
            }
            return rule->reply;
        }
    }

    for (const ControlHandler& handler : m_handlers) {
        if (std::optional<ControlReply> reply = handler(setup, outData)) {
            return *reply;
        }
    }

    const bool in = (setup.bmRequestType & 0x80) != 0;
    const UCHAR requestType = setup.bmRequestType & 0x7F;
    for (ControlValueEntry& entry : m_values) {
        if (entry.requestType != requestType || entry.wValue != setup.wValue || entry.wIndex != setup.wIndex) {
            continue;
        }
        if (in && entry.getRequest == setup.bRequest) {
            return ControlReply::Value(entry.value);
        }
        if (!in && entry.setRequest >= 0 && static_cast<UCHAR>(entry.setRequest) == setup.bRequest) {
            if (!entry.accepted.empty()
                && std::find(entry.accepted.begin(), entry.accepted.end(), outData) == entry.accepted.end()) {
                return ControlReply::Stall();
            }
            entry.value = outData;
            // An Audio Class 1.0 sampling-frequency change on an endpoint retunes the signal it sends.
            if (requestType == (BMREQUEST_CLASS << 5 | BMREQUEST_TO_ENDPOINT)
                && setup.wValue == USB_AUDIO_EP_SAMPLING_FREQ_CONTROL << 8 && outData.size() >= 3) {
                EndpointState& endpoint = Endpoint(static_cast<UCHAR>(setup.wIndex));
                if (endpoint.signal) {
                    endpoint.signal->sampleRate = outData[0] | outData[1] << 8 | outData[2] << 16;
                }
            }
            // An Audio Class 2.0 clock-source frequency change retunes every signal (the fixtures have one clock).
            if (requestType == (BMREQUEST_CLASS << 5 | BMREQUEST_TO_INTERFACE)
                && setup.wValue == USB_AUDIO2_CS_SAM_FREQ_CONTROL << 8 && outData.size() == 4
                && IsClockSource(static_cast<UCHAR>(setup.wIndex >> 8))) {
                for (auto& [address, endpoint] : m_endpoints) {
                    if (endpoint.signal) {
                        endpoint.signal->sampleRate =
                            outData[0] | outData[1] << 8 | outData[2] << 16 | static_cast<ULONG>(outData[3]) << 24;
                    }
                }
            }
            return ControlReply::Accept();
        }
    }

    UsbBytes reply;
    if (((setup.bmRequestType >> 5) & 3) == BMREQUEST_STANDARD && StandardAnswer(setup, reply)) {
        return ControlReply::Value(std::move(reply));
    }
    return ControlReply::Stall();
}

bool CSimUsbDevice::StandardAnswer(const USB_DEFAULT_PIPE_SETUP_PACKET& setup, UsbBytes& reply)
{
    const UCHAR recipient = setup.bmRequestType & 0x1F;
    const bool in = (setup.bmRequestType & 0x80) != 0;
    switch (setup.bRequest) {
    case USB_REQUEST_GET_DESCRIPTOR: {
        if (!in) {
            return false;
        }
        const UCHAR type = static_cast<UCHAR>(setup.wValue >> 8);
        const UCHAR index = static_cast<UCHAR>(setup.wValue);
        if (recipient == BMREQUEST_TO_INTERFACE && type == USB_HID_REPORT_DESCRIPTOR_TYPE) {
            auto report = m_descriptors.hidReports.find(static_cast<UCHAR>(setup.wIndex));
            if (report == m_descriptors.hidReports.end()) {
                return false;
            }
            reply = report->second;
            return true;
        }
        if (recipient != BMREQUEST_TO_DEVICE) {
            return false;
        }
        if (type == USB_DEVICE_DESCRIPTOR_TYPE) {
            const auto* bytes = reinterpret_cast<const UCHAR*>(&m_descriptors.device);
            reply.assign(bytes, bytes + sizeof(USB_DEVICE_DESCRIPTOR));
            return true;
        }
        if (type == USB_CONFIGURATION_DESCRIPTOR_TYPE) {
            if (index >= m_descriptors.configurations.size()) {
                return false;
            }
            reply = m_descriptors.configurations[index];
            return true;
        }
        if (type == USB_STRING_DESCRIPTOR_TYPE) {
            if (index == 0) {
                reply = {static_cast<UCHAR>(2 + 2 * m_descriptors.languages.size()), USB_STRING_DESCRIPTOR_TYPE};
                for (USHORT language : m_descriptors.languages) {
                    reply.push_back(static_cast<UCHAR>(language));
                    reply.push_back(static_cast<UCHAR>(language >> 8));
                }
                return true;
            }
            auto text = m_descriptors.strings.find(index);
            if (text == m_descriptors.strings.end()) {
                return false;
            }
            // A string descriptor holds at most 126 UTF-16 units.
            const size_t units = std::min<size_t>(text->second.size(), 126);
            reply = {static_cast<UCHAR>(2 + 2 * units), USB_STRING_DESCRIPTOR_TYPE};
            for (size_t i = 0; i < units; ++i) {
                reply.push_back(static_cast<UCHAR>(text->second[i]));
                reply.push_back(static_cast<UCHAR>(text->second[i] >> 8));
            }
            return true;
        }
        return false;
    }
    case USB_REQUEST_GET_STATUS:
        reply = {0, 0};
        return in;
    case USB_REQUEST_GET_CONFIGURATION:
        reply = {
            static_cast<UCHAR>(m_configurationIndex >= 0 ? m_descriptors.configurations[m_configurationIndex][5] : 0)};
        return in;
    case USB_REQUEST_GET_INTERFACE: {
        auto alternate = m_alternateSettings.find(static_cast<UCHAR>(setup.wIndex));
        reply = {static_cast<UCHAR>(alternate == m_alternateSettings.end() ? 0 : alternate->second)};
        return in;
    }
    case USB_REQUEST_CLEAR_FEATURE:
        // ENDPOINT_HALT (feature 0) on an endpoint.
        if (recipient == BMREQUEST_TO_ENDPOINT && setup.wValue == 0) {
            Endpoint(static_cast<UCHAR>(setup.wIndex)).halted = false;
        }
        return !in;
    case USB_REQUEST_SET_FEATURE:
    case USB_REQUEST_SET_ADDRESS:
    case USB_REQUEST_SET_CONFIGURATION:
    case USB_REQUEST_SET_INTERFACE:
        return !in;
    default:
        return false;
    }
}

// ---- Configuration and interfaces ----

const USB_INTERFACE_DESCRIPTOR* CSimUsbDevice::FindInterface(UCHAR configurationIndex, UCHAR number,
                                                             UCHAR alternate) const
{
    const UsbBytes& config = m_descriptors.configurations[configurationIndex];
    CDescriptorWalker walker(config.data(), config.size());
    while (const USB_COMMON_DESCRIPTOR* d = walker.NextOfType(USB_INTERFACE_DESCRIPTOR_TYPE)) {
        const auto* interface = reinterpret_cast<const USB_INTERFACE_DESCRIPTOR*>(d);
        if (interface->bInterfaceNumber == number && interface->bAlternateSetting == alternate) {
            return interface;
        }
    }
    return nullptr;
}

bool CSimUsbDevice::IsFeedbackEndpoint(UCHAR address) const
{
    for (const UsbBytes& config : m_descriptors.configurations) {
        CDescriptorWalker walker(config.data(), config.size());
        while (const USB_COMMON_DESCRIPTOR* d = walker.NextOfType(USB_ENDPOINT_DESCRIPTOR_TYPE)) {
            const auto* endpoint = reinterpret_cast<const USB_ENDPOINT_DESCRIPTOR*>(d);
            if (endpoint->bEndpointAddress == address
                && (endpoint->bmAttributes & USB_ENDPOINT_USAGE_MASK) == USB_ENDPOINT_USAGE_FEEDBACK) {
                return true;
            }
            // An Audio Class 1.0 data endpoint names its synchronisation endpoint in bSynchAddress.
            if (d->bLength >= sizeof(USB_AUDIO_ENDPOINT_DESCRIPTOR)
                && reinterpret_cast<const USB_AUDIO_ENDPOINT_DESCRIPTOR*>(d)->bSynchAddress == address) {
                return true;
            }
        }
    }
    return false;
}

bool CSimUsbDevice::IsClockSource(UCHAR entityId) const
{
    for (const UsbBytes& config : m_descriptors.configurations) {
        CDescriptorWalker walker(config.data(), config.size());
        while (const USB_COMMON_DESCRIPTOR* d = walker.NextOfType(USB_AUDIO_CS_INTERFACE)) {
            const auto* clock = reinterpret_cast<const USB_AUDIO2_CLOCK_SOURCE_DESCRIPTOR*>(d);
            if (d->bLength >= sizeof(USB_AUDIO2_CLOCK_SOURCE_DESCRIPTOR)
                && clock->bDescriptorSubtype == USB_AUDIO2_AC_CLOCK_SOURCE && clock->bClockID == entityId) {
                return true;
            }
        }
    }
    return false;
}

USBD_STATUS CSimUsbDevice::OpenInterface(UCHAR configurationIndex, PUSBD_INTERFACE_INFORMATION info, size_t capacity,
                                         std::vector<Done>& done)
{
    const USB_INTERFACE_DESCRIPTOR* interface =
        FindInterface(configurationIndex, info->InterfaceNumber, info->AlternateSetting);
    if (!interface) {
        return USBD_STATUS_INVALID_PARAMETER;
    }
    // The endpoints are the endpoint descriptors up to the next interface descriptor.
    const UsbBytes& config = m_descriptors.configurations[configurationIndex];
    const auto* start = reinterpret_cast<const UCHAR*>(interface) + interface->bLength;
    CDescriptorWalker walker(start, config.data() + config.size() - start);
    std::vector<const USB_ENDPOINT_DESCRIPTOR*> endpoints;
    for (const USB_COMMON_DESCRIPTOR* d = walker.Next(); d && d->bDescriptorType != USB_INTERFACE_DESCRIPTOR_TYPE;
         d = walker.Next()) {
        if (d->bDescriptorType == USB_ENDPOINT_DESCRIPTOR_TYPE && endpoints.size() < interface->bNumEndpoints) {
            endpoints.push_back(reinterpret_cast<const USB_ENDPOINT_DESCRIPTOR*>(d));
        }
    }
    if (capacity < offsetof(USBD_INTERFACE_INFORMATION, Pipes) + endpoints.size() * sizeof(USBD_PIPE_INFORMATION)) {
        return USBD_STATUS_BUFFER_TOO_SMALL;
    }

    ClosePipes(info->InterfaceNumber, done);
    info->Class = interface->bInterfaceClass;
    info->SubClass = interface->bInterfaceSubClass;
    info->Protocol = interface->bInterfaceProtocol;
    info->InterfaceHandle = &m_interfaceTokens[info->InterfaceNumber];
    info->NumberOfPipes = static_cast<ULONG>(endpoints.size());
    for (size_t i = 0; i < endpoints.size(); ++i) {
        const USB_ENDPOINT_DESCRIPTOR* e = endpoints[i];
        auto pipe = std::make_unique<Pipe>();
        pipe->interfaceNumber = info->InterfaceNumber;
        pipe->address = e->bEndpointAddress;
        pipe->attributes = e->bmAttributes;
        pipe->maxPacketSize = e->wMaxPacketSize;
        pipe->interval = e->bInterval;
        pipe->packetsPerFrame = 1;
        if (m_descriptors.highSpeed && pipe->Type() == USB_ENDPOINT_TYPE_ISOCHRONOUS) {
            const UCHAR interval = std::min<UCHAR>(std::max<UCHAR>(e->bInterval, 1), 4);
            pipe->packetsPerFrame = 8u >> (interval - 1);
        }
        pipe->feedback =
            pipe->In() && pipe->Type() == USB_ENDPOINT_TYPE_ISOCHRONOUS && IsFeedbackEndpoint(pipe->address);

        USBD_PIPE_INFORMATION& p = info->Pipes[i];
        p.MaximumPacketSize = static_cast<USHORT>(pipe->MaxBytes());
        p.EndpointAddress = pipe->address;
        p.Interval = pipe->interval;
        p.PipeType = static_cast<USBD_PIPE_TYPE>(pipe->Type());
        p.PipeHandle = pipe.get();
        Endpoint(pipe->address);
        m_pipes[pipe.get()] = std::move(pipe);
    }
    m_alternateSettings[info->InterfaceNumber] = info->AlternateSetting;
    return USBD_STATUS_SUCCESS;
}

NTSTATUS CSimUsbDevice::SelectConfiguration(PURB urb, SimCompletion completion, std::unique_lock<std::mutex>& lock)
{
    auto& select = urb->UrbSelectConfiguration;
    std::vector<Done> done;
    auto finish = [&](USBD_STATUS usbdStatus, NTSTATUS status) {
        return Finish(urb, usbdStatus, status, completion, lock, &done);
    };

    int index = -1;
    if (select.ConfigurationDescriptor) {
        for (size_t i = 0; i < m_descriptors.configurations.size(); ++i) {
            if (m_descriptors.configurations[i][5] == select.ConfigurationDescriptor->bConfigurationValue) {
                index = static_cast<int>(i);
            }
        }
        if (index < 0) {
            return finish(USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
        }
    }
    const UCHAR value = index < 0 ? 0 : m_descriptors.configurations[index][5];
    const auto setup = Setup(0, USB_REQUEST_SET_CONFIGURATION, value, 0, 0);
    m_log.push_back({setup, {}});
    if (Answer(setup, {}).kind != ControlReply::Kind::Data) {
        return finish(USBD_STATUS_STALL_PID, STATUS_UNSUCCESSFUL);
    }

    ClosePipes(-1, done);
    m_alternateSettings.clear();
    m_configurationIndex = index;
    if (index < 0) {
        select.ConfigurationHandle = nullptr;
        return finish(USBD_STATUS_SUCCESS, STATUS_SUCCESS);
    }

    // One record per interface of the configuration, each inside the request.
    const UCHAR interfaces = m_descriptors.configurations[index][4];
    auto* record = reinterpret_cast<UCHAR*>(&select.Interface);
    auto* end = reinterpret_cast<UCHAR*>(urb) + urb->UrbHeader.Length;
    for (UCHAR i = 0; i < interfaces; ++i) {
        auto* info = reinterpret_cast<PUSBD_INTERFACE_INFORMATION>(record);
        USBD_STATUS status = USBD_STATUS_INVALID_PARAMETER;
        if (end - record >= static_cast<ptrdiff_t>(offsetof(USBD_INTERFACE_INFORMATION, Pipes))
            && info->Length >= offsetof(USBD_INTERFACE_INFORMATION, Pipes) && info->Length <= end - record) {
            status = OpenInterface(static_cast<UCHAR>(index), info, info->Length, done);
        }
        if (!USBD_SUCCESS(status)) {
            // Nothing of a failed selection stays open.
            ClosePipes(-1, done);
            m_alternateSettings.clear();
            m_configurationIndex = -1;
            return finish(status, STATUS_INVALID_PARAMETER);
        }
        record += info->Length;
    }
    select.ConfigurationHandle = &m_configurationToken;
    return finish(USBD_STATUS_SUCCESS, STATUS_SUCCESS);
}

NTSTATUS CSimUsbDevice::SelectInterface(PURB urb, SimCompletion completion, std::unique_lock<std::mutex>& lock)
{
    auto& select = urb->UrbSelectInterface;
    std::vector<Done> done;
    auto finish = [&](USBD_STATUS usbdStatus, NTSTATUS status) {
        return Finish(urb, usbdStatus, status, completion, lock, &done);
    };
    if (m_configurationIndex < 0 || select.ConfigurationHandle != &m_configurationToken) {
        return finish(USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
    }
    const auto setup = Setup(BMREQUEST_TO_INTERFACE, USB_REQUEST_SET_INTERFACE, select.Interface.AlternateSetting,
                             select.Interface.InterfaceNumber, 0);
    m_log.push_back({setup, {}});
    if (Answer(setup, {}).kind != ControlReply::Kind::Data) {
        return finish(USBD_STATUS_STALL_PID, STATUS_UNSUCCESSFUL);
    }
    const size_t room = urb->UrbHeader.Length - offsetof(struct _URB_SELECT_INTERFACE, Interface);
    const USBD_STATUS status = OpenInterface(static_cast<UCHAR>(m_configurationIndex), &select.Interface,
                                             std::min<size_t>(room, select.Interface.Length), done);
    return finish(status, USBD_SUCCESS(status) ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER);
}

// ---- Pipes and transfers ----

CSimUsbDevice::Pipe* CSimUsbDevice::FindPipe(USBD_PIPE_HANDLE handle)
{
    auto it = m_pipes.find(handle);
    return it == m_pipes.end() || !it->second->open ? nullptr : it->second.get();
}

CSimUsbDevice::EndpointState& CSimUsbDevice::Endpoint(UCHAR address)
{
    return m_endpoints[address];
}

NTSTATUS CSimUsbDevice::PipeRequest(PURB urb, SimCompletion completion, std::unique_lock<std::mutex>& lock)
{
    Pipe* pipe = FindPipe(urb->UrbPipeRequest.PipeHandle);
    if (!pipe) {
        return Finish(urb, USBD_STATUS_INVALID_PIPE_HANDLE, STATUS_INVALID_PARAMETER, completion, lock);
    }
    std::vector<Done> done;
    EndpointState& endpoint = Endpoint(pipe->address);
    if (urb->UrbHeader.Function == URB_FUNCTION_ABORT_PIPE) {
        ++endpoint.aborts;
        CancelPipe(pipe, done);
    } else {
        ++endpoint.resets;
        endpoint.halted = false;
        pipe->nextFrame = 0;
    }
    return Finish(urb, USBD_STATUS_SUCCESS, STATUS_SUCCESS, completion, lock, &done);
}

NTSTATUS CSimUsbDevice::Transfer(PURB urb, SimCompletion completion, std::unique_lock<std::mutex>& lock)
{
    // The bulk/interrupt and isochronous requests share their head.
    auto& t = urb->UrbBulkOrInterruptTransfer;
    Pipe* pipe = FindPipe(t.PipeHandle);
    if (!pipe) {
        return Finish(urb, USBD_STATUS_INVALID_PIPE_HANDLE, STATUS_INVALID_PARAMETER, completion, lock);
    }
    const bool iso = urb->UrbHeader.Function == URB_FUNCTION_ISOCH_TRANSFER;
    const bool pipeIsIso = pipe->Type() == USB_ENDPOINT_TYPE_ISOCHRONOUS;
    const bool in = (t.TransferFlags & USBD_TRANSFER_DIRECTION_IN) != 0;
    PVOID buffer = MapBuffer(t.TransferBuffer, t.TransferBufferMDL);
    if (iso != pipeIsIso || pipe->Type() == USB_ENDPOINT_TYPE_CONTROL || in != pipe->In()
        || (t.TransferBufferLength && !buffer)) {
        return Finish(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER, completion, lock);
    }
    EndpointState& endpoint = Endpoint(pipe->address);
    if (endpoint.halted) {
        t.TransferBufferLength = 0;
        return Finish(urb, USBD_STATUS_STALL_PID, STATUS_UNSUCCESSFUL, completion, lock);
    }
    if (iso) {
        return Isochronous(urb, *pipe, buffer, std::move(completion), lock);
    }
    if (!in) {
        const auto* data = static_cast<const UCHAR*>(buffer);
        endpoint.record.bytes.insert(endpoint.record.bytes.end(), data, data + t.TransferBufferLength);
        endpoint.record.packetSizes.push_back(t.TransferBufferLength);
        ++endpoint.record.transfers;
        return Finish(urb, USBD_STATUS_SUCCESS, STATUS_SUCCESS, completion, lock);
    }
    Pending pending;
    pending.kind = Pending::Kind::InData;
    pending.request = urb;
    pending.urb = urb;
    pending.completion = std::move(completion);
    pending.pipe = pipe;
    pending.buffer = buffer;
    pending.transferLength = &t.TransferBufferLength;
    pending.in = true;
    std::vector<Done> done;
    if (TakeInData(pending, done)) {
        lock.unlock();
        const NTSTATUS status = done.front().second;
        RunDone(done);
        return status;
    }
    return Queue(std::move(pending), lock);
}

bool CSimUsbDevice::TakeInData(Pending& pending, std::vector<Done>& done)
{
    EndpointState& endpoint = Endpoint(pending.pipe->address);
    if (endpoint.inData.empty()) {
        return false;
    }
    const UsbBytes data = std::move(endpoint.inData.front());
    endpoint.inData.pop_front();
    auto& t = pending.urb->UrbBulkOrInterruptTransfer;
    const ULONG room = *pending.transferLength;
    const ULONG count = std::min<ULONG>(room, static_cast<ULONG>(data.size()));
    if (count) {
        std::memcpy(pending.buffer, data.data(), count);
    }
    *pending.transferLength = count;
    USBD_STATUS usbdStatus = USBD_STATUS_SUCCESS;
    if (data.size() > room) {
        usbdStatus = USBD_STATUS_DATA_OVERRUN;
    } else if (count < room && !(t.TransferFlags & USBD_SHORT_TRANSFER_OK)) {
        usbdStatus = USBD_STATUS_ERROR_SHORT_TRANSFER;
    }
    pending.urb->UrbHeader.Status = usbdStatus;
    done.emplace_back(std::move(pending.completion), USBD_SUCCESS(usbdStatus) ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL);
    return true;
}

NTSTATUS CSimUsbDevice::Isochronous(PURB urb, Pipe& pipe, PVOID buffer, SimCompletion completion,
                                    std::unique_lock<std::mutex>& lock)
{
    auto& iso = urb->UrbIsochronousTransfer;
    const ULONG packets = iso.NumberOfPackets;
    if (packets == 0 || packets > kMaxIsoPackets || urb->UrbHeader.Length < GET_ISO_URB_SIZE(packets)
        || packets % pipe.packetsPerFrame != 0) {
        return Finish(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER, completion, lock);
    }
    // Offsets rise inside the buffer; a packet runs to the next one's offset (the last to the buffer's end).
    for (ULONG i = 0; i < packets; ++i) {
        const ULONG offset = iso.IsoPacket[i].Offset;
        const ULONG end = i + 1 < packets ? iso.IsoPacket[i + 1].Offset : iso.TransferBufferLength;
        if (offset > iso.TransferBufferLength || end < offset || end > iso.TransferBufferLength
            || (!pipe.In() && end - offset > pipe.MaxBytes())) {
            return Finish(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER, completion, lock);
        }
    }
    const ULONGLONG frames = packets / pipe.packetsPerFrame;
    ULONGLONG start;
    if (iso.TransferFlags & USBD_START_ISO_TRANSFER_ASAP) {
        start = std::max(pipe.nextFrame, m_frame);
    } else {
        const LONG ahead = static_cast<LONG>(iso.StartFrame - static_cast<ULONG>(m_frame));
        // The current frame is already on the bus: a transfer must start in a later one.
        if (ahead <= 0 || ahead > USBD_ISO_START_FRAME_RANGE) {
            return Finish(urb, USBD_STATUS_BAD_START_FRAME, STATUS_UNSUCCESSFUL, completion, lock);
        }
        start = m_frame + ahead;
    }
    iso.StartFrame = static_cast<ULONG>(start);
    iso.ErrorCount = 0;
    pipe.nextFrame = std::max(pipe.nextFrame, start + frames);
    for (ULONG i = 0; i < packets; ++i) {
        iso.IsoPacket[i].Status = USBD_STATUS_PENDING;
    }

    Pending pending;
    pending.kind = Pending::Kind::Iso;
    pending.request = urb;
    pending.urb = urb;
    pending.completion = std::move(completion);
    pending.pipe = &pipe;
    pending.due = start + frames;
    pending.buffer = buffer;
    pending.in = pipe.In();
    return Queue(std::move(pending), lock);
}

void CSimUsbDevice::CompleteIso(Pending& pending, std::vector<Done>& done)
{
    auto& iso = pending.urb->UrbIsochronousTransfer;
    Pipe& pipe = *pending.pipe;
    EndpointState& endpoint = Endpoint(pipe.address);
    const std::vector<IsoPacketFault> faults = std::move(endpoint.faults);
    endpoint.faults.clear();
    auto* data = static_cast<UCHAR*>(pending.buffer);
    const ULONG packets = iso.NumberOfPackets;
    const ULONG packetsPerSecond = 1000 * pipe.packetsPerFrame;
    ULONG errors = 0;

    for (ULONG i = 0; i < packets; ++i) {
        USBD_ISO_PACKET_DESCRIPTOR& packet = iso.IsoPacket[i];
        const ULONG end = i + 1 < packets ? iso.IsoPacket[i + 1].Offset : iso.TransferBufferLength;
        const ULONG size = end - packet.Offset;
        const IsoPacketFault* fault = nullptr;
        for (const IsoPacketFault& f : faults) {
            if (f.packet == i) {
                fault = &f;
            }
        }
        packet.Status = USBD_STATUS_SUCCESS;
        const bool failed = fault && USBD_ERROR(fault->status);
        if (failed) {
            packet.Status = fault->status;
            ++errors;
        }
        if (!pending.in) {
            if (!failed) {
                endpoint.record.bytes.insert(endpoint.record.bytes.end(), data + packet.Offset, data + end);
                endpoint.record.packetSizes.push_back(size);
            }
            continue;
        }
        const ULONG room = std::min(size, pipe.MaxBytes());
        packet.Length = 0;
        const bool lost = failed || (fault && fault->empty);
        if (pipe.feedback) {
            if (!lost) {
                const ULONG bytes = std::min<ULONG>(m_descriptors.highSpeed ? 4 : 3, room);
                // The device asks for the rate its own clock runs at.
                const ULONG nominal =
                    endpoint.feedback ? *endpoint.feedback : FeedbackValueFor(48000, m_descriptors.highSpeed);
                const ULONG value = static_cast<ULONG>(static_cast<LONGLONG>(nominal)
                                                       * (kPartsPerMillion + m_clockOffsetPpm) / kPartsPerMillion);
                PutLe(data + packet.Offset, value, bytes);
                packet.Length = bytes;
            }
        } else if (endpoint.signal) {
            // The device's sample clock runs on through lost packets: their frames are dropped, not delayed.
            const SimSignal& signal = *endpoint.signal;
            const ULONG blockAlign = signal.channels * signal.bytesPerSample;
            // The sample clock runs clock-offset parts per million fast or slow against the bus frames.
            const ULONGLONG perSecond = static_cast<ULONGLONG>(packetsPerSecond) * kPartsPerMillion;
            endpoint.accumulator += static_cast<ULONGLONG>(signal.sampleRate) * (kPartsPerMillion + m_clockOffsetPpm);
            ULONGLONG frames = endpoint.accumulator / perSecond;
            endpoint.accumulator %= perSecond;
            frames = std::min<ULONGLONG>(frames, blockAlign ? room / blockAlign : 0);
            if (!lost) {
                UCHAR* out = data + packet.Offset;
                const unsigned shift = 8 * signal.bytesPerSample - signal.validBits;
                for (ULONGLONG f = 0; f < frames; ++f) {
                    for (unsigned c = 0; c < signal.channels; ++c) {
                        const LONG sample = SimSignalSample(signal, endpoint.framesSent + f, c);
                        PutLe(out, static_cast<ULONG>(sample) << shift, signal.bytesPerSample);
                        out += signal.bytesPerSample;
                    }
                }
                packet.Length = static_cast<ULONG>(frames * blockAlign);
            }
            endpoint.framesSent += frames;
        }
    }
    if (!pending.in) {
        ++endpoint.record.transfers;
    }
    iso.ErrorCount = errors;
    const bool failed = errors == packets;
    pending.urb->UrbHeader.Status = failed ? USBD_STATUS_ISOCH_REQUEST_FAILED : USBD_STATUS_SUCCESS;
    done.emplace_back(std::move(pending.completion), failed ? STATUS_UNSUCCESSFUL : STATUS_SUCCESS);
}

// ---- Frames and pacing ----

ULONG CSimUsbDevice::CurrentFrame() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<ULONG>(m_frame);
}

void CSimUsbDevice::SetFrameNumber(ULONG frame)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Keep the 64-bit count rising so that scheduled frames stay ordered; only its low 32 bits are seen.
    const ULONG now = static_cast<ULONG>(m_frame);
    m_frame += static_cast<ULONG>(frame - now);
}

void CSimUsbDevice::AdvanceFrames(ULONG frames)
{
    for (ULONG step = 0; step < frames; ++step) {
        std::vector<Done> done;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_frame;
            std::list<Pending> due;
            for (auto it = m_pending.begin(); it != m_pending.end();) {
                auto next = std::next(it);
                if (it->due <= m_frame) {
                    due.splice(due.end(), m_pending, it);
                }
                it = next;
            }
            due.sort([](const Pending& a, const Pending& b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            for (Pending& p : due) {
                if (p.kind == Pending::Kind::Iso) {
                    CompleteIso(p, done);
                } else {
                    CompleteControl(p, done);
                }
            }
        }
        RunDone(done);
    }
}

void CSimUsbDevice::PacingLoop(bool realTime)
{
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stopPacing) {
        if (realTime) {
            next += std::chrono::milliseconds(1);
            m_work.wait_until(lock, next, [this] { return m_stopPacing; });
        } else {
            m_work.wait(lock, [this] {
                return m_stopPacing
                    || std::any_of(m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.due != ~0ull; });
            });
        }
        if (m_stopPacing) {
            break;
        }
        lock.unlock();
        AdvanceFrames(1);
        lock.lock();
    }
}

void CSimUsbDevice::StartRealTimePacing()
{
    StopPacing();
    m_stopPacing = false;
    m_pacer = std::thread([this] { PacingLoop(true); });
}

void CSimUsbDevice::StartFreeRunningPacing()
{
    StopPacing();
    m_stopPacing = false;
    m_pacer = std::thread([this] { PacingLoop(false); });
}

void CSimUsbDevice::StopPacing()
{
    if (!m_pacer.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopPacing = true;
    }
    m_work.notify_all();
    m_pacer.join();
}

// ---- Script, state and endpoint models ----

void CSimUsbDevice::SetMdlMapper(std::function<PVOID(PMDL)> mapper)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_mdlMapper = std::move(mapper);
}

void CSimUsbDevice::SetControlDelay(ULONG frames)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_controlDelayFrames = frames;
}

void CSimUsbDevice::SetClockOffset(LONG ppm)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_clockOffsetPpm = std::clamp<LONG>(ppm, -100000, 100000);
}

void CSimUsbDevice::Script(const ControlMatch& match, ControlReply reply, int times)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_script.push_back({match, std::move(reply), times});
}

void CSimUsbDevice::AddControlValue(UCHAR requestType, UCHAR getRequest, int setRequest, USHORT wValue, USHORT wIndex,
                                    UsbBytes value, std::vector<UsbBytes> accepted)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_values.push_back({static_cast<UCHAR>(requestType & 0x7F), getRequest, setRequest, wValue, wIndex,
                        std::move(value), std::move(accepted)});
}

void CSimUsbDevice::AddControlHandler(ControlHandler handler)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_handlers.push_back(std::move(handler));
}

UsbBytes CSimUsbDevice::ControlValue(UCHAR requestType, USHORT wValue, USHORT wIndex) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const ControlValueEntry& entry : m_values) {
        if (entry.requestType == (requestType & 0x7F) && entry.wValue == wValue && entry.wIndex == wIndex
            && entry.setRequest >= 0) {
            return entry.value;
        }
    }
    return {};
}

std::vector<ControlRecord> CSimUsbDevice::ControlLog() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_log;
}

void CSimUsbDevice::ClearControlLog()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_log.clear();
}

void CSimUsbDevice::Disconnect()
{
    std::vector<Done> done;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_connected = false;
        FailAllPending(USBD_STATUS_DEVICE_GONE, STATUS_DEVICE_NOT_CONNECTED, done);
    }
    RunDone(done);
}

bool CSimUsbDevice::IsConnected() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_connected;
}

void CSimUsbDevice::QueuePortStatus(NTSTATUS status, ULONG portStatus)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_portStatus.emplace_back(status, portStatus);
}

ULONG CSimUsbDevice::ResetPortCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_resets;
}

ULONG CSimUsbDevice::CyclePortCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_cycles;
}

void CSimUsbDevice::SetBusInterfaceAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_busInterfaceAvailable = available;
}

LONG CSimUsbDevice::BusInterfaceReferences() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_busReferences;
}

void CSimUsbDevice::SetIdleSupported(bool supported)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_idleSupported = supported;
}

bool CSimUsbDevice::IdleRequestPending() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [](const Pending& p) { return p.kind == Pending::Kind::Idle; });
}

bool CSimUsbDevice::InvokeIdleCallback()
{
    USB_IDLE_CALLBACK_INFO info{};
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = std::find_if(m_pending.begin(), m_pending.end(),
                               [](const Pending& p) { return p.kind == Pending::Kind::Idle; });
        if (it == m_pending.end()) {
            return false;
        }
        info = *static_cast<PUSB_IDLE_CALLBACK_INFO>(it->request);
    }
    info.IdleCallback(info.IdleContext);
    return true;
}

bool CSimUsbDevice::CompleteIdleRequest(NTSTATUS status)
{
    SimCompletion completion;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = std::find_if(m_pending.begin(), m_pending.end(),
                               [](const Pending& p) { return p.kind == Pending::Kind::Idle; });
        if (it == m_pending.end()) {
            return false;
        }
        completion = std::move(it->completion);
        m_pending.erase(it);
    }
    if (completion) {
        completion(status);
    }
    return true;
}

SimOutRecord CSimUsbDevice::OutRecord(UCHAR endpointAddress) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_endpoints.find(endpointAddress);
    return it == m_endpoints.end() ? SimOutRecord{} : it->second.record;
}

void CSimUsbDevice::ClearOutRecord(UCHAR endpointAddress)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Endpoint(endpointAddress).record = {};
}

void CSimUsbDevice::SetSignal(UCHAR endpointAddress, const SimSignal& signal)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Endpoint(endpointAddress).signal = signal;
}

ULONGLONG CSimUsbDevice::SignalFramesSent(UCHAR endpointAddress) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_endpoints.find(endpointAddress);
    return it == m_endpoints.end() ? 0 : it->second.framesSent;
}

void CSimUsbDevice::SetFeedbackValue(UCHAR endpointAddress, ULONG rawValue)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Endpoint(endpointAddress).feedback = rawValue;
}

void CSimUsbDevice::PushInData(UCHAR endpointAddress, UsbBytes data)
{
    std::vector<Done> done;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Endpoint(endpointAddress).inData.push_back(std::move(data));
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->kind == Pending::Kind::InData && it->pipe->address == endpointAddress) {
                TakeInData(*it, done);
                m_pending.erase(it);
                break;
            }
        }
    }
    RunDone(done);
}

void CSimUsbDevice::QueueIsoFault(UCHAR endpointAddress, const IsoPacketFault& fault)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Endpoint(endpointAddress).faults.push_back(fault);
}

void CSimUsbDevice::HaltEndpoint(UCHAR endpointAddress)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Endpoint(endpointAddress).halted = true;
}

ULONG CSimUsbDevice::PipeResetCount(UCHAR endpointAddress) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_endpoints.find(endpointAddress);
    return it == m_endpoints.end() ? 0 : it->second.resets;
}

ULONG CSimUsbDevice::PipeAbortCount(UCHAR endpointAddress) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_endpoints.find(endpointAddress);
    return it == m_endpoints.end() ? 0 : it->second.aborts;
}

int CSimUsbDevice::AlternateSetting(UCHAR interfaceNumber) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_alternateSettings.find(interfaceNumber);
    return it == m_alternateSettings.end() ? -1 : it->second;
}

ULONG CSimUsbDevice::PendingRequests() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<ULONG>(std::count_if(m_pending.begin(), m_pending.end(),
                                            [](const Pending& p) { return p.kind != Pending::Kind::Idle; }));
}

// ---- Bus interface ----

NTSTATUS CSimUsbDevice::QueryBusInterface(PVOID interfaceBuffer, USHORT size, USHORT version)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_busInterfaceAvailable || version > USB_BUSIF_USBDI_VERSION_1) {
            return STATUS_NOT_SUPPORTED;
        }
    }
    const USHORT needed =
        version == USB_BUSIF_USBDI_VERSION_0 ? sizeof(USB_BUS_INTERFACE_USBDI_V0) : sizeof(USB_BUS_INTERFACE_USBDI_V1);
    if (!interfaceBuffer || size < needed) {
        return STATUS_INVALID_PARAMETER;
    }
    USB_BUS_INTERFACE_USBDI_V1 bus = {};
    bus.Size = needed;
    bus.Version = version;
    bus.BusContext = this;
    bus.InterfaceReference = BusReference;
    bus.InterfaceDereference = BusDereference;
    bus.GetUSBDIVersion = BusGetVersion;
    bus.QueryBusTime = BusQueryTime;
    bus.SubmitIsoOutUrb = BusSubmitIsoOut;
    bus.QueryBusInformation = BusQueryInformation;
    bus.IsDeviceHighSpeed = BusIsHighSpeed;
    std::memcpy(interfaceBuffer, &bus, needed);
    BusReference(this);
    return STATUS_SUCCESS;
}

VOID CSimUsbDevice::BusReference(PVOID context)
{
    auto* device = static_cast<CSimUsbDevice*>(context);
    std::lock_guard<std::mutex> lock(device->m_lock);
    ++device->m_busReferences;
}

VOID CSimUsbDevice::BusDereference(PVOID context)
{
    auto* device = static_cast<CSimUsbDevice*>(context);
    std::lock_guard<std::mutex> lock(device->m_lock);
    --device->m_busReferences;
}

VOID CSimUsbDevice::BusGetVersion(PVOID context, PUSBD_VERSION_INFORMATION version, PULONG capabilities)
{
    (void)context;
    if (version) {
        version->USBDI_Version = 0x00000600;
        version->Supported_USB_Version = 0x0200;
    }
    if (capabilities) {
        *capabilities = 0;
    }
}

NTSTATUS CSimUsbDevice::BusQueryTime(PVOID context, PULONG frame)
{
    if (!frame) {
        return STATUS_INVALID_PARAMETER;
    }
    *frame = static_cast<CSimUsbDevice*>(context)->CurrentFrame();
    return STATUS_SUCCESS;
}

NTSTATUS CSimUsbDevice::BusSubmitIsoOut(PVOID context, PURB urb)
{
    (void)context;
    (void)urb;
    return STATUS_NOT_SUPPORTED;
}

NTSTATUS CSimUsbDevice::BusQueryInformation(PVOID context, ULONG level, PVOID buffer, PULONG bufferLength,
                                            PULONG actualLength)
{
    (void)context;
    (void)level;
    (void)buffer;
    (void)bufferLength;
    if (actualLength) {
        *actualLength = 0;
    }
    return STATUS_NOT_SUPPORTED;
}

BOOLEAN CSimUsbDevice::BusIsHighSpeed(PVOID context)
{
    return static_cast<CSimUsbDevice*>(context)->m_descriptors.highSpeed ? TRUE : FALSE;
}

}  // namespace host
