// The installed layout with the art of the tree: the stock profile pictures are installed as baseline JPEG
// files, and the first run of the settings page's store and of the HID service each copies all four.
#include "public/ProgramMessages.h"
#include "setting/store/ProfileStore.h"
#include "setting/store/StoreFolders.h"
#include "tools/install/Install.h"
#include "tools/wintest/ChildProcess.h"
#include "tools/wintest/WinTest.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring PictureName(int n)
{
    return L"Link picture-" + std::to_wstring(n) + L".jpg";
}

// The size of a baseline JPEG (start-of-frame 0 before the scan); false for any other kind.
bool BaselineJpegSize(const std::string& bytes, int* width, int* height)
{
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF
        || static_cast<unsigned char>(bytes[1]) != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) {
        const unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
        const size_t length =
            static_cast<unsigned char>(bytes[at + 2]) * 256u + static_cast<unsigned char>(bytes[at + 3]);
        if (marker == 0xC0 && at + 9 <= bytes.size()) {
            *height = static_cast<unsigned char>(bytes[at + 5]) * 256 + static_cast<unsigned char>(bytes[at + 6]);
            *width = static_cast<unsigned char>(bytes[at + 7]) * 256 + static_cast<unsigned char>(bytes[at + 8]);
            return true;
        }
        // Any other frame kind (progressive 0xC2 among them) or the scan itself: not baseline.
        if ((marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) || marker == 0xDA)
            return false;
        at += 2 + length;
    }
    return false;
}

class InstalledLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wintest::CleanSystemState();
        m_folder = wintest::MakeTempFolder(L"layout");
        install::Options options;
        options.root = m_folder + L"KALVOR QEV SYSTEM";
        options.build = INSTALL_BUILD_DIR;
        options.art = INSTALL_ART_DIR L"hubvane";
        options.deviceArt = INSTALL_ART_DIR L"setting";
        std::wstring log;
        ASSERT_TRUE(install::LayOut(options, &log)) << std::string(log.begin(), log.end());
        m_device = options.root + L"\\VELMARO PRO\\";
        WCHAR appData[MAX_PATH] = {};
        ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData)));
        m_pictures = std::wstring(appData) + L"\\KALVOR QEV SYSTEM\\VELMARO PRO\\Skin\\Profile\\";
    }
    void TearDown() override
    {
        m_service.End();
        wintest::CleanSystemState();
        wintest::RemoveTree(m_folder);
    }

    // The four pictures in the data folder, each the installed file.
    void ExpectFourPictures()
    {
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            const std::string copied = wintest::ReadFileBytes(m_pictures + PictureName(n));
            EXPECT_FALSE(copied.empty());
            EXPECT_TRUE(copied == wintest::ReadFileBytes(m_device + L"skins\\Profie_Image\\" + PictureName(n)));
        }
    }

    std::wstring m_folder, m_device, m_pictures;
    wintest::CChildProcess m_service;
};

// The page draws the profile picture in a 197 x 135 frame, through a loader that takes baseline JPEG.
TEST_F(InstalledLayoutTest, StockProfilePicturesAreBaselineJpegOfTheFrameSize)
{
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        int width = 0, height = 0;
        ASSERT_TRUE(BaselineJpegSize(wintest::ReadFileBytes(m_device + L"skins\\Profie_Image\\" + PictureName(n)),
                                     &width, &height));
        EXPECT_EQ(width, 197);
        EXPECT_EQ(height, 135);
    }
}

// The plugged layout writes config.ini as the programs would find it: a store file they created, in UTF-16LE.
TEST_F(InstalledLayoutTest, PluggedLayoutStartsConfigIniAsUnicode)
{
    install::Options options;
    options.root = m_folder + L"plugged";
    options.build = INSTALL_BUILD_DIR;
    options.plugged = true;
    std::wstring log;
    ASSERT_TRUE(install::LayOut(options, &log)) << std::string(log.begin(), log.end());
    const std::wstring config = m_pictures.substr(0, m_pictures.size() - wcslen(L"Skin\\Profile\\")) + L"config.ini";
    const std::string bytes = wintest::ReadFileBytes(config);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    EXPECT_EQ(GetPrivateProfileIntW(L"Setting", L"Plug", 0, config.c_str()), 1u);
}

TEST_F(InstalledLayoutTest, FirstRunOfThePageStoreCopiesFourProfilePictures)
{
    SetModuleFolder(m_device.c_str());
    GetDataFolder();
    CreateDefaultFiles();
    ExpectFourPictures();
}

TEST_F(InstalledLayoutTest, FirstRunOfTheServiceCopiesFourProfilePictures)
{
    ASSERT_TRUE(m_service.Start(m_device + L"VELMARO RAVIVA.exe", std::wstring(), m_device));
    HWND service = wintest::WaitForWindow(TITLE_HID_SERVICE, 15000);
    ASSERT_NE(service, nullptr);
    // The window has its title from its creation on; the first-run files follow within its start-up.
    EXPECT_TRUE(wintest::WaitFor(
        [&] {
            for (int n = 1; n <= 4; ++n) {
                if (GetFileAttributesW((m_pictures + PictureName(n)).c_str()) == INVALID_FILE_ATTRIBUTES)
                    return false;
            }
            return true;
        },
        10000));
    ExpectFourPictures();
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutW(service, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer));
    PostMessageW(service, WM_CLOSE, 0, 0);
    EXPECT_TRUE(m_service.WaitForExit(15000));
}

}  // namespace
