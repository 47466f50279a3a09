// The property descriptions of the topology's BASICSUPPORT answers.
#include "driver/filters/TopologyDescriptions.h"

#include "driver/audioclass/UacInterfaces.h"
#include "driver/filters/TopologyTables.h"

#include <cstring>

using namespace topology;

namespace topologydesc {

namespace {

// {97E99BA0-BDEA-11CF-A5D6-28DB04C10000}
const GUID kPropTypeSetGeneral = {0x97E99BA0, 0xBDEA, 0x11CF, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};

struct PropertyDescription
{
    ULONG AccessFlags;
    ULONG DescriptionSize;
    GUID TypeSet;
    ULONG TypeId;
    ULONG TypeFlags;
    ULONG MembersListCount;
    ULONG Reserved;
};
static_assert(sizeof(PropertyDescription) == 40, "description layout");

struct MembersHeader
{
    ULONG MembersFlags;
    ULONG MembersSize;
    ULONG MembersCount;
    ULONG Flags;
};
static_assert(sizeof(MembersHeader) == 16, "members header layout");

const ULONG kDescription = sizeof(PropertyDescription);
const ULONG kHeader = sizeof(MembersHeader);

// Writes as much as fits; members: membersBytes bytes, null for none.
NTSTATUS Describe(PPCPROPERTY_REQUEST request, ULONG access, ULONG type, const MembersHeader* header,
                  const void* members, ULONG membersBytes, bool pin = false)
{
    const ULONGLONG full = kDescription + (header ? kHeader + static_cast<ULONGLONG>(membersBytes) : 0);
    const ULONG room = request->Value ? request->ValueSize : 0;
    auto* out = static_cast<PUCHAR>(request->Value);
    if (room < 4) {
        request->ValueSize = pin ? 0 : static_cast<ULONG>(full);
        return STATUS_BUFFER_TOO_SMALL;
    }
    if (room < kDescription) {
        memcpy(out, &access, 4);
        request->ValueSize = 4;
        return STATUS_SUCCESS;
    }
    PropertyDescription description = {access, static_cast<ULONG>(full), pin ? GUID{} : kPropTypeSetGeneral, type, 0, 0,
                                       0};
    if (room < full) {
        memcpy(out, &description, kDescription);
        request->ValueSize = kDescription;
        return STATUS_SUCCESS;
    }
    description.MembersListCount = header ? 1 : 0;
    memcpy(out, &description, kDescription);
    if (header) {
        memcpy(out + kDescription, header, kHeader);
        memcpy(out + kDescription + kHeader, members, membersBytes);
    }
    request->ValueSize = static_cast<ULONG>(full);
    return STATUS_SUCCESS;
}

}  // namespace

NTSTATUS DescribeStepped(PPCPROPERTY_REQUEST request, ULONG type, ULONG channels, LONG step, LONG minimum, LONG maximum)
{
    const ULONGLONG bytes = 16ull * channels;
    if (kDescription + kHeader + bytes > 0xFFFFFFFFull)
        return STATUS_INVALID_PARAMETER;
    const MembersHeader header = {2, 16, channels, 2};
    const ULONG room = request->Value ? request->ValueSize : 0;
    // Only built when it is written whole.
    if (room < kDescription + kHeader + bytes)
        return Describe(request, 0x203, type, &header, nullptr, static_cast<ULONG>(bytes));
    CPoolBuffer<LONG> ranges;
    if (channels && !ranges.Allocate(PagedPool, 4ull * channels, 'OPOT'))
        return STATUS_INSUFFICIENT_RESOURCES;
    for (ULONG c = 0; c < channels; ++c) {
        ranges[4 * c] = step;
        ranges[4 * c + 1] = 0;
        ranges[4 * c + 2] = minimum;
        ranges[4 * c + 3] = maximum;
    }
    return Describe(request, 0x203, type, &header, ranges.Get(), static_cast<ULONG>(bytes));
}

NTSTATUS DescribePrivate(PPCPROPERTY_REQUEST request, ULONG type, const GUID& node)
{
    struct
    {
        ULONG size;
        GUID node;
        ULONG zero;
    } member = {24, node, 0};
    static_assert(sizeof(member) == 24, "member layout");
    const MembersHeader header = {3, 24, 1, 0};
    return Describe(request, 0x202, type, &header, &member, sizeof(member));
}

NTSTATUS DescribeVendorLevel(PPCPROPERTY_REQUEST request, LONG maximum, LONG minimum, LONG resolution)
{
    struct
    {
        ULONG size;
        GUID node;
        ULONG valueSize;
        LONG maximum, minimum, resolution;
    } member = {36, KSNODETYPE_VENDOR_LEVEL, 12, maximum, minimum, resolution};
    static_assert(sizeof(member) == 36, "member layout");
    const MembersHeader header = {3, 36, 1, 0};
    return Describe(request, 0x203, VtI4, &header, &member, sizeof(member));
}

NTSTATUS DescribeAnyValue(PPCPROPERTY_REQUEST request)
{
    const ULONG range[2] = {0, 0xFFFFFFFF};
    const MembersHeader header = {1, 8, 1, 0};
    return Describe(request, 0x202, VtUi4, &header, range, sizeof(range));
}

NTSTATUS DescribeBare(PPCPROPERTY_REQUEST request, ULONG access, ULONG type, bool pin)
{
    return Describe(request, access, type, nullptr, nullptr, 0, pin);
}

const GUID* NodeTypeOfKind(ULONG kind)
{
    switch (kind) {
    case ControlKindVendorLevel:
        return &KSNODETYPE_VENDOR_LEVEL;
    case ControlKindTerminalType:
        return &KSNODETYPE_TERMINAL_TYPE;
    case 15:
        return &KSNODETYPE_VENDOR_VALUE;
    case 17:
        return &KSNODETYPE_VENDOR_SELECT;
    case ControlKindVendorSwitch:
    case 19:
        return &KSNODETYPE_VENDOR_SWITCH;
    case 20:
        return &KSPROPSETID_VendorBlock;
    case ControlKindVendorToggle:
        return &KSNODETYPE_VENDOR_TOGGLE;
    case ControlKindVendor:
        return &KSPROPSETID_VendorControl;
    default:
        return nullptr;
    }
}

}  // namespace topologydesc
