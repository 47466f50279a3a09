// CMarkup on the encodings of real files, entities, comments and the position walk the skin lookups use.
#include "classlib/Markup.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MarkupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = wintest::MakeTempFolder(L"xml");
        ASSERT_FALSE(m_folder.empty());
    }
    void TearDown() override { wintest::RemoveTree(m_folder); }

    std::wstring Write(const wchar_t* name, const std::string& bytes)
    {
        std::wstring path = m_folder + name;
        EXPECT_TRUE(wintest::WriteFileBytes(path, bytes));
        return path;
    }

    std::wstring m_folder;
};

// The lookup the launcher makes: reset, find the section, go in, find the key, read it.
CString Lookup(CMarkup& xml, LPCWSTR section, LPCWSTR key)
{
    xml.ResetPos();
    if (!xml.FindElem(section) || !xml.IntoElem() || !xml.FindElem(key))
        return CString(L"<none>");
    return xml.GetData();
}

std::string Utf16LeWithBom(const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

TEST_F(MarkupTest, LoadsEachEncoding)
{
    // "é" and "漢" check the decoding; the same document in each encoding.
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<BASE>\r\n  "
                             "<BK_MASK>mask_\xC3\xA9\xE6\xBC\xA2.bmp</BK_MASK>\r\n</BASE>\r\n";
    const std::wstring wide = L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<BASE>\r\n  "
                              L"<BK_MASK>mask_\u00E9\u6F22.bmp</BK_MASK>\r\n</BASE>\r\n";
    struct Case
    {
        const char* name;
        const wchar_t* file;
        std::string bytes;
    } cases[] = {
        {"UTF-8 without BOM", L"plain.xml", utf8},
        {"UTF-8 with BOM", L"bom.xml", "\xEF\xBB\xBF" + utf8},
        {"UTF-16LE with BOM", L"wide.xml", Utf16LeWithBom(wide)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMarkup xml;
        EXPECT_TRUE(xml.Load(Write(c.file, c.bytes).c_str()));
        EXPECT_STREQ(Lookup(xml, L"BASE", L"BK_MASK"), L"mask_\u00E9\u6F22.bmp");
    }
}

TEST_F(MarkupTest, EntitiesCommentsAndSeveralTopLevelElements)
{
    CMarkup xml;
    ASSERT_TRUE(xml.SetDoc(L"<!-- launcher buttons -->\n"
                           L"<WARN_DLG>\n"
                           L"  <BUTTON_OK>ok,10,20,80,30,Yes &amp; go &lt;now&gt; &#65;&#x42;,FALSE</BUTTON_OK>\n"
                           L"  <!-- <BUTTON_CANCEL>hidden</BUTTON_CANCEL> -->\n"
                           L"  <TEXT_TITLE><![CDATA[a <raw> & title]]></TEXT_TITLE>\n"
                           L"  <EMPTY/>\n"
                           L"  <CAPTION>Save & exit</CAPTION>\n"
                           L"</WARN_DLG>\n"
                           L"<BASE attr='x &quot;y&quot;'><BK_MASK>m.bmp</BK_MASK></BASE>\n"
                           L"<BASE><BK_MASK>second.bmp</BK_MASK></BASE>\n"));
    EXPECT_STREQ(Lookup(xml, L"WARN_DLG", L"BUTTON_OK"), L"ok,10,20,80,30,Yes & go <now> AB,FALSE");
    EXPECT_STREQ(Lookup(xml, L"WARN_DLG", L"BUTTON_CANCEL"), L"<none>");
    EXPECT_STREQ(Lookup(xml, L"WARN_DLG", L"TEXT_TITLE"), L"a <raw> & title");
    EXPECT_STREQ(Lookup(xml, L"WARN_DLG", L"EMPTY"), L"");
    EXPECT_STREQ(Lookup(xml, L"WARN_DLG", L"CAPTION"), L"Save & exit");  // a stray ampersand stays as it is
    EXPECT_STREQ(Lookup(xml, L"BASE", L"BK_MASK"), L"m.bmp");            // the first of two same-named sections

    xml.ResetPos();
    ASSERT_TRUE(xml.FindElem(L"BASE"));
    EXPECT_STREQ(xml.GetAttrib(L"attr"), L"x \"y\"");
    EXPECT_STREQ(xml.GetData(), L"");  // an element with children has no data of its own
    ASSERT_TRUE(xml.FindElem(L"BASE"));
    ASSERT_TRUE(xml.IntoElem());
    ASSERT_TRUE(xml.FindElem());
    EXPECT_STREQ(xml.GetData(), L"second.bmp");
    EXPECT_FALSE(xml.FindElem());
    ASSERT_TRUE(xml.OutOfElem());
    EXPECT_STREQ(xml.GetTagName(), L"BASE");
}

TEST_F(MarkupTest, NotWellFormedOrMissingGivesAnEmptyDocument)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"unclosed element", "<BASE><BK_MASK>m.bmp</BK_MASK>"},
        {"mismatched end tag", "<BASE><BK_MASK>m.bmp</BK_MAS></BASE>"},
        {"text outside the elements", "junk<BASE><BK_MASK>m.bmp</BK_MASK></BASE>"},
        {"unterminated comment", "<BASE><BK_MASK>m.bmp</BK_MASK></BASE><!-- open"},
        {"unquoted attribute", "<BASE a=1><BK_MASK>m.bmp</BK_MASK></BASE>"},
        {"no element at all", "   "},
        {"odd-sized UTF-16", "\xFF\xFE<\0B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMarkup xml;
        EXPECT_FALSE(xml.Load(Write(L"bad.xml", c.bytes).c_str()));
        EXPECT_FALSE(xml.IsWellFormed());
        EXPECT_STREQ(Lookup(xml, L"BASE", L"BK_MASK"), L"<none>");
    }
    CMarkup missing;
    EXPECT_FALSE(missing.Load((m_folder + L"absent.xml").c_str()));
    EXPECT_FALSE(missing.FindElem());

    // A bad load empties a document that held something.
    CMarkup reused;
    ASSERT_TRUE(reused.SetDoc(L"<BASE><BK_MASK>m.bmp</BK_MASK></BASE>"));
    EXPECT_FALSE(reused.SetDoc(L"<BASE>"));
    EXPECT_STREQ(Lookup(reused, L"BASE", L"BK_MASK"), L"<none>");
}

}  // namespace
