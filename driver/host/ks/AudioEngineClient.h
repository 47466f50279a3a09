// The audio engine's side of kernel streaming: opens a device's filters and pins and sends them property,
// event and stream requests, each an IRP to the top of the device's stack so the driver's dispatch sees it.
#pragma once

#include "driver/host/ks/KsRecords.h"

#include <string>
#include <vector>

namespace host {

class CAudioEngineClient
{
public:
    // Requests go to the top of the physical device object's stack.
    explicit CAudioEngineClient(PDEVICE_OBJECT physicalDeviceObject);
    // Closes every file object still open (pins first).
    ~CAudioEngineClient();
    CAudioEngineClient(const CAudioEngineClient&) = delete;
    CAudioEngineClient& operator=(const CAudioEngineClient&) = delete;

    // The subdevices port class registered on the device, by name.
    std::vector<std::u16string> Filters() const;
    NTSTATUS OpenFilter(const std::u16string& name, PFILE_OBJECT* filter);
    // A pin instance of pinId with the format (KSDATAFORMAT and what follows, FormatSize bytes).
    NTSTATUS OpenPin(PFILE_OBJECT filter, ULONG pinId, const KSDATAFORMAT* format, PFILE_OBJECT* pin);
    // The open as sent: the file name's bytes after the filter as they are (sizes unchecked).
    NTSTATUS OpenPinRaw(PFILE_OBJECT filter, const void* connectAndFormat, ULONG size, PFILE_OBJECT* pin);
    NTSTATUS Close(PFILE_OBJECT file);

    // IOCTL_KS_PROPERTY with the request record (KSPROPERTY, KSP_PIN, KSNODEPROPERTY … and what follows) and
    // the value buffer; returned gets the bytes written or needed.
    NTSTATUS Property(PFILE_OBJECT file, const void* request, ULONG requestSize, void* value, ULONG valueSize,
                      ULONG* returned = nullptr);
    // A property of the filter or pin (KSPROPERTY), of a pin of a filter (KSP_PIN) or of a node (KSNODEPROPERTY).
    NTSTATUS Get(PFILE_OBJECT file, const GUID& set, ULONG id, void* value, ULONG valueSize, ULONG* returned = nullptr);
    NTSTATUS Set(PFILE_OBJECT file, const GUID& set, ULONG id, const void* value, ULONG valueSize);
    NTSTATUS GetPin(PFILE_OBJECT filter, ULONG pinId, const GUID& set, ULONG id, void* value, ULONG valueSize,
                    ULONG* returned = nullptr);
    NTSTATUS GetNode(PFILE_OBJECT file, ULONG nodeId, const GUID& set, ULONG id, void* value, ULONG valueSize,
                     ULONG* returned = nullptr);
    NTSTATUS SetNode(PFILE_OBJECT file, ULONG nodeId, const GUID& set, ULONG id, const void* value, ULONG valueSize);
    // A variable-size answer (a list, a range set): asks for the size first.
    NTSTATUS GetVariable(PFILE_OBJECT file, const void* request, ULONG requestSize, std::vector<UCHAR>* value);
    // The format the pin makes of the client's ranges (KSPROPERTY_PIN_DATAINTERSECTION).
    NTSTATUS Intersect(PFILE_OBJECT filter, ULONG pinId, const std::vector<const KSDATARANGE*>& ranges,
                       std::vector<UCHAR>* format);

    NTSTATUS SetState(PFILE_OBJECT pin, KSSTATE state);
    NTSTATUS GetState(PFILE_OBJECT pin, KSSTATE* state);
    NTSTATUS GetPosition(PFILE_OBJECT pin, KSAUDIO_POSITION* position);

    // A stream request in flight: the header and the IRP live until it completes.
    class CStreamRequest
    {
    public:
        CStreamRequest() = default;
        ~CStreamRequest();
        CStreamRequest(const CStreamRequest&) = delete;
        CStreamRequest& operator=(const CStreamRequest&) = delete;
        bool Done() const;
        // Waits at most timeoutMs of host time; STATUS_TIMEOUT while it is still pending.
        NTSTATUS Wait(LONGLONG timeoutMs);
        NTSTATUS Status() const { return m_status.Status; }
        // Capture: the bytes the device filled in.
        ULONG DataUsed() const { return m_header.DataUsed; }
        // IoCancelIrp on the request still pending; whether a cancel routine took it.
        bool Cancel();

    private:
        friend class CAudioEngineClient;
        void FreeIrp();
        KSSTREAM_HEADER m_header = {};
        PIRP m_irp = nullptr;  // kept after completion, freed on reuse or destruction
        KEVENT m_done;
        IO_STATUS_BLOCK m_status = {};
        bool m_sent = false;
    };
    // IOCTL_KS_WRITE_STREAM / _READ_STREAM with one buffer; request stays pending until the pin is done with it.
    NTSTATUS Write(PFILE_OBJECT pin, const void* data, ULONG size, CStreamRequest* request);
    NTSTATUS Read(PFILE_OBJECT pin, void* data, ULONG size, CStreamRequest* request);

    // IOCTL_KS_ENABLE_EVENT of the filter or pin (node ULONG(-1)) or of a node; data names the event handle and
    // stays the caller's until the disable.
    NTSTATUS EnableEvent(PFILE_OBJECT file, const GUID& set, ULONG id, ULONG nodeId, PKSEVENTDATA data);
    NTSTATUS DisableEvent(PFILE_OBJECT file, PKSEVENTDATA data);

    // Any I/O control on the file object (METHOD_NEITHER): the input record and the output buffer.
    NTSTATUS IoControl(PFILE_OBJECT file, ULONG code, const void* input, ULONG inputSize, void* output,
                       ULONG outputSize, ULONG_PTR* information = nullptr);

private:
    NTSTATUS Create(PFILE_OBJECT file);
    NTSTATUS Stream(PFILE_OBJECT pin, ULONG code, void* data, ULONG size, ULONG used, CStreamRequest* request);
    PDEVICE_OBJECT Top() const;

    PDEVICE_OBJECT m_pdo;
    std::vector<PFILE_OBJECT> m_open;
};

}  // namespace host
