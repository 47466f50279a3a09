// The kernel-streaming data the port answers from: the Pin and Topology items it serves itself as basic
// support describes them, and the names every system gives the well-known name GUIDs (its media categories).
#pragma once

#include "driver/host/ks/KsRecords.h"

#include <cstddef>

namespace host::ks {

struct KsPortItem
{
    ULONG id;
    ULONG valueType;  // VT_* of the value; VT_ILLEGAL for a record or a list
};
extern const KsPortItem kPinSetItems[];
extern const size_t kPinSetItemCount;
extern const KsPortItem kTopologySetItems[];
extern const size_t kTopologySetItemCount;

struct KsSystemName
{
    GUID guid;
    const char16_t* name;
};
extern const KsSystemName kSystemNames[];
extern const size_t kSystemNameCount;

}  // namespace host::ks
