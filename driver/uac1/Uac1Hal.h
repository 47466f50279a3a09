// CUac1Hal: the streaming HAL of Audio Class 1.0 devices. It identifies the chip, builds the entities and the
// stream engines from the class-specific descriptors, and turns the AudioControl status interrupt into
// control-change notifications.
#pragma once

#include "driver/audioclass/UacInterfaces.h"
#include "driver/core/AudioHal.h"
#include "driver/core/CreateHal.h"
#include "driver/core/UsbDevice.h"
#include "driver/uac1/Uac1Chip.h"
#include "driver/uac1/Uac1StreamingParser.h"

inline constexpr ULONG kUac1HalTag = '1CAU';  // "UAC1"

class CUac1Hal : public IUsbStreamingHal,
                 public CAudioHal,
                 public IUacHost,
                 public IUac1StreamingSite,
                 public IEndpointReinstall
{
public:
    CUac1Hal(PUNKNOWN outer, USHORT vendorId, USHORT productId);
    ~CUac1Hal() override;

    DECLARE_STD_UNKNOWN()

    // IUsbStreamingHal (and IEndpointReinstall).
    NTSTATUS ReinstallChangedEndpoints(ULONG unused) override;
    NTSTATUS GetCallbackObject(PVOID* callbackObject) override;
    PVOID GetCallbackObject() override { return m_callbackObject; }
    NTSTATUS ParseControlDescriptors(PUCHAR descriptor, ULONG length) override;
    NTSTATUS ParseStreamingInterface(PUSB_CONFIGURATION_DESCRIPTOR configuration, PUSB_INTERFACE_DESCRIPTOR descriptor,
                                     ULONG length) override;
    NTSTATUS RestoreDeviceRegisters() override { return STATUS_SUCCESS; }

    // IAudioHal.
    NTSTATUS GetEndpointInfo(ULONG endpointIndex, EndpointRecord* record) override;
    NTSTATUS Init(PRESOURCELIST resources, PDEVICE_OBJECT deviceObject, PDEVICE_OBJECT lowerDeviceObject,
                  PDEVICE_OBJECT physicalDeviceObject) override;
    NTSTATUS Start() override;
    NTSTATUS Stop() override;
    NTSTATUS BuildDevice() override;
    NTSTATUS GetDeviceInfo(ULONG isCapture, ULONG endpointType, EndpointRecord* record) override;

    // Port class calls this at PASSIVE_LEVEL; D0 restores the device and restarts the status thread.
    void PowerChangeState(POWER_STATE newState) override;

    // IUacHost.
    IAudioHal* GetAudioHal() override { return this; }
    NTSTATUS RegisterControl(IAudioObject* control) override { return AddAudioObject(control); }
    NTSTATUS AddEntity(IAudioObject* entity) override;
    NTSTATUS FindEntity(ULONG id, IAudioObject** entity) override;
    ULONG GetEntityCount() override;
    NTSTATUS GetEntity(ULONG index, IAudioObject** entity) override;
    USHORT GetVendorId() override { return m_vendorId; }
    USHORT GetProductId() override { return m_productId; }

    // IUac1StreamingSite.
    NTSTATUS FindTerminal(UCHAR terminalId, PULONG entityKind, PULONG controlId) override;
    NTSTATUS CreateEngine(bool capture, UCHAR interfaceNumber, ULONG controlId, CCyclicStreamEngine** engine) override;
    NTSTATUS AddSoftControls(CCyclicStreamEngine* engine, ULONG pathControls) override;
    NTSTATUS LinkTerminalTypes() override;

    // The device reported a change of the entity: endpoints for terminals, notifications for controls.
    NTSTATUS NotifyEntityChange(ULONG id);

    const ChipInfo& Chip() const { return m_chip; }
    bool HasStatusThread() const { return m_statusThread != nullptr; }

private:
    static constexpr UCHAR kNoStatusPipe = 255;  // m_statusPipe while the control interface has no status pipe
    // Above the default priority of system threads, so that status changes are reported without delay.
    static constexpr KPRIORITY kStatusThreadPriority = 24;
    static constexpr UCHAR kEndpointDirectionIn = 0x80;
    static constexpr USHORT kStatusPacketBytes = 2;  // bStatusType and bOriginator
    NTSTATUS QueryUsb(IUsbDevice** usb);
    NTSTATUS FindStatusPipe(IUsbDevice* usb);
    NTSTATUS StartStatusThread();
    NTSTATUS IdentifyChip(IUsbDevice* usb);
    NTSTATUS ReadRegister(IUsbDevice* usb, UCHAR request, USHORT value, PUCHAR byte);
    static void StatusThreadStart(PVOID context);
    void StatusLoop();
    NTSTATUS Reinstall(IStreamEngine* engine);
    // Registers a soft control with the HAL and the engine.
    NTSTATUS AddSoftControl(CAudioObject* control, CCyclicStreamEngine* engine);
    // A selector with one input, under the next free id.
    NTSTATUS AddSelector(CCyclicStreamEngine* engine, ULONG sourceId, ULONG* selectorId);
    // The output terminal entity whose exit is outputControlId takes sourceId as its one input.
    NTSTATUS ConnectOutputTerminal(ULONG outputControlId, ULONG sourceId);

    UCHAR m_controlInterface = 0;
    // The control interface's information (a USBD_INTERFACE_INFORMATION) while it has a status pipe.
    CPoolBuffer<UCHAR> m_interfaceInfo;
    UCHAR m_statusPipe = kNoStatusPipe;
    PKTHREAD m_statusThread = nullptr;
    KEVENT m_stopEvent;
    KEVENT m_exitEvent;
    USHORT m_vendorId;
    USHORT m_productId;
    CObjectList* m_entities = nullptr;
    ChipInfo m_chip = {};
};

// The Audio Class 1.0 factory; registers it for the family.
NTSTATUS CreateUac1Hal(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId);
void RegisterUac1Hal();
