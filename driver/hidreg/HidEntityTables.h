// The HID-register entities' tables: the register writes of each output kind, its jacks, the selector codes.
#pragma once

#include "driver/core/EngineInterfaces.h"

#include <cstddef>

struct HidJackRow
{
    ULONG channelMapping;
    ULONG colour;
    ULONG connectionType;
    ULONG geoLocation;
};

struct HidOutputKindRow
{
    ULONG kind;
    USHORT register2;  // mask 0xFFFF
    USHORT register1;  // mask 0x0002
    USHORT register0;  // mask 0x8000
    ULONG jackCount;
    HidJackRow jacks[3];
};
extern const HidOutputKindRow kHidOutputKinds[];
extern const size_t kHidOutputKindCount;
const HidOutputKindRow* FindHidOutputKind(ULONG kind);

// The device code of a selector input by the unit id it comes from; 0 for any other id.
struct HidSelectorCodeRow
{
    UCHAR sourceId;
    UCHAR code;
};
extern const HidSelectorCodeRow kHidSelectorCodes[];
extern const size_t kHidSelectorCodeCount;
