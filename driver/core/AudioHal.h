// IAudioHal and CAudioHal: the base of every object that stands for one audio device. It owns the lists of
// the device's audio objects and stream engines, the endpoint record, the named callback object on which the
// HAL announces device events, and the port-class power face.
#pragma once

#include "driver/core/AudioObject.h"
#include "driver/core/EndpointRecord.h"
#include "driver/core/ObjectList.h"
#include "driver/core/StreamEngine.h"

class ISelector;

inline constexpr GUID IID_IAudioHal = {0x7284B608, 0x74F9, 0x4B95, {0xA5, 0xBB, 0xEC, 0x6D, 0xDD, 0x0B, 0x6F, 0x58}};

class IAudioHal : public IUnknown
{
public:
    virtual NTSTATUS GetEndpointInfo(ULONG endpointIndex, EndpointRecord* record) = 0;
    virtual NTSTATUS GetComponentId(PKSCOMPONENTID componentId) = 0;
    virtual ULONG GetStreamEngineCount() = 0;
    // A borrowed pointer; the out pointer is cleared first and never set with a failing status.
    virtual NTSTATUS GetStreamEngine(ULONG index, IStreamEngine** engine) = 0;
    virtual ULONG GetAudioObjectCount() = 0;
    virtual NTSTATUS GetAudioObject(ULONG index, IAudioObject** object) = 0;
    virtual PDEVICE_OBJECT GetDevice() = 0;
    virtual NTSTATUS Init(PRESOURCELIST resources, PDEVICE_OBJECT deviceObject, PDEVICE_OBJECT lowerDeviceObject,
                          PDEVICE_OBJECT physicalDeviceObject) = 0;
    virtual NTSTATUS Start() = 0;
    virtual NTSTATUS Stop() = 0;
    virtual NTSTATUS RegisterCallback(PCALLBACK_FUNCTION function, PVOID context, PVOID* registration) = 0;
    virtual NTSTATUS UnregisterCallback(PVOID registration) = 0;
    virtual NTSTATUS WakeDevice() = 0;
    // Fills the lists; called by Init.
    virtual NTSTATUS BuildDevice() = 0;
    virtual NTSTATUS RefreshEndpoints() = 0;
    virtual NTSTATUS GetDeviceInfo(ULONG unused1, ULONG unused2, EndpointRecord* record) = 0;

protected:
    ~IAudioHal() = default;
};
typedef IAudioHal* PAUDIOHAL;

inline constexpr ULONG AudioObjectKindSelector = 4;
inline constexpr ULONG kHalListTag = 'BLAH';

class CAudioHal : public IAudioHal, public IAdapterPowerManagement, public CUnknown
{
public:
    explicit CAudioHal(PUNKNOWN outer);
    ~CAudioHal() override;

    DECLARE_STD_UNKNOWN()

    // IAudioHal.
    NTSTATUS GetEndpointInfo(ULONG endpointIndex, EndpointRecord* record) override;
    NTSTATUS GetComponentId(PKSCOMPONENTID componentId) override;
    ULONG GetStreamEngineCount() override;
    NTSTATUS GetStreamEngine(ULONG index, IStreamEngine** engine) override;
    ULONG GetAudioObjectCount() override;
    NTSTATUS GetAudioObject(ULONG index, IAudioObject** object) override;
    PDEVICE_OBJECT GetDevice() override { return m_deviceObject; }
    // Called from StartDevice (and from the derived classes' own Init) at PASSIVE_LEVEL.
    NTSTATUS Init(PRESOURCELIST resources, PDEVICE_OBJECT deviceObject, PDEVICE_OBJECT lowerDeviceObject,
                  PDEVICE_OBJECT physicalDeviceObject) override;
    NTSTATUS Start() override;
    NTSTATUS Stop() override;
    NTSTATUS RegisterCallback(PCALLBACK_FUNCTION function, PVOID context, PVOID* registration) override;
    NTSTATUS UnregisterCallback(PVOID registration) override;
    NTSTATUS WakeDevice() override { return STATUS_SUCCESS; }
    NTSTATUS BuildDevice() override { return STATUS_NOT_IMPLEMENTED; }
    NTSTATUS RefreshEndpoints() override;
    NTSTATUS GetDeviceInfo(ULONG unused1, ULONG unused2, EndpointRecord* record) override;

    // IAdapterPowerManagement; port class calls these at PASSIVE_LEVEL.
    void PowerChangeState(POWER_STATE newState) override;
    NTSTATUS QueryPowerChangeState(POWER_STATE newStateQuery) override;
    NTSTATUS QueryDeviceCapabilities(PDEVICE_CAPABILITIES capabilities) override;

    // For the derived classes and the descriptor parsers. Each stored object holds a reference.
    NTSTATUS AddAudioObject(IAudioObject* object);
    NTSTATUS AddStreamEngine(IStreamEngine* engine);
    // The last object with that id (borrowed); the out pointer is cleared first.
    NTSTATUS FindAudioObject(ULONG id, IAudioObject** object);

protected:
    PDEVICE_OBJECT m_deviceObject = nullptr;
    PDEVICE_OBJECT m_lowerDeviceObject = nullptr;
    PDEVICE_OBJECT m_physicalDeviceObject = nullptr;
    DEVICE_POWER_STATE m_powerState = PowerDeviceUnspecified;
    PCALLBACK_OBJECT m_callbackObject = nullptr;  // referenced
    CObjectList* m_audioObjects = nullptr;
    CObjectList* m_streamEngines = nullptr;
    EndpointRecord m_endpointRecord = {};

private:
    struct LinkVisit;
    void LinkSelectorInput(ULONG position, ISelector* selector, ULONG id, const LinkVisit* upstreamOf);
    void BindVendorControls();
    NTSTATUS RestoreAll(bool stopAtFailure);
    void FreeLists();
};
