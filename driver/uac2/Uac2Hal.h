// CUac2Hal: the streaming HAL of Audio Class 2.0 devices. It builds the entities and engines from the class
// descriptors (rates from each terminal's clock source), watches the 6-byte interrupt messages of the control
// interface (and drains its bulk IN pipe) and turns them into control-change notifications.
#pragma once

#include "driver/audioclass/UacHal.h"
#include "driver/core/CreateHal.h"

class CUac2Hal : public CUacHal
{
public:
    CUac2Hal(PUNKNOWN outer, USHORT vendorId, USHORT productId);
    ~CUac2Hal() override;

    // IUsbStreamingHal.
    NTSTATUS ParseControlDescriptors(PUCHAR descriptor, ULONG length) override;
    NTSTATUS ParseStreamingInterface(PUSB_CONFIGURATION_DESCRIPTOR configuration, PUSB_INTERFACE_DESCRIPTOR descriptor,
                                     ULONG length) override;

    // IAudioHal. The audio objects' own Start and Stop do not run for this HAL.
    NTSTATUS Start() override;
    NTSTATUS Stop() override;
    NTSTATUS BuildDevice() override;
    NTSTATUS GetDeviceInfo(ULONG isCapture, ULONG endpointType, EndpointRecord* record) override;

    // IUac1StreamingSite: the Audio Class 2.0 engines and format reader.
    NTSTATUS CreateEngine(bool capture, UCHAR interfaceNumber, ULONG controlId, CCyclicStreamEngine** engine) override;
    // Capture paths of more than the two terminals put their sum controls into bypass first.
    NTSTATUS AddSoftControls(CCyclicStreamEngine* engine, ULONG pathControls) override;
    UCHAR GetStreamingProtocol() override { return 0x20; }
    CDescriptorWalker::MinimumLengthFunction GetClassMinimum() override;
    void ReadGeneral(const UCHAR* descriptor, UacStreamGeneral* general) override;
    NTSTATUS AddFormats(CCyclicStreamEngine* engine, const UCHAR* descriptor, const UacStreamGeneral& general,
                        UCHAR setting, const USB_ENDPOINT_DESCRIPTOR* endpoint) override;

    // The device reported a change of one control of the entity (an interrupt message): endpoints for the
    // connector control of a terminal, a control-change record for any other entity's control.
    NTSTATUS NotifyControlChange(ULONG entityId, ULONG selector, ULONG channel);

protected:
    bool PickStatusPipes(const USBD_INTERFACE_INFORMATION& info) override;
    void ClearStatusPipes() override;
    void StatusLoop() override;
    // Waits "UpdateMiniportDelay" milliseconds (at most kMaxMiniportDelayMs) when the value exists.
    void BeforeReinstall() override;

private:
    static constexpr KPRIORITY kStatusThreadPriority = 16;
    static constexpr USHORT kInterruptMessageBytes = 6;
    static constexpr ULONG kBulkBytes = 512;
    static constexpr ULONG kMaxMiniportDelayMs = 5000;

    UCHAR m_interruptPipe = kNoPipe;
    UCHAR m_bulkPipe = kNoPipe;
};

// The Audio Class 2.0 factory; registers it for the family.
NTSTATUS CreateUac2Hal(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId);
void RegisterUac2Hal();

namespace uac2 {

// The least lengths of the 2.0 AudioStreaming class descriptors: AS_GENERAL 16 bytes, FORMAT_TYPE 6.
ULONG StreamingClassMinimum(const USB_COMMON_DESCRIPTOR* descriptor);

// One row of the device-information table; the first row that matches the device, direction and endpoint type
// gives the record.
struct DeviceInfoRow
{
    USHORT VendorId;  // 0: any device
    USHORT ProductId;
    int Capture;            // 1 capture, 0 render, -1 either
    ULONG TypeMask;         // bit n: endpoint type n; 0: any type
    ULONG FeatureMaskKept;  // word 0 = (feature mask & FeatureMaskKept) | Word0
    ULONG Word0;
    enum Flags
    {
        FixedFlags,         // word 6 = Word6
        HalFlags,           // word 6 = the HAL's endpoint flags
        HalFlagsOneEngine,  // word 6 = the HAL's endpoint flags when it has exactly one engine, else 0
    } FlagsFrom;
    ULONG Word6;
};
extern const DeviceInfoRow kDeviceInfoRows[];
extern const ULONG kDeviceInfoRowCount;

// The record of the first matching row; all zero when none matches.
void FillDeviceInfo(USHORT vendorId, USHORT productId, bool capture, ULONG endpointType, ULONG featureMask,
                    ULONG endpointFlags, ULONG engines, EndpointRecord* record);

}  // namespace uac2
