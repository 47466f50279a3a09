// The driver's frame: its entry point, the port-class AddDevice and StartDevice callbacks, the dispatch routines
// in front of the port-class dispatcher and the installation of a port/miniport pair as a subdevice.
#pragma once

#include "driver/host/PortClass.h"

// The private device interfaces: the ASIO channel and the enumeration interface.
inline constexpr GUID GUID_ASIO_PRIVATE_INTERFACE = {
    0x59181A0A, 0x944D, 0x4ABC, {0xA8, 0x8A, 0xB3, 0x9A, 0xC4, 0x3E, 0xFF, 0x29}};

// Lowest system the driver loads on (NTDDI_WINXP) and port class it starts with (the Server 2003 level).
inline constexpr ULONG kMinimumNtDdiVersion = 0x05010000;
inline constexpr DWORD kMinimumPortClassVersion = 11;
// Subdevices a device may register: the topology and one wave filter per stream engine.
inline constexpr ULONG kMaxSubdevices = 20;

// The factory a port's miniport is made by (out miniport, class id, outer unknown, pool type).
typedef NTSTATUS (*PSUBDEVICEFACTORY)(PUNKNOWN* miniport, REFCLSID classId, PUNKNOWN outer, POOL_TYPE poolType);

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driverObject, PUNICODE_STRING registryPath);
// Registers the streaming HAL factory of each device family.
void RegisterDriverClasses();
NTSTATUS AddDevice(PDRIVER_OBJECT driverObject, PDEVICE_OBJECT physicalDeviceObject);
NTSTATUS StartDevice(PDEVICE_OBJECT deviceObject, PIRP irp, PRESOURCELIST resourceList);
NTSTATUS DispatchPnp(PDEVICE_OBJECT deviceObject, PIRP irp);
NTSTATUS DispatchCreate(PDEVICE_OBJECT deviceObject, PIRP irp);
NTSTATUS DispatchClose(PDEVICE_OBJECT deviceObject, PIRP irp);
NTSTATUS DispatchCleanup(PDEVICE_OBJECT deviceObject, PIRP irp);
NTSTATUS DispatchDeviceControl(PDEVICE_OBJECT deviceObject, PIRP irp);
// portOut is optional; the miniport is passed out borrowed (the port keeps it alive).
NTSTATUS InstallSubdevice(PDEVICE_OBJECT deviceObject, PIRP irp, REFCLSID portClassId, REFCLSID miniportClassId,
                          PSUBDEVICEFACTORY miniportFactory, PUNKNOWN adapter, PUNKNOWN* portOut,
                          PUNKNOWN* miniportOut);
