// The registration of every device family's HAL factory, as the driver entry does it.
#include "driver/core/CreateHal.h"
#include "driver/entry/DriverEntry.h"
#include "driver/hidreg/Uac1HidHal.h"
#include "driver/uac1/Uac1Hal.h"
#include "driver/variants/Uac1HalVariant.h"

#include <gtest/gtest.h>

namespace {

TEST(DriverClassesTest, EveryFamilyFactoryIsRegistered)
{
    RegisterDriverClasses();
    EXPECT_EQ(GetHalFactory(HalClass::Uac1), &CreateUac1Hal);
    EXPECT_EQ(GetHalFactory(HalClass::Uac1Hid), &CreateUac1HidHal);
    EXPECT_EQ(GetHalFactory(HalClass::Uac1VariantA), &CreateUac1HalVariantA);
    EXPECT_EQ(GetHalFactory(HalClass::Uac1VariantB), &CreateUac1HalVariantB);
    // The strings pick the classes.
    const UCHAR hid[] = {10, 3, 0x0B, 0, 0x05, 0, 'P', 0, 'X', 0};
    const UCHAR variantA[] = {10, 3, '7', 0, '3', 0, '1', 0, '1', 0};
    const UCHAR variantB[] = {10, 3, '7', 0, '3', 0, '2', 0, '6', 0};
    EXPECT_EQ(ChooseHalClass(0, hid, sizeof(hid)), HalClass::Uac1Hid);
    EXPECT_EQ(ChooseHalClass(0, variantA, sizeof(variantA)), HalClass::Uac1VariantA);
    EXPECT_EQ(ChooseHalClass(0, variantB, sizeof(variantB)), HalClass::Uac1VariantB);
}

}  // namespace
