// CUac1Hal: the streaming HAL of Audio Class 1.0 devices. It identifies the chip, builds the entities and the
// stream engines from the class-specific descriptors, and turns the AudioControl status interrupt into
// control-change notifications.
#pragma once

#include "driver/audioclass/UacHal.h"
#include "driver/core/CreateHal.h"
#include "driver/uac1/Uac1Chip.h"
#include "driver/uac1/Uac1StreamingParser.h"

inline constexpr ULONG kUac1HalTag = '1CAU';  // "UAC1"

class CUac1Hal : public CUacHal
{
public:
    CUac1Hal(PUNKNOWN outer, USHORT vendorId, USHORT productId);
    ~CUac1Hal() override;

    // IUsbStreamingHal.
    NTSTATUS ParseControlDescriptors(PUCHAR descriptor, ULONG length) override;
    NTSTATUS ParseStreamingInterface(PUSB_CONFIGURATION_DESCRIPTOR configuration, PUSB_INTERFACE_DESCRIPTOR descriptor,
                                     ULONG length) override;

    // IAudioHal.
    NTSTATUS Start() override;
    NTSTATUS Stop() override;
    NTSTATUS BuildDevice() override;
    NTSTATUS GetDeviceInfo(ULONG isCapture, ULONG endpointType, EndpointRecord* record) override;

    // IUac1StreamingSite: the Audio Class 1.0 engines and format reader.
    NTSTATUS CreateEngine(bool capture, UCHAR interfaceNumber, ULONG controlId, CCyclicStreamEngine** engine) override;
    UCHAR GetStreamingProtocol() override { return 0; }
    CDescriptorWalker::MinimumLengthFunction GetClassMinimum() override;
    void ReadGeneral(const UCHAR* descriptor, UacStreamGeneral* general) override;
    NTSTATUS AddFormats(CCyclicStreamEngine* engine, const UCHAR* descriptor, const UacStreamGeneral& general,
                        UCHAR setting, const USB_ENDPOINT_DESCRIPTOR* endpoint) override;

    // The device reported a change of the entity: endpoints for terminals, notifications for controls.
    NTSTATUS NotifyEntityChange(ULONG id);

    const ChipInfo& Chip() const { return m_chip; }

protected:
    bool PickStatusPipes(const USBD_INTERFACE_INFORMATION& info) override;
    void ClearStatusPipes() override { m_statusPipe = kNoStatusPipe; }
    void StatusLoop() override;

private:
    static constexpr UCHAR kNoStatusPipe = kNoPipe;  // m_statusPipe while the control interface has none
    // Above the default priority of system threads, so that status changes are reported without delay.
    static constexpr KPRIORITY kStatusThreadPriority = 24;
    static constexpr USHORT kStatusPacketBytes = 2;  // bStatusType and bOriginator
    NTSTATUS IdentifyChip(IUsbDevice* usb);
    NTSTATUS ReadRegister(IUsbDevice* usb, UCHAR request, USHORT value, PUCHAR byte);

    UCHAR m_statusPipe = kNoStatusPipe;

protected:
    ChipInfo m_chip = {};
};

// The Audio Class 1.0 factory; registers it for the family.
NTSTATUS CreateUac1Hal(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId);
void RegisterUac1Hal();
