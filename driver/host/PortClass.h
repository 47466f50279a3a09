// The port-class library's adapter-side pieces: the power-management interface, registry keys and device
// properties of an adapter's device object.
#pragma once

#include "driver/host/Io.h"
#include "driver/host/Ks.h"
#include "driver/host/Registry.h"
#include "driver/host/Unknown.h"

inline constexpr GUID IID_IAdapterPowerManagement = {
    0x793417D0, 0x35FE, 0x11D1, {0xAD, 0x08, 0x00, 0xA0, 0xC9, 0x0A, 0xB1, 0xB0}};
inline constexpr GUID IID_IRegistryKey = {0xE8DA4302, 0xF304, 0x11D0, {0x95, 0x8B, 0x00, 0xC0, 0x4F, 0xB9, 0x25, 0xD3}};

// The adapter's power callbacks; port class calls them at PASSIVE_LEVEL.
class IAdapterPowerManagement : public IUnknown
{
public:
    virtual void PowerChangeState(POWER_STATE newState) = 0;
    virtual NTSTATUS QueryPowerChangeState(POWER_STATE newStateQuery) = 0;
    virtual NTSTATUS QueryDeviceCapabilities(PDEVICE_CAPABILITIES capabilities) = 0;

protected:
    ~IAdapterPowerManagement() = default;
};
typedef IAdapterPowerManagement* PADAPTERPOWERMANAGEMENT;

// The adapter's resources; the driver passes the list on without reading it.
class IResourceList;
typedef IResourceList* PRESOURCELIST;

typedef enum
{
    GeneralRegistryKey,
    DeviceRegistryKey,
    DriverRegistryKey,
    HwProfileRegistryKey,
    DeviceInterfaceRegistryKey
} REGISTRY_KEY_TYPE;

class IRegistryKey : public IUnknown
{
public:
    virtual NTSTATUS QueryKey(KEY_INFORMATION_CLASS infoClass, PVOID information, ULONG length,
                              PULONG resultLength) = 0;
    virtual NTSTATUS EnumerateKey(ULONG index, KEY_INFORMATION_CLASS infoClass, PVOID information, ULONG length,
                                  PULONG resultLength) = 0;
    virtual NTSTATUS QueryValueKey(PUNICODE_STRING valueName, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID information,
                                   ULONG length, PULONG resultLength) = 0;
    virtual NTSTATUS EnumerateValueKey(ULONG index, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID information,
                                       ULONG length, PULONG resultLength) = 0;
    virtual NTSTATUS SetValueKey(PUNICODE_STRING valueName, ULONG type, PVOID data, ULONG dataSize) = 0;
    // Not served by the host (STATUS_NOT_IMPLEMENTED); the driver reads values one by one.
    virtual NTSTATUS QueryRegistryValues(PVOID queryTable, PVOID context) = 0;
    virtual NTSTATUS NewSubKey(IRegistryKey** subKey, PUNKNOWN outer, ACCESS_MASK access, PUNICODE_STRING subKeyName,
                               ULONG createOptions, PULONG disposition) = 0;
    virtual NTSTATUS DeleteKey() = 0;

protected:
    ~IRegistryKey() = default;
};
typedef IRegistryKey* PREGISTRYKEY;

// ---- adapter drivers

// The first bytes of an adapter device object's extension belong to port class.
#define PORT_CLASS_DEVICE_EXTENSION_SIZE (64 * sizeof(ULONG_PTR))

typedef NTSTATUS (*PCPFNSTARTDEVICE)(PDEVICE_OBJECT DeviceObject, PIRP Irp, PRESOURCELIST ResourceList);

// Makes port class the driver's dispatcher for every major function and keeps the AddDevice routine.
NTSTATUS PcInitializeAdapterDriver(PDRIVER_OBJECT driverObject, PUNICODE_STRING registryPath,
                                   PDRIVER_ADD_DEVICE addDevice);
// Creates the adapter's device object (extension of at least PORT_CLASS_DEVICE_EXTENSION_SIZE bytes, zeroed)
// and attaches it to the physical device's stack; startDevice runs when the start request comes.
NTSTATUS PcAddAdapterDevice(PDRIVER_OBJECT driverObject, PDEVICE_OBJECT physicalDeviceObject,
                            PCPFNSTARTDEVICE startDevice, ULONG maxObjects, ULONG deviceExtensionSize);
// Port class's handling of every request: PnP start, stop and removal, power through the registered adapter
// power interface, opens of registered subdevices; the rest goes down the stack.
NTSTATUS PcDispatchIrp(PDEVICE_OBJECT deviceObject, PIRP irp);
NTSTATUS PcCompleteIrp(PDEVICE_OBJECT deviceObject, PIRP irp, NTSTATUS status);
// Keeps a reference on the adapter's IAdapterPowerManagement face until the device is removed.
NTSTATUS PcRegisterAdapterPowerManagement(PUNKNOWN unknown, PVOID deviceObject);
// Names a port as a subdevice (a reference is held until removal); at most maxObjects of them.
NTSTATUS PcRegisterSubdevice(PDEVICE_OBJECT deviceObject, PCWSTR name, PUNKNOWN unknown);
NTSTATUS PcRegisterPhysicalConnection(PDEVICE_OBJECT deviceObject, PUNKNOWN fromUnknown, ULONG fromPin,
                                      PUNKNOWN toUnknown, ULONG toPin);

inline constexpr GUID IID_IUnregisterSubdevice = {
    0x16738177, 0xE199, 0x41F9, {0x9A, 0x87, 0xAB, 0xB2, 0xA5, 0x43, 0x2F, 0x21}};
inline constexpr GUID IID_IUnregisterPhysicalConnection = {
    0x6C38E231, 0x2A0D, 0x11D3, {0xA2, 0x13, 0x00, 0x90, 0x27, 0x07, 0x01, 0x1C}};

// Port faces that take back a subdevice registration and a physical connection; every port answers both.
class IUnregisterSubdevice : public IUnknown
{
public:
    // Drops the registration of unknown (a registered port) and the reference it held; the port lets its
    // miniport go. STATUS_NOT_FOUND when unknown is not registered on the device.
    virtual NTSTATUS UnregisterSubdevice(PDEVICE_OBJECT deviceObject, PUNKNOWN unknown) = 0;

protected:
    ~IUnregisterSubdevice() = default;
};
typedef IUnregisterSubdevice* PUNREGISTERSUBDEVICE;

class IUnregisterPhysicalConnection : public IUnknown
{
public:
    // Drops the connection registered with exactly these ends; STATUS_NOT_FOUND when there is none.
    virtual NTSTATUS UnregisterPhysicalConnection(PDEVICE_OBJECT deviceObject, PUNKNOWN fromUnknown, ULONG fromPin,
                                                  PUNKNOWN toUnknown, ULONG toPin) = 0;

protected:
    ~IUnregisterPhysicalConnection() = default;
};
typedef IUnregisterPhysicalConnection* PUNREGISTERPHYSICALCONNECTION;

// ---- service groups

inline constexpr GUID IID_IServiceSink = {0x22C6AC64, 0x851B, 0x11D0, {0x9A, 0x7F, 0x00, 0xAA, 0x00, 0x38, 0xAC, 0xFE}};
inline constexpr GUID IID_IServiceGroup = {
    0x22C6AC65, 0x851B, 0x11D0, {0x9A, 0x7F, 0x00, 0xAA, 0x00, 0x38, 0xAC, 0xFE}};

class IServiceSink : public IUnknown
{
public:
    // Called at DISPATCH_LEVEL from the group's DPC.
    virtual void RequestService() = 0;

protected:
    ~IServiceSink() = default;
};
typedef IServiceSink* PSERVICESINK;

// A set of sinks served together; requesting service on the group serves every member from a DPC.
class IServiceGroup : public IServiceSink
{
public:
    virtual NTSTATUS AddMember(PSERVICESINK sink) = 0;
    virtual void RemoveMember(PSERVICESINK sink) = 0;
    virtual void SupportDelayedService() = 0;
    // A negative time is relative (100 ns units), as for timers.
    virtual void RequestDelayedService(ULONGLONG delay) = 0;
    virtual void CancelDelayedService() = 0;

protected:
    ~IServiceGroup() = default;
};
typedef IServiceGroup* PSERVICEGROUP;

NTSTATUS PcNewServiceGroup(PSERVICEGROUP* serviceGroup, PUNKNOWN outer);

// ---- ports and miniports

#define PORTCLS_GUID(name, d1) \
    inline constexpr GUID name = {d1, 0x5791, 0x11D0, {0x86, 0xF9, 0x00, 0xA0, 0xC9, 0x11, 0xB5, 0x44}}
PORTCLS_GUID(IID_IMiniport, 0xB4C90A24);
PORTCLS_GUID(IID_IPort, 0xB4C90A25);
PORTCLS_GUID(IID_IPortWaveCyclic, 0xB4C90A26);
PORTCLS_GUID(IID_IMiniportWaveCyclic, 0xB4C90A27);
PORTCLS_GUID(IID_IMiniportWaveCyclicStream, 0xB4C90A28);
PORTCLS_GUID(CLSID_PortWaveCyclic, 0xB4C90A2A);
PORTCLS_GUID(IID_IPortTopology, 0xB4C90A30);
PORTCLS_GUID(IID_IMiniportTopology, 0xB4C90A31);
PORTCLS_GUID(CLSID_PortTopology, 0xB4C90A32);
#undef PORTCLS_GUID
inline constexpr GUID IID_IPortEvents = {0xA80F29C4, 0x5498, 0x11D2, {0x95, 0xD9, 0x00, 0xC0, 0x4F, 0xB9, 0x25, 0xD3}};
inline constexpr GUID IID_IPortClsVersion = {
    0x7D89A7BB, 0x869B, 0x4567, {0x8D, 0xBE, 0x1E, 0x16, 0x8C, 0xC8, 0x53, 0xDE}};
inline constexpr GUID IID_IDmaChannel = {0x22C6AC61, 0x851B, 0x11D0, {0x9A, 0x7F, 0x00, 0xAA, 0x00, 0x38, 0xAC, 0xFE}};

enum
{
    kVersionWinXP = 9,
    kVersionWinXPSP1 = 10,
    kVersionWinServer2003 = 11
};

struct _PCPROPERTY_REQUEST;
typedef NTSTATUS (*PCPFNPROPERTY_HANDLER)(struct _PCPROPERTY_REQUEST* PropertyRequest);
struct _PCEVENT_REQUEST;
typedef NTSTATUS (*PCPFNEVENT_HANDLER)(struct _PCEVENT_REQUEST* EventRequest);

#define PCPROPERTY_ITEM_FLAG_GET          KSPROPERTY_TYPE_GET
#define PCPROPERTY_ITEM_FLAG_SET          KSPROPERTY_TYPE_SET
#define PCPROPERTY_ITEM_FLAG_BASICSUPPORT KSPROPERTY_TYPE_BASICSUPPORT
#define PCEVENT_ITEM_FLAG_ENABLE          KSEVENT_TYPE_ENABLE
#define PCEVENT_VERB_ADD                  1
#define PCEVENT_VERB_REMOVE               2
#define PCFILTER_NODE                     ULONG(-1)

typedef struct
{
    const GUID* Set;
    ULONG Id;
    ULONG Flags;
    PCPFNPROPERTY_HANDLER Handler;
} PCPROPERTY_ITEM, *PPCPROPERTY_ITEM;

typedef struct
{
    const GUID* Set;
    ULONG Id;
    ULONG Flags;
    PCPFNEVENT_HANDLER Handler;
} PCEVENT_ITEM, *PPCEVENT_ITEM;

typedef struct
{
    const GUID* Set;
    ULONG Id;
    ULONG Flags;
    PVOID Handler;
} PCMETHOD_ITEM, *PPCMETHOD_ITEM;

typedef struct
{
    ULONG PropertyItemSize;
    ULONG PropertyCount;
    const PCPROPERTY_ITEM* Properties;
    ULONG MethodItemSize;
    ULONG MethodCount;
    const PCMETHOD_ITEM* Methods;
    ULONG EventItemSize;
    ULONG EventCount;
    const PCEVENT_ITEM* Events;
    ULONG Reserved;
} PCAUTOMATION_TABLE, *PPCAUTOMATION_TABLE;

typedef struct
{
    ULONG MaxGlobalInstanceCount;
    ULONG MaxFilterInstanceCount;
    ULONG MinFilterInstanceCount;
    const PCAUTOMATION_TABLE* AutomationTable;
    KSPIN_DESCRIPTOR KsPinDescriptor;
} PCPIN_DESCRIPTOR, *PPCPIN_DESCRIPTOR;

typedef struct
{
    ULONG Flags;
    const PCAUTOMATION_TABLE* AutomationTable;
    const GUID* Type;
    const GUID* Name;
} PCNODE_DESCRIPTOR, *PPCNODE_DESCRIPTOR;

typedef struct
{
    ULONG FromNode;
    ULONG FromNodePin;
    ULONG ToNode;
    ULONG ToNodePin;
} PCCONNECTION_DESCRIPTOR, *PPCCONNECTION_DESCRIPTOR;

typedef struct
{
    ULONG Version;
    const PCAUTOMATION_TABLE* AutomationTable;
    ULONG PinSize;
    ULONG PinCount;
    const PCPIN_DESCRIPTOR* Pins;
    ULONG NodeSize;
    ULONG NodeCount;
    const PCNODE_DESCRIPTOR* Nodes;
    ULONG ConnectionCount;
    const PCCONNECTION_DESCRIPTOR* Connections;
    ULONG CategoryCount;
    const GUID* Categories;
} PCFILTER_DESCRIPTOR, *PPCFILTER_DESCRIPTOR;

typedef struct _PCPROPERTY_REQUEST
{
    PUNKNOWN MajorTarget;  // the miniport
    PUNKNOWN MinorTarget;  // the stream, for a pin's property; else null
    ULONG Node;            // PCFILTER_NODE for a filter or pin property
    const PCPROPERTY_ITEM* PropertyItem;
    ULONG Verb;
    ULONG InstanceSize;
    PVOID Instance;   // what follows the property record (or the node property record) in the request
    ULONG ValueSize;  // in: the value buffer's size; out: the bytes written or needed
    PVOID Value;
    PIRP Irp;
} PCPROPERTY_REQUEST, *PPCPROPERTY_REQUEST;

typedef struct _PCEVENT_REQUEST
{
    PUNKNOWN MajorTarget;
    PUNKNOWN MinorTarget;
    ULONG Node;
    const PCEVENT_ITEM* EventItem;
    PKSEVENT_ENTRY EventEntry;
    ULONG Verb;
    PIRP Irp;
} PCEVENT_REQUEST, *PPCEVENT_REQUEST;

class IServiceGroup;
class IPortTopology;
class IPortWaveCyclic;

typedef LARGE_INTEGER PHYSICAL_ADDRESS, *PPHYSICAL_ADDRESS;
typedef struct _ADAPTER_OBJECT* PADAPTER_OBJECT;

// The buffer a wave-cyclic stream moves audio through (the driver provides its own, software one).
class IDmaChannel : public IUnknown
{
public:
    virtual NTSTATUS AllocateBuffer(ULONG bufferSize, PPHYSICAL_ADDRESS physicalAddressConstraint) = 0;
    virtual void FreeBuffer() = 0;
    virtual ULONG TransferCount() = 0;
    virtual ULONG MaximumBufferSize() = 0;
    virtual ULONG AllocatedBufferSize() = 0;
    virtual ULONG BufferSize() = 0;
    virtual void SetBufferSize(ULONG bufferSize) = 0;
    virtual PVOID SystemAddress() = 0;
    virtual PHYSICAL_ADDRESS PhysicalAddress() = 0;
    virtual PADAPTER_OBJECT GetAdapterObject() = 0;
    virtual void CopyTo(PVOID destination, PVOID source, ULONG byteCount) = 0;
    virtual void CopyFrom(PVOID destination, PVOID source, ULONG byteCount) = 0;

protected:
    ~IDmaChannel() = default;
};
typedef IDmaChannel* PDMACHANNEL;

// One stream of a wave-cyclic miniport; the port calls it at PASSIVE_LEVEL except GetPosition, which may
// come at DISPATCH_LEVEL.
class IMiniportWaveCyclicStream : public IUnknown
{
public:
    virtual NTSTATUS SetFormat(PKSDATAFORMAT dataFormat) = 0;
    virtual ULONG SetNotificationFreq(ULONG interval, PULONG framingSize) = 0;
    virtual NTSTATUS SetState(KSSTATE state) = 0;
    virtual NTSTATUS GetPosition(PULONG position) = 0;
    virtual NTSTATUS NormalizePhysicalPosition(PLONGLONG physicalPosition) = 0;
    virtual void Silence(PVOID buffer, ULONG byteCount) = 0;

protected:
    ~IMiniportWaveCyclicStream() = default;
};
typedef IMiniportWaveCyclicStream* PMINIPORTWAVECYCLICSTREAM;

class IPort : public IUnknown
{
public:
    // Initialises the miniport (its Init is called with the adapter's unknown and this port) and takes its
    // filter description.
    virtual NTSTATUS Init(PDEVICE_OBJECT deviceObject, PIRP irp, PUNKNOWN unknownMiniport, PUNKNOWN unknownAdapter,
                          PRESOURCELIST resourceList) = 0;
    virtual NTSTATUS GetDeviceProperty(DEVICE_REGISTRY_PROPERTY property, ULONG bufferLength, PVOID buffer,
                                       PULONG resultLength) = 0;
    virtual NTSTATUS NewRegistryKey(PREGISTRYKEY* key, PUNKNOWN outer, ULONG keyType, ACCESS_MASK access,
                                    POBJECT_ATTRIBUTES attributes, ULONG createOptions, PULONG disposition) = 0;

protected:
    ~IPort() = default;
};
typedef IPort* PPORT;

class IPortTopology : public IPort
{
protected:
    ~IPortTopology() = default;
};
typedef IPortTopology* PPORTTOPOLOGY;

class IPortWaveCyclic : public IPort
{
public:
    // Requests service on the group (its members run at DISPATCH_LEVEL).
    virtual void Notify(IServiceGroup* serviceGroup) = 0;

protected:
    ~IPortWaveCyclic() = default;
};
typedef IPortWaveCyclic* PPORTWAVECYCLIC;

class IPortEvents : public IUnknown
{
public:
    virtual void AddEventToEventList(PKSEVENT_ENTRY eventEntry) = 0;
    // Signals every enabled event of the set and id on that node (or pin); the host also records the call.
    virtual void GenerateEventList(GUID* set, ULONG eventId, BOOLEAN pinEvent, ULONG pinId, BOOLEAN nodeEvent,
                                   ULONG nodeId) = 0;

protected:
    ~IPortEvents() = default;
};
typedef IPortEvents* PPORTEVENTS;

class IPortClsVersion : public IUnknown
{
public:
    virtual DWORD GetVersion() = 0;

protected:
    ~IPortClsVersion() = default;
};

class IMiniport : public IUnknown
{
public:
    virtual NTSTATUS GetDescription(PPCFILTER_DESCRIPTOR* description) = 0;
    virtual NTSTATUS DataRangeIntersection(ULONG pinId, PKSDATARANGE dataRange, PKSDATARANGE matchingDataRange,
                                           ULONG outputBufferLength, PVOID resultantFormat,
                                           PULONG resultantFormatLength) = 0;

protected:
    ~IMiniport() = default;
};
typedef IMiniport* PMINIPORT;

class IMiniportTopology : public IMiniport
{
public:
    virtual NTSTATUS Init(PUNKNOWN unknownAdapter, PRESOURCELIST resourceList, PPORTTOPOLOGY port) = 0;

protected:
    ~IMiniportTopology() = default;
};

class IMiniportWaveCyclic : public IMiniport
{
public:
    virtual NTSTATUS Init(PUNKNOWN unknownAdapter, PRESOURCELIST resourceList, PPORTWAVECYCLIC port) = 0;
    virtual NTSTATUS NewStream(IMiniportWaveCyclicStream** stream, PUNKNOWN outer, POOL_TYPE poolType, ULONG pin,
                               BOOLEAN capture, PKSDATAFORMAT dataFormat, IDmaChannel** dmaChannel,
                               IServiceGroup** serviceGroup) = 0;

protected:
    ~IMiniportWaveCyclic() = default;
};

inline constexpr GUID IID_IPowerNotify = {0x3DD648B8, 0x969F, 0x11D1, {0x95, 0xA9, 0x00, 0xC0, 0x4F, 0xB9, 0x25, 0xD3}};
inline constexpr GUID IID_IDrmAudioStream = {
    0x1915C967, 0x3299, 0x48CB, {0xA3, 0xE4, 0x69, 0xFD, 0x1D, 0x1B, 0x30, 0x6E}};

// A miniport's notice of its device's power state; port class calls it at PASSIVE_LEVEL.
class IPowerNotify : public IUnknown
{
public:
    virtual void PowerChangeNotify(POWER_STATE powerState) = 0;

protected:
    ~IPowerNotify() = default;
};
typedef IPowerNotify* PPOWERNOTIFY;

typedef struct
{
    BOOL CopyProtect;
    ULONG Reserved;
    BOOL DigitalOutputDisable;
} DRMRIGHTS, *PDRMRIGHTS;
typedef const DRMRIGHTS* PCDRMRIGHTS;

// The content rights of a stream's protected content; called at PASSIVE_LEVEL.
class IDrmAudioStream : public IUnknown
{
public:
    virtual NTSTATUS SetContentId(ULONG contentId, PCDRMRIGHTS drmRights) = 0;

protected:
    ~IDrmAudioStream() = default;
};
typedef IDrmAudioStream* PDRMAUDIOSTREAM;

typedef GUID CLSID;
typedef const GUID& REFCLSID;
// The factory a driver gives for its miniports.
typedef NTSTATUS (*PCPFNMINIPORT_FACTORY)(PUNKNOWN* unknown, REFCLSID classId, PUNKNOWN outer, POOL_TYPE poolType);

typedef struct tagDRMFORWARD
{
    DWORD Flags;
    PDEVICE_OBJECT DeviceObject;
    PFILE_OBJECT FileObject;
    PVOID Context;
} DRMFORWARD, *PDRMFORWARD;
typedef const DRMFORWARD* PCDRMFORWARD;

// Hands protected content's id to the device below; the host keeps the calls for tests.
NTSTATUS PcForwardContentToDeviceObject(ULONG contentId, PVOID reserved, PCDRMFORWARD drmForward);

// A wave-cyclic or topology port; other class ids give STATUS_INVALID_PARAMETER.
NTSTATUS PcNewPort(PPORT* port, REFCLSID classId);

// GeneralRegistryKey opens attributes' key; the others open the device's key of that kind (the device object
// is the adapter's functional device object; its physical device object is found below it).
NTSTATUS PcNewRegistryKey(PREGISTRYKEY* key, PUNKNOWN outer, ULONG keyType, ACCESS_MASK access, PVOID deviceObject,
                          PVOID subDevice, POBJECT_ATTRIBUTES attributes, ULONG createOptions, PULONG disposition);
// IoGetDeviceProperty on the physical device object below the adapter's device object.
NTSTATUS PcGetDeviceProperty(PVOID deviceObject, DEVICE_REGISTRY_PROPERTY property, ULONG bufferLength,
                             PVOID propertyBuffer, PULONG resultLength);

namespace host {

struct PhysicalConnection
{
    PUNKNOWN from;
    ULONG fromPin;
    PUNKNOWN to;
    ULONG toPin;
};

// What port class keeps for an adapter device object (tests look at it).
std::vector<std::u16string> PortClassSubdevices(PDEVICE_OBJECT deviceObject);
std::vector<PhysicalConnection> PortClassConnections(PDEVICE_OBJECT deviceObject);
// From now on PcRegisterPhysicalConnection on this device fails with status (STATUS_SUCCESS ends that).
void FailPhysicalConnections(PDEVICE_OBJECT deviceObject, NTSTATUS status);
// The records behind the ports' unregister faces.
NTSTATUS UnregisterSubdevice(PDEVICE_OBJECT deviceObject, PUNKNOWN unknown);
NTSTATUS UnregisterPhysicalConnection(PDEVICE_OBJECT deviceObject, PUNKNOWN fromUnknown, ULONG fromPin,
                                      PUNKNOWN toUnknown, ULONG toPin);
DEVICE_POWER_STATE PortClassPowerState(PDEVICE_OBJECT deviceObject);

// A property request to a port's filter, as the audio stack sends one: the item is found in the filter's, the
// pin's or the node's automation table by set and id and must allow the verb (else STATUS_NOT_FOUND), then
// its handler runs with the request. instance follows the property record in the caller's request.
NTSTATUS SendPortProperty(PPORT port, ULONG node, ULONG pin, const GUID& set, ULONG id, ULONG verb, PVOID instance,
                          ULONG instanceSize, PVOID value, PULONG valueSize);

struct GeneratedEvent
{
    GUID set;
    ULONG id;
    bool pinEvent;
    ULONG pinId;
    bool nodeEvent;
    ULONG nodeId;
};
// The events a port generated so far, oldest first; clears the record.
std::vector<GeneratedEvent> TakeGeneratedEvents(PPORT port);
// Lets a port drop its miniport (port class does it when the port's subdevice goes at removal).
void ReleasePortMiniport(PUNKNOWN port);
struct ForwardedContent
{
    ULONG contentId;
    DRMFORWARD forward;
};
std::vector<ForwardedContent> TakeForwardedContent();
// What IPortClsVersion reports (kVersionWinServer2003 unless set).
void SetPortClassVersion(DWORD version);
// The miniport's filter description, once Init succeeded.
const PCFILTER_DESCRIPTOR* PortFilterDescription(PPORT port);

}  // namespace host
