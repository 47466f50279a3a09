// CUsbAudioDevice: the adapter object that stands for the whole USB device. It reads the device and
// configuration descriptors, selects the first configuration, binds the USBDI bus interface, creates the
// streaming HAL of the device's audio class and forwards most IAudioHal operations to it; its IUsbDevice face
// carries every URB of the driver.
#pragma once

#include "driver/core/AudioHal.h"
#include "driver/core/KernelMutex.h"
#include "driver/core/UsbDevice.h"

// Pool tags: the object ("PcCr") and the device buffers ("USBd").
inline constexpr ULONG kUsbAudioDeviceTag = 'rCcP';
inline constexpr ULONG kUsbDeviceBufferTag = 'dBSU';

// A URB that has not completed after this long is cancelled (100 ns units).
inline constexpr LONGLONG kUrbTimeout = 500 * 10000;

// Longest device string stored in the registry, in characters.
inline constexpr ULONG kDeviceStringChars = 50;

// The text of a string descriptor of which received bytes arrived: bounded by both bLength and received,
// trailing blanks cut, at most capacity - 1 characters, terminated. Returns the number of characters, or -1
// for a descriptor too short to carry its header (bLength or received below 2).
LONG DeviceStringText(const UCHAR* descriptor, ULONG received, PWCHAR text, ULONG capacity);

// Walks the bus's hardware ids, a multi-string of chars characters with its terminators inside. The first id
// is cut at its first comma (the comma becomes its terminator; the walk still steps over the rest of it).
// Start with *position 0; each call returns the next id and advances *position, null at the end.
PCWSTR NextHardwareId(PWCHAR ids, ULONG chars, PULONG position);

// Creates the adapter object and passes out its IAudioHal face with one reference.
NTSTATUS CreateUsbAudioDevice(PUNKNOWN* adapter);

class CUsbAudioDevice : public IUsbDevice, public CAudioHal
{
public:
    explicit CUsbAudioDevice(PUNKNOWN outer);
    ~CUsbAudioDevice() override;

    DECLARE_STD_UNKNOWN()

    // IUsbDevice.
    PUSB_CONFIGURATION_DESCRIPTOR GetConfigurationDescriptor() override { return Configuration(); }
    USBD_CONFIGURATION_HANDLE GetConfigurationHandle() override { return m_configurationHandle; }
    UCHAR GetControlInterfaceNumber() override { return m_controlInterface; }
    NTSTATUS SetDeviceReady(BOOLEAN ready) override;
    NTSTATUS CallLowerDriver(PIRP irp) override;
    NTSTATUS SubmitUrb(PURB urb) override;
    NTSTATUS QueryBusTime(PULONG frameNumber) override;
    PIRP AllocateIrp() override;
    NTSTATUS FreeIrp(PIRP irp) override;
    BOOLEAN IsHighSpeed() override { return m_highSpeed; }
    BOOLEAN ResetPort() override;
    BOOLEAN CyclePort() override;
    PDEVICE_OBJECT GetLowerDeviceObject() override { return m_lowerDeviceObject; }
    LONG IncrementIoCount() override;
    LONG DecrementIoCount() override;
    NTSTATUS CreateHal() override;

    // IAudioHal: these go to the streaming HAL once it exists.
    NTSTATUS GetEndpointInfo(ULONG endpointIndex, EndpointRecord* record) override;
    ULONG GetStreamEngineCount() override;
    NTSTATUS GetStreamEngine(ULONG index, IStreamEngine** engine) override;
    ULONG GetAudioObjectCount() override;
    NTSTATUS GetAudioObject(ULONG index, IAudioObject** object) override;
    NTSTATUS Start() override;
    NTSTATUS Stop() override;
    NTSTATUS RegisterCallback(PCALLBACK_FUNCTION function, PVOID context, PVOID* registration) override;
    NTSTATUS UnregisterCallback(PVOID registration) override;
    // The device's own.
    NTSTATUS GetComponentId(PKSCOMPONENTID componentId) override;
    // From StartDevice at PASSIVE_LEVEL: imports the INI file, then builds the device.
    NTSTATUS Init(PRESOURCELIST resources, PDEVICE_OBJECT deviceObject, PDEVICE_OBJECT lowerDeviceObject,
                  PDEVICE_OBJECT physicalDeviceObject) override;
    // Called by CAudioHal::Init.
    NTSTATUS BuildDevice() override;
    // The HAL refreshes its own endpoints.
    NTSTATUS RefreshEndpoints() override { return STATUS_SUCCESS; }

    // IAdapterPowerManagement: port class calls it at PASSIVE_LEVEL. The HAL follows only while the device is
    // there; the 1 ms timer resolution is held in D0 only.
    void PowerChangeState(POWER_STATE newState) override;

    // The ASIO values of the device (sample-type codes, latency index, rate in Hz).
    struct AsioSettings
    {
        ULONG deviceSampleType;
        ULONG clientSampleType;
        ULONG latencyIndex;
        ULONG sampleRate;
    };
    const AsioSettings& GetAsioSettings() const { return m_asio; }
    ULONG GetInterfaceCount() const { return m_interfaceCount; }
    // Borrowed copy of the index'th interface information block of the selected configuration.
    PUSBD_INTERFACE_INFORMATION GetInterfaceInformation(ULONG index) const;

protected:
    // Creates the streaming HAL that serves this AudioControl interface, aggregated into this object (outer
    // unknown GetOuterUnknown()), and passes out its non-delegating IUnknown with one reference.
    virtual NTSTATUS NewStreamingHal(const USB_INTERFACE_DESCRIPTOR* controlInterface, PUNKNOWN* hal);

private:
    struct AsioChannelEntry
    {
        PVOID channel;
        PVOID client;
    };

    NTSTATUS ReadDescriptors();
    NTSTATUS ReadDescriptor(UCHAR type, UCHAR index, USHORT language, PVOID buffer, ULONG length, PULONG received);
    NTSTATUS SelectConfiguration();
    NTSTATUS QueryBusInterface();
    void NameDevice();
    bool ReadDeviceString(UCHAR index, ULONG bufferTag, PWCHAR text, ULONG capacity);
    NTSTATUS WriteDeviceString(PCWSTR valueName, PCWSTR text);
    NTSTATUS ReadDeviceKeyName(const CPoolBuffer<UCHAR>& info, const CPoolBuffer<WCHAR>& keyName);
    void ReadAsioSettings();
    NTSTATUS SendPortRequest(ULONG ioControlCode, PVOID argument);
    void HoldTimerResolution(bool hold);
    void FreeDeviceData();

    PUSB_CONFIGURATION_DESCRIPTOR Configuration() const
    {
        return reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(m_configuration.Get());
    }

    CPoolBuffer<UCHAR> m_configuration;  // the descriptor set; wTotalLength is what the device returned
    USBD_CONFIGURATION_HANDLE m_configurationHandle = nullptr;
    // m_interfaceCount copies, each its own block (their lengths differ), freed with the array.
    CPoolBuffer<PUSBD_INTERFACE_INFORMATION> m_interfaces;
    CRef<IUnknown> m_hal;             // the HAL's non-delegating unknown
    IAudioHal* m_halAudio = nullptr;  // borrowed faces of the HAL
    IAdapterPowerManagement* m_halPower = nullptr;
    IUsbStreamingHal* m_halStreaming = nullptr;
    USHORT m_vendorId = 0;
    USHORT m_productId = 0;
    UCHAR m_manufacturerIndex = 0;
    UCHAR m_productIndex = 0;
    ULONG m_interfaceCount = 0;
    volatile UCHAR m_deviceReady = 0;
    UCHAR m_controlInterface = 0;
    BOOLEAN m_highSpeed = FALSE;
    USB_BUS_INTERFACE_USBDI_V1 m_busInterface = {};
    CCHAR m_irpStackSize = 0;
    CKernelMutex m_deviceMutex;
    CKernelMutex m_portMutex;
    LONG volatile m_busyCount = 1;
    LONG volatile m_streamCount = 0;
    LONG volatile m_cyclePortDone = 0;
    AsioSettings m_asio = {};
    CPoolBuffer<AsioChannelEntry> m_asioChannels;  // one per stream engine
    bool m_timerResolutionHeld = false;
};
