// The page's store and the service's store read each other's files: one program writes, the other
// reads the same values back, and both first runs leave the same files.
#include "pelkohid_win8/tests/CrossStorePrelude.h"

namespace page {
#include "setting/dialogs/KeyCapture.h"
#include "setting/store/ProfileStore.h"
#include "setting/store/ProfileTables.h"
#include "setting/store/StoreFolders.h"
}  // namespace page

namespace service {
#include "pelkohid_win8/ProfileData.h"
#include "pelkohid_win8/ProfileFiles.h"
#include "pelkohid_win8/ServiceFolders.h"
#include "pelkohid_win8/ServiceTables.h"
#include "pelkohid_win8/SettingsFile.h"
#include "pelkohid_win8/VendorReports.h"
}  // namespace service

#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::wstring g_appData;

BOOL TestAppData(LPWSTR path)
{
    wcscpy(path, g_appData.c_str());
    return TRUE;
}

// The bytes a record holds for one key of the profile file, so two records of different layouts
// can be compared key by key.
template <typename Record, size_t N>
std::string FieldBytes(const StoreField<Record> (&fields)[N], size_t row, Record& record)
{
    return std::string(static_cast<const char*>(fields[row].place(record)), fields[row].bytes);
}

// A profile with a distinct value in every key and text in every text key.
template <typename Profile>
void FillProfile(Profile& p, int start)
{
    int v = start;
    for (int& band : p.EqSlider)
        band = v++ % 41;
    p.OvraSurrendSW = 0;
    p.NoiseConcellationSW = 1;
    p.MicInValue = v++;
    p.MonitorValue = v++;
    p.MonitorSW = 1;
    p.EqMode = 7;
    wcscpy(p.EqManualname, L"Night \u914D\u7F6E");
    p.LedState1 = 3;
    p.FlashState1 = 2;
    p.LedColor = 0x123456 + v++;
    p.LedSpeed = -4;
    for (int* list : {p.LedBColor, p.Led2Color, p.Led5Color, p.Led7Color})
        list[0] = v++;
    p.Led7Color[6] = v++;
    wcscpy(p.ProfileIcon, L"Link picture-3.jpg");
    wcscpy(p.CurrentProfileName, L"Inside name");
}

class CrossStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = wintest::MakeTempFolder(L"xst");
        ASSERT_FALSE(m_root.empty());
        g_appData = m_root + L"AppData";
        ASSERT_TRUE(CreateDirectoryW(g_appData.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((m_root + L"program").c_str(), nullptr));
        page::SetAppDataFolderSource(TestAppData);
        page::SetModuleFolder((m_root + L"program\\").c_str());
        page::GetDataFolder();
        m_data = page::DataFolder();
        wcscpy_s(service::g_szDataFolder, m_data.c_str());
        wcscpy_s(service::g_szProgramFolder, (m_root + L"program\\").c_str());
    }
    void TearDown() override
    {
        page::SetAppDataFolderSource(nullptr);
        wintest::RemoveTree(m_root);
    }

    std::wstring ProfileFile(const std::wstring& name) const
    {
        return m_data + L"VELMARO PRO\\Profiles\\" + name + L".ini";
    }

    // Every key both readers read, read back alike by the page and by the service.
    void ExpectBothReadTheSame(const std::wstring& path, page::_ProfileInfo& byPage, service::_ProfileInfo& byService)
    {
        page::ReadProfileFile(path.c_str(), byPage);
        service::ReadProfileFile(byService, path.c_str());
        for (size_t row = 0; row < kProfileFile.count; ++row) {
            if (!(kProfileFile.rows[row].use & STORE_READ))
                continue;
            SCOPED_TRACE(testing::Message() << "row " << row);
            EXPECT_EQ(FieldBytes(page::kProfileFields, row, byPage),
                      FieldBytes(service::kProfileFields, row, byService));
        }
        EXPECT_STREQ(byPage.CurrentProfileName, byService.CurrentProfileName);
    }

    std::wstring m_root;
    std::wstring m_data;
};

TEST_F(CrossStoreTest, AProfileOneWritesTheOtherReadsBack)
{
    page::CreateDefaultFiles();
    auto written = std::make_unique<page::_ProfileInfo>();
    FillProfile(*written, 3);
    const std::wstring byPage = ProfileFile(L"Written by the page");
    page::WriteProfileFile(byPage.c_str(), *written);
    // The keys only the readers know, as an older file or the other program may hold them.
    CIniFile file(byPage.c_str());
    file.WriteInt(L"GROUP", L"SNIPERDPI", 77);
    file.WriteInt(L"GROUP", L"LedColor2", 0xABCDEF);
    const int stages[21] = {1, 16, 16, 1, 32, 32, 0, 64, 64, 1, 99, 98};
    file.WriteStruct(L"GROUP", L"DPIStageValue", const_cast<int*>(stages), sizeof(stages));

    auto pageRead = std::make_unique<page::_ProfileInfo>();
    auto serviceRead = std::make_unique<service::_ProfileInfo>();
    ExpectBothReadTheSame(byPage, *pageRead, *serviceRead);
    EXPECT_EQ(serviceRead->MicInValue, written->MicInValue);
    EXPECT_EQ(serviceRead->LedColor, written->LedColor);
    EXPECT_EQ(serviceRead->Led7Color[6], written->Led7Color[6]);
    EXPECT_EQ(serviceRead->LedSpeed, -4);
    EXPECT_EQ(serviceRead->EqMode, 7);
    EXPECT_STREQ(serviceRead->EqManualname, L"Night \u914D\u7F6E");
    EXPECT_STREQ(serviceRead->ProfileIcon, L"Link picture-3.jpg");
    EXPECT_STREQ(serviceRead->CurrentProfileName, L"Written by the page");
    EXPECT_EQ(serviceRead->SNIPERDPI, 77);
    EXPECT_EQ(serviceRead->LedColor2, 0xABCDEF);
    EXPECT_EQ(serviceRead->DPIStageValue[3].x, 99);

    // The other way round, into the group section the service writes.
    auto serviceWritten = std::make_unique<service::_ProfileInfo>();
    FillProfile(*serviceWritten, 20);
    const std::wstring byService = ProfileFile(L"Written by the service");
    service::WriteProfileFile(*serviceWritten, byService.c_str(), -1);
    ExpectBothReadTheSame(byService, *pageRead, *serviceRead);
    EXPECT_EQ(pageRead->MonitorValue, serviceWritten->MonitorValue);
    EXPECT_EQ(pageRead->Led5Color[0], serviceWritten->Led5Color[0]);
    EXPECT_EQ(pageRead->SNIPERDPI, -1);

    // List entries, both ways.
    page::_ProfileListItem item = {};
    wcscpy(item.ProfileName, L"Listed");
    wcscpy(item.ProfileIcon, L"car.jpg");
    item.LedColor = 0x10;
    item.Led2Color[1] = 0x20;
    page::SetProfileListItem(2, item);
    service::_ProfileListItem listed;
    service::GetProfileListItem(2, listed);
    EXPECT_STREQ(listed.ProfileName, L"Listed");
    EXPECT_STREQ(listed.ProfileIcon, L"car.jpg");
    EXPECT_EQ(listed.LedColor, 0x10);
    EXPECT_EQ(listed.Led2Color[1], 0x20);
    service::_EqListItem curve = {};
    wcscpy(curve.EqualizerName, L"Rock");
    curve.EqualizerID = 5;
    curve.EqSlider[9] = 38;
    service::SetEqListItem(1, curve);
    page::_EqListItem read;
    page::GetEqListItem(1, read);
    EXPECT_STREQ(read.EqualizerName, L"Rock");
    EXPECT_EQ(read.EqSlider[9], 38);
}

TEST_F(CrossStoreTest, TheServicesFirstRunIsThePagesFirstRun)
{
    // The service starts first, on an empty store; the page then reads what it made.
    service::CreateDefaultFiles();
    auto live = std::make_unique<service::_SettingBlock>();
    service::ResetSettingBlock(*live);
    service::ReadSettings(*live);
    service::CheckSettingBlock(*live, FALSE);
    const std::string config = wintest::ReadFileBytes(m_data + L"VELMARO PRO\\config.ini");
    const std::string profile = wintest::ReadFileBytes(ProfileFile(L"Profile 1"));
    ASSERT_FALSE(config.empty());
    ASSERT_FALSE(profile.empty());

    page::ResetSettingBlock();
    page::ReadSettings();
    page::CheckProfileData(FALSE, page::g_SettingBlock.profile, 0);
    page::_ProfileInfo& pageProfile = page::g_SettingBlock.profile;
    for (size_t row = 0; row < kProfileFile.count; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        EXPECT_EQ(FieldBytes(page::kProfileFields, row, pageProfile),
                  FieldBytes(service::kProfileFields, row, live->profile));
    }
    EXPECT_EQ(page::GetProfileListCount(), 1);
    EXPECT_EQ(page::GetEqListCount(), 0);
    EXPECT_EQ(page::GetModeProfile(0), 0);
    // Reading wrote nothing.
    EXPECT_EQ(wintest::ReadFileBytes(m_data + L"VELMARO PRO\\config.ini"), config);
    EXPECT_EQ(wintest::ReadFileBytes(ProfileFile(L"Profile 1")), profile);

    // The page's own first run on an empty store makes the same two files, byte for byte.
    wintest::RemoveTree(m_data);
    page::CreateDefaultFiles();
    page::ResetSettingBlock();
    page::ReadSettings();
    EXPECT_EQ(wintest::ReadFileBytes(m_data + L"VELMARO PRO\\config.ini"), config);
    EXPECT_EQ(wintest::ReadFileBytes(ProfileFile(L"Profile 1")), profile);
}

// What the single-key dialog captures, held in a button record as the page's worker keeps it, is what the
// service's button table builder reads from its own record: LCtrl + A on button 2.
TEST(KeyAssignContractTest, ACapturedCombinationIsTheServicesKeyCombinationEntry)
{
    page::CKeyCapture keys;
    keys.Start();
    for (const auto& event : {std::make_pair(VK_LCONTROL, 0), std::make_pair(int('A'), 0),
                              std::make_pair(int('A'), 0x80), std::make_pair(VK_LCONTROL, 0x80)})
        keys.OnHookKey(event.first, event.second);
    ASSERT_TRUE(keys.Confirm());

    page::_KeyAssignInfo stored = {};
    stored.type = 254;
    stored.count = static_cast<BYTE>(keys.m_nKeyCount * 2);
    static_assert(sizeof(stored.keyData) == sizeof(keys.m_KeyData), "the record holds the dialog's events");
    memcpy(stored.keyData, keys.m_KeyData, sizeof(stored.keyData));

    service::_KeyAssignInfo read = {};
    read.type = stored.type;
    read.count = stored.count;
    static_assert(sizeof(read.events) == sizeof(stored.keyData), "both records hold the same events");
    memcpy(read.events, stored.keyData, sizeof(read.events));
    EXPECT_EQ(service::ButtonTableEntry(read, service::ButtonTablePosition(2)),
              (service::TableEntry{0x03, 0x02, 0, 0}));
    EXPECT_EQ(service::KeyCombinationEntry(read), (service::TableEntry{0xE0, 0x04, 0, 0}));
}

}  // namespace
