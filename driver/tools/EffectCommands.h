// The tool's effect commands (the effects headset) and the switches a play applies.
#pragma once

#include "driver/host/ks/AudioEngineClient.h"
#include "driver/tools/ToolTables.h"

#include <string>
#include <vector>

namespace k4210tool {

// "setting:value@seconds", several separated by commas: surround|headphone on|off, room 0..2, variant 0|1;
// seconds of the input as played.
struct EffectSwitch
{
    const char* setting;
    ULONG value;
    double seconds;
};
bool ParseSwitches(const std::string& text, std::vector<EffectSwitch>* switches, std::string* error);
// Sets the value on the topology filter's node of the setting.
NTSTATUS ApplySwitch(host::CAudioEngineClient& client, const EffectSwitch& change);

}  // namespace k4210tool
