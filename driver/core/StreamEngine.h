// IStreamEngine: the stream engine of one endpoint as the HAL base sees it (the engine classes add the rest).
#pragma once

#include "driver/core/AudioObject.h"

inline constexpr GUID IID_IStreamEngine = {0x3D64C291, 0x9F42, 0x43E5, {0xA4, 0x68, 0x2C, 0x5D, 0xC9, 0xBB, 0x23, 0x53}};

class IStreamEngine : public IUnknown
{
public:
    // Non-zero for a capture engine.
    virtual ULONG IsCapture() = 0;
    // 0..18, the endpoint's name-prefix index.
    virtual ULONG GetEndpointType() = 0;
    virtual ULONG GetTerminalCount() = 0;
    // A borrowed pointer to the index'th object of the engine's controls.
    virtual NTSTATUS GetTerminal(ULONG index, IAudioObject** terminal) = 0;

protected:
    ~IStreamEngine() = default;
};
typedef IStreamEngine* PSTREAMENGINE;
