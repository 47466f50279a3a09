// Lookups in the launcher's XML skin files.
#include "hubvane/SkinXml.h"
#include "hubvane/tests/SkinFixture.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

class SkinXmlTest : public ::testing::Test
{
protected:
    void SetUp() override { m_folder = wintest::MakeTempFolder(L"xml"); }
    void TearDown() override { wintest::RemoveTree(m_folder); }

    CMarkup Load(const char* text)
    {
        const std::wstring path = m_folder + L"skin.xml";
        EXPECT_TRUE(wintest::WriteFileBytes(path, text));
        CMarkup document;
        EXPECT_TRUE(LoadXmlFile(document, path.c_str()));
        return document;
    }

    std::wstring m_folder;
};

TEST_F(SkinXmlTest, ValuesBySectionAndKey)
{
    CMarkup document = Load("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<BASE><BK_MASK>mask.bmp</BK_MASK></BASE>\n"
                            "<BASE><OTHER>second</OTHER></BASE>\n"
                            "<DEBUG><DEBUG>7</DEBUG><DEBUG_NAME>VELMARO PRO</DEBUG_NAME></DEBUG>\n"
                            "<NESTED><KEY_A>a</KEY_A><NESTED><KEY_B>inner</KEY_B></NESTED></NESTED>\n");
    const struct
    {
        LPCWSTR section;
        LPCWSTR key;
        LPCWSTR value;
    } cases[] = {
        {L"BASE", L"BK_MASK", L"mask.bmp"}, {L"BASE", L"OTHER", L""},  // only the first BASE is searched
        {L"DEBUG", L"DEBUG", L"7"},         {L"DEBUG", L"DEBUG_NAME", L"VELMARO PRO"},
        {L"DEBUG", L"MISSING", L""},        {L"ABSENT", L"BK_MASK", L""},
        {L"NESTED", L"KEY_A", L"a"},        {L"NESTED", L"KEY_B", L"inner"},  // the search goes on inside the section
    };
    for (const auto& c : cases) {
        const std::wstring name = std::wstring(c.section) + L"/" + c.key;
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_EQ(GetXmlValue(document, c.section, c.key), CString(c.value));
    }
}

TEST_F(SkinXmlTest, MissingOrBrokenFileAnswersEmpty)
{
    CMarkup missing;
    EXPECT_FALSE(LoadXmlFile(missing, (m_folder + L"absent.xml").c_str()));
    EXPECT_EQ(GetXmlValue(missing, L"BASE", L"BK_MASK"), CString());

    const std::wstring path = m_folder + L"broken.xml";
    ASSERT_TRUE(wintest::WriteFileBytes(path, "<BASE><BK_MASK>mask.bmp</BASE>"));
    CMarkup broken;
    LoadXmlFile(broken, path.c_str());
    EXPECT_EQ(GetXmlValue(broken, L"BASE", L"BK_MASK"), CString());
}

TEST_F(SkinXmlTest, LoadSkinBitmapFromTheFolder)
{
    ASSERT_TRUE(hvtest::WriteBmp(m_folder + L"pic.bmp", 12, 7, [](int, int) { return RGB(9, 8, 7); }));
    ASSERT_TRUE(wintest::WriteFileBytes(m_folder + L"FrameSkins.xml", "<BASE><BK_MAIN>pic.bmp</BK_MAIN></BASE>"));
    ASSERT_TRUE(LoadXmlFile(g_xmlFrameSkins, (m_folder + L"FrameSkins.xml").c_str()));
    CBitmap picture;
    LoadSkinBitmap(picture, m_folder.c_str(), L"BASE", L"BK_MAIN");
    BITMAP bm = {};
    ASSERT_NE(picture.GetSafeHandle(), nullptr);
    picture.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 12);
    EXPECT_EQ(bm.bmHeight, 7);

    // A missing file keeps the picture.
    HGDIOBJ kept = picture.GetSafeHandle();
    LoadSkinBitmap(picture, m_folder.c_str(), L"BASE", L"ABSENT");
    EXPECT_EQ(picture.GetSafeHandle(), kept);
}

TEST(IsDebugSwitchOn, Table)
{
    const struct
    {
        LPCWSTR value;
        bool on;
    } cases[] = {
        {L"0", false}, {L"", false}, {L"off", false}, {L"1", true}, {L"7", true}, {L"-1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value, c.value + wcslen(c.value)));
        EXPECT_EQ(IsDebugSwitchOn(c.value), c.on);
    }
}

}  // namespace
