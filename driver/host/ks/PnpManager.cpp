// The plug-and-play manager for one driver and one device.
#include "driver/host/ks/PnpManager.h"

namespace host {

CPnpManager::CPnpManager(PDRIVER_INITIALIZE driverEntry, PCWSTR serviceName) : m_entry(driverEntry)
{
    m_driver = CreateDriverObject(serviceName);
}

CPnpManager::~CPnpManager()
{
    if (m_added)
        Remove();
    Unload();
}

NTSTATUS CPnpManager::Load()
{
    if (!m_driver || !m_entry)
        return STATUS_INVALID_PARAMETER;
    NTSTATUS status = m_entry(m_driver, DriverRegistryPath(m_driver));
    m_loaded = NT_SUCCESS(status);
    return status;
}

NTSTATUS CPnpManager::AddDevice(PDEVICE_OBJECT physicalDeviceObject)
{
    if (!m_loaded || !physicalDeviceObject || m_added)
        return STATUS_INVALID_DEVICE_STATE;
    PDRIVER_ADD_DEVICE addDevice = m_driver->DriverExtension->AddDevice;
    if (!addDevice)
        return STATUS_INVALID_DEVICE_REQUEST;
    m_pdo = physicalDeviceObject;
    NTSTATUS status = addDevice(m_driver, physicalDeviceObject);
    m_added = NT_SUCCESS(status);
    return status;
}

PDEVICE_OBJECT CPnpManager::Top() const
{
    return m_pdo ? IoGetAttachedDevice(m_pdo) : nullptr;
}

NTSTATUS CPnpManager::SendPnp(UCHAR minorFunction)
{
    if (!m_added)
        return STATUS_INVALID_DEVICE_STATE;
    return SendIrpAndWait(m_pdo, [minorFunction](PIO_STACK_LOCATION stack) {
        stack->MajorFunction = IRP_MJ_PNP;
        stack->MinorFunction = minorFunction;
    });
}

NTSTATUS CPnpManager::Start()
{
    return SendPnp(IRP_MN_START_DEVICE);
}

NTSTATUS CPnpManager::SurpriseRemove()
{
    return SendPnp(IRP_MN_SURPRISE_REMOVAL);
}

NTSTATUS CPnpManager::Remove()
{
    NTSTATUS status = SendPnp(IRP_MN_REMOVE_DEVICE);
    m_added = false;
    return status;
}

void CPnpManager::Unload()
{
    if (!m_driver)
        return;
    if (m_loaded && m_driver->DriverUnload)
        m_driver->DriverUnload(m_driver);
    m_loaded = false;
    DeleteDriverObject(m_driver);
    m_driver = nullptr;
}

}  // namespace host
