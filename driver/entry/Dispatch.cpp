// The dispatch routines in front of port class: plug and play, and the opens, closes, clean-ups and device
// controls of the private ASIO interface. Everything else is port class's.
#include "driver/core/AsioPrivate.h"
#include "driver/core/AudioHal.h"
#include "driver/core/DeviceExtension.h"
#include "driver/core/StreamEngine.h"
#include "driver/entry/DriverEntry.h"
#include "driver/entry/EntryStrings.h"
#include "driver/host/Object.h"

namespace {

IAudioHal* AdapterOf(PDEVICE_OBJECT deviceObject)
{
    DriverDeviceExtension* extension = GetDriverExtension(deviceObject);
    return extension ? extension->Adapter : nullptr;
}

void DisableInterface(PrivateInterface* record)
{
    if (record->Enabled)
        IoSetDeviceInterfaceState(&record->Link, FALSE);
    record->Enabled = FALSE;
}

void FreeInterface(PrivateInterface* record)
{
    DisableInterface(record);
    if (record->Registered)
        RtlFreeUnicodeString(&record->Link);
    record->Registered = FALSE;
}

// Stops the HAL and removes each engine's miniport up to the first failure, when the adapter answers IUnknown.
void RemoveEngines(PDEVICE_OBJECT deviceObject, IAudioHal* hal, bool report)
{
    CRef<IUnknown> adapter;
    if (!NT_SUCCESS(QueryFace(hal, IID_IUnknown, adapter)))
        return;
    hal->Stop();
    const ULONG engines = hal->GetStreamEngineCount();
    for (ULONG i = 0; i < engines; ++i) {
        IStreamEngine* engine = nullptr;
        if (!NT_SUCCESS(hal->GetStreamEngine(i, &engine)) || !engine
            || !NT_SUCCESS(engine->RemoveMiniport(deviceObject, nullptr, adapter.Get()))) {
            if (report)
                DbgPrint("Remove Miniport Failed StreamEngine ulIdx = %d\n", i);
            break;
        }
    }
}

NTSTATUS RemoveDevice(PDEVICE_OBJECT deviceObject, PIRP irp)
{
    DriverDeviceExtension* extension = GetDriverExtension(deviceObject);
    if (!extension)
        return PcDispatchIrp(deviceObject, irp);
    FreeInterface(&extension->AsioInterface);
    FreeInterface(&extension->EnumInterface);
    // PcDispatchIrp deletes the device object and its extension with it.
    IAudioHal* adapter = extension->Adapter;
    PDEVICE_OBJECT lower = extension->LowerDeviceObject;
    if (adapter)
        RemoveEngines(deviceObject, adapter, true);
    NTSTATUS status = PcDispatchIrp(deviceObject, irp);
    if (NT_SUCCESS(status)) {
        if (lower)
            ObDereferenceObject(lower);
        if (adapter)
            adapter->Release();
    }
    return status;
}

NTSTATUS SurpriseRemoval(PDEVICE_OBJECT deviceObject, PIRP irp)
{
    DriverDeviceExtension* extension = GetDriverExtension(deviceObject);
    if (!extension)
        return PcDispatchIrp(deviceObject, irp);
    if (extension->Adapter)
        RemoveEngines(deviceObject, extension->Adapter, false);
    NTSTATUS status = PcDispatchIrp(deviceObject, irp);
    // The links stay registered until the remove request.
    DisableInterface(&extension->AsioInterface);
    DisableInterface(&extension->EnumInterface);
    return status;
}

// Whether the request is for the private ASIO interface (waking the device first); a request without a
// stack location, file object or adapter is not.
bool IsAsioRequest(PDEVICE_OBJECT deviceObject, PIRP irp)
{
    if (irp->CurrentLocation > irp->StackCount)
        return false;
    IAudioHal* adapter = AdapterOf(deviceObject);
    if (!adapter)
        return false;
    adapter->WakeDevice();
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    return file && RtlEqualUnicodeString(&file->FileName, &g_asioFileName, TRUE);
}

NTSTATUS Complete(PIRP irp, NTSTATUS status)
{
    irp->IoStatus.Status = status;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

// Opens and closes of the ASIO interface go to the adapter's request face; a missing face or a failed call
// completes with STATUS_UNSUCCESSFUL.
NTSTATUS OpenOrCloseAsio(PDEVICE_OBJECT deviceObject, PIRP irp, bool open)
{
    CRef<IAsioPrivateRequest> face;
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    NTSTATUS status = QueryFace(AdapterOf(deviceObject), IID_IAsioPrivateRequest, face);
    if (NT_SUCCESS(status))
        status = open ? face->Open(file) : face->Close(file);
    return Complete(irp, NT_SUCCESS(status) ? status : STATUS_UNSUCCESSFUL);
}

}  // namespace

NTSTATUS DispatchPnp(PDEVICE_OBJECT deviceObject, PIRP irp)
{
    PAGED_CODE();
    const UCHAR minor = IoGetCurrentIrpStackLocation(irp)->MinorFunction;
    IAudioHal* adapter = AdapterOf(deviceObject);
    if (minor != IRP_MN_START_DEVICE && adapter)
        adapter->WakeDevice();
    switch (minor) {
    case IRP_MN_REMOVE_DEVICE:
        return RemoveDevice(deviceObject, irp);
    case IRP_MN_SURPRISE_REMOVAL:
        return SurpriseRemoval(deviceObject, irp);
    default:
        return PcDispatchIrp(deviceObject, irp);
    }
}

NTSTATUS DispatchCreate(PDEVICE_OBJECT deviceObject, PIRP irp)
{
    PAGED_CODE();
    return IsAsioRequest(deviceObject, irp) ? OpenOrCloseAsio(deviceObject, irp, true)
                                            : PcDispatchIrp(deviceObject, irp);
}

NTSTATUS DispatchClose(PDEVICE_OBJECT deviceObject, PIRP irp)
{
    PAGED_CODE();
    return IsAsioRequest(deviceObject, irp) ? OpenOrCloseAsio(deviceObject, irp, false)
                                            : PcDispatchIrp(deviceObject, irp);
}

// The ASIO interface's clean-up: the owner's held stop and buffers go in the caller's process.
NTSTATUS DispatchCleanup(PDEVICE_OBJECT deviceObject, PIRP irp)
{
    PAGED_CODE();
    if (!IsAsioRequest(deviceObject, irp))
        return PcDispatchIrp(deviceObject, irp);
    CRef<IAsioPrivateRequest> face;
    NTSTATUS status = QueryFace(AdapterOf(deviceObject), IID_IAsioPrivateRequest, face);
    if (NT_SUCCESS(status))
        face->Cleanup(IoGetCurrentIrpStackLocation(irp)->FileObject);
    return Complete(irp, STATUS_SUCCESS);
}

NTSTATUS DispatchDeviceControl(PDEVICE_OBJECT deviceObject, PIRP irp)
{
    PAGED_CODE();
    if (!IsAsioRequest(deviceObject, irp))
        return PcDispatchIrp(deviceObject, irp);
    irp->IoStatus.Information = 0;
    CRef<IAsioPrivateRequest> face;
    if (!NT_SUCCESS(QueryFace(AdapterOf(deviceObject), IID_IAsioPrivateRequest, face)))
        return Complete(irp, STATUS_INVALID_PARAMETER);
    return DispatchAsioRequest(face.Get(), irp);
}
