// The tool's tables: the simulated devices it can run the driver on, its commands and options, and the names
// it prints for the kernel-streaming identifiers it knows.
#pragma once

#include "driver/host/usb/SimUsbDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace k4210tool {

struct ToolDevice
{
    const char* name;  // as --device takes it
    const char* description;
    std::unique_ptr<host::CSimUsbDevice> (*create)();
    // The channels of the device's render endpoint when the driver folds wider streams onto it; 0: as the stream.
    unsigned endpointChannels = 0;
};
extern const ToolDevice kToolDevices[];
extern const size_t kToolDeviceCount;
// The first row is the default device.
const ToolDevice* FindToolDevice(const std::string& name);

// What the command line gave: the command's operands and the options.
struct ToolOptions
{
    std::string device;
    bool fast = false;
    std::string deviceOut;  // play: the OUT endpoint's recording
    unsigned seconds = 0;   // capture: how long
    std::string switches;   // play: effect settings changed on the way (EffectCommands.h)
    std::vector<std::string> operands;
};

class CToolSession;
struct ToolCommand
{
    const char* name;
    const char* usage;  // what follows the command's name
    size_t operands;    // how many operands it takes
    int (*run)(CToolSession& session, const ToolOptions& options);
};
extern const ToolCommand kToolCommands[];
extern const size_t kToolCommandCount;

// A command-line option and the field of ToolOptions it sets: a flag, a text, or a count in [1, maximum];
// text and count options take the next argument.
struct ToolOption
{
    const char* name;
    bool ToolOptions::*flag;
    std::string ToolOptions::*text;
    unsigned ToolOptions::*count;
    unsigned maximum;
    const char* help;
};
extern const ToolOption kToolOptions[];
extern const size_t kToolOptionCount;

struct GuidName
{
    const GUID* guid;
    const char* name;
};
extern const GuidName kGuidNames[];
extern const size_t kGuidNameCount;

// The commands (Commands.cpp).
int RunList(CToolSession& session, const ToolOptions& options);
int RunPlay(CToolSession& session, const ToolOptions& options);
int RunCapture(CToolSession& session, const ToolOptions& options);
int RunSet(CToolSession& session, const ToolOptions& options);  // EffectCommands.cpp

}  // namespace k4210tool
