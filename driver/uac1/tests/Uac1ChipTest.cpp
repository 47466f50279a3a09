// The chip identification of the Audio Class 1.0 HAL: its tables and the device records.
#include "driver/core/UsbDevice.h"
#include "driver/host/testing/HostTest.h"
#include "driver/uac1/Uac1Chip.h"

namespace {

class ChipTableTest : public host::HostTest
{};

TEST_F(ChipTableTest, RegisterChipQuirks)
{
    struct Case
    {
        UCHAR value;
        USHORT vendor, product;
        ULONG mask, flags;
    };
    const Case cases[] = {
        {0x1E, 0x09DA, 0x2701, 0, 0},           {0x1F, 0x1234, 0x0001, 0x3E10A0, 0x41},
        {0x1F, 0x09DA, 0x2701, 0x3E00A5, 0x41}, {0x1F, 0x09DA, 0x2703, 0x3E00A5, 0x41},
        {0x1F, 0x09DA, 0x2704, 0x3E10A0, 0x41}, {0x1F, ChipVendorId, 0x0065, 0x3E00A0, 0x41},
        {0x1F, 0x251F, 0x3001, 0x3E00A4, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.value) << " " << c.vendor << ":" << c.product);
        ChipInfo info{1, 2, 3};
        chip::IdentifyRegisterChip(c.value, c.vendor, c.product, &info);
        EXPECT_EQ(c.mask, info.featureMask);
        EXPECT_EQ(c.flags, info.endpointFlags);
        EXPECT_EQ(0u, info.value4);
    }
}

TEST_F(ChipTableTest, RsaChipAndDevicesWithoutString)
{
    struct Case
    {
        UCHAR a, b;
        NTSTATUS status;
        ULONG mask, flags;
    };
    const Case cases[] = {
        {0x08, 0x00, STATUS_SUCCESS, 0x3E087, 0},
        {0xF9, 0x01, STATUS_SUCCESS, 0x3E087, 0},
        {0x0E, 0x00, STATUS_SUCCESS, 0x3E087, EndpointRecordFlagAsio},
        {0x0E, 0x02, STATUS_UNSUCCESSFUL, 0, 0},
        {0x0A, 0x00, STATUS_UNSUCCESSFUL, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.a) << "/" << int(c.b));
        ChipInfo info{};
        EXPECT_EQ(c.status, chip::IdentifyRsaChip(c.a, c.b, &info));
        EXPECT_EQ(c.mask, info.featureMask);
        EXPECT_EQ(c.flags, info.endpointFlags);
    }
    ChipInfo info{};
    EXPECT_TRUE(chip::IdentifyWithoutString(0x1B1C, 0x0A04, &info));
    EXPECT_EQ(0x24u, info.featureMask);
    EXPECT_TRUE(chip::IdentifyWithoutString(0x047F, 0xD957, &info));
    EXPECT_EQ(0x3C0264u, info.featureMask);
    EXPECT_EQ(12u, info.value4);
    EXPECT_FALSE(chip::IdentifyWithoutString(0x047F, 0xD958, &info));
}

TEST_F(ChipTableTest, DeviceInfoPerEndpoint)
{
    const ChipInfo info{0x3E087, 12, 0x41};
    struct Case
    {
        USHORT product;
        bool capture;
        ULONG type;
        ULONG mask, value, flags;
    };
    const Case cases[] = {
        {0x0058, true, 7, 0x83E087, 0, 0x41},                                       // microphone capture of that chip
        {0x0058, false, 7, 0x3E087, 0, 0x41}, {0x0058, true, 3, 0x3E087, 0, 0x41},  // S/PDIF is not blanked for it
        {0x0059, true, 3, 0, 0, 0},                                                 // S/PDIF of any other device
        {0x0059, true, 7, 0x3E087, 12, 0x41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.product << " " << c.capture << " " << c.type);
        EndpointRecord record;
        memset(&record, 0xCC, sizeof(record));
        chip::FillDeviceInfo(info, ChipVendorId, c.product, c.capture, c.type, &record);
        EXPECT_EQ(c.mask, record.FeatureMask);
        EXPECT_EQ(c.value, record.DeviceValue);
        EXPECT_EQ(c.flags, record.Flags);
        EXPECT_EQ(
            0u, record.Reserved1[0] | record.Reserved1[1] | record.Reserved1[2] | record.Reserved5 | record.Reserved7);
    }
}

}  // namespace
