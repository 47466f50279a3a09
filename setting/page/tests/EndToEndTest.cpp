// The installed system end to end, on the launcher's own art (its page fills the launcher): the simulated headset plugged through the stand-ins, the HID service
// and the launcher started from their folders, and the page's band 3 dragged with real mouse input, seen
// in the driver properties the service writes.
#include "setting/page/tests/EndToEndFixture.h"

namespace {

using e2e::BandSets;
using e2e::EndToEndTest;

TEST_F(EndToEndTest, StartUpRefreshThenADraggedBandReachTheDriver)
{
    StartService();
    const size_t before = BandSets(m_standIns).size();
    HWND page = StartLauncher();
    ASSERT_NE(page, nullptr);
    // The start-up refresh: the ten bands in order.
    ASSERT_TRUE(wintest::WaitFor([&] { return BandSets(m_standIns).size() >= before + 10; }, 10000));
    const std::vector<std::string> refresh = BandSets(m_standIns);
    for (int band = 1; band <= 10; ++band) {
        const std::string name = "set device=1 name=EQ_Slider" + std::to_string(band) + " ";
        EXPECT_EQ(refresh[before + band - 1].rfind(name, 0), 0u) << refresh[before + band - 1];
    }
    DragBandThreeDown(page);
    ExpectBandThreeDragged(before + 10);
}

TEST_F(EndToEndTest, PageStartsTheMissingServiceAndTheDragReachesTheDriver)
{
    ASSERT_EQ(FindWindowW(nullptr, TITLE_HID_SERVICE), nullptr);
    HWND page = StartLauncher();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(wintest::WaitForWindow(TITLE_HID_SERVICE, 15000), nullptr);
    // The service's own start-up settles before the drag.
    HWND service = FindWindowW(nullptr, TITLE_HID_SERVICE);
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutW(service, WM_KALVOR_DEVICE_PLUG, 0, 0, SMTO_NORMAL, 20000, &result));
    // A sent message overtakes the page's posted start-up bands: wait until no band has come for a second.
    size_t before = BandSets(m_standIns).size();
    DWORD quietSince = GetTickCount();
    ASSERT_TRUE(wintest::WaitFor(
        [&] {
            const size_t now = BandSets(m_standIns).size();
            if (now != before) {
                before = now;
                quietSince = GetTickCount();
            }
            return GetTickCount() - quietSince >= 1000;
        },
        20000));
    DragBandThreeDown(page);
    ExpectBandThreeDragged(before);
    EXPECT_EQ(wintest::TopLevelWindows(TITLE_HID_SERVICE).size(), 1u);
}

}  // namespace
