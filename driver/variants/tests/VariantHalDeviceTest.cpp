// The variant HALs under the device object on the simulated variant headsets: chosen by the chip string, both
// engines built, levels through the controls, the device information, and no streaming face from outside.
#include "driver/host/Dispatcher.h"
#include "driver/host/usb/VariantFixtures.h"
#include "driver/uac1/tests/HalDeviceTestHost.h"
#include "driver/variants/Uac1HalVariant.h"

#include <set>

namespace {

class VariantHalDeviceTest : public halhost::CHalDeviceTest
{
protected:
    void SetUp() override
    {
        CHalDeviceTest::SetUp();
        RegisterVariantHals();
    }
    void TearDown() override
    {
        CHalDeviceTest::TearDown();
        SetHalFactory(HalClass::Uac1VariantA, nullptr);
        SetHalFactory(HalClass::Uac1VariantB, nullptr);
    }
};

TEST_F(VariantHalDeviceTest, BothVariantsBuildAndRefuseTheStreamingFace)
{
    host::VariantFixtureOptions variantA;
    host::VariantFixtureOptions variantB0A04 = {true, 0x1B1C, 0x0A04};
    const struct
    {
        const char* name;
        host::VariantFixtureOptions options;
        ULONG featureMask;
        ULONG value4;
    } cases[] = {
        {"variant A", variantA, 0x3FE02F, 12},
        {"variant B", variantB0A04, 0x0F, 0},
        {"variant B headset", host::VariantBCorrectedOptions(), 0x24, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Start(host::CreateVariantDevice(c.options)), STATUS_SUCCESS);
        PVOID face = reinterpret_cast<PVOID>(1);
        EXPECT_NE(Hal()->QueryInterface(IID_IUsbStreamingHal, &face), STATUS_SUCCESS);
        ASSERT_EQ(Hal()->GetStreamEngineCount(), 2u);
        std::set<ULONG> directions;
        for (ULONG i = 0; i < 2; ++i) {
            IStreamEngine* engine = nullptr;
            ASSERT_EQ(Hal()->GetStreamEngine(i, &engine), STATUS_SUCCESS);
            directions.insert(engine->IsCapture());
        }
        EXPECT_EQ(directions, (std::set<ULONG>{0, 1}));
        EndpointRecord record = {};
        ASSERT_EQ(Hal()->GetEndpointInfo(0, &record), STATUS_SUCCESS);
        EXPECT_EQ(record.FeatureMask, c.featureMask);
        EXPECT_EQ(record.DeviceValue, c.value4);

        // Every volume control takes a value of its range and reads it back.
        ULONG volumes = 0;
        for (ULONG i = 0; i < Hal()->GetAudioObjectCount(); ++i) {
            IAudioObject* object = nullptr;
            if (!NT_SUCCESS(Hal()->GetAudioObject(i, &object)) || object->GetKind() != ControlKindVolume)
                continue;
            CRef<ILevelControl> level;
            ASSERT_EQ(QueryFace(object, IID_ILevelControl, level), STATUS_SUCCESS);
            LONG maximum = 0, minimum = 0, resolution = 0;
            ASSERT_EQ(level->GetRange(&maximum, &minimum, &resolution), STATUS_SUCCESS);
            const LONG value = maximum - 2 * resolution;
            ASSERT_EQ(level->Set(0, value), STATUS_SUCCESS);
            LONG read = 0;
            ASSERT_EQ(level->Get(0, &read), STATUS_SUCCESS);
            EXPECT_EQ(read, value) << object->GetId();
            ++volumes;
        }
        EXPECT_GT(volumes, 0u);
        Unplug();
    }
}

}  // namespace
