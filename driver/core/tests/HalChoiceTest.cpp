// The choice of the streaming HAL class and the registry of HAL factories.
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
{};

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
        EXPECT_EQ(c.expected,
                  ChooseHalClass(c.protocol, c.noString ? nullptr : bytes.data(), c.noString ? 0 : kChipStringBytes));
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
    for (HalClass c :
         {HalClass::Uac1, HalClass::Uac1Hid, HalClass::Uac1VariantA, HalClass::Uac1VariantB, HalClass::Uac1Dsp})
        EXPECT_EQ(&FakeFactory, GetHalFactory(c));
    EXPECT_EQ(nullptr, GetHalFactory(HalClass::Uac2));
    EXPECT_EQ(nullptr, GetHalFactory(HalClass::None));
    SetHalFactory(HalClass::Uac1, nullptr);
}

}  // namespace
