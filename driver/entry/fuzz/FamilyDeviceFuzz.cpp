// The device families beside 1.0 from the input: one of the Audio Class 2.0, HID-register, variant A or B and
// effects headsets gives the ids, strings and HID report; its configuration descriptor (and HID report) comes
// edited by the input or whole from it, with scripted replies to the class, vendor and HID requests and the
// Settings values, through the device object's Init (the HAL choice, the family's parser and BuildDevice); then
// the device leaves and the stack is torn down.
#include "driver/entry/DriverEntry.h"
#include "driver/host/Registry.h"
#include "driver/host/fuzz/FuzzHost.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/EffectsFixtures.h"
#include "driver/host/usb/HidRegFixtures.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/host/usb/VariantFixtures.h"
#include "driver/uac1/fuzz/FuzzPlug.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace {

const char16_t* const kSettingNames[] = {
    u"ASIOMLDataLatency",      u"ASIOMLDataBitDepth",      u"ASIOMLSampleRate",
    u"INITOTTYPEBYSEL",        u"SetJackConnect",          u"UpdateMiniportDelay",
    u"DisableMicInAAUnit",     u"DisableLineInAAUnit",     u"DisableMicInRecUnit",
    u"DisableLineInRecUnit",   u"DisableStereoMixRecUnit", u"DisableLineInTerminal",
    u"DisableMicInTerminal",   u"DisableSpdifInTerminal",  u"SupportHPOut",
    u"SupportSpdifOut",        u"Disable2ChOutSupported",  u"Disable4ChOutSupported",
    u"Disable6ChOutSupported", u"Disable8ChOutSupported",  u"NeedMuteLED",
    u"ReverseMuteLED",         u"SelectiveSuspendEnabled",
};

struct CHalRegistration
{
    CHalRegistration() { RegisterDriverClasses(); }
};

// One family's headset: its descriptor set, and its model (what the fixture's headset answers: chip bytes,
// reports, unit values and ranges, rates) installed on the device made from the edited set, under the input's
// replies.
struct Family
{
    explicit Family(int family) : kind(family)
    {
        switch (kind) {
        case 0:
            set = host::MakeUac2Descriptors(host::AudioFixtureOptions());
            break;
        case 1:
            set = host::CreateHidRegDevice()->Descriptors();
            break;
        case 2:
        case 3:
            set = host::CreateVariantDevice(Variant())->Descriptors();
            break;
        default:
            set = host::MakeUac1Descriptors(host::VelmaroFxHeadsetOptions());
            break;
        }
    }
    host::VariantFixtureOptions Variant() const
    {
        host::VariantFixtureOptions options;
        options.variantB = kind == 3;
        return options;
    }
    void Install(host::CSimUsbDevice& device) const
    {
        switch (kind) {
        case 0:
            host::InstallUac2Model(device, host::AudioFixtureOptions());
            break;
        case 1:
            host::InstallHidRegModel(device);
            break;
        case 2:
        case 3:
            host::InstallVariantModel(device, Variant());
            break;
        default:
            host::InstallUac1Model(device, host::VelmaroFxHeadsetOptions());
            break;
        }
    }
    int kind;
    host::UsbDescriptorSet set;
};

// The bytes edited by the input: a few bytes overwritten, then maybe cut; or replaced whole (up to 512 bytes).
void Edit(FuzzedDataProvider& data, host::UsbBytes& bytes)
{
    if (data.ConsumeIntegralInRange<int>(0, 7) == 7) {
        bytes = data.ConsumeBytes<UCHAR>(data.ConsumeIntegralInRange<size_t>(0, 512));
        return;
    }
    for (int n = data.ConsumeIntegralInRange<int>(0, 6); n > 0 && !bytes.empty(); --n)
        bytes[data.ConsumeIntegralInRange<size_t>(0, bytes.size() - 1)] = data.ConsumeIntegral<UCHAR>();
    if (data.ConsumeIntegralInRange<int>(0, 7) == 7)
        bytes.resize(data.ConsumeIntegralInRange<size_t>(0, bytes.size()));
}

host::ControlReply Reply(FuzzedDataProvider& data)
{
    if (data.ConsumeIntegralInRange<int>(0, 3) == 0)
        return host::ControlReply::Stall();
    return host::ControlReply::Value(data.ConsumeBytes<UCHAR>(data.ConsumeIntegralInRange<size_t>(0, 16)));
}

void WriteSettings(FuzzedDataProvider& data)
{
    for (int n = data.ConsumeIntegralInRange<int>(0, 4); n > 0; --n) {
        const char16_t* name = data.PickValueInArray(kSettingNames);
        const ULONG value = data.ConsumeIntegral<ULONG>();
        host::WriteRegistryValue(fuzzplug::kSettings, name, REG_BINARY, &value,
                                 data.ConsumeIntegralInRange<ULONG>(1, 4));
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

    const Family family(data.ConsumeIntegralInRange<int>(0, 4));
    host::UsbDescriptorSet set = family.set;
    WriteSettings(data);
    // Replies to the class (interface and endpoint), vendor and HID requests, tried before the model's.
    std::vector<std::pair<host::ControlMatch, host::ControlReply>> script;
    for (int n = data.ConsumeIntegralInRange<int>(0, 8); n > 0; --n) {
        const int type = data.PickValueInArray({0xA1, 0xA2, 0x21, 0xC0, 0xC3, 0x81});
        const int request = data.ConsumeIntegral<UCHAR>();
        const int index = data.ConsumeBool() ? -1 : data.ConsumeIntegral<USHORT>();
        script.emplace_back(host::ControlMatch{type, request, -1, index}, Reply(data));
    }
    for (auto& [interfaceNumber, report] : set.hidReports)
        Edit(data, report);
    if (set.configurations.empty())
        set.configurations.emplace_back();
    Edit(data, set.configurations[0]);

    auto device = std::make_unique<host::CSimUsbDevice>(set);
    family.Install(*device);
    for (auto& [match, reply] : script)
        device->Script(match, reply);
    fuzzplug::CPlug plug(driver, std::move(device));
    plug.Init();
    return 0;
}
