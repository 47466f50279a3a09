// What the fuzz targets of the private ASIO interface share: the 1.0 headset whose chip offers ASIO, and a
// request code drawn from the interface's own request table.
#pragma once

#include "driver/core/AsioPrivate.h"
#include "driver/core/CreateHal.h"
#include "driver/host/usb/AudioFixtures.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>

namespace asiofuzz {

// The chip string "RSA130" with chip values A 0x0E and B 0.
inline std::unique_ptr<host::CSimUsbDevice> CreateAsioHeadset()
{
    host::AudioFixtureOptions options;
    options.extraStrings[kChipStringIndex] = u"RSA130";
    std::unique_ptr<host::CSimUsbDevice> device = host::CreateUac1Device(options);
    device->Script({0xC3, 0x00, 0x001A, -1}, host::ControlReply::Value({0x0E}));
    device->Script({0xC3, 0x00, 0x0020, -1}, host::ControlReply::Value({0x00}));
    return device;
}

// One of the codes the interface serves.
inline ULONG PickAsioCode(FuzzedDataProvider& data)
{
    ULONG count = 0;
    const AsioRequestRow* rows = AsioRequestRows(&count);
    return rows[data.ConsumeIntegralInRange<size_t>(0, count - 1)].code;
}

}  // namespace asiofuzz
