// Descriptors, configuration and interface selection against the simulated headset and devices built for a case.
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/DescriptorWalker.h"
#include "driver/host/usb/UsbAudio.h"
#include "driver/host/usb/tests/SimTestSupport.h"

namespace host::test {
namespace {

class SimConfiguration : public HostTest
{};

// Selects the device's configuration; *handle is its configuration handle.
void Configure(CSimUsbDevice& device, UsbBytes& config, USBD_CONFIGURATION_HANDLE* handle)
{
    NTSTATUS status;
    PURB select = SelectConfiguration(device, config, &status);
    ASSERT_EQ(STATUS_SUCCESS, status);
    *handle = select->UrbSelectConfiguration.ConfigurationHandle;
    ExFreePool(select);
}

TEST_F(SimConfiguration, HeadsetDescriptorsAreWellFormedAudioClass10)
{
    auto headset = CreateVelmaroProHeadset();
    UsbBytes config = ReadConfiguration(*headset);
    ASSERT_GE(config.size(), sizeof(USB_CONFIGURATION_DESCRIPTOR));
    auto* c = reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(config.data());
    EXPECT_EQ(config.size(), c->wTotalLength);
    EXPECT_EQ(5, c->bNumInterfaces);
    EXPECT_TRUE(CDescriptorWalker::IsWellFormed(config.data(), config.size()));

    // The AudioControl header's total covers exactly the unit and terminal descriptors behind it.
    PUSB_INTERFACE_DESCRIPTOR control = USBD_ParseConfigurationDescriptorEx(c, c, -1, -1, 1, 1, -1);
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(0, control->bInterfaceProtocol);
    auto* header = reinterpret_cast<PUSB_AUDIO_AC_HEADER_DESCRIPTOR>(
        USBD_ParseDescriptors(c, c->wTotalLength, control, USB_AUDIO_CS_INTERFACE));
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(0x0100, static_cast<USHORT>(header->bcdADC));
    UCHAR* afterUnits = reinterpret_cast<UCHAR*>(header) + header->wTotalLength;
    EXPECT_EQ(USB_ENDPOINT_DESCRIPTOR_TYPE, afterUnits[1]) << "the status endpoint follows the class descriptors";

    // Both feature units have mute on the master channel and volume per channel.
    CDescriptorWalker walker(header, afterUnits - reinterpret_cast<UCHAR*>(header));
    int units = 0;
    while (const USB_COMMON_DESCRIPTOR* d = walker.Next()) {
        const auto* unit = reinterpret_cast<const USB_AUDIO_FEATURE_UNIT_DESCRIPTOR*>(d);
        if (unit->bDescriptorSubtype == USB_AUDIO_AC_FEATURE_UNIT) {
            ++units;
            EXPECT_EQ(USB_AUDIO_FU_MUTE_CONTROL, unit->bmaControls[0]);
            EXPECT_EQ(1 << (USB_AUDIO_FU_VOLUME_CONTROL - 1), unit->bmaControls[1]);
        }
    }
    EXPECT_EQ(2, units);
    EXPECT_FALSE(walker.IsMalformed());
}

TEST_F(SimConfiguration, StringDescriptorsAndMissingOnes)
{
    auto headset = CreateVelmaroProHeadset();
    UCHAR buffer[256] = {};
    URB urb = {};
    UsbBuildGetDescriptorRequest(&urb, sizeof(struct _URB_CONTROL_DESCRIPTOR_REQUEST), USB_STRING_DESCRIPTOR_TYPE, 2,
                                 0x0409, buffer, nullptr, sizeof(buffer), nullptr);
    ASSERT_EQ(STATUS_SUCCESS, headset->SubmitUrb(&urb, nullptr));
    const std::u16string product = u"VELMARO PRO Headset";
    EXPECT_EQ(2 + 2 * product.size(), buffer[0]);
    EXPECT_EQ(buffer[0], urb.UrbControlDescriptorRequest.TransferBufferLength);
    EXPECT_EQ(0, std::memcmp(buffer + 2, product.data(), 2 * product.size()));

    // The chip string the driver asks for first is absent: the request stalls.
    UsbBuildGetDescriptorRequest(&urb, sizeof(struct _URB_CONTROL_DESCRIPTOR_REQUEST), USB_STRING_DESCRIPTOR_TYPE, 0x50,
                                 0x0409, buffer, nullptr, 104, nullptr);
    EXPECT_EQ(STATUS_UNSUCCESSFUL, headset->SubmitUrb(&urb, nullptr));
    EXPECT_EQ(USBD_STATUS_STALL_PID, urb.UrbHeader.Status);
    UsbBuildGetDescriptorRequest(&urb, sizeof(struct _URB_CONTROL_DESCRIPTOR_REQUEST), USB_STRING_DESCRIPTOR_TYPE, 0x32,
                                 0x0409, buffer, nullptr, 104, nullptr);
    EXPECT_EQ(STATUS_SUCCESS, headset->SubmitUrb(&urb, nullptr));
}

TEST_F(SimConfiguration, HeadsetSelectsEveryInterfaceWithItsPipes)
{
    auto headset = CreateVelmaroProHeadset();
    UsbBytes config = ReadConfiguration(*headset);
    NTSTATUS status;
    PURB urb = SelectConfiguration(*headset, config, &status);
    ASSERT_NE(nullptr, urb);
    ASSERT_EQ(STATUS_SUCCESS, status);
    EXPECT_NE(nullptr, urb->UrbSelectConfiguration.ConfigurationHandle);

    const struct
    {
        UCHAR number;
        UCHAR interfaceClass;
        std::vector<UCHAR> endpoints;
        USBD_PIPE_TYPE type;
    } expected[] = {
        {0, USB_DEVICE_CLASS_AUDIO, {fixture::kInterruptEndpoint}, UsbdPipeTypeInterrupt},
        {1, USB_DEVICE_CLASS_AUDIO, {}, UsbdPipeTypeIsochronous},
        {2, USB_DEVICE_CLASS_AUDIO, {}, UsbdPipeTypeIsochronous},
        {3, USB_DEVICE_CLASS_HUMAN_INTERFACE, {fixture::kHidEndpoint}, UsbdPipeTypeInterrupt},
        {4, USB_DEVICE_CLASS_HUMAN_INTERFACE, {fixture::kHidEndpoint + 1}, UsbdPipeTypeInterrupt},
    };
    auto* info = &urb->UrbSelectConfiguration.Interface;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.number);
        EXPECT_EQ(e.number, info->InterfaceNumber);
        EXPECT_EQ(e.interfaceClass, info->Class);
        EXPECT_NE(nullptr, info->InterfaceHandle);
        ASSERT_EQ(e.endpoints.size(), info->NumberOfPipes);
        for (size_t p = 0; p < e.endpoints.size(); ++p) {
            EXPECT_EQ(e.endpoints[p], info->Pipes[p].EndpointAddress);
            EXPECT_EQ(e.type, info->Pipes[p].PipeType);
            EXPECT_NE(nullptr, info->Pipes[p].PipeHandle);
        }
        EXPECT_EQ(0, headset->AlternateSetting(e.number));
        info = reinterpret_cast<PUSBD_INTERFACE_INFORMATION>(reinterpret_cast<UCHAR*>(info) + info->Length);
    }
    ExFreePool(urb);
}

// A device whose two interfaces are numbered 0 and 2.
UsbDescriptorSet GapDevice()
{
    CUsbDescriptorBuilder b;
    b.Device(0x7A7A, 0x0002).Configuration();
    b.Interface(0, 0, USB_DEVICE_CLASS_AUDIO, USB_AUDIO_SUBCLASS_AUDIOCONTROL, 0)
        .Endpoint(0x83, USB_ENDPOINT_TYPE_INTERRUPT, 2, 16);
    b.Interface(2, 0, USB_DEVICE_CLASS_AUDIO, USB_AUDIO_SUBCLASS_AUDIOSTREAMING, 0);
    b.Interface(2, 1, USB_DEVICE_CLASS_AUDIO, USB_AUDIO_SUBCLASS_AUDIOSTREAMING, 0)
        .Endpoint(0x01, USB_ENDPOINT_TYPE_ISOCHRONOUS | USB_ENDPOINT_SYNC_ADAPTIVE, 192, 1);
    return b.Build();
}

TEST_F(SimConfiguration, InterfacesNumberedZeroAndTwoAreBothSelected)
{
    CSimUsbDevice device(GapDevice());
    UsbBytes config = ReadConfiguration(device);
    ASSERT_EQ(2, config[4]);
    NTSTATUS status;
    PURB urb = SelectConfiguration(device, config, &status);
    ASSERT_NE(nullptr, urb);
    EXPECT_EQ(STATUS_SUCCESS, status);
    EXPECT_EQ(0, device.AlternateSetting(0));
    EXPECT_EQ(0, device.AlternateSetting(2));
    EXPECT_EQ(-1, device.AlternateSetting(1));
    auto* second =
        reinterpret_cast<PUSBD_INTERFACE_INFORMATION>(reinterpret_cast<UCHAR*>(&urb->UrbSelectConfiguration.Interface)
                                                      + urb->UrbSelectConfiguration.Interface.Length);
    EXPECT_EQ(2, second->InterfaceNumber);
    ExFreePool(urb);

    // A request carrying fewer records than the configuration has interfaces is refused.
    auto* c = reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(config.data());
    USBD_INTERFACE_LIST_ENTRY onlyFirst[] = {{USBD_ParseConfigurationDescriptorEx(c, c, 0, 0, -1, -1, -1), nullptr},
                                             {nullptr, nullptr}};
    urb = USBD_CreateConfigurationRequestEx(c, onlyFirst);
    ASSERT_NE(nullptr, urb);
    EXPECT_EQ(STATUS_INVALID_PARAMETER, device.SubmitUrb(urb, nullptr));
    EXPECT_EQ(-1, device.AlternateSetting(0)) << "a failed selection leaves the device unconfigured";
    ExFreePool(urb);
}

TEST_F(SimConfiguration, SelectInterfaceOpensTheAlternateSettingsPipesAndRetiresTheOldOnes)
{
    auto headset = CreateVelmaroProHeadset();
    UsbBytes config = ReadConfiguration(*headset);
    USBD_CONFIGURATION_HANDLE handle = nullptr;
    ASSERT_NO_FATAL_FAILURE(Configure(*headset, config, &handle));

    CUrbBuffer urb;
    ASSERT_EQ(STATUS_SUCCESS, SelectInterface(*headset, handle, fixture::kRenderInterface, 1, urb));
    auto& info = urb->UrbSelectInterface.Interface;
    ASSERT_EQ(1u, info.NumberOfPipes);
    EXPECT_EQ(fixture::kRenderEndpoint, info.Pipes[0].EndpointAddress);
    EXPECT_EQ(UsbdPipeTypeIsochronous, info.Pipes[0].PipeType);
    EXPECT_EQ(196, info.Pipes[0].MaximumPacketSize);
    EXPECT_EQ(1, headset->AlternateSetting(fixture::kRenderInterface));
    USBD_PIPE_HANDLE oldPipe = info.Pipes[0].PipeHandle;

    CUrbBuffer again;
    ASSERT_EQ(STATUS_SUCCESS, SelectInterface(*headset, handle, fixture::kRenderInterface, 0, again));
    UCHAR data[192] = {};
    CUrbBuffer transfer = IsoRequest(oldPipe, USBD_START_ISO_TRANSFER_ASAP, {192}, data);
    EXPECT_EQ(STATUS_INVALID_PARAMETER, headset->SubmitUrb(transfer.get(), nullptr));
    EXPECT_EQ(USBD_STATUS_INVALID_PIPE_HANDLE, transfer->UrbHeader.Status);

    // A missing alternate setting, a stale configuration handle and a record too small for the pipes.
    CUrbBuffer bad;
    EXPECT_EQ(STATUS_INVALID_PARAMETER, SelectInterface(*headset, handle, fixture::kRenderInterface, 7, bad));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, SelectInterface(*headset, &bad, fixture::kRenderInterface, 1, bad));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, SelectInterface(*headset, handle, fixture::kRenderInterface, 1, bad, 0));
    EXPECT_EQ(USBD_STATUS_BUFFER_TOO_SMALL, bad->UrbHeader.Status);
}

TEST_F(SimConfiguration, AudioClass20DeviceHasClockSourceAndFeedbackPipe)
{
    AudioFixtureOptions options;
    options.highSpeed = true;
    options.feedback = true;
    options.rates = {48000, 32000};
    auto device = CreateUac2Device(options);
    UsbBytes config = ReadConfiguration(*device);
    ASSERT_TRUE(CDescriptorWalker::IsWellFormed(config.data(), config.size()));
    auto* c = reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(config.data());
    PUSB_INTERFACE_DESCRIPTOR control = USBD_ParseConfigurationDescriptorEx(c, c, -1, -1, 1, 1, -1);
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(USB_AUDIO_PROTOCOL_VERSION_2, control->bInterfaceProtocol);

    USBD_CONFIGURATION_HANDLE handle = nullptr;
    ASSERT_NO_FATAL_FAILURE(Configure(*device, config, &handle));
    CUrbBuffer urb;
    ASSERT_EQ(STATUS_SUCCESS, SelectInterface(*device, handle, fixture::kRenderInterface, 1, urb));
    auto& info = urb->UrbSelectInterface.Interface;
    ASSERT_EQ(2u, info.NumberOfPipes);
    EXPECT_EQ(fixture::kRenderEndpoint, info.Pipes[0].EndpointAddress);
    EXPECT_EQ(fixture::kFeedbackEndpoint, info.Pipes[1].EndpointAddress);
    EXPECT_EQ(4, info.Pipes[1].MaximumPacketSize);

    // The clock source answers its current rate and its range.
    UCHAR rate[4] = {};
    URB request = {};
    BuildClassOrVendor(&request, URB_FUNCTION_CLASS_INTERFACE, true, USB_AUDIO2_CUR,
                       USB_AUDIO2_CS_SAM_FREQ_CONTROL << 8, fixture::kClockSource << 8, rate, sizeof(rate));
    ASSERT_EQ(STATUS_SUCCESS, device->SubmitUrb(&request, nullptr));
    EXPECT_EQ(48000u, static_cast<ULONG>(rate[0] | rate[1] << 8 | rate[2] << 16 | rate[3] << 24));

    // A rate the clock does not have is refused.
    const UCHAR refused[4] = {0x44, 0xAC, 0x00, 0x00};
    std::memcpy(rate, refused, sizeof(rate));
    BuildClassOrVendor(&request, URB_FUNCTION_CLASS_INTERFACE, false, USB_AUDIO2_CUR,
                       USB_AUDIO2_CS_SAM_FREQ_CONTROL << 8, fixture::kClockSource << 8, rate, sizeof(rate));
    EXPECT_EQ(STATUS_UNSUCCESSFUL, device->SubmitUrb(&request, nullptr));
    EXPECT_EQ(Le32(48000), device->ControlValue(0x21, USB_AUDIO2_CS_SAM_FREQ_CONTROL << 8, fixture::kClockSource << 8));

    // Setting the clock to 32 kHz retunes the capture signal: 4 frames per microframe packet.
    const UCHAR newRate[4] = {0x00, 0x7D, 0x00, 0x00};
    std::memcpy(rate, newRate, sizeof(rate));
    BuildClassOrVendor(&request, URB_FUNCTION_CLASS_INTERFACE, false, USB_AUDIO2_CUR,
                       USB_AUDIO2_CS_SAM_FREQ_CONTROL << 8, fixture::kClockSource << 8, rate, sizeof(rate));
    ASSERT_EQ(STATUS_SUCCESS, device->SubmitUrb(&request, nullptr));
    EXPECT_EQ(Le32(32000), device->ControlValue(0x21, USB_AUDIO2_CS_SAM_FREQ_CONTROL << 8, fixture::kClockSource << 8));
    CUrbBuffer capture;
    ASSERT_EQ(STATUS_SUCCESS, SelectInterface(*device, handle, fixture::kCaptureInterface, 1, capture));
    UsbBytes buffer(14 * 8);
    CUrbBuffer in = IsoRequest(capture->UrbSelectInterface.Interface.Pipes[0].PipeHandle,
                               USBD_START_ISO_TRANSFER_ASAP | USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK,
                               std::vector<ULONG>(8, 14), buffer.data());
    ASSERT_EQ(STATUS_PENDING, device->SubmitUrb(in.get(), nullptr));
    device->AdvanceFrames(1);
    EXPECT_EQ(8u, in->UrbIsochronousTransfer.IsoPacket[7].Length);
}

TEST_F(SimConfiguration, BusInterfaceReportsSpeedAndBusTime)
{
    auto headset = CreateVelmaroProHeadset();
    USB_BUS_INTERFACE_USBDI_V1 bus = {};
    ASSERT_EQ(STATUS_SUCCESS, headset->QueryBusInterface(&bus, sizeof(bus), USB_BUSIF_USBDI_VERSION_1));
    EXPECT_EQ(72, bus.Size);
    EXPECT_EQ(1, headset->BusInterfaceReferences());
    EXPECT_FALSE(bus.IsDeviceHighSpeed(bus.BusContext));
    ULONG frame = 0;
    ASSERT_EQ(STATUS_SUCCESS, bus.QueryBusTime(bus.BusContext, &frame));
    EXPECT_EQ(headset->CurrentFrame(), frame);
    bus.InterfaceDereference(bus.BusContext);
    EXPECT_EQ(0, headset->BusInterfaceReferences());

    EXPECT_EQ(STATUS_INVALID_PARAMETER, headset->QueryBusInterface(&bus, 64, USB_BUSIF_USBDI_VERSION_1));
    headset->SetBusInterfaceAvailable(false);
    EXPECT_EQ(STATUS_NOT_SUPPORTED, headset->QueryBusInterface(&bus, sizeof(bus), USB_BUSIF_USBDI_VERSION_1));
}

}  // namespace
}  // namespace host::test
