// CUsbAudioDevice: the adapter object that stands for the whole USB device. It reads the device and
// configuration descriptors, selects the first configuration, binds the USBDI bus interface, creates the
// streaming HAL of the device's audio class and forwards most IAudioHal operations to it; its IUsbDevice face
// carries every URB of the driver.
#pragma once

#include "driver/core/AsioPrivate.h"
#include "driver/core/AudioHal.h"
#include "driver/core/CyclicStreamEngine.h"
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

// The idle check: first 5 s after start, then every 5000 ms.
inline constexpr LONGLONG kIdleCheckDelay = 5000LL * 10000;  // 100 ns units
inline constexpr LONG kIdleCheckPeriodMs = 5000;
// WakeDevice waits this long for each of its events.
inline constexpr LONGLONG kWakeWait = 500LL * 10000;

class CUsbAudioDevice : public IUsbDevice, public IAsioPrivateRequest, public CAudioHal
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
    // Completes a held ASIO stop as not connected, then stops the HAL.
    NTSTATUS Stop() override;
    // Wakes a device the bus suspended: cancels an idle request and waits for the return to D0.
    NTSTATUS WakeDevice() override;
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
    NTSTATUS QueryPowerChangeState(POWER_STATE) override { return STATUS_SUCCESS; }
    NTSTATUS QueryDeviceCapabilities(PDEVICE_CAPABILITIES capabilities) override;

    // IAsioPrivateRequest; every operation but Unused holds the device mutex.
    NTSTATUS Open(PFILE_OBJECT file) override;
    NTSTATUS Unused() override { return STATUS_UNSUCCESSFUL; }
    NTSTATUS Close(PFILE_OBJECT file) override;
    NTSTATUS GetDeviceName(PFILE_OBJECT file, PVOID buffer, PULONG length) override;
    NTSTATUS GetChannels(PFILE_OBJECT file, PVOID buffer, ULONG outputLength) override;
    NTSTATUS GetChannelInfo(PFILE_OBJECT file, PVOID buffer, ULONG outputLength) override;
    NTSTATUS SetNotifyEvent(PFILE_OBJECT file, PHANDLE handle) override;
    NTSTATUS ClearNotifyEvent(PFILE_OBJECT file) override;
    NTSTATUS GetOwner(PFILE_OBJECT file, PVOID buffer) override;
    NTSTATUS GetSampleRates(PFILE_OBJECT file, PVOID buffer, PULONG length) override;
    NTSTATUS GetLatencyTable(PFILE_OBJECT file, PVOID buffer, PULONG length) override;
    NTSTATUS SetBitDepth(PFILE_OBJECT file, ULONG sampleType) override;
    NTSTATUS SetLatency(PFILE_OBJECT file, ULONG index) override;
    NTSTATUS GetLatencies(PFILE_OBJECT file, PVOID buffer) override;
    NTSTATUS GetSampleRate(PFILE_OBJECT file, PVOID buffer) override;
    NTSTATUS CanSampleRate(PFILE_OBJECT file, PVOID buffer) override;
    NTSTATUS SetSampleRate(PFILE_OBJECT file, PVOID buffer) override;
    NTSTATUS GetBufferSize(PFILE_OBJECT file, PVOID buffer) override;
    NTSTATUS CreateBuffers(PFILE_OBJECT file, PVOID input, ULONG inputLength, PVOID output,
                           PULONG outputLength) override;
    NTSTATUS DisposeBuffers(PFILE_OBJECT file) override;
    NTSTATUS Start(PFILE_OBJECT file, PHANDLE handle) override;
    NTSTATUS Stop(PFILE_OBJECT file, PIRP irp) override;
    NTSTATUS CanFormatType(PFILE_OBJECT file, PVOID buffer) override;
    NTSTATUS SetFormatType(PFILE_OBJECT file, PVOID buffer) override;
    NTSTATUS GetFormatType(PFILE_OBJECT file, PVOID buffer) override;
    NTSTATUS Cleanup(PFILE_OBJECT file) override;

    // Under the device spin lock: every channel's positions, latency and tick counter start over, and event
    // becomes the owner's buffer-switch event.
    void ResetAsioChannels(PKEVENT event);
    // The engines' notices (period tick, render data wanted, capture data delivered) at up to DISPATCH_LEVEL.
    void AsioEngineCallback(const CyclicNotice* notice);
    // Whether an idle request is out (for tests).
    bool IdleRequestOut();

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

    // One handle of the ASIO interface (non-paged, "USBd").
    struct AsioClient
    {
        LIST_ENTRY links;
        PFILE_OBJECT file;
        PKEVENT notifyEvent;  // referenced
        PKEVENT switchEvent;  // referenced
        ULONG sampleType;
        ULONG latencyIndex;
        ULONG sampleRate;
        ULONG formatType;
        ULONG buffers;
    };
    // One stream engine's channel buffer. The kernel keeps its own copy of the header and writes the mapped
    // one for the client, never reading it back.
    struct AsioChannelEntry
    {
        PUCHAR record;  // whole zeroed pages: header, then the ring
        PVOID userAddress;
        PMDL mdl;
        CyclicClient* client;
        ULONG recordBytes;
        AsioChannelHeader state;
    };
    // The format the owner's buffers were made with.
    struct AsioBufferFormat
    {
        ULONG sampleType;
        ULONG formatType;
        ULONG sampleRate;
    };
    // The channel table, open to derived benchmark objects that stand in for the buffer requests.
    CPoolBuffer<AsioChannelEntry> m_asioChannels;  // one per stream engine
    ULONG m_channelCount = 0;                      // entries in use

private:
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
    // The hardware-id walk: opens the device's "Device Parameters" key (or its hardware key with a null
    // subKey) under every hardware id and calls visit with each key; the status of the last attempt.
    NTSTATUS VisitDeviceKeys(PCWSTR subKey, ACCESS_MASK access, NTSTATUS (*visit)(HANDLE key, PVOID context),
                             PVOID context);
    void ReadSelectiveSuspend();

    // ---- selective suspend
    static void IdleTimerDpc(PKDPC dpc, PVOID context, PVOID argument1, PVOID argument2);
    static void IdleWorkItem(PDEVICE_OBJECT deviceObject, PVOID context);
    static void IdleCallback(PVOID context);
    static NTSTATUS IdleRequestComplete(PDEVICE_OBJECT deviceObject, PIRP irp, PVOID context);
    static void PowerUpComplete(PDEVICE_OBJECT deviceObject, UCHAR minor, POWER_STATE state, PVOID context,
                                PIO_STATUS_BLOCK ioStatus);
    bool IsIdle() const { return m_busyCount == 1 && m_streamCount == 0; }
    void ArmIdleTimer();
    NTSTATUS SubmitIdleRequest();
    // Drops one of the idle IRP's two references; the last frees it and sets the idle-done event.
    void DropIdleReference(PIRP irp);
    void StopIdle();

    // ---- ASIO
    AsioClient* FindClient(PFILE_OBJECT file);
    // Runs body(client) under the device mutex for the file's client; none gives STATUS_INVALID_PARAMETER.
    template <class Body>
    NTSTATUS WithClient(PFILE_OBJECT file, Body&& body)
    {
        m_deviceMutex.Lock();
        AsioClient* client = FindClient(file);
        NTSTATUS status = client ? body(client) : STATUS_INVALID_PARAMETER;
        m_deviceMutex.Unlock();
        return status;
    }
    // Calls visit(index, engine) for each ASIO-capable endpoint in engine order while it returns true; a
    // failing engine lookup ends the walk with its status. *visited counts the endpoints visited.
    template <class Visit>
    NTSTATUS ForEachAsioEngine(Visit&& visit, PULONG visited = nullptr)
    {
        ULONG count = 0;
        NTSTATUS status = STATUS_SUCCESS;
        const ULONG engines = GetStreamEngineCount();
        for (ULONG i = 0; i < engines; ++i) {
            if (!IsAsioEndpoint(i))
                continue;
            IStreamEngine* engine = nullptr;
            status = GetStreamEngine(i, &engine);
            if (!NT_SUCCESS(status))
                break;
            ++count;
            if (!visit(i, engine))
                break;
        }
        if (visited)
            *visited = count;
        return status;
    }
    bool IsAsioEndpoint(ULONG index);
    // The largest channel count among the engine's formats of the format type.
    ULONG EndpointChannels(IStreamEngine* engine, ULONG formatType);
    // Every ASIO-capable endpoint passes test: STATUS_SUCCESS; one fails: STATUS_UNSUCCESSFUL; none:
    // STATUS_INVALID_PARAMETER; a failing engine lookup its status.
    NTSTATUS TestEveryEndpoint(bool (*test)(IStreamEngine* engine, ULONG a, ULONG b), ULONG a, ULONG b);
    NTSTATUS FindAsioFormat(IStreamEngine* engine, ULONG channels, const AsioBufferFormat& with,
                            PWAVEFORMATEXTENSIBLE format);
    NTSTATUS OpenEngineClients();
    void CloseEngineClients();
    NTSTATUS StartStreams();
    void StopStreams();
    void SendStreamingRequest(USHORT value);
    void ReleaseChannels();
    NTSTATUS DisposeOwnerBuffers();
    void NotifyAllClients();
    void WriteAsioSetting(PCWSTR name, ULONG value);
    void PublishHeader(AsioChannelEntry& entry);
    // Takes the held stop out (cancel-safe); null when there is none or its cancel routine owns it.
    PIRP TakePendingStop();
    static void CancelPendingStop(PDEVICE_OBJECT deviceObject, PIRP irp);
    static void AsioCallbackThunk(PVOID context, PVOID argument1, PVOID argument2);
    void FreeAsioClients();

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
    bool m_timerResolutionHeld = false;

    // ASIO: the device mutex serialises the requests with PowerChangeState; the spin lock guards the channel
    // table while the engines call back.
    KSPIN_LOCK m_deviceLock = 0;
    LIST_ENTRY m_clients;
    AsioClient* m_owner = nullptr;
    ULONG m_ownerFlag = 0;
    ULONG m_bytesPerSample = 0;
    ULONG m_bufferFrames = 0;
    AsioBufferFormat m_bufferFormat = {};
    PEPROCESS m_ownerProcess = nullptr;  // referenced while buffers exist
    UCHAR m_asioRunning = 0;
    UCHAR m_asioSuspended = 0;
    PIRP m_pendingStop = nullptr;

    // Selective suspend.
    bool m_selectiveSuspend = false;
    bool m_idleStopping = false;
    KSPIN_LOCK m_idleLock = 0;
    PVOID m_idleInfo = nullptr;
    PIRP m_idleIrp = nullptr;
    LONG volatile m_idleInProgress = 0;
    LONG volatile m_idleReferences = 0;
    KEVENT m_idleDone;
    KEVENT m_powerUp;
    KEVENT m_workItemDone;
    KTIMER m_idleTimer;
    KDPC m_idleDpc;
};
