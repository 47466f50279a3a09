// The streaming HAL: the choice of its class, the chip identification tables and the device records.
#include "driver/core/CreateHal.h"
#include "driver/core/UsbDevice.h"
#include "driver/host/testing/HostTest.h"

#include <string>
#include <vector>

namespace {

// A string descriptor of the code units, bLength as given (0: the true length), padded with junk to 104 bytes.
std::vector<UCHAR> StringDescriptor(const std::u16string& units, int bLength = 0)
{
    std::vector<UCHAR> bytes(kChipStringBytes, 0xEE);
    ULONG length = static_cast<ULONG>(2 + 2 * units.size());
    bytes[0] = static_cast<UCHAR>(bLength ? bLength : length);
    bytes[1] = 3;
    for (size_t i = 0; i < units.size(); ++i) {
        bytes[2 + 2 * i] = static_cast<UCHAR>(units[i] & 0xFF);
        bytes[3 + 2 * i] = static_cast<UCHAR>(units[i] >> 8);
    }
    return bytes;
}

class HalChoiceTest : public host::HostTest
{
};

TEST_F(HalChoiceTest, ProtocolAndDeviceStringPickTheClass)
{
    struct Case
    {
        const char* name;
        UCHAR protocol;
        std::u16string units;
        int bLength;
        bool noString;
        HalClass expected;
    };
    const Case cases[] = {
        {"audio class 2.0", 0x20, u"7311", 0, false, HalClass::Uac2},
        {"unknown protocol", 0x10, u"", 0, true, HalClass::None},
        {"no string", 0, u"", 0, true, HalClass::Uac1},
        {"hid signature", 0, u"\x000B\x0005Pxyz", 0, false, HalClass::Uac1Hid},
        {"variant a", 0, u"7311", 0, false, HalClass::Uac1VariantA},
        {"variant b", 0, u"7326abc", 0, false, HalClass::Uac1VariantB},
        {"dsp", 0, u"RSA132", 0, false, HalClass::Uac1Dsp},
        {"rsa1 30 is plain", 0, u"RSA130", 0, false, HalClass::Uac1},
        {"other string", 0, u"7348", 0, false, HalClass::Uac1},
        // The buffer holds "7311" but bLength ends after two units: nothing past it counts.
        {"short bLength", 0, u"7311", 6, false, HalClass::Uac1},
        {"dsp cut before 32", 0, u"RSA132", 10, false, HalClass::Uac1},
        {"bLength zero", 0, u"7311", 1, false, HalClass::Uac1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UCHAR> bytes = StringDescriptor(c.units, c.bLength);
        EXPECT_EQ(c.expected, ChooseHalClass(c.protocol, c.noString ? nullptr : bytes.data(),
                                             c.noString ? 0 : kChipStringBytes));
    }
}

TEST_F(HalChoiceTest, UnitsAreReadOnlyWithinWhatArrived)
{
    std::vector<UCHAR> bytes = StringDescriptor(u"7311");
    EXPECT_EQ(HalClass::Uac1VariantA, ChooseHalClass(0, bytes.data(), 10));
    EXPECT_EQ(HalClass::Uac1, ChooseHalClass(0, bytes.data(), 9));
    EXPECT_EQ(0u, ChipStringUnit(bytes.data(), 10, 0));
    EXPECT_EQ(u'7', ChipStringUnit(bytes.data(), 10, 1));
    EXPECT_EQ(0u, ChipStringUnit(bytes.data(), 10, 5));
}

NTSTATUS FakeFactory(PUNKNOWN* hal, PUNKNOWN, USHORT, USHORT)
{
    *hal = nullptr;
    return STATUS_SUCCESS;
}

TEST_F(HalChoiceTest, ClassesWithoutTheirOwnFactoryAreServedAsAudioClass10)
{
    SetHalFactory(HalClass::Uac1, nullptr);
    EXPECT_EQ(nullptr, GetHalFactory(HalClass::Uac1VariantA));
    SetHalFactory(HalClass::Uac1, FakeFactory);
    for (HalClass c : {HalClass::Uac1, HalClass::Uac1Hid, HalClass::Uac1VariantA, HalClass::Uac1VariantB,
                       HalClass::Uac1Dsp})
        EXPECT_EQ(&FakeFactory, GetHalFactory(c));
    EXPECT_EQ(nullptr, GetHalFactory(HalClass::Uac2));
    EXPECT_EQ(nullptr, GetHalFactory(HalClass::None));
    SetHalFactory(HalClass::Uac1, nullptr);
}

class ChipTableTest : public host::HostTest
{
};

TEST_F(ChipTableTest, RegisterChipQuirks)
{
    struct Case
    {
        UCHAR value;
        USHORT vendor, product;
        ULONG mask, flags;
    };
    const Case cases[] = {
        {0x1E, 0x09DA, 0x2701, 0, 0},
        {0x1F, 0x1234, 0x0001, 0x3E10A0, 0x41},
        {0x1F, 0x09DA, 0x2701, 0x3E00A5, 0x41},
        {0x1F, 0x09DA, 0x2703, 0x3E00A5, 0x41},
        {0x1F, 0x09DA, 0x2704, 0x3E10A0, 0x41},
        {0x1F, ChipVendorId, 0x0065, 0x3E00A0, 0x41},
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
        {0x0058, true, 7, 0x83E087, 0, 0x41},   // microphone capture of that chip
        {0x0058, false, 7, 0x3E087, 0, 0x41},
        {0x0058, true, 3, 0x3E087, 0, 0x41},    // S/PDIF is not blanked for it
        {0x0059, true, 3, 0, 0, 0},             // S/PDIF of any other device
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
        EXPECT_EQ(0u, record.Reserved1[0] | record.Reserved1[1] | record.Reserved1[2] | record.Reserved5 |
                          record.Reserved7);
    }
}

}  // namespace
