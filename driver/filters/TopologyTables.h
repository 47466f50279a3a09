// The topology filter's data: the kernel-streaming identifiers it uses, the automation tables of its nodes and of
// the filter, and the tables that map a control kind to a node and a terminal's pin kind to a pin.
#pragma once

#include "driver/host/Kernel.h"
#include "driver/host/ks/KsRecords.h"

// Identifiers, in their own namespace so that they never meet another header's copies; the ones kernel streaming
// already defines are taken from it.
namespace topology {

using ::KSCATEGORY_AUDIO;
using ::KSDATAFORMAT_SPECIFIER_NONE;
using ::KSDATAFORMAT_SUBTYPE_ANALOG;
using ::KSDATAFORMAT_TYPE_AUDIO;
using ::KSPROPSETID_Audio;

// Property and event sets.
extern const GUID KSPROPSETID_Jack;
extern const GUID KSPROPSETID_PrivateAudio;
extern const GUID KSPROPSETID_NodeTypeGuid;
extern const GUID KSPROPSETID_TerminalType;
extern const GUID KSPROPSETID_VendorBlock;
extern const GUID KSPROPSETID_VendorControl;
extern const GUID KSPROPSETID_PinInfo;
extern const GUID KSEVENTSETID_AudioControlChange;

// Filter categories and the pins' data range.
extern const GUID KSCATEGORY_TOPOLOGY;
extern const GUID GUID_ENUM_PRIVATE_INTERFACE;

// Node types and names.
extern const GUID KSNODETYPE_MUTE;
extern const GUID KSNODETYPE_VOLUME;
extern const GUID KSNODETYPE_MUX;
extern const GUID KSNODETYPE_DEV_SPECIFIC;
extern const GUID KSNODETYPE_SUM;
extern const GUID KSNODETYPE_AGC;
extern const GUID KSNODETYPE_LOUDNESS;
extern const GUID KSNODETYPE_TONE;
extern const GUID KSAUDFNAME_BASS;
extern const GUID KSAUDFNAME_MIDRANGE;
extern const GUID KSAUDFNAME_TREBLE;
extern const GUID KSAUDFNAME_MICROPHONE_BOOST;
extern const GUID KSNODETYPE_VENDOR_LEVEL;
extern const GUID KSNODETYPE_TERMINAL_TYPE;
extern const GUID KSNODETYPE_VENDOR_VALUE;
extern const GUID KSNODETYPE_VENDOR_SELECT;
extern const GUID KSNODETYPE_VENDOR_SWITCH;
extern const GUID KSNODETYPE_VENDOR_TOGGLE;

// Pin categories and names.
extern const GUID KSNODETYPE_SPEAKER;
extern const GUID KSNODETYPE_HEADPHONES;
extern const GUID KSNODETYPE_SPDIF_INTERFACE;
extern const GUID KSNODETYPE_HDMI_INTERFACE;
extern const GUID KSNODETYPE_DISPLAYPORT_INTERFACE;
extern const GUID KSNODETYPE_LINE_CONNECTOR;
extern const GUID KSNODETYPE_MICROPHONE;
extern const GUID KSNODETYPE_ANALOG_CONNECTOR;
extern const GUID KSNODETYPE_CD_PLAYER;
extern const GUID KSNODETYPE_VIDEO_DISC_AUDIO;
extern const GUID KSNODETYPE_DESKTOP_MICROPHONE;
extern const GUID KSNODETYPE_TELEPHONE;
extern const GUID KSNODETYPE_HANDSET;
extern const GUID KSNODETYPE_HEADSET;
extern const GUID KSNODETYPE_SPEAKERPHONE_NO_ECHO_REDUCTION;
extern const GUID KSAUDFNAME_STEREO_MIX;
extern const GUID PINNAME_SPDIF_OUT;
extern const GUID PINNAME_SPDIF_IN;
extern const GUID PINNAME_HDMI;
extern const GUID PINNAME_DISPLAYPORT;
extern const GUID PINNAME_AUX;
extern const GUID PINNAME_STEREO_MIX;

}  // namespace topology

// The automation tables: A to K of the nodes, the filter's, and the one event item.
extern const PCAUTOMATION_TABLE g_topologyTableVolume;          // A
extern const PCAUTOMATION_TABLE g_topologyTableTone;            // B
extern const PCAUTOMATION_TABLE g_topologyTableMute;            // C
extern const PCAUTOMATION_TABLE g_topologyTableAgc;             // D
extern const PCAUTOMATION_TABLE g_topologyTableLoudness;        // E
extern const PCAUTOMATION_TABLE g_topologyTableMux;             // F
extern const PCAUTOMATION_TABLE g_topologyTableDeviceSpecific;  // G
extern const PCAUTOMATION_TABLE g_topologyTableVendor;          // H
extern const PCAUTOMATION_TABLE g_topologyTableTerminalType;    // I
extern const PCAUTOMATION_TABLE g_topologyTableVendorBlock;     // J
extern const PCAUTOMATION_TABLE g_topologyTableVendorControl;   // K
extern const PCAUTOMATION_TABLE g_topologyFilterTable;
extern const PCEVENT_ITEM g_topologyControlChangeEvent;

// The node of a control kind. A kind may have several rows; the first whose minimum source count the control
// reaches applies.
struct TopologyNodeKind
{
    ULONG kind;
    ULONG minimumSources;
    const GUID* type;
    const GUID* name;      // null: none, unless nameFromControl
    bool nameFromControl;  // the control's own GUID (IVendorControl::GetNodeGuid)
    const PCAUTOMATION_TABLE* table;
};
extern const TopologyNodeKind g_topologyNodeKinds[];
extern const ULONG g_topologyNodeKindCount;

// Where a pin's name comes from: a 16-byte setting (plain, or "<setting>_<pin index, two digits>"), else the
// fallback (null: no name).
struct TopologyPinName
{
    PCWSTR setting;  // null: the fallback is the name
    bool indexed;
    const GUID* fallback;
};
struct TopologyPinKind
{
    ULONG pinKind;
    const GUID* category;             // on system version 6.0 or later
    const GUID* categoryBeforeVista;  // before 6.0; null: category
    TopologyPinName input;            // an input terminal's pin
    TopologyPinName output;           // an output terminal's pin
    bool nameFromVista;               // no name before 6.0
};
extern const TopologyPinKind g_topologyPinKinds[];
extern const ULONG g_topologyPinKindCount;

// The categories of the topology filter.
inline constexpr ULONG kTopologyCategoryCount = 3;
extern const GUID g_topologyCategories[kTopologyCategoryCount];
// The one data range of every pin: analog audio.
extern const PKSDATARANGE g_topologyPinDataRanges[1];

// The property and event handlers of the tables (their behaviour comes later; until then they answer
// STATUS_NOT_IMPLEMENTED).
NTSTATUS TopologyLevelHandler(PPCPROPERTY_REQUEST request);
NTSTATUS TopologyBooleanHandler(PPCPROPERTY_REQUEST request);
NTSTATUS TopologyMultiplexerHandler(PPCPROPERTY_REQUEST request);
NTSTATUS TopologyNodeTypeGuidHandler(PPCPROPERTY_REQUEST request);
NTSTATUS TopologyDeviceSpecificHandler(PPCPROPERTY_REQUEST request);
NTSTATUS TopologyVersionHandler(PPCPROPERTY_REQUEST request);
NTSTATUS TopologyJackDescriptionHandler(PPCPROPERTY_REQUEST request);
NTSTATUS TopologyJackDescription2Handler(PPCPROPERTY_REQUEST request);
NTSTATUS TopologyPinInformationHandler(PPCPROPERTY_REQUEST request);
NTSTATUS TopologyControlChangeEventHandler(PPCEVENT_REQUEST request);
