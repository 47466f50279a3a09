// What the AudioStreaming parser needs of the HAL that runs it: the AudioControl entities, the engine classes,
// the soft controls of the generic-control layer, and the version's own reading of the class descriptors.
#pragma once

#include "driver/core/CyclicStreamEngine.h"
#include "driver/host/usb/DescriptorWalker.h"

// The AS_GENERAL fields of the current alternate setting; each version fills the fields its layout has.
struct UacStreamGeneral
{
    UCHAR TerminalLink;
    USHORT FormatTag;     // wFormatTag (1.0)
    UCHAR FormatType;     // bFormatType (2.0)
    ULONG Formats;        // bmFormats (2.0)
    UCHAR Channels;       // bNrChannels (2.0)
    ULONG ChannelConfig;  // bmChannelConfig (2.0)
};

class IUac1StreamingSite
{
public:
    // The entity with that terminal id: its kind and the id of its output control.
    virtual NTSTATUS FindTerminal(UCHAR terminalId, PULONG entityKind, PULONG controlId) = 0;
    // A new engine (one reference) for the interface; render engines for input terminals.
    virtual NTSTATUS CreateEngine(bool capture, UCHAR interfaceNumber, ULONG controlId,
                                  CCyclicStreamEngine** engine) = 0;
    // Soft mute and selector controls for a path without them, at the end of an interface.
    virtual NTSTATUS AddSoftControls(CCyclicStreamEngine* engine, ULONG pathControls) = 0;
    // After every interface: terminal type controls tell the channel controls upstream their output type.
    virtual NTSTATUS LinkTerminalTypes() = 0;

    // The bInterfaceProtocol of the AudioStreaming interfaces this version parses.
    virtual UCHAR GetStreamingProtocol() = 0;
    // The least lengths of the version's class descriptors, for the bounded walk.
    virtual CDescriptorWalker::MinimumLengthFunction GetClassMinimum() = 0;
    // Reads an AS_GENERAL descriptor (at least its minimum length) into general.
    virtual void ReadGeneral(const UCHAR* descriptor, UacStreamGeneral* general) = 0;
    // Adds the format records of one FORMAT_TYPE descriptor of the alternate setting to the engine. endpoint:
    // the setting's data endpoint, or null. STATUS_INVALID_PARAMETER for a format type that cannot be streamed.
    virtual NTSTATUS AddFormats(CCyclicStreamEngine* engine, const UCHAR* descriptor, const UacStreamGeneral& general,
                                UCHAR setting, const USB_ENDPOINT_DESCRIPTOR* endpoint) = 0;

protected:
    ~IUac1StreamingSite() = default;
};
