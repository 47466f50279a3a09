// USB Audio Class 1.0 and 2.0 class-specific descriptors, requests and codes, with the byte layouts the class defines.
// Records ending in a one-element array have a variable tail; their sizeof is not the descriptor's length.
#pragma once

#include "driver/host/usb/Usb.h"

// Interface subclasses and the Audio Class 2.0 interface protocol.
#define USB_AUDIO_SUBCLASS_AUDIOCONTROL   0x01
#define USB_AUDIO_SUBCLASS_AUDIOSTREAMING 0x02
#define USB_AUDIO_SUBCLASS_MIDISTREAMING  0x03
#define USB_AUDIO_PROTOCOL_VERSION_1      0x00
#define USB_AUDIO_PROTOCOL_VERSION_2      0x20

// Class-specific descriptor types.
#define USB_AUDIO_CS_UNDEFINED     0x20
#define USB_AUDIO_CS_DEVICE        0x21
#define USB_AUDIO_CS_CONFIGURATION 0x22
#define USB_AUDIO_CS_STRING        0x23
#define USB_AUDIO_CS_INTERFACE     0x24
#define USB_AUDIO_CS_ENDPOINT      0x25

// AudioControl descriptor subtypes (both versions unless marked).
#define USB_AUDIO_AC_HEADER                 0x01
#define USB_AUDIO_AC_INPUT_TERMINAL         0x02
#define USB_AUDIO_AC_OUTPUT_TERMINAL        0x03
#define USB_AUDIO_AC_MIXER_UNIT             0x04
#define USB_AUDIO_AC_SELECTOR_UNIT          0x05
#define USB_AUDIO_AC_FEATURE_UNIT           0x06
#define USB_AUDIO_AC_PROCESSING_UNIT        0x07  // 1.0
#define USB_AUDIO_AC_EXTENSION_UNIT         0x08  // 1.0
#define USB_AUDIO2_AC_EFFECT_UNIT           0x07
#define USB_AUDIO2_AC_PROCESSING_UNIT       0x08
#define USB_AUDIO2_AC_EXTENSION_UNIT        0x09
#define USB_AUDIO2_AC_CLOCK_SOURCE          0x0A
#define USB_AUDIO2_AC_CLOCK_SELECTOR        0x0B
#define USB_AUDIO2_AC_CLOCK_MULTIPLIER      0x0C
#define USB_AUDIO2_AC_SAMPLE_RATE_CONVERTER 0x0D

// AudioStreaming descriptor subtypes and the class-specific endpoint subtype.
#define USB_AUDIO_AS_GENERAL         0x01
#define USB_AUDIO_AS_FORMAT_TYPE     0x02
#define USB_AUDIO_AS_FORMAT_SPECIFIC 0x03
#define USB_AUDIO_EP_GENERAL         0x01

// Format types and Audio Class 1.0 format tags.
#define USB_AUDIO_FORMAT_TYPE_I         0x01
#define USB_AUDIO_FORMAT_TYPE_II        0x02
#define USB_AUDIO_FORMAT_TYPE_III       0x03
#define USB_AUDIO_FORMAT_TAG_PCM        0x0001
#define USB_AUDIO_FORMAT_TAG_PCM8       0x0002
#define USB_AUDIO_FORMAT_TAG_IEEE_FLOAT 0x0003
#define USB_AUDIO2_FORMAT_PCM           0x00000001  // bmFormats bit 0

// Audio Class 1.0 requests (bRequest).
#define USB_AUDIO_SET_CUR  0x01
#define USB_AUDIO_SET_MIN  0x02
#define USB_AUDIO_SET_MAX  0x03
#define USB_AUDIO_SET_RES  0x04
#define USB_AUDIO_SET_MEM  0x05
#define USB_AUDIO_GET_CUR  0x81
#define USB_AUDIO_GET_MIN  0x82
#define USB_AUDIO_GET_MAX  0x83
#define USB_AUDIO_GET_RES  0x84
#define USB_AUDIO_GET_MEM  0x85
#define USB_AUDIO_GET_STAT 0xFF
// Audio Class 2.0 requests: the direction bit of bmRequestType tells get from set.
#define USB_AUDIO2_CUR   0x01
#define USB_AUDIO2_RANGE 0x02
#define USB_AUDIO2_MEM   0x03

// Feature-unit control selectors (wValue high byte).
#define USB_AUDIO_FU_MUTE_CONTROL       0x01
#define USB_AUDIO_FU_VOLUME_CONTROL     0x02
#define USB_AUDIO_FU_BASS_CONTROL       0x03
#define USB_AUDIO_FU_MID_CONTROL        0x04
#define USB_AUDIO_FU_TREBLE_CONTROL     0x05
#define USB_AUDIO_FU_GRAPHIC_EQ_CONTROL 0x06
#define USB_AUDIO_FU_AGC_CONTROL        0x07
#define USB_AUDIO_FU_DELAY_CONTROL      0x08
#define USB_AUDIO_FU_BASS_BOOST_CONTROL 0x09
#define USB_AUDIO_FU_LOUDNESS_CONTROL   0x0A
// Endpoint control selectors (1.0) and clock-source control selectors (2.0).
#define USB_AUDIO_EP_SAMPLING_FREQ_CONTROL 0x01
#define USB_AUDIO_EP_PITCH_CONTROL         0x02
#define USB_AUDIO2_CS_SAM_FREQ_CONTROL     0x01
#define USB_AUDIO2_CS_CLOCK_VALID_CONTROL  0x02
// AudioStreaming interface control selectors (2.0).
#define USB_AUDIO2_AS_ACT_ALT_SETTING_CONTROL  0x01
#define USB_AUDIO2_AS_VAL_ALT_SETTINGS_CONTROL 0x02

// Terminal types (wTerminalType).
#define USB_AUDIO_TERMINAL_USB_STREAMING 0x0101
#define USB_AUDIO_TERMINAL_MICROPHONE    0x0201
#define USB_AUDIO_TERMINAL_DESKTOP_MIC   0x0202
#define USB_AUDIO_TERMINAL_SPEAKER       0x0301
#define USB_AUDIO_TERMINAL_HEADPHONES    0x0302
#define USB_AUDIO_TERMINAL_HANDSET       0x0401
#define USB_AUDIO_TERMINAL_HEADSET       0x0402
#define USB_AUDIO_TERMINAL_SPDIF         0x0605

// A 1.0 level on the wire is a signed 16-bit value in 1/256 dB; 0x8000 is minus infinity.
#define USB_AUDIO_VOLUME_SILENCE ((SHORT)0x8000)

#pragma pack(push, 1)

typedef struct _USB_AUDIO_COMMON_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
} USB_AUDIO_COMMON_DESCRIPTOR, *PUSB_AUDIO_COMMON_DESCRIPTOR;

// Audio Class 1.0 standard endpoint: the USB 2.0 endpoint plus bRefresh and bSynchAddress.
typedef struct _USB_AUDIO_ENDPOINT_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bEndpointAddress;
    UCHAR bmAttributes;
    USHORT wMaxPacketSize;
    UCHAR bInterval;
    UCHAR bRefresh;       // feedback endpoints: 2^bRefresh ms between values
    UCHAR bSynchAddress;  // data endpoints: address of their feedback endpoint, or 0
} USB_AUDIO_ENDPOINT_DESCRIPTOR, *PUSB_AUDIO_ENDPOINT_DESCRIPTOR;

// ---- Audio Class 1.0 ----

typedef struct _USB_AUDIO_AC_HEADER_DESCRIPTOR
{
    UCHAR bLength;  // 8 + bInCollection
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    USHORT bcdADC;
    USHORT wTotalLength;  // this header and every unit and terminal descriptor after it
    UCHAR bInCollection;
    UCHAR baInterfaceNr[1];
} USB_AUDIO_AC_HEADER_DESCRIPTOR, *PUSB_AUDIO_AC_HEADER_DESCRIPTOR;

typedef struct _USB_AUDIO_INPUT_TERMINAL_DESCRIPTOR
{
    UCHAR bLength;  // 12
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bTerminalID;
    USHORT wTerminalType;
    UCHAR bAssocTerminal;
    UCHAR bNrChannels;
    USHORT wChannelConfig;
    UCHAR iChannelNames;
    UCHAR iTerminal;
} USB_AUDIO_INPUT_TERMINAL_DESCRIPTOR, *PUSB_AUDIO_INPUT_TERMINAL_DESCRIPTOR;

typedef struct _USB_AUDIO_OUTPUT_TERMINAL_DESCRIPTOR
{
    UCHAR bLength;  // 9
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bTerminalID;
    USHORT wTerminalType;
    UCHAR bAssocTerminal;
    UCHAR bSourceID;
    UCHAR iTerminal;
} USB_AUDIO_OUTPUT_TERMINAL_DESCRIPTOR, *PUSB_AUDIO_OUTPUT_TERMINAL_DESCRIPTOR;

// Mixer and selector units share the head: unit id, input pin count, source ids.
typedef struct _USB_AUDIO_UNIT_INPUTS_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bUnitID;
    UCHAR bNrInPins;
    UCHAR baSourceID[1];
} USB_AUDIO_UNIT_INPUTS_DESCRIPTOR, *PUSB_AUDIO_UNIT_INPUTS_DESCRIPTOR;
typedef USB_AUDIO_UNIT_INPUTS_DESCRIPTOR USB_AUDIO_MIXER_UNIT_DESCRIPTOR, *PUSB_AUDIO_MIXER_UNIT_DESCRIPTOR;
typedef USB_AUDIO_UNIT_INPUTS_DESCRIPTOR USB_AUDIO_SELECTOR_UNIT_DESCRIPTOR, *PUSB_AUDIO_SELECTOR_UNIT_DESCRIPTOR;

// bmaControls: bControlSize bytes per entry, entry 0 the master channel, then one per logical channel; iFeature last.
typedef struct _USB_AUDIO_FEATURE_UNIT_DESCRIPTOR
{
    UCHAR bLength;  // 7 + (channels + 1) * bControlSize
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bUnitID;
    UCHAR bSourceID;
    UCHAR bControlSize;
    UCHAR bmaControls[1];
} USB_AUDIO_FEATURE_UNIT_DESCRIPTOR, *PUSB_AUDIO_FEATURE_UNIT_DESCRIPTOR;

typedef struct _USB_AUDIO_AS_GENERAL_DESCRIPTOR
{
    UCHAR bLength;  // 7
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bTerminalLink;
    UCHAR bDelay;  // frames
    USHORT wFormatTag;
} USB_AUDIO_AS_GENERAL_DESCRIPTOR, *PUSB_AUDIO_AS_GENERAL_DESCRIPTOR;

// tSamFreq: bSamFreqType discrete 24-bit rates, or (bSamFreqType 0) a continuous lower and upper bound.
typedef struct _USB_AUDIO_FORMAT_TYPE_I_DESCRIPTOR
{
    UCHAR bLength;  // 8 + 3 * rates (continuous: 14)
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bFormatType;
    UCHAR bNrChannels;
    UCHAR bSubframeSize;
    UCHAR bBitResolution;
    UCHAR bSamFreqType;
    UCHAR tSamFreq[1][3];
} USB_AUDIO_FORMAT_TYPE_I_DESCRIPTOR, *PUSB_AUDIO_FORMAT_TYPE_I_DESCRIPTOR;

typedef struct _USB_AUDIO_CS_ENDPOINT_DESCRIPTOR
{
    UCHAR bLength;  // 7
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bmAttributes;  // bit 0 sampling frequency, bit 1 pitch, bit 7 max packets only
    UCHAR bLockDelayUnits;
    USHORT wLockDelay;
} USB_AUDIO_CS_ENDPOINT_DESCRIPTOR, *PUSB_AUDIO_CS_ENDPOINT_DESCRIPTOR;

// The two bytes of a 1.0 status interrupt.
typedef struct _USB_AUDIO_STATUS_WORD
{
    UCHAR
        bStatusType;  // bit 7 interrupt pending, bit 6 memory changed, bits 0-3 originator (0: AudioControl interface)
    UCHAR bOriginator;  // id of the terminal, unit or endpoint
} USB_AUDIO_STATUS_WORD, *PUSB_AUDIO_STATUS_WORD;

// ---- Audio Class 2.0 ----

typedef struct _USB_AUDIO2_AC_HEADER_DESCRIPTOR
{
    UCHAR bLength;  // 9
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    USHORT bcdADC;
    UCHAR bCategory;
    USHORT wTotalLength;
    UCHAR bmControls;
} USB_AUDIO2_AC_HEADER_DESCRIPTOR, *PUSB_AUDIO2_AC_HEADER_DESCRIPTOR;

typedef struct _USB_AUDIO2_CLOCK_SOURCE_DESCRIPTOR
{
    UCHAR bLength;  // 8
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bClockID;
    UCHAR bmAttributes;  // bits 0-1 clock type, bit 2 synchronised to SOF
    UCHAR bmControls;    // two bits per control: frequency, validity
    UCHAR bAssocTerminal;
    UCHAR iClockSource;
} USB_AUDIO2_CLOCK_SOURCE_DESCRIPTOR, *PUSB_AUDIO2_CLOCK_SOURCE_DESCRIPTOR;

typedef struct _USB_AUDIO2_INPUT_TERMINAL_DESCRIPTOR
{
    UCHAR bLength;  // 17
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bTerminalID;
    USHORT wTerminalType;
    UCHAR bAssocTerminal;
    UCHAR bCSourceID;
    UCHAR bNrChannels;
    ULONG bmChannelConfig;
    UCHAR iChannelNames;
    USHORT bmControls;
    UCHAR iTerminal;
} USB_AUDIO2_INPUT_TERMINAL_DESCRIPTOR, *PUSB_AUDIO2_INPUT_TERMINAL_DESCRIPTOR;

typedef struct _USB_AUDIO2_OUTPUT_TERMINAL_DESCRIPTOR
{
    UCHAR bLength;  // 12
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bTerminalID;
    USHORT wTerminalType;
    UCHAR bAssocTerminal;
    UCHAR bSourceID;
    UCHAR bCSourceID;
    USHORT bmControls;
    UCHAR iTerminal;
} USB_AUDIO2_OUTPUT_TERMINAL_DESCRIPTOR, *PUSB_AUDIO2_OUTPUT_TERMINAL_DESCRIPTOR;

// bmaControls: 32-bit entries, two bits per control (mute bits 0-1, volume bits 2-3); iFeature last.
typedef struct _USB_AUDIO2_FEATURE_UNIT_DESCRIPTOR
{
    UCHAR bLength;  // 6 + 4 * (channels + 1)
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bUnitID;
    UCHAR bSourceID;
    ULONG bmaControls[1];
} USB_AUDIO2_FEATURE_UNIT_DESCRIPTOR, *PUSB_AUDIO2_FEATURE_UNIT_DESCRIPTOR;

typedef struct _USB_AUDIO2_AS_GENERAL_DESCRIPTOR
{
    UCHAR bLength;  // 16
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bTerminalLink;
    UCHAR bmControls;
    UCHAR bFormatType;
    ULONG bmFormats;
    UCHAR bNrChannels;
    ULONG bmChannelConfig;
    UCHAR iChannelNames;
} USB_AUDIO2_AS_GENERAL_DESCRIPTOR, *PUSB_AUDIO2_AS_GENERAL_DESCRIPTOR;

typedef struct _USB_AUDIO2_FORMAT_TYPE_I_DESCRIPTOR
{
    UCHAR bLength;  // 6
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bFormatType;
    UCHAR bSubslotSize;
    UCHAR bBitResolution;
} USB_AUDIO2_FORMAT_TYPE_I_DESCRIPTOR, *PUSB_AUDIO2_FORMAT_TYPE_I_DESCRIPTOR;

typedef struct _USB_AUDIO2_CS_ENDPOINT_DESCRIPTOR
{
    UCHAR bLength;  // 8
    UCHAR bDescriptorType;
    UCHAR bDescriptorSubtype;
    UCHAR bmAttributes;
    UCHAR bmControls;
    UCHAR bLockDelayUnits;
    USHORT wLockDelay;
} USB_AUDIO2_CS_ENDPOINT_DESCRIPTOR, *PUSB_AUDIO2_CS_ENDPOINT_DESCRIPTOR;

// The six bytes of a 2.0 interrupt data message.
typedef struct _USB_AUDIO2_INTERRUPT_DATA
{
    UCHAR bInfo;       // bit 0 vendor-specific, bit 1 originator is an endpoint (else the interface)
    UCHAR bAttribute;  // the request that changed: 1 CUR, 2 RANGE, 3 MEM
    USHORT wValue;     // control selector high byte, channel low byte
    USHORT wIndex;     // entity id high byte, interface number low byte
} USB_AUDIO2_INTERRUPT_DATA, *PUSB_AUDIO2_INTERRUPT_DATA;

#pragma pack(pop)

static_assert(sizeof(USB_AUDIO_COMMON_DESCRIPTOR) == 3, "audio common");
static_assert(sizeof(USB_AUDIO_ENDPOINT_DESCRIPTOR) == 9, "audio 1.0 endpoint");
static_assert(offsetof(USB_AUDIO_AC_HEADER_DESCRIPTOR, wTotalLength) == 5
                  && offsetof(USB_AUDIO_AC_HEADER_DESCRIPTOR, baInterfaceNr) == 8,
              "1.0 header");
static_assert(sizeof(USB_AUDIO_INPUT_TERMINAL_DESCRIPTOR) == 12
                  && offsetof(USB_AUDIO_INPUT_TERMINAL_DESCRIPTOR, wTerminalType) == 4,
              "1.0 input terminal");
static_assert(sizeof(USB_AUDIO_OUTPUT_TERMINAL_DESCRIPTOR) == 9
                  && offsetof(USB_AUDIO_OUTPUT_TERMINAL_DESCRIPTOR, bSourceID) == 7,
              "1.0 output terminal");
static_assert(offsetof(USB_AUDIO_UNIT_INPUTS_DESCRIPTOR, baSourceID) == 5, "1.0 mixer and selector units");
static_assert(offsetof(USB_AUDIO_FEATURE_UNIT_DESCRIPTOR, bControlSize) == 5
                  && offsetof(USB_AUDIO_FEATURE_UNIT_DESCRIPTOR, bmaControls) == 6,
              "1.0 feature unit");
static_assert(sizeof(USB_AUDIO_AS_GENERAL_DESCRIPTOR) == 7, "1.0 AS_GENERAL");
static_assert(offsetof(USB_AUDIO_FORMAT_TYPE_I_DESCRIPTOR, tSamFreq) == 8
                  && sizeof(USB_AUDIO_FORMAT_TYPE_I_DESCRIPTOR) == 11,
              "1.0 FORMAT_TYPE I");
static_assert(sizeof(USB_AUDIO_CS_ENDPOINT_DESCRIPTOR) == 7, "1.0 class endpoint");
static_assert(sizeof(USB_AUDIO_STATUS_WORD) == 2, "1.0 status word");
static_assert(sizeof(USB_AUDIO2_AC_HEADER_DESCRIPTOR) == 9
                  && offsetof(USB_AUDIO2_AC_HEADER_DESCRIPTOR, wTotalLength) == 6,
              "2.0 header");
static_assert(sizeof(USB_AUDIO2_CLOCK_SOURCE_DESCRIPTOR) == 8, "2.0 clock source");
static_assert(sizeof(USB_AUDIO2_INPUT_TERMINAL_DESCRIPTOR) == 17
                  && offsetof(USB_AUDIO2_INPUT_TERMINAL_DESCRIPTOR, bCSourceID) == 7
                  && offsetof(USB_AUDIO2_INPUT_TERMINAL_DESCRIPTOR, bmControls) == 14,
              "2.0 input terminal");
static_assert(sizeof(USB_AUDIO2_OUTPUT_TERMINAL_DESCRIPTOR) == 12
                  && offsetof(USB_AUDIO2_OUTPUT_TERMINAL_DESCRIPTOR, bCSourceID) == 8
                  && offsetof(USB_AUDIO2_OUTPUT_TERMINAL_DESCRIPTOR, bmControls) == 9,
              "2.0 output terminal");
static_assert(offsetof(USB_AUDIO2_FEATURE_UNIT_DESCRIPTOR, bmaControls) == 5, "2.0 feature unit");
static_assert(sizeof(USB_AUDIO2_AS_GENERAL_DESCRIPTOR) == 16
                  && offsetof(USB_AUDIO2_AS_GENERAL_DESCRIPTOR, bNrChannels) == 10,
              "2.0 AS_GENERAL");
static_assert(sizeof(USB_AUDIO2_FORMAT_TYPE_I_DESCRIPTOR) == 6, "2.0 FORMAT_TYPE I");
static_assert(sizeof(USB_AUDIO2_CS_ENDPOINT_DESCRIPTOR) == 8, "2.0 class endpoint");
static_assert(sizeof(USB_AUDIO2_INTERRUPT_DATA) == 6 && offsetof(USB_AUDIO2_INTERRUPT_DATA, wIndex) == 4,
              "2.0 interrupt data");
