// The bounded descriptor walker and the USBD parsing routines built on it.
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/DescriptorWalker.h"
#include "driver/host/usb/UsbdLib.h"

#include <vector>

namespace {

using Bytes = std::vector<UCHAR>;

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const Bytes kInterface = {9, USB_INTERFACE_DESCRIPTOR_TYPE, 0, 0, 1, 1, 1, 0, 0};
const Bytes kEndpoint = {7, USB_ENDPOINT_DESCRIPTOR_TYPE, 0x81, 3, 2, 0, 1};
const Bytes kClass = {4, 0x24, 1, 0};

struct WalkCase
{
    const char* name;
    Bytes data;
    size_t expectedDescriptors;
    bool malformed;
};

TEST(DescriptorWalker, StopsAtEveryKindOfMalformedDescriptor)
{
    const WalkCase cases[] = {
        {"empty", {}, 0, false},
        {"three good descriptors", Concat({kInterface, kEndpoint, kClass}), 3, false},
        {"zero length ends the walk", Concat({kInterface, {0, 0x24, 1}, kEndpoint}), 1, true},
        {"length 1 is shorter than the header", Concat({kInterface, {1, 0x24}}), 1, true},
        {"one byte left for a header", Concat({kInterface, {9}}), 1, true},
        {"longer than what is left", Concat({kInterface, {8, 0x24, 1, 2}}), 1, true},
        {"overlong first descriptor", {0xFF, USB_INTERFACE_DESCRIPTOR_TYPE, 0}, 0, true},
        {"interface shorter than its record", Concat({{5, USB_INTERFACE_DESCRIPTOR_TYPE, 0, 0, 0}, kEndpoint}), 0,
         true},
        {"endpoint shorter than its record", Concat({kInterface, {6, USB_ENDPOINT_DESCRIPTOR_TYPE, 0x81, 3, 2, 0}}), 1,
         true},
        {"audio endpoint of 9 bytes is fine",
         Concat({kInterface, {9, USB_ENDPOINT_DESCRIPTOR_TYPE, 1, 9, 192, 0, 1, 0, 0}}), 2, false},
        {"class descriptor of 2 bytes is fine", Concat({kInterface, {2, 0x24}}), 2, false},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDescriptorWalker walker(c.data.data(), c.data.size());
        size_t count = 0;
        SIZE_T end = 0;
        while (const USB_COMMON_DESCRIPTOR* d = walker.Next()) {
            ++count;
            // Every descriptor handed out lies wholly inside the data.
            EXPECT_LE(walker.Offset() + d->bLength, c.data.size());
            end = walker.Offset() + d->bLength;
        }
        EXPECT_EQ(c.expectedDescriptors, count);
        EXPECT_EQ(c.malformed, walker.IsMalformed());
        EXPECT_EQ(!c.malformed, CDescriptorWalker::IsWellFormed(c.data.data(), c.data.size()));
        EXPECT_EQ(nullptr, walker.Next()) << "a finished walk stays finished";
        if (!c.malformed) {
            EXPECT_EQ(c.data.size(), end);
        }
    }
}

// A class validator: a feature-unit-like descriptor (subtype 6) needs 7 bytes plus its control size per channel.
ULONG FeatureUnitMinimum(const USB_COMMON_DESCRIPTOR* d)
{
    const auto* bytes = reinterpret_cast<const UCHAR*>(d);
    if (d->bDescriptorType != 0x24 || d->bLength < 6 || bytes[2] != 6) {
        return 2;
    }
    return 7 + bytes[5];
}

TEST(DescriptorWalker, ClassValidatorEndsTheWalkAtATruncatedTail)
{
    const Bytes good = Concat({kInterface, {8, 0x24, 6, 2, 1, 1, 3, 0}, kEndpoint});
    const Bytes truncated = Concat({kInterface, {7, 0x24, 6, 2, 1, 2, 3}, kEndpoint});
    EXPECT_TRUE(CDescriptorWalker::IsWellFormed(good.data(), good.size(), FeatureUnitMinimum));
    CDescriptorWalker walker(truncated.data(), truncated.size(), FeatureUnitMinimum);
    EXPECT_NE(nullptr, walker.Next());
    EXPECT_EQ(nullptr, walker.Next());
    EXPECT_TRUE(walker.IsMalformed());
    EXPECT_TRUE(CDescriptorWalker::IsWellFormed(truncated.data(), truncated.size())) << "without the validator";
}

TEST(DescriptorWalker, NullBufferIsAnEmptyWalk)
{
    CDescriptorWalker walker(nullptr, 100);
    EXPECT_EQ(nullptr, walker.Next());
    EXPECT_FALSE(walker.IsMalformed());
}

// A configuration: interfaces 0 (control, 1 endpoint) and 2 (streaming, alternate settings 0 and 1).
Bytes TwoInterfaceConfiguration()
{
    Bytes config = Concat({
        {9, USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, 2, 1, 0, 0x80, 50},
        {9, USB_INTERFACE_DESCRIPTOR_TYPE, 0, 0, 1, 1, 1, 0, 0},
        kClass,
        kEndpoint,
        {9, USB_INTERFACE_DESCRIPTOR_TYPE, 2, 0, 0, 1, 2, 0, 0},
        {9, USB_INTERFACE_DESCRIPTOR_TYPE, 2, 1, 1, 1, 2, 0, 0},
        {7, USB_ENDPOINT_DESCRIPTOR_TYPE, 0x01, 0x09, 192, 0, 1},
    });
    config[2] = static_cast<UCHAR>(config.size());
    config[3] = static_cast<UCHAR>(config.size() >> 8);
    return config;
}

class UsbdParse : public host::HostTest
{};

TEST_F(UsbdParse, FindsInterfacesByEveryKey)
{
    Bytes config = TwoInterfaceConfiguration();
    auto* c = reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(config.data());

    PUSB_INTERFACE_DESCRIPTOR control = USBD_ParseConfigurationDescriptorEx(c, c, -1, -1, 1, 1, -1);
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(0, control->bInterfaceNumber);

    PUSB_INTERFACE_DESCRIPTOR alt1 = USBD_ParseConfigurationDescriptorEx(c, c, 2, 1, -1, -1, -1);
    ASSERT_NE(nullptr, alt1);
    EXPECT_EQ(1, alt1->bAlternateSetting);
    EXPECT_EQ(reinterpret_cast<UCHAR*>(alt1) - config.data(), 9 + 9 + 4 + 7 + 9);

    EXPECT_EQ(nullptr, USBD_ParseConfigurationDescriptorEx(c, c, 1, -1, -1, -1, -1)) << "no interface 1";
    // Starting behind the first streaming interface finds the second alternate setting.
    PUSB_INTERFACE_DESCRIPTOR next =
        USBD_ParseConfigurationDescriptorEx(c, reinterpret_cast<UCHAR*>(alt1) - 9, 2, -1, -1, 2, -1);
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(0, next->bAlternateSetting);

    PUSB_COMMON_DESCRIPTOR endpoint = USBD_ParseDescriptors(c, c->wTotalLength, alt1, USB_ENDPOINT_DESCRIPTOR_TYPE);
    ASSERT_NE(nullptr, endpoint);
    EXPECT_EQ(0x01, reinterpret_cast<PUSB_ENDPOINT_DESCRIPTOR>(endpoint)->bEndpointAddress);
}

TEST_F(UsbdParse, StaysInsideTheConfiguration)
{
    Bytes config = TwoInterfaceConfiguration();
    auto* c = reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(config.data());
    // wTotalLength ends before the last interface: it is not found, although the bytes are there.
    c->wTotalLength = static_cast<USHORT>(config.size() - 16);
    EXPECT_EQ(nullptr, USBD_ParseConfigurationDescriptorEx(c, c, 2, 1, -1, -1, -1));
    // wTotalLength ends inside that interface descriptor: the walk is malformed there and finds nothing behind it.
    c->wTotalLength = static_cast<USHORT>(config.size() - 12);
    EXPECT_EQ(nullptr, USBD_ParseConfigurationDescriptorEx(c, c, 2, 1, -1, -1, -1));
    EXPECT_EQ(nullptr, USBD_ParseDescriptors(c, c->wTotalLength, config.data() + 29, USB_ENDPOINT_DESCRIPTOR_TYPE));
    // A start outside the buffer and a configuration shorter than its own header give null.
    EXPECT_EQ(nullptr, USBD_ParseDescriptors(c, c->wTotalLength, config.data() + c->wTotalLength, 4));
    c->wTotalLength = 8;
    EXPECT_EQ(nullptr, USBD_ParseConfigurationDescriptorEx(c, c, -1, -1, -1, -1, -1));
    // A zero-length descriptor before the streaming interfaces hides them.
    config = TwoInterfaceConfiguration();
    c = reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(config.data());
    config[18] = 0;
    EXPECT_EQ(nullptr, USBD_ParseConfigurationDescriptorEx(c, c, 2, -1, -1, -1, -1));
}

}  // namespace
