// The BASICSUPPORT answers of the topology properties: a property description, optionally a members header and
// its members, cut down to what the caller's buffer holds (the description alone, then its access flags alone,
// then only the size it needs).
#pragma once

#include "driver/host/Kernel.h"
#include "driver/host/PortClass.h"

namespace topologydesc {

inline constexpr ULONG VtI4 = 3;
inline constexpr ULONG VtBool = 11;
inline constexpr ULONG VtUi4 = 19;

// Stepped ranges over channels (levels and on/off values), each {step, 0, minimum, maximum}; access 0x203.
NTSTATUS DescribeStepped(PPCPROPERTY_REQUEST request, ULONG type, ULONG channels, LONG step, LONG minimum,
                         LONG maximum);
// The 80-byte value description of the vendor nodes: one member naming the node's GUID; access 0x202.
NTSTATUS DescribePrivate(PPCPROPERTY_REQUEST request, ULONG type, const GUID& node);
// The 92-byte description of a vendor level: {36, the vendor-level GUID, 12, maximum, minimum, resolution}.
NTSTATUS DescribeVendorLevel(PPCPROPERTY_REQUEST request, LONG maximum, LONG minimum, LONG resolution);
// The 64-byte description of a device-specific node without a face: the range 0 to 0xFFFFFFFF; access 0x202.
NTSTATUS DescribeAnyValue(PPCPROPERTY_REQUEST request);
// A 40-byte description without members; below 4 bytes of room the needed size is 40, or 0 for a pin.
NTSTATUS DescribeBare(PPCPROPERTY_REQUEST request, ULONG access, ULONG type, bool pin = false);

// The node GUID of a control kind (NodeTypeGuid and the private description); null for other kinds.
const GUID* NodeTypeOfKind(ULONG kind);

}  // namespace topologydesc
