// The streaming HAL's face for the output-type control and the device object: re-install the endpoints of a
// terminal whose output type changed, and the callback object that control changes are announced to.
#pragma once

#include "driver/host/Kernel.h"

inline constexpr GUID IID_IEndpointReinstall = {
    0x7C41E5A2, 0x1D93, 0x4B6F, {0xA8, 0x2E, 0x55, 0x0C, 0x9B, 0x17, 0xD4, 0x63}};

class IEndpointReinstall : public IUnknown
{
public:
    virtual NTSTATUS ReinstallChangedEndpoints(ULONG terminalId) = 0;
    virtual PVOID GetCallbackObject() = 0;

protected:
    ~IEndpointReinstall() = default;
};
