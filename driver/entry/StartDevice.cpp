// StartDevice: the adapter object, the topology subdevice and one named wave subdevice per stream engine.
#include "driver/core/AudioHal.h"
#include "driver/core/DeviceExtension.h"
#include "driver/core/EngineInterfaces.h"
#include "driver/core/StreamEngine.h"
#include "driver/core/UsbAudioDevice.h"
#include "driver/entry/DriverEntry.h"
#include "driver/filters/MiniportTopology.h"
#include "driver/filters/MiniportWaveCyclic.h"
#include "driver/host/PoolBuffer.h"

namespace {

NTSTATUS CheckPortClassVersion()
{
    CRef<IPort> port;
    NTSTATUS status = PcNewPort(port.Out(), CLSID_PortWaveCyclic);
    if (!NT_SUCCESS(status))
        return status;
    CRef<IPortClsVersion> version;
    if (!NT_SUCCESS(QueryFace(port.Get(), IID_IPortClsVersion, version))
        || version->GetVersion() < kMinimumPortClassVersion)
        return STATUS_UNSUCCESSFUL;
    return STATUS_SUCCESS;
}

// Names, wires and installs each stream engine's wave subdevice; *asio tells whether some endpoint serves ASIO.
NTSTATUS InstallEngines(PDEVICE_OBJECT deviceObject, PIRP irp, IAudioHal* hal, PUNKNOWN adapter, PUNKNOWN topologyPort,
                        PUNKNOWN topologyMiniport, PWSTR name, bool* asio)
{
    DriverDeviceExtension* extension = GetDriverExtension(deviceObject);
    const ULONG engines = hal->GetStreamEngineCount();
    for (ULONG i = 0; i < engines; ++i) {
        IStreamEngine* engine = nullptr;
        NTSTATUS status = hal->GetStreamEngine(i, &engine);
        if (!NT_SUCCESS(status))
            return status;
        const ULONG capture = engine->IsCapture();
        const ULONG type = engine->GetEndpointType();
        UCHAR* counters = capture ? extension->CaptureNameCounters : extension->RenderNameCounters;
        const ULONG number = counters[EndpointNameIndex(type)]++;
        FormatEndpointName(name, kEndpointNameBytes, capture, type, number);
        status = engine->SetName(name);
        if (NT_SUCCESS(status))
            status = engine->SetMiniportFactory(CreateMiniportWaveCyclic, CLSID_PortWaveCyclic);
        if (NT_SUCCESS(status))
            status = engine->SetTopology(topologyPort, topologyMiniport);
        if (NT_SUCCESS(status))
            status = engine->Install(deviceObject, irp, adapter);
        if (!NT_SUCCESS(status))
            return status;
        EndpointRecord record = {};
        hal->GetEndpointInfo(i, &record);
        if (record.Flags & EndpointRecordFlagAsio)
            *asio = true;
    }
    return STATUS_SUCCESS;
}

}  // namespace

NTSTATUS StartDevice(PDEVICE_OBJECT deviceObject, PIRP irp, PRESOURCELIST resourceList)
{
    PAGED_CODE();
    DriverDeviceExtension* extension = GetDriverExtension(deviceObject);
    if (!extension)
        return STATUS_INVALID_DEVICE_REQUEST;
    CRef<IUnknown> adapter;
    CRef<IAudioHal> hal;
    CRef<IUnknown> topologyPort;
    PUNKNOWN topologyMiniport = nullptr;
    CPoolBuffer<WCHAR> name;
    bool started = false;

    NTSTATUS status = CheckPortClassVersion();
    if (NT_SUCCESS(status))
        status = CreateUsbAudioDevice(adapter.Out());
    if (NT_SUCCESS(status))
        status = QueryFace(adapter.Get(), IID_IAudioHal, hal);
    if (NT_SUCCESS(status))
        status = hal->Init(resourceList, deviceObject, extension->LowerDeviceObject, extension->PhysicalDeviceObject);
    if (NT_SUCCESS(status))
        status = PcRegisterAdapterPowerManagement(hal.Get(), deviceObject);
    if (NT_SUCCESS(status) && !name.Allocate(PagedPool, kEndpointNameBytes / sizeof(WCHAR), kEndpointNameTag))
        status = STATUS_INSUFFICIENT_RESOURCES;
    if (NT_SUCCESS(status))
        status = InstallSubdevice(deviceObject, irp, CLSID_PortTopology, CLSID_PortTopology, CreateMiniportTopology,
                                  adapter.Get(), topologyPort.Out(), &topologyMiniport);
    bool asio = false;
    if (NT_SUCCESS(status))
        status = InstallEngines(deviceObject, irp, hal.Get(), adapter.Get(), topologyPort.Get(), topologyMiniport,
                                name.Get(), &asio);
    if (NT_SUCCESS(status)) {
        status = hal->Start();
        started = NT_SUCCESS(status);
    }
    if (NT_SUCCESS(status) && asio && NT_SUCCESS(IoSetDeviceInterfaceState(&extension->AsioInterface.Link, TRUE)))
        extension->AsioInterface.Enabled = TRUE;
    if (NT_SUCCESS(status)) {
        status = IoSetDeviceInterfaceState(&extension->EnumInterface.Link, TRUE);
        if (NT_SUCCESS(status))
            extension->EnumInterface.Enabled = TRUE;
    }
    if (NT_SUCCESS(status)) {
        extension->Adapter = hal.Detach();
    } else if (started) {
        hal->Stop();  // a failed start leaves no running HAL behind
    }
    return status;
}

NTSTATUS InstallSubdevice(PDEVICE_OBJECT deviceObject, PIRP irp, REFCLSID portClassId, REFCLSID miniportClassId,
                          PSUBDEVICEFACTORY miniportFactory, PUNKNOWN adapter, PUNKNOWN* portOut, PUNKNOWN* miniportOut)
{
    PAGED_CODE();
    CRef<IAudioHal> hal;
    NTSTATUS status = QueryFace(adapter, IID_IAudioHal, hal);
    if (!NT_SUCCESS(status))
        return status;
    CRef<IPort> port;
    status = PcNewPort(port.Out(), portClassId);
    if (!NT_SUCCESS(status))
        return status;
    if (!miniportFactory)
        return STATUS_INVALID_PARAMETER;
    CRef<IUnknown> miniport;
    status = miniportFactory(miniport.Out(), miniportClassId, nullptr, NonPagedPool);
    if (!NT_SUCCESS(status))
        return status;
    status = port->Init(deviceObject, irp, miniport.Get(), adapter, nullptr);
    if (!NT_SUCCESS(status))
        return status;
    CRef<ISubdeviceInfo> info;
    PCWSTR subdeviceName = nullptr;
    status = QueryFace(miniport.Get(), IID_ISubdeviceInfo, info);
    if (NT_SUCCESS(status))
        status = info->GetSubdeviceName(&subdeviceName);
    if (NT_SUCCESS(status))
        status = PcRegisterSubdevice(deviceObject, subdeviceName, port.Get());
    if (!NT_SUCCESS(status))
        return status;
    if (portOut)
        status = port->QueryInterface(IID_IUnknown, reinterpret_cast<PVOID*>(portOut));
    if (miniportOut)
        *miniportOut = miniport.Get();
    return status;
}
