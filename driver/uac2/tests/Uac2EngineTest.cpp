// The Audio Class 2.0 engines: feedback evaluation and the valid-alternate-settings bitmap.
#include "driver/uac2/Uac2Engines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feedback packets of one transfer: each value in its slot, with its status and length.
struct FeedbackPacket
{
    ULONG value;
    ULONG length;
    USBD_STATUS status = USBD_STATUS_SUCCESS;
};

bool Evaluate(const std::vector<FeedbackPacket>& packets, bool highSpeed, ULONG nominal, ULONG milliseconds,
              ULONG* measured)
{
    const ULONG width = uac2::FeedbackValueBytes(highSpeed);
    std::vector<UCHAR> data(packets.size() * width);
    std::vector<USBD_ISO_PACKET_DESCRIPTOR> descriptors(packets.size());
    for (size_t i = 0; i < packets.size(); ++i) {
        for (ULONG b = 0; b < width; ++b)
            data[i * width + b] = static_cast<UCHAR>(packets[i].value >> (8 * b));
        descriptors[i].Offset = static_cast<ULONG>(i * width);
        descriptors[i].Length = packets[i].length;
        descriptors[i].Status = packets[i].status;
    }
    return uac2::EvaluateFeedback(data.data(), static_cast<ULONG>(data.size()), descriptors.data(),
                                  static_cast<ULONG>(descriptors.size()), highSpeed, nominal, milliseconds, measured);
}

// 16.16 samples per frame as the 10.14 value a full-speed device sends.
ULONG FullSpeed(ULONG value1616)
{
    return value1616 >> 2;
}

TEST(Uac2FeedbackTest, EvaluationTable)
{
    struct Case
    {
        const char* name;
        bool highSpeed;
        ULONG nominal;
        ULONG milliseconds;
        std::vector<FeedbackPacket> packets;
        bool kept;
        ULONG measured;  // when kept
    };
    const Case cases[] = {
        {"44.0977 corrected to 44.1", false, 44100, 10, {{FullSpeed(0x2C1900), 3}}, true, 44100},
        // 48.2 samples per frame (0x303330 from the 10.14 value) truncates to 199 Hz over.
        {"48.2 at full speed, 200 Hz off",
         false,
         48000,
         10,
         {{FullSpeed(0x303330), 3}, {FullSpeed(0x303330), 3}},
         true,
         48199},
        {"exactly 100 Hz over with 5 ms transfers doubles", false, 48000, 5, {{FullSpeed(0x30199C), 3}}, true, 48200},
        {"exactly 100 Hz under with 5 ms transfers doubles", false, 48000, 5, {{FullSpeed(0x2FE668), 3}}, true, 47800},
        {"100 Hz over with 10 ms transfers stays", false, 48000, 10, {{FullSpeed(0x30199C), 3}}, true, 48100},
        {"out of range ignored, the rest averaged",
         false,
         48000,
         10,
         {{FullSpeed(0x330000), 3}, {FullSpeed(0x300000), 3}, {FullSpeed(0x302000), 3}},
         true,
         48062},
        {"only out of range", false, 48000, 10, {{FullSpeed(0x2E0000), 3}}, false, 0},
        {"failed and short packets ignored",
         false,
         48000,
         10,
         {{FullSpeed(0x310000), 3, USBD_STATUS_STALL_PID}, {FullSpeed(0x301000), 2}, {FullSpeed(0x302000), 3}},
         true,
         48125},
        // High speed: 16.16 per microframe, 8000 per second.
        {"48200 at high speed", true, 48000, 10, {{0x00060667, 4}}, true, 48200},
        {"truncated 48200 at high speed", true, 48000, 10, {{0x00060666, 4}}, true, 48199},
        {"5.5125 corrected at high speed", true, 44100, 10, {{0x58380, 4}}, true, 44100},
        {"a 3-byte packet at high speed", true, 48000, 10, {{0x00060667, 3}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ULONG measured = 12345;
        EXPECT_EQ(c.kept, Evaluate(c.packets, c.highSpeed, c.nominal, c.milliseconds, &measured));
        EXPECT_EQ(c.kept ? c.measured : 12345u, measured);
    }
}

TEST(Uac2FeedbackTest, EveryCorrectionRowGivesItsRate)
{
    for (ULONG row = 0; row < uac2::kFeedbackCorrectionCount; ++row) {
        const uac2::FeedbackCorrection& correction = uac2::kFeedbackCorrections[row];
        const ULONGLONG perSecond = correction.HighSpeed ? 8000 : 1000;
        const ULONG expected =
            static_cast<ULONG>((correction.Used >> 16) * perSecond + (correction.Used & 0xFFFF) * perSecond / 65536);
        ULONG measured = 0;
        const ULONG sent = correction.HighSpeed ? correction.Received : FullSpeed(correction.Received);
        ASSERT_TRUE(Evaluate({{sent, correction.HighSpeed ? 4u : 3u}}, correction.HighSpeed, expected, 10, &measured))
            << row;
        EXPECT_EQ(expected, measured) << row;
        EXPECT_EQ(0u, expected % 50) << row;
    }
}

TEST(Uac2CanRunTest, ValidSettingsBitmap)
{
    const UCHAR reply[] = {1, 0x0A, 0, 0, 0};
    EXPECT_TRUE(uac2::SettingInBitmap(reply, 2, 3));
    EXPECT_TRUE(uac2::SettingInBitmap(reply, 2, 1));
    EXPECT_FALSE(uac2::SettingInBitmap(reply, 2, 2));
    // bControlSize 1 covers settings 0-7 only; a reply that ends before the byte says nothing.
    const UCHAR wide[] = {1, 0xFF, 0xFF};
    EXPECT_FALSE(uac2::SettingInBitmap(wide, 3, 8));
    EXPECT_FALSE(uac2::SettingInBitmap(reply, 1, 3));
    EXPECT_FALSE(uac2::SettingInBitmap(reply, 0, 3));
}

}  // namespace
