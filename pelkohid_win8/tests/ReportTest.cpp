// The reports the service sends, checked against the HID library's log: the profile apply (select,
// block read-modify-write with its lighting, macros) and the lighting preview of the settings page.
#include "pelkohid_win8/ProfileData.h"
#include "pelkohid_win8/ServiceFolders.h"
#include "pelkohid_win8/SettingsFile.h"
#include "pelkohid_win8/tests/ReportHex.h"
#include "pelkohid_win8/tests/ServiceProcess.h"
#include "public/ProgramMessages.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace service_test {
namespace {

using Lines = std::vector<std::string>;

constexpr char kWrite[] = "write id=1 page=FF01 len=264 result=1 bytes=";
constexpr char kLed[] = "led id=2 page=FF00 len=16 result=1 bytes=";

// The report lines of the HID library's log (writes, reads and lighting) from index first on.
Lines ReportLines(const Lines& log, size_t first)
{
    Lines lines;
    for (size_t i = first; i < log.size(); ++i) {
        const std::string& line = log[i];
        if (line.rfind("write ", 0) == 0 || line.rfind("read ", 0) == 0 || line.rfind("led ", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

class ReportTest : public ServiceTest
{
protected:
    void StartPlugged(const std::string& pages = std::string())
    {
        Command("tramblex", "plug" + pages);
        Start();
        // Every arrival with a device id ends with a WM_CLOSE to the last dialog.
        const size_t interfaces = pages.empty() ? 3 : 1;
        ASSERT_TRUE(WaitForMessages(TITLE_MANAGE_PROFILE, WM_CLOSE, interfaces));
        m_peers->Clear();
    }

    // Runs tramblex commands while the service uses the library, and waits until they were taken.
    void Headset(const std::string& lines)
    {
        ASSERT_TRUE(Command("tramblex", lines));
        ASSERT_TRUE(wintest::WaitFor([&] { return standin::CommandsTaken(m_folder, "tramblex"); }));
    }

    size_t LogSize() const { return Log("tramblex").size(); }

    // The reports a sent message caused.
    Lines ReportsOf(UINT message, WPARAM wParam, LPARAM lParam, LRESULT expected)
    {
        const size_t before = LogSize();
        EXPECT_EQ(expected, Send(message, wParam, lParam));
        wintest::DrainMessages();
        return ReportLines(Log("tramblex"), before);
    }

    // The live profile in the store, changed by edit.
    template <typename Edit>
    void EditStoredProfile(Edit edit)
    {
        GetDataFolder();
        auto block = std::make_unique<_SettingBlock>();
        ResetSettingBlock(*block);
        ReadSettings(*block);
        CheckSettingBlock(*block, FALSE);
        edit(*block);
        ASSERT_EQ(0, block->Profile);
        WriteSettings(*block);
    }
};

// The default buttons' table entries at offset 68 (buttons 6 and 7 trade places).
const std::vector<int> kDefaultButtonTable = {0x02, 0xF0, 0x00, 0x00, 0x02, 0xF1, 0x00, 0x01, 0x02, 0xF2, 0x00,
                                              0x02, 0x02, 0xF9, 0x00, 0x03, 0x02, 0xF8, 0x00, 0x04, 0x71, 0xF0,
                                              0x00, 0x00, 0x02, 0xF3, 0x00, 0x00, 0x02, 0xF4, 0x00, 0x00};

// The block written back over the one read: the write header of the first profile, the polling-rate
// code at offset 41 and the default buttons' table.
std::vector<int> WrittenBlock(std::vector<int> block, int pollingCode)
{
    block[0] = 0x07;
    block[1] = 0x01;
    block[2] = 0x01;
    block[41] = pollingCode;
    std::copy(kDefaultButtonTable.begin(), kDefaultButtonTable.end(), block.begin() + 68);
    return block;
}

TEST_F(ReportTest, ApplyWritesBackTheDeviceBlockWithTheServicesFields)
{
    StartPlugged();
    // The device's block: every byte set, so that what the service keeps and changes shows.
    std::vector<int> block(264);
    std::string reply = "reply 81";
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<int>((i * 7 + 3) & 0xFF);
        char byte[4];
        snprintf(byte, sizeof(byte), " %02X", block[i]);
        reply += byte;
    }
    Headset(reply);

    const std::vector<int> written = WrittenBlock(block, 0x01);  // polling-rate setting 2
    const Lines expected = {
        std::string(kWrite) + "07 03 01",
        "read id=1 page=FF01 len=264 result=1 request=07 81 01 reply=" + HexBytes(block),
        std::string(kLed) + "FF 02",
        std::string(kLed) + "FF 03 00 01",
        std::string(kLed) + "FF 04 00 00 FF 78",  // the default colour 0x78FF
        std::string(kLed) + "FF 01",
        std::string(kWrite) + HexBytes(written),
    };
    EXPECT_EQ(expected, ReportsOf(WM_KALVOR_APPLY_PROFILE, 0, 0, 0));
    EXPECT_EQ(1u, CountOf(TITLE_SETTINGS_PAGE, WM_KALVOR_APPLY_DONE));
    EXPECT_EQ(1u, CountOf(TITLE_LOADING_DIALOG, WM_KALVOR_APPLY_PROFILE));
}

// Without the device's block, a write would put zeros over every byte the service does not own.
TEST_F(ReportTest, ApplyWithAFailedBlockReadWritesNoBlock)
{
    StartPlugged();
    Headset("fail read 1");
    const Lines lines = ReportsOf(WM_KALVOR_APPLY_PROFILE, 0, 0, 0);
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ(std::string(kWrite) + "07 03 01", lines[0]);
    EXPECT_EQ("read id=1 page=FF01 len=264 result=0 request=07 81 01 reply=", lines[1]);
    EXPECT_EQ(std::string(kLed) + "FF 01", lines[5]);
    EXPECT_EQ(1u, CountOf(TITLE_SETTINGS_PAGE, WM_KALVOR_APPLY_DONE));
    EXPECT_EQ(1u, CountOf(TITLE_LOADING_DIALOG, WM_KALVOR_APPLY_PROFILE));
}

TEST_F(ReportTest, ApplySendsTheStoredProfilesLightingAndPollingRate)
{
    StartPlugged();
    EditStoredProfile([](_SettingBlock& block) {
        block.PollingRate = 3;
        block.profile.LedState1 = 2;
        block.profile.LedSpeed = 10;
    });
    const Lines lines = ReportsOf(WM_KALVOR_APPLY_PROFILE, 0, 0, 0);
    ASSERT_EQ(38u, lines.size());  // select, read, 35 lighting reports, write
    EXPECT_EQ(std::string(kLed) + "FF 02", lines[2]);
    EXPECT_EQ(std::string(kLed) + "FF 03 01 80 00 1F", lines[3]);
    EXPECT_EQ(std::string(kLed) + "FF 04 7C 00", lines[35].substr(0, std::string(kLed).size() + 11));
    EXPECT_EQ(std::string(kLed) + "FF 01", lines[36]);
    // Without a canned block the device answers the request; offset 41 holds code 8.
    EXPECT_EQ(std::string(kWrite) + HexBytes(WrittenBlock(std::vector<int>(264), 0x08)), lines[37]);
}

TEST_F(ReportTest, ApplyWithoutADeviceSendsNothingButAnswers)
{
    Start();
    m_peers->Clear();
    EXPECT_TRUE(ReportsOf(WM_KALVOR_APPLY_PROFILE, 0, 0, 0).empty());
    EXPECT_EQ(1u, CountOf(TITLE_SETTINGS_PAGE, WM_KALVOR_APPLY_DONE));
    EXPECT_EQ(1u, CountOf(TITLE_LOADING_DIALOG, WM_KALVOR_APPLY_PROFILE));
}

TEST_F(ReportTest, LightingPreviewSendsItsSequenceAndAnswersThePage)
{
    StartPlugged();
    struct Case
    {
        const char* name;
        WPARAM mode;
        LPARAM colour;
        Lines reports;  // empty: only the count is checked
        size_t count;
    };
    const Case cases[] = {
        {"static",
         1,
         0x336699,
         {std::string(kLed) + "FF 02", std::string(kLed) + "FF 03 00 01", std::string(kLed) + "FF 04 00 00 99 66 33",
          std::string(kLed) + "FF 01"},
         4},
        {"breathing", 2, 0x0000FF, {}, 36},
        {"spectrum", 8, 0, {}, 31},
        {"no such mode", 9, 0xFF, {}, 0},
        {"wide mode", static_cast<WPARAM>(0x100000001ULL), 0xFF, {}, 0},
    };
    size_t answers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines lines = ReportsOf(WM_KALVOR_SET_LIGHTING, c.mode, c.colour, 1);
        EXPECT_EQ(c.count, lines.size());
        if (!c.reports.empty()) {
            EXPECT_EQ(c.reports, lines);
        }
        for (const std::string& line : lines)
            EXPECT_EQ(0u, line.rfind(kLed, 0)) << line;
        EXPECT_EQ(++answers, CountOf(TITLE_SETTINGS_PAGE, WM_KALVOR_APPLY_PROFILE));
    }
    // The answer goes to the page alone: the other settings windows stay open.
    for (LPCWSTR dialog : {TITLE_LAUNCH_PROGRAM, TITLE_MACRO_EDITOR, TITLE_SINGLE_KEY, TITLE_MANAGE_PROFILE})
        EXPECT_EQ(0u, CountOf(dialog, WM_CLOSE)) << dialog;
}

TEST_F(ReportTest, LightingPreviewWithoutALightingInterfaceStillAnswers)
{
    StartPlugged(" FF01");
    EXPECT_TRUE(ReportsOf(WM_KALVOR_SET_LIGHTING, 1, 0xFF, 1).empty());
    EXPECT_EQ(1u, CountOf(TITLE_SETTINGS_PAGE, WM_KALVOR_APPLY_PROFILE));
}

TEST_F(ReportTest, LightingPreviewWithoutADeviceIsRefusedSilently)
{
    Start();
    m_peers->Clear();
    // Monitoring open, no interface listed.
    EXPECT_TRUE(ReportsOf(WM_KALVOR_SET_LIGHTING, 1, 0xFF, 0).empty());
    // Monitoring closed (a removal of an unknown interface) and it cannot be opened again.
    Headset("post 0 9 FF00\nfail open 1");
    ASSERT_TRUE(WaitForLog("tramblex", "post hwnd="));
    Send(WM_KALVOR_DEVICE_PLUG);
    const size_t opens = Log("tramblex", "open ").size();
    EXPECT_TRUE(ReportsOf(WM_KALVOR_SET_LIGHTING, 1, 0xFF, 0).empty());
    EXPECT_EQ(opens + 1, Log("tramblex", "open ").size());
    EXPECT_EQ(0u, CountOf(TITLE_SETTINGS_PAGE, WM_KALVOR_APPLY_PROFILE));
}

}  // namespace
}  // namespace service_test
