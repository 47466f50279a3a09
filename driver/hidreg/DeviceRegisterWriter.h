// IDeviceRegisterWriter: what the HID-register engines need of their HAL, a masked write of one device register.
#pragma once

#include "driver/host/Kernel.h"

class IDeviceRegisterWriter
{
public:
    // Writes the bits of value selected by mask into register index; the other bits keep their value.
    virtual NTSTATUS WriteDeviceRegister(ULONG index, ULONG value, ULONG mask) = 0;

protected:
    ~IDeviceRegisterWriter() = default;
};
