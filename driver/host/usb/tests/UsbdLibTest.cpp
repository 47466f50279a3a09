// The select-configuration request builder and the request sizes.
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/UsbdLib.h"

#include <cstring>

namespace {

class UsbdLib : public host::HostTest
{};

TEST_F(UsbdLib, ConfigurationRequestHasOneRecordPerInterface)
{
    USB_CONFIGURATION_DESCRIPTOR config = {9, USB_CONFIGURATION_DESCRIPTOR_TYPE, 9, 3, 1, 0, 0x80, 50};
    USB_INTERFACE_DESCRIPTOR control = {9, USB_INTERFACE_DESCRIPTOR_TYPE, 0, 0, 1, 1, 1, 0, 0};
    USB_INTERFACE_DESCRIPTOR streaming = {9, USB_INTERFACE_DESCRIPTOR_TYPE, 2, 0, 0, 1, 2, 0, 0};
    USB_INTERFACE_DESCRIPTOR hid = {9, USB_INTERFACE_DESCRIPTOR_TYPE, 3, 0, 2, 3, 0, 0, 0};
    USBD_INTERFACE_LIST_ENTRY list[] = {
        {&control, nullptr}, {&streaming, nullptr}, {&hid, nullptr}, {nullptr, nullptr}};

    PURB urb = USBD_CreateConfigurationRequestEx(&config, list);
    ASSERT_NE(nullptr, urb);
    EXPECT_EQ(URB_FUNCTION_SELECT_CONFIGURATION, urb->UrbHeader.Function);
    EXPECT_EQ(&config, urb->UrbSelectConfiguration.ConfigurationDescriptor);
    // An interface without endpoints keeps a whole record, so the total is the documented size for 3 interfaces, 4 pipes.
    EXPECT_EQ(GET_SELECT_CONFIGURATION_REQUEST_SIZE(3, 4), urb->UrbHeader.Length);

    const struct
    {
        PUSBD_INTERFACE_INFORMATION info;
        UCHAR number;
        ULONG pipes;
        size_t offset;
    } expected[] = {
        {list[0].Interface, 0, 1, 40},
        {list[1].Interface, 2, 0, 40 + 48},
        {list[2].Interface, 3, 2, 40 + 48 + 48},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.number);
        ASSERT_NE(nullptr, e.info);
        EXPECT_EQ(e.offset, static_cast<size_t>(reinterpret_cast<UCHAR*>(e.info) - reinterpret_cast<UCHAR*>(urb)));
        EXPECT_EQ(e.number, e.info->InterfaceNumber);
        EXPECT_EQ(e.pipes, e.info->NumberOfPipes);
        EXPECT_EQ(GET_USBD_INTERFACE_SIZE(e.pipes ? e.pipes : 1), e.info->Length);
        for (ULONG p = 0; p < e.pipes; ++p) {
            EXPECT_EQ(static_cast<ULONG>(USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE), e.info->Pipes[p].MaximumTransferSize);
        }
    }
    ExFreePool(urb);
}

TEST_F(UsbdLib, EmptyListAndNoMemoryGiveNull)
{
    USB_CONFIGURATION_DESCRIPTOR config = {9, USB_CONFIGURATION_DESCRIPTOR_TYPE, 9, 1, 1, 0, 0x80, 50};
    USB_INTERFACE_DESCRIPTOR control = {9, USB_INTERFACE_DESCRIPTOR_TYPE, 0, 0, 0, 1, 1, 0, 0};
    USBD_INTERFACE_LIST_ENTRY empty[] = {{nullptr, nullptr}};
    EXPECT_EQ(nullptr, USBD_CreateConfigurationRequestEx(&config, empty));

    USBD_INTERFACE_LIST_ENTRY list[] = {{&control, nullptr}, {nullptr, nullptr}};
    host::PoolFailAfter(0);
    EXPECT_EQ(nullptr, USBD_CreateConfigurationRequestEx(&config, list));
    host::PoolFailAfter(SIZE_MAX);
    EXPECT_EQ(nullptr, list[0].Interface);
}

TEST_F(UsbdLib, BuildersFillTheRecords)
{
    URB urb;
    std::memset(&urb, 0, sizeof(urb));
    UCHAR buffer[4];
    UsbBuildVendorRequest(&urb, URB_FUNCTION_CLASS_INTERFACE, sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST),
                          USBD_TRANSFER_DIRECTION_IN, 0, 0x81, 0x0201, 0x0200, buffer, nullptr, 2, nullptr);
    EXPECT_EQ(0x88, urb.UrbHeader.Length);
    EXPECT_EQ(0x0201, urb.UrbControlVendorClassRequest.Value);
    EXPECT_EQ(2u, urb.UrbControlVendorClassRequest.TransferBufferLength);

    const USHORT selectSize = GET_SELECT_INTERFACE_REQUEST_SIZE(2);
    UsbBuildSelectInterfaceRequest(&urb, selectSize, nullptr, 1, 1);
    EXPECT_EQ(GET_USBD_INTERFACE_SIZE(2), urb.UrbSelectInterface.Interface.Length);
}

}  // namespace
