// The simulated effects headset.
#include "driver/host/usb/EffectsFixtures.h"

#include "driver/host/usb/UsbAudio.h"

namespace host {

namespace {

constexpr UCHAR kClassInterfaceIn = 0xA1;
constexpr UCHAR kVendorInterface = BMREQUEST_VENDOR << 5 | BMREQUEST_TO_INTERFACE;
constexpr UCHAR kGetMemory = 0x85;
constexpr UCHAR kMemoryBytes = 21;

}  // namespace

void InstallEffectsUnit(CSimUsbDevice& device, UCHAR unit)
{
    const USHORT index = static_cast<USHORT>(unit << 8);
    // The block's length at 16, the control size at 18, then the entries: the master's bits 10 and 11.
    UsbBytes memory(kMemoryBytes, 0);
    memory[16] = kMemoryBytes;
    memory[18] = 2;
    memory[19] = 0x00;
    memory[20] = 0x0C;
    device.Script({kClassInterfaceIn, kGetMemory, 0x0010, index}, ControlReply::Value({kMemoryBytes, 0}));
    device.Script({kClassInterfaceIn, kGetMemory, 0x0000, index}, ControlReply::Value(memory));
    for (USHORT value : {effects::kSurroundValue, effects::kHeadphoneValue})
        device.AddControlValue(kVendorInterface, USB_AUDIO_GET_CUR, USB_AUDIO_SET_CUR, value, index, {0});
}

AudioFixtureOptions VelmaroFxHeadsetOptions()
{
    AudioFixtureOptions options = VelmaroProHeadsetOptions();
    options.idProduct = 0x4211;
    options.product = u"VELMARO FX Headset";
    options.extraStrings.erase(0x32);
    options.extraStrings[effects::kChipStringIndex] = u"RSA1320 USB Audio";
    options.effectsChip = true;
    return options;
}

std::unique_ptr<CSimUsbDevice> CreateVelmaroFxHeadset()
{
    return CreateUac1Device(VelmaroFxHeadsetOptions());
}

}  // namespace host
