// The driver's entry point, AddDevice and the family registrations.
#include "driver/entry/DriverEntry.h"

#include "driver/core/DeviceExtension.h"
#include "driver/effects/DspFeatureUnit.h"
#include "driver/entry/EntryStrings.h"
#include "driver/filters/MiniportWaveCyclic.h"
#include "driver/hidreg/Uac1HidHal.h"
#include "driver/host/Object.h"
#include "driver/uac1/Uac1Hal.h"
#include "driver/uac2/Uac2Hal.h"
#include "driver/variants/Uac1HalVariant.h"

UNICODE_STRING g_asioReference;
UNICODE_STRING g_enumReference;
UNICODE_STRING g_asioFileName;
UNICODE_STRING g_enumFileName;

namespace {

typedef BOOLEAN (*PFN_IS_NT_DDI_VERSION_AVAILABLE)(ULONG version);

bool SystemIsSupported()
{
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, L"RtlIsNtDdiVersionAvailable");
    auto isAvailable = reinterpret_cast<PFN_IS_NT_DDI_VERSION_AVAILABLE>(MmGetSystemRoutineAddress(&name));
    if (isAvailable)
        return isAvailable(kMinimumNtDdiVersion) != FALSE;
    ULONG major = 0;
    ULONG minor = 0;
    PsGetVersion(&major, &minor, nullptr, nullptr);
    return ((major << 8 | minor) << 16) >= kMinimumNtDdiVersion;
}

void RegisterInterface(PDEVICE_OBJECT physicalDeviceObject, const GUID& interfaceClass, PUNICODE_STRING reference,
                       PrivateInterface* record, NTSTATUS* status)
{
    *status = IoRegisterDeviceInterface(physicalDeviceObject, &interfaceClass, reference, &record->Link);
    if (NT_SUCCESS(*status))
        record->Registered = TRUE;
}

}  // namespace

void RegisterDriverClasses()
{
    RegisterUac1Hal();
    RegisterHidRegHal();
    RegisterVariantHals();
    RegisterEffectsClasses();
    RegisterUac2Hal();
}

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driverObject, PUNICODE_STRING registryPath)
{
    PAGED_CODE();
    if (!SystemIsSupported())
        return STATUS_UNSUCCESSFUL;
    RegisterDriverClasses();
    NTSTATUS status = PcInitializeAdapterDriver(driverObject, registryPath, AddDevice);
    if (NT_SUCCESS(status)) {
        driverObject->MajorFunction[IRP_MJ_PNP] = DispatchPnp;
        driverObject->MajorFunction[IRP_MJ_CREATE] = DispatchCreate;
        driverObject->MajorFunction[IRP_MJ_CLOSE] = DispatchClose;
        driverObject->MajorFunction[IRP_MJ_CLEANUP] = DispatchCleanup;
        driverObject->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchDeviceControl;
    }
    RtlInitUnicodeString(&g_asioReference, kAsioReference);
    RtlInitUnicodeString(&g_enumReference, kEnumReference);
    RtlInitUnicodeString(&g_asioFileName, kAsioFileName);
    RtlInitUnicodeString(&g_enumFileName, kEnumFileName);
    return status;
}

NTSTATUS AddDevice(PDRIVER_OBJECT driverObject, PDEVICE_OBJECT physicalDeviceObject)
{
    PAGED_CODE();
    PDEVICE_OBJECT lower = IoGetAttachedDeviceReference(physicalDeviceObject);
    NTSTATUS status =
        PcAddAdapterDevice(driverObject, physicalDeviceObject, StartDevice, kMaxSubdevices, DriverExtensionSize());
    if (!NT_SUCCESS(status)) {
        ObDereferenceObject(lower);
        return status;
    }
    PDEVICE_OBJECT device = IoGetAttachedDeviceReference(physicalDeviceObject);
    InitializeDriverExtension(device);
    DriverDeviceExtension* extension = GetDriverExtension(device);
    extension->FunctionalDeviceObject = device;
    extension->LowerDeviceObject = lower;
    extension->PhysicalDeviceObject = physicalDeviceObject;
    ObDereferenceObject(device);

    NTSTATUS ignored;
    RegisterInterface(physicalDeviceObject, GUID_ENUM_PRIVATE_INTERFACE, &g_enumReference, &extension->EnumInterface,
                      &ignored);
    RegisterInterface(physicalDeviceObject, GUID_ASIO_PRIVATE_INTERFACE, &g_asioReference, &extension->AsioInterface,
                      &status);
    if (!NT_SUCCESS(status)) {
        // The device never joins the stack: detach it and give back what AddDevice took.
        if (extension->EnumInterface.Registered)
            RtlFreeUnicodeString(&extension->EnumInterface.Link);
        IoDetachDevice(lower);
        IoDeleteDevice(device);
        ObDereferenceObject(lower);
    }
    return status;
}
