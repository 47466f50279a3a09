// The endpoint-name prefixes shared by the driver's start and the HALs' re-install.
#include "driver/core/EndpointNames.h"

#include "driver/host/Rtl.h"

PCWSTR EndpointNamePrefix(ULONG type)
{
    static const PCWSTR kPrefixes[kEndpointPrefixCount] = {
        L"Stream", L"SPK",  L"HP",        L"SPDIF",   L"HDMI",    L"DisplayPort",  L"Line",      L"Mic", L"Aux", L"CD",
        L"Video",  L"FMic", L"Telephone", L"HandSet", L"HeadSet", L"Speakerphone", L"StereoMix", L"FHP", L"Rec"};
    return kPrefixes[EndpointNameIndex(type)];
}

NTSTATUS FormatEndpointName(PWSTR name, ULONG bytes, ULONG capture, ULONG type, ULONG number)
{
    return RtlStringCbPrintfW(name, bytes, capture ? L"%sIn%02d" : L"%sOut%02d", EndpointNamePrefix(type), number);
}
