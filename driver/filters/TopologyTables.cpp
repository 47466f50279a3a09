// The topology filter's data: identifiers, automation tables, the node-kind and pin-kind tables.
#include "driver/filters/TopologyTables.h"

#include "driver/audioclass/UacInterfaces.h"

// clang-format off
namespace topology {

#define TOPOLOGY_GUID(name, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
    const GUID name = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}}

TOPOLOGY_GUID(KSPROPSETID_Jack,            0x4509F757, 0x2D46, 0x4637, 0x8E, 0x62, 0xCE, 0x7D, 0xB9, 0x44, 0xF5, 0x7B);
TOPOLOGY_GUID(KSPROPSETID_PrivateAudio,    0x1B4400F0, 0x9627, 0x4EE7, 0xA5, 0x93, 0xB3, 0x7C, 0x03, 0x4E, 0xF0, 0xDE);
TOPOLOGY_GUID(KSPROPSETID_NodeTypeGuid,    0x00A34C4A, 0x26E6, 0x4095, 0x98, 0xE9, 0x77, 0xFA, 0xE2, 0xF1, 0x1F, 0xB6);
TOPOLOGY_GUID(KSPROPSETID_TerminalType,    0xED76304D, 0xB322, 0x4ECB, 0x9B, 0x9E, 0x8E, 0x13, 0xC1, 0x46, 0x5F, 0x04);
TOPOLOGY_GUID(KSPROPSETID_VendorBlock,     0x561BABB8, 0xE02F, 0x4500, 0x9B, 0xEF, 0xE0, 0xBE, 0x8B, 0x7C, 0x46, 0x30);
TOPOLOGY_GUID(KSPROPSETID_VendorControl,   0x369C31B9, 0x34E6, 0x4640, 0x99, 0xB6, 0xAD, 0xD1, 0x6C, 0xF1, 0x19, 0x94);
TOPOLOGY_GUID(KSPROPSETID_PinInfo,         0xA210D309, 0x0822, 0x456B, 0xBD, 0x3C, 0x21, 0x96, 0x56, 0x7C, 0xAD, 0xA7);
TOPOLOGY_GUID(KSEVENTSETID_AudioControlChange, 0xE85E9698, 0xFA2F, 0x11D1, 0x95, 0xBD, 0x00, 0xC0, 0x4F, 0xB9, 0x25, 0xD3);

TOPOLOGY_GUID(KSCATEGORY_TOPOLOGY,         0xDDA54A40, 0x1E4C, 0x11D1, 0xA0, 0x50, 0x40, 0x57, 0x05, 0xC1, 0x00, 0x00);
TOPOLOGY_GUID(GUID_ENUM_PRIVATE_INTERFACE, 0x1445E567, 0x482F, 0x44AF, 0x9C, 0x3D, 0xA6, 0x12, 0x94, 0x24, 0x21, 0xA4);

TOPOLOGY_GUID(KSNODETYPE_MUTE,             0x02B223C0, 0xC557, 0x11D0, 0x8A, 0x2B, 0x00, 0xA0, 0xC9, 0x25, 0x5A, 0xC1);
TOPOLOGY_GUID(KSNODETYPE_VOLUME,           0x3A5ACC00, 0xC557, 0x11D0, 0x8A, 0x2B, 0x00, 0xA0, 0xC9, 0x25, 0x5A, 0xC1);
TOPOLOGY_GUID(KSNODETYPE_MUX,              0x2CEAF780, 0xC556, 0x11D0, 0x8A, 0x2B, 0x00, 0xA0, 0xC9, 0x25, 0x5A, 0xC1);
TOPOLOGY_GUID(KSNODETYPE_DEV_SPECIFIC,     0x941C7AC0, 0xC559, 0x11D0, 0x8A, 0x2B, 0x00, 0xA0, 0xC9, 0x25, 0x5A, 0xC1);
TOPOLOGY_GUID(KSNODETYPE_SUM,              0xDA441A60, 0xC556, 0x11D0, 0x8A, 0x2B, 0x00, 0xA0, 0xC9, 0x25, 0x5A, 0xC1);
TOPOLOGY_GUID(KSNODETYPE_AGC,              0xE88C9BA0, 0xC557, 0x11D0, 0x8A, 0x2B, 0x00, 0xA0, 0xC9, 0x25, 0x5A, 0xC1);
TOPOLOGY_GUID(KSNODETYPE_LOUDNESS,         0x41887440, 0xC558, 0x11D0, 0x8A, 0x2B, 0x00, 0xA0, 0xC9, 0x25, 0x5A, 0xC1);
TOPOLOGY_GUID(KSNODETYPE_TONE,             0x7607E580, 0xC557, 0x11D0, 0x8A, 0x2B, 0x00, 0xA0, 0xC9, 0x25, 0x5A, 0xC1);
TOPOLOGY_GUID(KSAUDFNAME_BASS,             0x185FEDE0, 0x9905, 0x11D1, 0x95, 0xA9, 0x00, 0xC0, 0x4F, 0xB9, 0x25, 0xD3);
TOPOLOGY_GUID(KSAUDFNAME_MIDRANGE,         0xA2CBE478, 0xAE84, 0x49A1, 0x8B, 0x72, 0x4A, 0xD0, 0x9B, 0x78, 0xED, 0x34);
TOPOLOGY_GUID(KSAUDFNAME_TREBLE,           0x185FEDE1, 0x9905, 0x11D1, 0x95, 0xA9, 0x00, 0xC0, 0x4F, 0xB9, 0x25, 0xD3);
TOPOLOGY_GUID(KSAUDFNAME_MICROPHONE_BOOST, 0x2BC31D6A, 0x96E3, 0x11D2, 0xAC, 0x4C, 0x00, 0xC0, 0x4F, 0x8E, 0xFB, 0x68);
TOPOLOGY_GUID(KSNODETYPE_VENDOR_LEVEL,     0xBAE3AD68, 0x0CB6, 0x4A9A, 0x94, 0xB5, 0x0B, 0xB6, 0x28, 0xC4, 0x1D, 0x7A);
TOPOLOGY_GUID(KSNODETYPE_TERMINAL_TYPE,    0x0D18F5A4, 0x5721, 0x4A07, 0x92, 0xE5, 0x84, 0x30, 0x99, 0xFA, 0x8F, 0xDB);
TOPOLOGY_GUID(KSNODETYPE_VENDOR_VALUE,     0x97491449, 0xE534, 0x4A7E, 0xB1, 0x4F, 0x94, 0x1B, 0x20, 0x7D, 0x58, 0x6D);
TOPOLOGY_GUID(KSNODETYPE_VENDOR_SELECT,    0xA63DF7EA, 0x8A37, 0x450D, 0x83, 0x2C, 0x5B, 0x90, 0x64, 0x23, 0x58, 0x51);
TOPOLOGY_GUID(KSNODETYPE_VENDOR_SWITCH,    0xFDA49636, 0xC86D, 0x4E91, 0xA7, 0x07, 0xA1, 0x25, 0x2E, 0x3F, 0x19, 0xE6);
TOPOLOGY_GUID(KSNODETYPE_VENDOR_TOGGLE,    0xDB357A6F, 0xC4B1, 0x4390, 0x8C, 0x07, 0xCB, 0xDF, 0xA9, 0xD5, 0xC0, 0x47);

TOPOLOGY_GUID(KSNODETYPE_SPEAKER,          0xDFF21CE1, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
TOPOLOGY_GUID(KSNODETYPE_HEADPHONES,       0xDFF21CE2, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
TOPOLOGY_GUID(KSNODETYPE_SPDIF_INTERFACE,  0xDFF21FE5, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
TOPOLOGY_GUID(KSNODETYPE_HDMI_INTERFACE,   0xD1B9CC2A, 0xF519, 0x417F, 0x91, 0xC9, 0x55, 0xFA, 0x65, 0x48, 0x10, 0x01);
TOPOLOGY_GUID(KSNODETYPE_DISPLAYPORT_INTERFACE, 0xE47E4031, 0x3EA6, 0x418D, 0x8F, 0x9B, 0xB7, 0x38, 0x43, 0xCC, 0xBA, 0x97);
TOPOLOGY_GUID(KSNODETYPE_LINE_CONNECTOR,   0xDFF21FE3, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
TOPOLOGY_GUID(KSNODETYPE_MICROPHONE,       0xDFF21BE1, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
TOPOLOGY_GUID(KSNODETYPE_ANALOG_CONNECTOR, 0xDFF21FE1, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
TOPOLOGY_GUID(KSNODETYPE_CD_PLAYER,        0xDFF220E3, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
TOPOLOGY_GUID(KSNODETYPE_VIDEO_DISC_AUDIO, 0xDFF220EA, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
TOPOLOGY_GUID(KSNODETYPE_DESKTOP_MICROPHONE, 0xDFF21BE2, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
TOPOLOGY_GUID(KSNODETYPE_TELEPHONE,        0xDFF21EE2, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
TOPOLOGY_GUID(KSNODETYPE_HANDSET,          0xDFF21DE1, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
TOPOLOGY_GUID(KSNODETYPE_HEADSET,          0xDFF21DE2, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
TOPOLOGY_GUID(KSNODETYPE_SPEAKERPHONE_NO_ECHO_REDUCTION, 0xDFF21DE3, 0xF70F, 0x11D0, 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
TOPOLOGY_GUID(KSAUDFNAME_STEREO_MIX,       0x00DFF077, 0x96E3, 0x11D2, 0xAC, 0x4C, 0x00, 0xC0, 0x4F, 0x8E, 0xFB, 0x68);
TOPOLOGY_GUID(PINNAME_SPDIF_OUT,           0x12C15946, 0xBA58, 0x42C1, 0x9F, 0x11, 0x83, 0x41, 0xE2, 0x19, 0x86, 0x22);
TOPOLOGY_GUID(PINNAME_SPDIF_IN,            0x017D895C, 0x7AE7, 0x4F4D, 0xB7, 0x8C, 0xCD, 0x1F, 0xFC, 0x0C, 0xE7, 0x76);
TOPOLOGY_GUID(PINNAME_HDMI,                0x387BFC03, 0xE7EF, 0x4901, 0x86, 0xE0, 0x35, 0xB7, 0xC3, 0x2B, 0x00, 0xEF);
TOPOLOGY_GUID(PINNAME_DISPLAYPORT,         0x21FBB329, 0x1A4A, 0x48DA, 0xA0, 0x76, 0x23, 0x18, 0xA3, 0xC5, 0x9B, 0x26);
TOPOLOGY_GUID(PINNAME_AUX,                 0x5F4BB488, 0xA646, 0x408A, 0x92, 0x65, 0x86, 0x47, 0xF9, 0xC3, 0x74, 0xD4);
TOPOLOGY_GUID(PINNAME_STEREO_MIX,          0x8C5716E6, 0xC984, 0x492E, 0xA2, 0xFB, 0x13, 0x85, 0xF2, 0xD0, 0xF3, 0xC9);

#undef TOPOLOGY_GUID

}  // namespace topology

using namespace topology;

namespace {

// KSPROPERTY_AUDIO ids.
constexpr ULONG kAudioVolumeLevel = 4, kAudioMuxSource = 12, kAudioMute = 13, kAudioBass = 14, kAudioMid = 15,
                kAudioTreble = 16, kAudioAgc = 21, kAudioLoudness = 23, kAudioDevSpecific = 28;
constexpr ULONG G = PCPROPERTY_ITEM_FLAG_GET, S = PCPROPERTY_ITEM_FLAG_SET, B = PCPROPERTY_ITEM_FLAG_BASICSUPPORT;

const PCEVENT_ITEM kNoEvents[1] = {};

const PCPROPERTY_ITEM kVolume[] = {
    {&KSPROPSETID_Audio, kAudioVolumeLevel, G | S | B, TopologyLevelHandler},
    {&KSPROPSETID_PrivateAudio, 3, S, TopologyLevelHandler},
};
const PCPROPERTY_ITEM kTone[] = {
    {&KSPROPSETID_Audio, kAudioBass, G | S | B, TopologyLevelHandler},
    {&KSPROPSETID_Audio, kAudioMid, G | S | B, TopologyLevelHandler},
    {&KSPROPSETID_Audio, kAudioTreble, G | S | B, TopologyLevelHandler},
    {&KSPROPSETID_PrivateAudio, 3, S, TopologyLevelHandler},
};
const PCPROPERTY_ITEM kMute[] = {
    {&KSPROPSETID_Audio, kAudioMute, G | S | B, TopologyBooleanHandler},
};
const PCPROPERTY_ITEM kAgc[] = {
    {&KSPROPSETID_Audio, kAudioAgc, G | S | B, TopologyBooleanHandler},
};
const PCPROPERTY_ITEM kLoudness[] = {
    {&KSPROPSETID_Audio, kAudioLoudness, G | S | B, TopologyBooleanHandler},
};
const PCPROPERTY_ITEM kMux[] = {
    {&KSPROPSETID_Audio, kAudioMuxSource, G | S, TopologyMultiplexerHandler},
};
const PCPROPERTY_ITEM kDeviceSpecific[] = {
    {&KSPROPSETID_Audio, kAudioDevSpecific, G | S | B, TopologyDeviceSpecificHandler},
};
const PCPROPERTY_ITEM kVendor[] = {
    {&KSPROPSETID_Audio, kAudioDevSpecific, G | S | B, TopologyDeviceSpecificHandler},
    {&KSPROPSETID_NodeTypeGuid, 1, G, TopologyNodeTypeGuidHandler},
};
const PCPROPERTY_ITEM kTerminalType[] = {
    {&KSPROPSETID_Audio, kAudioDevSpecific, S | B, TopologyDeviceSpecificHandler},
    {&KSPROPSETID_NodeTypeGuid, 1, G, TopologyNodeTypeGuidHandler},
    {&KSPROPSETID_TerminalType, 1, G, TopologyDeviceSpecificHandler},
    {&KSPROPSETID_TerminalType, 2, G, TopologyDeviceSpecificHandler},
};
const PCPROPERTY_ITEM kVendorBlock[] = {
    {&KSPROPSETID_Audio, kAudioDevSpecific, S | B, TopologyDeviceSpecificHandler},
    {&KSPROPSETID_NodeTypeGuid, 1, G, TopologyNodeTypeGuidHandler},
    {&KSPROPSETID_VendorBlock, 1, G, TopologyDeviceSpecificHandler},
    {&KSPROPSETID_VendorBlock, 2, G, TopologyDeviceSpecificHandler},
    {&KSPROPSETID_VendorBlock, 3, S, TopologyDeviceSpecificHandler},
    {&KSPROPSETID_VendorBlock, 4, G, TopologyDeviceSpecificHandler},
    {&KSPROPSETID_VendorBlock, 5, G, TopologyDeviceSpecificHandler},
};
const PCPROPERTY_ITEM kVendorControl[] = {
    {&KSPROPSETID_Audio, kAudioDevSpecific, G | S | B, TopologyDeviceSpecificHandler},
    {&KSPROPSETID_NodeTypeGuid, 1, G, TopologyNodeTypeGuidHandler},
    {&KSPROPSETID_VendorControl, 1, G, TopologyDeviceSpecificHandler},
    {&KSPROPSETID_VendorControl, 2, G, TopologyDeviceSpecificHandler},
    {&KSPROPSETID_VendorControl, 3, G, TopologyDeviceSpecificHandler},
    {&KSPROPSETID_VendorControl, 4, G | S, TopologyDeviceSpecificHandler},
};
const PCPROPERTY_ITEM kFilter[] = {
    {&KSPROPSETID_PrivateAudio, 2, G, TopologyVersionHandler},
    {&KSPROPSETID_PrivateAudio, 4, G | B, TopologyJackDescriptionHandler},
    {&KSPROPSETID_PinInfo, 1, G | B, TopologyPinInformationHandler},
    {&KSPROPSETID_Jack, 1, G | B, TopologyJackDescriptionHandler},   // KSPROPERTY_JACK_DESCRIPTION
    {&KSPROPSETID_Jack, 2, G | B, TopologyJackDescription2Handler},  // KSPROPERTY_JACK_DESCRIPTION2
};

#define ITEMS(array) sizeof(array[0]), ULONG(sizeof(array) / sizeof(array[0])), array
#define WITH_EVENT   sizeof(PCEVENT_ITEM), 1, &g_topologyControlChangeEvent
#define NO_EVENT     sizeof(PCEVENT_ITEM), 0, kNoEvents
#define NO_METHODS   sizeof(PCMETHOD_ITEM), 0, nullptr

}  // namespace

const PCEVENT_ITEM g_topologyControlChangeEvent = {
    &KSEVENTSETID_AudioControlChange, 0 /* KSEVENT_CONTROL_CHANGE */,
    PCEVENT_ITEM_FLAG_ENABLE | PCEVENT_ITEM_FLAG_BASICSUPPORT, TopologyControlChangeEventHandler};

const PCAUTOMATION_TABLE g_topologyTableVolume         = {ITEMS(kVolume),         NO_METHODS, WITH_EVENT, 0};
const PCAUTOMATION_TABLE g_topologyTableTone           = {ITEMS(kTone),           NO_METHODS, WITH_EVENT, 0};
const PCAUTOMATION_TABLE g_topologyTableMute           = {ITEMS(kMute),           NO_METHODS, WITH_EVENT, 0};
const PCAUTOMATION_TABLE g_topologyTableAgc            = {ITEMS(kAgc),            NO_METHODS, WITH_EVENT, 0};
const PCAUTOMATION_TABLE g_topologyTableLoudness       = {ITEMS(kLoudness),       NO_METHODS, WITH_EVENT, 0};
const PCAUTOMATION_TABLE g_topologyTableMux            = {ITEMS(kMux),            NO_METHODS, NO_EVENT,   0};
const PCAUTOMATION_TABLE g_topologyTableDeviceSpecific = {ITEMS(kDeviceSpecific), NO_METHODS, NO_EVENT,   0};
const PCAUTOMATION_TABLE g_topologyTableVendor         = {ITEMS(kVendor),         NO_METHODS, WITH_EVENT, 0};
const PCAUTOMATION_TABLE g_topologyTableTerminalType   = {ITEMS(kTerminalType),   NO_METHODS, WITH_EVENT, 0};
const PCAUTOMATION_TABLE g_topologyTableVendorBlock    = {ITEMS(kVendorBlock),    NO_METHODS, NO_EVENT,   0};
const PCAUTOMATION_TABLE g_topologyTableVendorControl  = {ITEMS(kVendorControl),  NO_METHODS, WITH_EVENT, 0};
const PCAUTOMATION_TABLE g_topologyFilterTable         = {ITEMS(kFilter),         NO_METHODS, NO_EVENT,   0};

//   kind                          min. sources  type                      name                         from control  table
const TopologyNodeKind g_topologyNodeKinds[] = {
    {ControlKindMute,              0, &KSNODETYPE_MUTE,         nullptr,                     false, &g_topologyTableMute},
    {ControlKindVolume,            0, &KSNODETYPE_VOLUME,       nullptr,                     false, &g_topologyTableVolume},
    {ControlKindSelector,          2, &KSNODETYPE_MUX,          nullptr,                     false, &g_topologyTableMux},
    {ControlKindSelector,          0, &KSNODETYPE_DEV_SPECIFIC, &KSNODETYPE_DEV_SPECIFIC,    false, &g_topologyTableDeviceSpecific},
    {ControlKindSum,               0, &KSNODETYPE_SUM,          nullptr,                     false, nullptr},
    {ControlKindAgc,               0, &KSNODETYPE_AGC,          nullptr,                     false, &g_topologyTableAgc},
    {ControlKindLoudness,          0, &KSNODETYPE_LOUDNESS,     nullptr,                     false, &g_topologyTableLoudness},
    {ControlKindVendorLevel,       0, &KSNODETYPE_DEV_SPECIFIC, &KSNODETYPE_VENDOR_LEVEL,    false, &g_topologyTableVendor},
    {ControlKindBass,              0, &KSNODETYPE_TONE,         &KSAUDFNAME_BASS,            false, &g_topologyTableTone},
    {ControlKindMid,               0, &KSNODETYPE_TONE,         &KSAUDFNAME_MIDRANGE,        false, &g_topologyTableTone},
    {ControlKindTreble,            0, &KSNODETYPE_TONE,         &KSAUDFNAME_TREBLE,          false, &g_topologyTableTone},
    {ControlKindTerminalType,      0, &KSNODETYPE_DEV_SPECIFIC, &KSNODETYPE_TERMINAL_TYPE,   false, &g_topologyTableTerminalType},
    {15 /* vendor value */,        0, &KSNODETYPE_DEV_SPECIFIC, &KSNODETYPE_VENDOR_VALUE,    false, &g_topologyTableVendor},
    {16 /* microphone boost */,    0, &KSNODETYPE_VOLUME,       &KSAUDFNAME_MICROPHONE_BOOST, false, &g_topologyTableVolume},
    {17 /* vendor select */,       0, &KSNODETYPE_DEV_SPECIFIC, &KSNODETYPE_VENDOR_SELECT,   false, &g_topologyTableVendor},
    {ControlKindVendorSwitch,      0, &KSNODETYPE_DEV_SPECIFIC, &KSNODETYPE_VENDOR_SWITCH,   false, &g_topologyTableVendor},
    {19 /* vendor switch */,       0, &KSNODETYPE_DEV_SPECIFIC, &KSNODETYPE_VENDOR_SWITCH,   false, &g_topologyTableVendor},
    {20 /* vendor block */,        0, &KSNODETYPE_DEV_SPECIFIC, &KSPROPSETID_VendorBlock,    false, &g_topologyTableVendorBlock},
    {ControlKindVendorToggle,      0, &KSNODETYPE_DEV_SPECIFIC, &KSNODETYPE_VENDOR_TOGGLE,   false, &g_topologyTableVendor},
    {ControlKindVendor,            0, &KSNODETYPE_DEV_SPECIFIC, nullptr,                     true,  &g_topologyTableVendorControl},
};
const ULONG g_topologyNodeKindCount = ULONG(sizeof(g_topologyNodeKinds) / sizeof(g_topologyNodeKinds[0]));

namespace {
constexpr TopologyPinName kNone = {nullptr, false, nullptr};
}  // namespace

//   pin kind  category (6.0 on)                      before 6.0               input terminal's name                           output terminal's name                      name from 6.0
const TopologyPinKind g_topologyPinKinds[] = {
    {0,  &KSCATEGORY_AUDIO,                         nullptr,                 kNone,                                          kNone,                                      false},
    {1,  &KSNODETYPE_SPEAKER,                       nullptr,                 kNone,                                          kNone,                                      false},
    {2,  &KSNODETYPE_HEADPHONES,                    nullptr,                 kNone,                                          kNone,                                      false},
    {3,  &KSNODETYPE_SPDIF_INTERFACE,               nullptr,                 {L"SpdifInName", true, &PINNAME_SPDIF_IN},      {L"SpdifOutName", false, &PINNAME_SPDIF_OUT}, false},
    {4,  &KSNODETYPE_HDMI_INTERFACE,                nullptr,                 {nullptr, false, &PINNAME_HDMI},                {nullptr, false, &PINNAME_HDMI},            false},
    {5,  &KSNODETYPE_DISPLAYPORT_INTERFACE,         nullptr,                 {nullptr, false, &PINNAME_DISPLAYPORT},         {nullptr, false, &PINNAME_DISPLAYPORT},     false},
    {6,  &KSNODETYPE_LINE_CONNECTOR,                nullptr,                 {L"LineInName", true, nullptr},                 kNone,                                      false},
    {7,  &KSNODETYPE_MICROPHONE,                    nullptr,                 kNone,                                          kNone,                                      false},
    {8,  &KSNODETYPE_ANALOG_CONNECTOR,              nullptr,                 {nullptr, false, &PINNAME_AUX},                 {nullptr, false, &PINNAME_AUX},             true},
    {9,  &KSNODETYPE_CD_PLAYER,                     nullptr,                 kNone,                                          kNone,                                      false},
    {10, &KSNODETYPE_VIDEO_DISC_AUDIO,              nullptr,                 kNone,                                          kNone,                                      false},
    {11, &KSNODETYPE_DESKTOP_MICROPHONE,            nullptr,                 kNone,                                          kNone,                                      false},
    {12, &KSNODETYPE_TELEPHONE,                     nullptr,                 kNone,                                          kNone,                                      false},
    {13, &KSNODETYPE_HANDSET,                       nullptr,                 kNone,                                          kNone,                                      false},
    {14, &KSNODETYPE_HEADSET,                       nullptr,                 kNone,                                          kNone,                                      false},
    {15, &KSNODETYPE_SPEAKERPHONE_NO_ECHO_REDUCTION, nullptr,                kNone,                                          kNone,                                      false},
    {16, &KSNODETYPE_ANALOG_CONNECTOR,              &KSAUDFNAME_STEREO_MIX,  {nullptr, false, &PINNAME_STEREO_MIX},          {nullptr, false, &PINNAME_STEREO_MIX},      true},
    {17, &KSNODETYPE_HEADPHONES,                    nullptr,                 kNone,                                          kNone,                                      false},
};
const ULONG g_topologyPinKindCount = ULONG(sizeof(g_topologyPinKinds) / sizeof(g_topologyPinKinds[0]));

const GUID g_topologyCategories[kTopologyCategoryCount] = {KSCATEGORY_AUDIO, KSCATEGORY_TOPOLOGY, GUID_ENUM_PRIVATE_INTERFACE};

namespace {
// Analog audio, as every topology pin carries it.
KSDATARANGE g_analogRange = {{sizeof(KSDATARANGE), 0, 0, 0, KSDATAFORMAT_TYPE_AUDIO, KSDATAFORMAT_SUBTYPE_ANALOG, KSDATAFORMAT_SPECIFIER_NONE}};
}  // namespace
const PKSDATARANGE g_topologyPinDataRanges[1] = {&g_analogRange};
// clang-format on
