// The one Audio Class 1.0 AudioControl parse loop, and what a device family gives it: the class each descriptor
// becomes, the pool tag of its entities, its terminal-type corrections and the terminals it requires.
#pragma once

#include "driver/audioclass/UacFamily.h"

#include <cstddef>

// Makes one entity of the family from a validated descriptor and runs its Init (tag: the family's pool tag).
typedef NTSTATUS (*Uac1EntityBuilder)(IUacHost* host, const UCHAR* descriptor, ULONG tag);

// The builder of an entity class with its own Init (the one named Init on the class).
template <class Entity>
NTSTATUS BuildUac1Entity(IUacHost* host, const UCHAR* descriptor, ULONG tag)
{
    return BuildUacEntity<Entity>(host, descriptor, tag, &Entity::Init);
}

// One choice of class: the first row whose subtype matches and whose id (bTerminalID or bUnitID, byte 3),
// idVendor and idProduct match or are 0 (any) wins. A descriptor no row takes fails the parse.
struct Uac1ClassChoice
{
    UCHAR subtype;
    UCHAR id;
    USHORT idVendor;
    USHORT idProduct;
    Uac1EntityBuilder build;
};

// A device that reports an output terminal's type wrongly (product 0 for any); the parse corrects the descriptor.
struct TerminalTypeQuirk
{
    USHORT idVendor;
    USHORT idProduct;
    UCHAR terminalId;
    USHORT reported;
    USHORT actual;
};

// A device whose two output terminals must both be present after linking.
struct RequiredTerminalsQuirk
{
    USHORT idVendor;
    USHORT idProduct;
    UCHAR terminals[2];
};

struct Uac1Family
{
    ULONG tag;
    const Uac1ClassChoice* choices;
    size_t choiceCount;
    const TerminalTypeQuirk* corrections;
    size_t correctionCount;
    const RequiredTerminalsQuirk* required;
    size_t requiredCount;
};

// Builds and links the entities of the AudioControl interface with the family's classes: buffer starts with the
// 9-byte standard interface descriptor, followed by the class-specific descriptors. A correction may rewrite a
// terminal type in the buffer.
NTSTATUS ParseUac1Family(const Uac1Family& family, IUacHost* host, PUCHAR buffer, ULONG length);

// The plain Audio Class 1.0 family.
extern const Uac1Family kUac1Family;
