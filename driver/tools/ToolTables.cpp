// The tool's devices, commands, options and identifier names.
#include "driver/entry/DriverEntry.h"
#include "driver/filters/MiniportWaveCyclic.h"
#include "driver/filters/TopologyTables.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/EffectsFixtures.h"
#include "driver/tools/ToolTables.h"

#include <iterator>

namespace k4210tool {

const ToolDevice kToolDevices[] = {
    // The default: the Audio Class 1.0 gaming headset, 48 kHz 16-bit stereo out, mono in with a 1 kHz sine.
    {"headset", "Audio Class 1.0 gaming headset (48 kHz 16-bit stereo out, 48 kHz 16-bit mono in)", host::CreateVelmaroProHeadset},
    // The same headset with the effects chip: 8-channel streams folded to its stereo endpoint.
    {"velmaro-fx", "effects headset (8-channel 48 kHz 16-bit streams to a stereo endpoint, 48 kHz 16-bit mono in)", host::CreateVelmaroFxHeadset, 2},
};
const size_t kToolDeviceCount = std::size(kToolDevices);

const ToolCommand kToolCommands[] = {
    {"list",    "",                                 0, RunList},
    {"play",    "in.wav --device-out out.wav",      1, RunPlay},
    {"capture", "out.wav --seconds N",              1, RunCapture},
    {"set",     "surround|headphone on|off, room 0..2, variant 0|1", 2, RunSet},
};
const size_t kToolCommandCount = std::size(kToolCommands);

const ToolOption kToolOptions[] = {
    {"--device",     nullptr,            &ToolOptions::device,    nullptr,             0,    "the simulated device (default: the first listed)"},
    {"--fast",       &ToolOptions::fast, nullptr,                 nullptr,             0,    "run simulated time as fast as the host can (default: real time)"},
    {"--device-out", nullptr,            &ToolOptions::deviceOut, nullptr,             0,    "play: write what the device's OUT endpoint received to this WAV file"},
    {"--seconds",    nullptr,            nullptr,                 &ToolOptions::seconds, 3600, "capture: how many seconds to record"},
    {"--switch",     nullptr,            &ToolOptions::switches,  nullptr,             0,    "play: effect changes at seconds of the input, e.g. surround:on@0,room:2@1.5"},
};
const size_t kToolOptionCount = std::size(kToolOptions);

const GuidName kGuidNames[] = {
    {&KSCATEGORY_AUDIO,                         "KSCATEGORY_AUDIO"},
    {&KSCATEGORY_RENDER,                        "KSCATEGORY_RENDER"},
    {&KSCATEGORY_CAPTURE,                       "KSCATEGORY_CAPTURE"},
    {&topology::KSCATEGORY_TOPOLOGY,            "KSCATEGORY_TOPOLOGY"},
    {&GUID_ENUM_PRIVATE_INTERFACE,              "GUID_ENUM_PRIVATE_INTERFACE"},
    {&GUID_ASIO_PRIVATE_INTERFACE,              "GUID_ASIO_PRIVATE_INTERFACE"},
    {&KSDATAFORMAT_TYPE_AUDIO,                  "KSDATAFORMAT_TYPE_AUDIO"},
    {&KSDATAFORMAT_SUBTYPE_PCM,                 "KSDATAFORMAT_SUBTYPE_PCM"},
    {&KSDATAFORMAT_SUBTYPE_IEEE_FLOAT,          "KSDATAFORMAT_SUBTYPE_IEEE_FLOAT"},
    {&KSDATAFORMAT_SUBTYPE_ANALOG,              "KSDATAFORMAT_SUBTYPE_ANALOG"},
    {&KSDATAFORMAT_SUBTYPE_CHIP_DSD,            "KSDATAFORMAT_SUBTYPE_CHIP_DSD"},
    {&KSDATAFORMAT_SPECIFIER_WAVEFORMATEX,      "KSDATAFORMAT_SPECIFIER_WAVEFORMATEX"},
    {&KSDATAFORMAT_SPECIFIER_DSOUND,            "KSDATAFORMAT_SPECIFIER_DSOUND"},
    {&KSDATAFORMAT_SPECIFIER_NONE,              "KSDATAFORMAT_SPECIFIER_NONE"},
    {&KSINTERFACESETID_Standard,                "KSINTERFACESETID_Standard"},
    {&KSPROPSETID_Pin,                          "KSPROPSETID_Pin"},
    {&KSPROPSETID_Topology,                     "KSPROPSETID_Topology"},
    {&KSPROPSETID_Connection,                   "KSPROPSETID_Connection"},
    {&KSPROPSETID_Audio,                        "KSPROPSETID_Audio"},
    {&topology::KSPROPSETID_Jack,               "KSPROPSETID_Jack"},
    {&KSPROPSETID_PrivateAudio,                 "KSPROPSETID_PrivateAudio"},
    {&topology::KSPROPSETID_NodeTypeGuid,       "KSPROPSETID_NodeTypeGuid"},
    {&topology::KSPROPSETID_TerminalType,       "KSPROPSETID_TerminalType"},
    {&topology::KSPROPSETID_VendorBlock,        "KSPROPSETID_VendorBlock"},
    {&topology::KSPROPSETID_VendorControl,      "KSPROPSETID_VendorControl"},
    {&topology::KSPROPSETID_PinInfo,            "KSPROPSETID_PinInfo"},
    {&topology::KSEVENTSETID_AudioControlChange, "KSEVENTSETID_AudioControlChange"},
    {&KSNODETYPE_DAC,                           "KSNODETYPE_DAC"},
    {&KSNODETYPE_ADC,                           "KSNODETYPE_ADC"},
    {&topology::KSNODETYPE_MUTE,                "KSNODETYPE_MUTE"},
    {&topology::KSNODETYPE_VOLUME,              "KSNODETYPE_VOLUME"},
    {&topology::KSNODETYPE_MUX,                 "KSNODETYPE_MUX"},
    {&topology::KSNODETYPE_DEV_SPECIFIC,        "KSNODETYPE_DEV_SPECIFIC"},
    {&topology::KSNODETYPE_SUM,                 "KSNODETYPE_SUM"},
    {&topology::KSNODETYPE_AGC,                 "KSNODETYPE_AGC"},
    {&topology::KSNODETYPE_LOUDNESS,            "KSNODETYPE_LOUDNESS"},
    {&topology::KSNODETYPE_TONE,                "KSNODETYPE_TONE"},
    {&topology::KSAUDFNAME_BASS,                "KSAUDFNAME_BASS"},
    {&topology::KSAUDFNAME_MIDRANGE,            "KSAUDFNAME_MIDRANGE"},
    {&topology::KSAUDFNAME_TREBLE,              "KSAUDFNAME_TREBLE"},
    {&topology::KSAUDFNAME_MICROPHONE_BOOST,    "KSAUDFNAME_MICROPHONE_BOOST"},
    {&topology::KSNODETYPE_VENDOR_LEVEL,        "KSNODETYPE_VENDOR_LEVEL"},
    {&topology::KSNODETYPE_TERMINAL_TYPE,       "KSNODETYPE_TERMINAL_TYPE"},
    {&topology::KSNODETYPE_VENDOR_VALUE,        "KSNODETYPE_VENDOR_VALUE"},
    {&topology::KSNODETYPE_VENDOR_SELECT,       "KSNODETYPE_VENDOR_SELECT"},
    {&topology::KSNODETYPE_VENDOR_SWITCH,       "KSNODETYPE_VENDOR_SWITCH"},
    {&topology::KSNODETYPE_VENDOR_TOGGLE,       "KSNODETYPE_VENDOR_TOGGLE"},
    {&topology::KSNODETYPE_SPEAKER,             "KSNODETYPE_SPEAKER"},
    {&topology::KSNODETYPE_HEADPHONES,          "KSNODETYPE_HEADPHONES"},
    {&topology::KSNODETYPE_SPDIF_INTERFACE,     "KSNODETYPE_SPDIF_INTERFACE"},
    {&topology::KSNODETYPE_HDMI_INTERFACE,      "KSNODETYPE_HDMI_INTERFACE"},
    {&topology::KSNODETYPE_DISPLAYPORT_INTERFACE, "KSNODETYPE_DISPLAYPORT_INTERFACE"},
    {&topology::KSNODETYPE_LINE_CONNECTOR,      "KSNODETYPE_LINE_CONNECTOR"},
    {&topology::KSNODETYPE_MICROPHONE,          "KSNODETYPE_MICROPHONE"},
    {&topology::KSNODETYPE_ANALOG_CONNECTOR,    "KSNODETYPE_ANALOG_CONNECTOR"},
    {&topology::KSNODETYPE_CD_PLAYER,           "KSNODETYPE_CD_PLAYER"},
    {&topology::KSNODETYPE_VIDEO_DISC_AUDIO,    "KSNODETYPE_VIDEO_DISC_AUDIO"},
    {&topology::KSNODETYPE_DESKTOP_MICROPHONE,  "KSNODETYPE_DESKTOP_MICROPHONE"},
    {&topology::KSNODETYPE_TELEPHONE,           "KSNODETYPE_TELEPHONE"},
    {&topology::KSNODETYPE_HANDSET,             "KSNODETYPE_HANDSET"},
    {&topology::KSNODETYPE_HEADSET,             "KSNODETYPE_HEADSET"},
    {&topology::KSNODETYPE_SPEAKERPHONE_NO_ECHO_REDUCTION, "KSNODETYPE_SPEAKERPHONE_NO_ECHO_REDUCTION"},
    {&topology::KSAUDFNAME_STEREO_MIX,          "KSAUDFNAME_STEREO_MIX"},
    {&topology::PINNAME_SPDIF_OUT,              "PINNAME_SPDIF_OUT"},
    {&topology::PINNAME_SPDIF_IN,               "PINNAME_SPDIF_IN"},
    {&topology::PINNAME_HDMI,                   "PINNAME_HDMI"},
    {&topology::PINNAME_DISPLAYPORT,            "PINNAME_DISPLAYPORT"},
    {&topology::PINNAME_AUX,                    "PINNAME_AUX"},
    {&topology::PINNAME_STEREO_MIX,             "PINNAME_STEREO_MIX"},
};
const size_t kGuidNameCount = std::size(kGuidNames);

}  // namespace k4210tool
