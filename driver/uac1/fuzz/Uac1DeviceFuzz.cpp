// A whole Audio Class 1.0 device from the input: its configuration descriptor, ids, chip string, the replies to
// its class and vendor requests and the Settings values, through the device object's Init (the HAL choice, the
// chip identification, the parser and BuildDevice); then the device leaves and the stack is torn down.
#include "driver/uac1/Uac1Hal.h"
#include "driver/uac1/fuzz/FuzzPlug.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace {

const char16_t* const kSettingNames[] = {
    u"ASIOMLDataLatency",    u"ASIOMLDataBitDepth",      u"ASIOMLSampleRate",
    u"INITOTTYPEBYSEL",      u"SetJackConnect",          u"UpdateMiniportDelay",
    u"DisableMicInAAUnit",   u"DisableLineInAAUnit",     u"DisableMicInRecUnit",
    u"DisableLineInRecUnit", u"DisableStereoMixRecUnit", u"DisableLineInTerminal",
    u"DisableMicInTerminal", u"DisableSpdifInTerminal",  u"SupportHPOut",
    u"SupportSpdifOut",
};

const char16_t* const kChipStrings[] = {u"7348", u"RSA130", u"RSA132", u"7311", u"7326"};

struct CHalRegistration
{
    CHalRegistration() { RegisterUac1Hal(); }
};

host::ControlReply Reply(FuzzedDataProvider& data)
{
    if (data.ConsumeIntegralInRange<int>(0, 3) == 0)
        return host::ControlReply::Stall();
    return host::ControlReply::Value(data.ConsumeBytes<UCHAR>(data.ConsumeIntegralInRange<size_t>(0, 8)));
}

void WriteSettings(FuzzedDataProvider& data)
{
    for (const char16_t* name : kSettingNames) {
        if (!data.ConsumeBool())
            continue;
        const ULONG value = data.ConsumeIntegral<ULONG>();
        host::WriteRegistryValue(fuzzplug::kSettings, name, REG_BINARY, &value,
                                 data.ConsumeIntegralInRange<ULONG>(1, 4));
    }
    for (int unit = data.ConsumeIntegralInRange<int>(0, 3); unit > 0; --unit) {
        const ULONG value = data.ConsumeIntegral<UCHAR>();
        const int id = data.ConsumeIntegral<UCHAR>();
        std::u16string text = u"UACUnit";
        text += static_cast<char16_t>(u'0' + id / 10 % 10);
        text += static_cast<char16_t>(u'0' + id % 10);
        host::WriteRegistryValue(fuzzplug::kSettings, text, REG_BINARY, &value, sizeof(value));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static CHalRegistration registration;
    static PDRIVER_OBJECT driver = host::CreateDriverObject(L"KALVOR4210");
    FuzzedDataProvider data(bytes, size);
    host::CFuzzInput input;
    fuzzplug::ResetRegistry();
    WriteSettings(data);

    host::UsbDescriptorSet set;
    set.device.bLength = sizeof(USB_DEVICE_DESCRIPTOR);
    set.device.bDescriptorType = USB_DEVICE_DESCRIPTOR_TYPE;
    set.device.bcdUSB = 0x0200;
    set.device.bMaxPacketSize0 = 64;
    set.device.idVendor = data.ConsumeBool() ? 0x7A7A : data.ConsumeIntegral<USHORT>();
    set.device.idProduct = data.ConsumeIntegral<USHORT>();
    set.device.bNumConfigurations = 1;
    set.highSpeed = data.ConsumeBool();
    const int chip = data.ConsumeIntegralInRange<int>(0, ARRAYSIZE(kChipStrings) + 1);
    if (chip < static_cast<int>(ARRAYSIZE(kChipStrings)))
        set.strings[data.ConsumeBool() ? 0x50 : 0x32] = kChipStrings[chip];
    else if (chip == ARRAYSIZE(kChipStrings)) {
        std::u16string text;
        for (int n = data.ConsumeIntegralInRange<int>(0, 8); n > 0; --n)
            text += static_cast<char16_t>(data.ConsumeIntegral<USHORT>());
        set.strings[0x50] = text;
    }
    // Replies to the class requests (interface and endpoint) and the vendor register reads, in the order the
    // driver makes them.
    std::vector<std::pair<host::ControlMatch, host::ControlReply>> script;
    for (int n = data.ConsumeIntegralInRange<int>(0, 6); n > 0; --n) {
        const int type = data.PickValueInArray({0xA1, 0xA2, 0xC0, 0xC3});
        script.emplace_back(host::ControlMatch{type, data.ConsumeIntegral<UCHAR>(), -1, -1}, Reply(data));
    }
    set.configurations.push_back(data.ConsumeRemainingBytes<UCHAR>());

    auto device = std::make_unique<host::CSimUsbDevice>(set);
    for (auto& [match, reply] : script)
        device->Script(match, reply);
    fuzzplug::CPlug plug(driver, std::move(device));
    plug.Init();
    return 0;
}
