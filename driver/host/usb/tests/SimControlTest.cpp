// Control requests against the simulated headset: the device model, the script, and requests that never come back.
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/UsbAudio.h"
#include "driver/host/usb/tests/SimTestSupport.h"

namespace host::test {
namespace {

constexpr UCHAR kVendorDeviceIn = 0xC0;
constexpr UCHAR kVendorOtherIn = 0xC3;

class SimControl : public HostTest
{
protected:
    std::unique_ptr<CSimUsbDevice> m_headset = CreateVelmaroProHeadset();
};

TEST_F(SimControl, RepliesFromModelAndScript)
{
    const USHORT volumeLeft = USB_AUDIO_FU_VOLUME_CONTROL << 8 | 1;
    const USHORT renderUnit = fixture::kRenderFeatureUnit << 8 | fixture::kControlInterface;
    struct Case
    {
        const char* name;
        ControlMatch match;  // bRequest -1: no script
        ControlReply reply;
        USHORT function;
        UCHAR request;
        USHORT value;
        USHORT index;
        ULONG asked;
        NTSTATUS status;
        USBD_STATUS usbdStatus;
        UsbBytes received;
    };
    const Case cases[] = {
        {"volume from the model",
         {},
         ControlReply::Accept(),
         URB_FUNCTION_CLASS_INTERFACE,
         USB_AUDIO_GET_CUR,
         volumeLeft,
         renderUnit,
         2,
         STATUS_SUCCESS,
         USBD_STATUS_SUCCESS,
         Le16(static_cast<USHORT>(fixture::kVolumeDefault))},
        {"volume minimum",
         {},
         ControlReply::Accept(),
         URB_FUNCTION_CLASS_INTERFACE,
         USB_AUDIO_GET_MIN,
         volumeLeft,
         renderUnit,
         2,
         STATUS_SUCCESS,
         USBD_STATUS_SUCCESS,
         Le16(static_cast<USHORT>(fixture::kVolumeMinimum))},
        {"scripted value",
         {kVendorOtherIn, 0x02, 0x0051, 0},
         ControlReply::Value({0x1F}),
         URB_FUNCTION_VENDOR_OTHER,
         0x02,
         0x0051,
         0,
         1,
         STATUS_SUCCESS,
         USBD_STATUS_SUCCESS,
         {0x1F}},
        {"short reply",
         {kVendorDeviceIn, 0x07, -1, -1},
         ControlReply::Value({0xAA}),
         URB_FUNCTION_VENDOR_DEVICE,
         0x07,
         1,
         0,
         4,
         STATUS_SUCCESS,
         USBD_STATUS_SUCCESS,
         {0xAA}},
        {"longer reply than asked is cut",
         {kVendorDeviceIn, 0x07, -1, -1},
         ControlReply::Value({1, 2, 3}),
         URB_FUNCTION_VENDOR_DEVICE,
         0x07,
         1,
         0,
         2,
         STATUS_SUCCESS,
         USBD_STATUS_SUCCESS,
         {1, 2}},
        {"scripted stall",
         {-1, USB_AUDIO_GET_CUR, volumeLeft, renderUnit},
         ControlReply::Stall(),
         URB_FUNCTION_CLASS_INTERFACE,
         USB_AUDIO_GET_CUR,
         volumeLeft,
         renderUnit,
         2,
         STATUS_UNSUCCESSFUL,
         USBD_STATUS_STALL_PID,
         {}},
        {"unknown request stalls",
         {},
         ControlReply::Accept(),
         URB_FUNCTION_VENDOR_INTERFACE,
         0x81,
         0x02FF,
         renderUnit,
         9,
         STATUS_UNSUCCESSFUL,
         USBD_STATUS_STALL_PID,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_headset = CreateVelmaroProHeadset();
        if (c.match.bRequest >= 0) {
            m_headset->Script(c.match, c.reply);
        }
        UCHAR buffer[16] = {};
        URB urb = {};
        BuildClassOrVendor(&urb, c.function, true, c.request, c.value, c.index, buffer, c.asked);
        Call call;
        EXPECT_EQ(c.status, m_headset->SubmitUrb(&urb, Record(call)));
        EXPECT_EQ(1, call.count);
        EXPECT_EQ(c.status, call.status);
        EXPECT_EQ(c.usbdStatus, urb.UrbHeader.Status);
        EXPECT_EQ(c.received.size(), urb.UrbControlVendorClassRequest.TransferBufferLength);
        EXPECT_EQ(c.received, UsbBytes(buffer, buffer + c.received.size()));
    }
}

// The fixtures' channel loop once ran for ever at 255 channels (a UCHAR counter).
TEST_F(SimControl, ModelsCoverEveryChannelUpTo255)
{
    AudioFixtureOptions options;
    options.captureFormats = {AudioStreamFormat{255, 1, 8}};
    const USHORT unit = fixture::kCaptureFeatureUnit << 8 | fixture::kControlInterface;
    const UCHAR classInterface = BMREQUEST_CLASS << 5 | BMREQUEST_TO_INTERFACE;
    using Install = void (*)(CSimUsbDevice&, const AudioFixtureOptions&);
    for (Install install : {Install(InstallUac1Model), Install(InstallUac2Model)}) {
        CSimUsbDevice device(MakeUac1Descriptors(AudioFixtureOptions{}));
        install(device, options);
        for (USHORT channel : {1, 254, 255})
            EXPECT_EQ(device.ControlValue(classInterface, USB_AUDIO_FU_VOLUME_CONTROL << 8 | channel, unit),
                      Le16(static_cast<USHORT>(fixture::kVolumeDefault)))
                << channel;
    }
}

TEST_F(SimControl, SetThenGetAndTheLog)
{
    const USHORT mute = USB_AUDIO_FU_MUTE_CONTROL << 8;
    const USHORT unit = fixture::kCaptureFeatureUnit << 8 | fixture::kControlInterface;
    UCHAR on = 1;
    URB urb = {};
    BuildClassOrVendor(&urb, URB_FUNCTION_CLASS_INTERFACE, false, USB_AUDIO_SET_CUR, mute, unit, &on, 1);
    ASSERT_EQ(STATUS_SUCCESS, m_headset->SubmitUrb(&urb, nullptr));
    UCHAR read = 0;
    BuildClassOrVendor(&urb, URB_FUNCTION_CLASS_INTERFACE, true, USB_AUDIO_GET_CUR, mute, unit, &read, 1);
    ASSERT_EQ(STATUS_SUCCESS, m_headset->SubmitUrb(&urb, nullptr));
    EXPECT_EQ(1, read);

    const std::vector<ControlRecord> log = m_headset->ControlLog();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ(0x21, log[0].setup.bmRequestType);
    EXPECT_EQ(USB_AUDIO_SET_CUR, log[0].setup.bRequest);
    EXPECT_EQ(unit, log[0].setup.wIndex);
    EXPECT_EQ(UsbBytes{1}, log[0].outData);
    EXPECT_EQ(0xA1, log[1].setup.bmRequestType);
}

TEST_F(SimControl, RefusalForALimitedNumberOfTimes)
{
    m_headset->Script({kVendorDeviceIn, 0x07, -1, -1}, ControlReply::Value({5}));
    m_headset->Script({kVendorDeviceIn, 0x07, -1, -1}, ControlReply::Stall(), 2);
    const NTSTATUS expected[] = {STATUS_UNSUCCESSFUL, STATUS_UNSUCCESSFUL, STATUS_SUCCESS, STATUS_SUCCESS};
    for (NTSTATUS status : expected) {
        UCHAR byte = 0;
        URB urb = {};
        BuildClassOrVendor(&urb, URB_FUNCTION_VENDOR_DEVICE, true, 0x07, 0, 0, &byte, 1);
        EXPECT_EQ(status, m_headset->SubmitUrb(&urb, nullptr));
    }
}

TEST_F(SimControl, UnansweredRequestCompletesOnlyWhenCancelled)
{
    m_headset->Script({kVendorDeviceIn, 0x07, -1, -1}, ControlReply::NoAnswer());
    UCHAR byte = 0;
    URB urb = {};
    BuildClassOrVendor(&urb, URB_FUNCTION_VENDOR_DEVICE, true, 0x07, 0, 0, &byte, 1);
    Call call;
    ASSERT_EQ(STATUS_PENDING, m_headset->SubmitUrb(&urb, Record(call)));
    m_headset->AdvanceFrames(1000);
    EXPECT_EQ(0, call.count);
    EXPECT_EQ(1u, m_headset->PendingRequests());

    EXPECT_TRUE(m_headset->Cancel(&urb));
    EXPECT_EQ(1, call.count);
    EXPECT_EQ(STATUS_CANCELLED, call.status);
    EXPECT_EQ(USBD_STATUS_CANCELED, urb.UrbHeader.Status);
    EXPECT_EQ(0u, urb.UrbControlVendorClassRequest.TransferBufferLength);
    EXPECT_FALSE(m_headset->Cancel(&urb)) << "a request completes once";
    EXPECT_EQ(1, call.count);
}

TEST_F(SimControl, DelayedReplyComesAfterItsFrames)
{
    m_headset->Script({kVendorDeviceIn, 0x07, -1, -1}, ControlReply::Value({9, 8}, 3));
    UCHAR bytes[2] = {};
    URB urb = {};
    BuildClassOrVendor(&urb, URB_FUNCTION_VENDOR_DEVICE, true, 0x07, 0, 0, bytes, 2);
    Call call;
    ASSERT_EQ(STATUS_PENDING, m_headset->SubmitUrb(&urb, Record(call)));
    m_headset->AdvanceFrames(2);
    EXPECT_EQ(0, call.count);
    m_headset->AdvanceFrames(1);
    EXPECT_EQ(1, call.count);
    EXPECT_EQ(STATUS_SUCCESS, call.status);
    EXPECT_EQ(9, bytes[0]);
    EXPECT_EQ(8, bytes[1]);
}

// The device-wide delay: every answered control request, data or stall, completes frames later, so that a
// driver's synchronous requests really wait for their completion.
TEST_F(SimControl, DeviceWideDelayMakesEveryAnswerLate)
{
    m_headset->SetControlDelay(3);
    const USHORT captureUnit = fixture::kCaptureFeatureUnit << 8 | fixture::kControlInterface;
    struct Case
    {
        const char* name;
        USHORT function;
        UCHAR request;
        USHORT value;
        NTSTATUS status;
        UsbBytes data;
    };
    const Case cases[] = {
        {"modelled value", URB_FUNCTION_CLASS_INTERFACE, USB_AUDIO_GET_CUR, USB_AUDIO_FU_VOLUME_CONTROL << 8 | 1,
         STATUS_SUCCESS, Le16(static_cast<USHORT>(fixture::kVolumeDefault))},
        {"stall",
         URB_FUNCTION_CLASS_INTERFACE,
         USB_AUDIO_GET_CUR,
         USB_AUDIO_FU_BASS_CONTROL << 8,
         STATUS_UNSUCCESSFUL,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UCHAR reply[2] = {0xEE, 0xEE};
        URB urb = {};
        BuildClassOrVendor(&urb, c.function, true, c.request, c.value, captureUnit, reply, sizeof(reply));
        Call call;
        ASSERT_EQ(STATUS_PENDING, m_headset->SubmitUrb(&urb, Record(call)));
        m_headset->AdvanceFrames(2);
        EXPECT_EQ(0, call.count);
        EXPECT_EQ(0xEE, reply[0]) << "nothing arrives before the completion";
        m_headset->AdvanceFrames(1);
        ASSERT_EQ(1, call.count);
        EXPECT_EQ(c.status, call.status);
        const ULONG length = urb.UrbControlVendorClassRequest.TransferBufferLength;
        EXPECT_EQ(c.data, UsbBytes(reply, reply + length));
    }
    // Standard requests too: the device descriptor.
    USB_DEVICE_DESCRIPTOR device = {};
    URB urb = {};
    UsbBuildGetDescriptorRequest(&urb, sizeof(struct _URB_CONTROL_DESCRIPTOR_REQUEST), USB_DEVICE_DESCRIPTOR_TYPE, 0, 0,
                                 &device, nullptr, sizeof(device), nullptr);
    Call call;
    ASSERT_EQ(STATUS_PENDING, m_headset->SubmitUrb(&urb, Record(call)));
    m_headset->AdvanceFrames(3);
    EXPECT_EQ(STATUS_SUCCESS, call.status);
    EXPECT_EQ(USB_DEVICE_DESCRIPTOR_TYPE, device.bDescriptorType);
}

TEST_F(SimControl, DisconnectionFailsThisPendingAndEveryLaterRequest)
{
    m_headset->Script({kVendorDeviceIn, 0x01, -1, -1}, ControlReply::NoAnswer());
    m_headset->Script({kVendorDeviceIn, 0x02, -1, -1}, ControlReply::Disconnect());
    UCHAR byte = 0;
    URB pending = {};
    BuildClassOrVendor(&pending, URB_FUNCTION_VENDOR_DEVICE, true, 0x01, 0, 0, &byte, 1);
    Call pendingCall;
    ASSERT_EQ(STATUS_PENDING, m_headset->SubmitUrb(&pending, Record(pendingCall)));

    URB leaving = {};
    BuildClassOrVendor(&leaving, URB_FUNCTION_VENDOR_DEVICE, true, 0x02, 0, 0, &byte, 1);
    EXPECT_EQ(STATUS_DEVICE_NOT_CONNECTED, m_headset->SubmitUrb(&leaving, nullptr));
    EXPECT_EQ(1, pendingCall.count);
    EXPECT_EQ(STATUS_DEVICE_NOT_CONNECTED, pendingCall.status);
    EXPECT_EQ(USBD_STATUS_DEVICE_GONE, pending.UrbHeader.Status);
    EXPECT_FALSE(m_headset->IsConnected());

    URB later = {};
    UsbBuildGetDescriptorRequest(&later, sizeof(struct _URB_CONTROL_DESCRIPTOR_REQUEST), USB_DEVICE_DESCRIPTOR_TYPE, 0,
                                 0, &byte, nullptr, 1, nullptr);
    const size_t logged = m_headset->ControlLog().size();
    EXPECT_EQ(STATUS_DEVICE_NOT_CONNECTED, m_headset->SubmitUrb(&later, nullptr));
    EXPECT_EQ(logged, m_headset->ControlLog().size()) << "nothing reaches a device that is gone";

    ULONG port = 0xFFFF;
    EXPECT_EQ(STATUS_SUCCESS, m_headset->InternalDeviceControl(IOCTL_INTERNAL_USB_GET_PORT_STATUS, &port, nullptr));
    EXPECT_EQ(0u, port & USBD_PORT_CONNECTED);
}

TEST_F(SimControl, PortRequests)
{
    ULONG port = 0;
    EXPECT_EQ(STATUS_SUCCESS, m_headset->InternalDeviceControl(IOCTL_INTERNAL_USB_GET_PORT_STATUS, &port, nullptr));
    EXPECT_EQ(static_cast<ULONG>(USBD_PORT_ENABLED | USBD_PORT_CONNECTED), port);

    // Scripted answers come first, in order.
    const NTSTATUS noSuchDevice = static_cast<NTSTATUS>(0xC000000EL);
    m_headset->QueuePortStatus(noSuchDevice, 0);
    m_headset->QueuePortStatus(STATUS_SUCCESS, USBD_PORT_ENABLED);
    EXPECT_EQ(noSuchDevice, m_headset->InternalDeviceControl(IOCTL_INTERNAL_USB_GET_PORT_STATUS, &port, nullptr));
    EXPECT_EQ(STATUS_SUCCESS, m_headset->InternalDeviceControl(IOCTL_INTERNAL_USB_GET_PORT_STATUS, &port, nullptr));
    EXPECT_EQ(static_cast<ULONG>(USBD_PORT_ENABLED), port);

    EXPECT_EQ(STATUS_SUCCESS, m_headset->InternalDeviceControl(IOCTL_INTERNAL_USB_RESET_PORT, nullptr, nullptr));
    EXPECT_EQ(1u, m_headset->ResetPortCount());
    Call cycled;
    EXPECT_EQ(STATUS_SUCCESS, m_headset->InternalDeviceControl(IOCTL_INTERNAL_USB_CYCLE_PORT, nullptr, Record(cycled)));
    EXPECT_EQ(1, cycled.count);
    EXPECT_EQ(1u, m_headset->CyclePortCount());
    EXPECT_FALSE(m_headset->IsConnected()) << "a cycled port brings the device back as a new one";
}

void IdleCallback(PVOID context)
{
    ++*static_cast<int*>(context);
}

TEST_F(SimControl, IdleRequestPendsUntilCompletedOrCancelled)
{
    int callbacks = 0;
    USB_IDLE_CALLBACK_INFO info = {IdleCallback, &callbacks};
    Call call;
    ASSERT_EQ(STATUS_PENDING,
              m_headset->InternalDeviceControl(IOCTL_INTERNAL_USB_SUBMIT_IDLE_NOTIFICATION, &info, Record(call)));
    EXPECT_TRUE(m_headset->IdleRequestPending());
    EXPECT_NE(STATUS_PENDING,
              m_headset->InternalDeviceControl(IOCTL_INTERNAL_USB_SUBMIT_IDLE_NOTIFICATION, &info, nullptr))
        << "one idle request at a time";
    EXPECT_TRUE(m_headset->InvokeIdleCallback());
    EXPECT_EQ(1, callbacks);
    EXPECT_EQ(0, call.count);
    EXPECT_TRUE(m_headset->Cancel(&info));
    EXPECT_EQ(STATUS_CANCELLED, call.status);
    EXPECT_FALSE(m_headset->CompleteIdleRequest(STATUS_SUCCESS));

    m_headset->SetIdleSupported(false);
    EXPECT_EQ(STATUS_NOT_SUPPORTED,
              m_headset->InternalDeviceControl(IOCTL_INTERNAL_USB_SUBMIT_IDLE_NOTIFICATION, &info, nullptr));
}

}  // namespace
}  // namespace host::test
