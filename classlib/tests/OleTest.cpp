// The drop-target callbacks driven through the target's OLE interface with a hand-made data object.
#include "classlib/Ole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Offers a decimal number as Unicode text, as the controls drag it.
void CacheNumber(COleDataSource& source, int number)
{
    WCHAR text[16];
    wsprintfW(text, L"%d", number);
    SIZE_T bytes = (lstrlenW(text) + 1) * sizeof(WCHAR);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    memcpy(::GlobalLock(block), text, bytes);
    ::GlobalUnlock(block);
    source.CacheGlobalData(CF_UNICODETEXT, block);
}

// Records each callback with what it saw and answers from its settings.
class CRecordingTarget : public COleDropTarget
{
public:
    std::vector<std::string> m_calls;
    CPoint m_lastPoint;
    std::wstring m_text;
    DROPEFFECT m_overAnswer = DROPEFFECT_COPY;
    DROPEFFECT m_dropExAnswer = static_cast<DROPEFFECT>(-1);
    DROPEFFECT m_dropDefault = 0, m_dropList = 0;

    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint point) override
    {
        m_calls.push_back("enter");
        m_lastPoint = point;
        ReadText(data);
        return m_overAnswer;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint point) override
    {
        m_calls.push_back("over");
        m_lastPoint = point;
        return m_overAnswer;
    }
    DROPEFFECT OnDropEx(CWnd*, COleDataObject*, DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint) override
    {
        m_calls.push_back("dropex");
        m_dropDefault = dropDefault;
        m_dropList = dropList;
        return m_dropExAnswer;
    }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) override
    {
        m_calls.push_back("drop");
        ReadText(data);
        return TRUE;
    }
    void OnDragLeave(CWnd*) override { m_calls.push_back("leave"); }

private:
    void ReadText(COleDataObject* data)
    {
        if (!data->IsDataAvailable(CF_UNICODETEXT))
            return;
        HGLOBAL block = data->GetGlobalData(CF_UNICODETEXT);
        m_text = static_cast<const WCHAR*>(::GlobalLock(block));
        ::GlobalUnlock(block);
        ::GlobalFree(block);
    }
};

class OleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxOleInit());
        ASSERT_TRUE(m_window.CreateEx(0, nullptr, L"drop target", WS_POPUP, 300, 200, 200, 100, nullptr, nullptr));
        CacheNumber(m_source, 42);
    }
    void TearDown() override { m_window.DestroyWindow(); }

    // A drag entering at (310, 220) on the screen, then dropping there.
    DWORD DragAndDrop(CRecordingTarget& target, DWORD allowed)
    {
        IDropTarget* drop = target.GetInterface();
        POINTL at = {310, 220};
        DWORD effect = allowed;
        EXPECT_EQ(drop->DragEnter(m_source.GetInterface(), MK_LBUTTON, at, &effect), S_OK);
        effect = allowed;
        EXPECT_EQ(drop->DragOver(MK_LBUTTON, at, &effect), S_OK);
        effect = allowed;
        EXPECT_EQ(drop->Drop(m_source.GetInterface(), 0, at, &effect), S_OK);
        return effect;
    }

    CWnd m_window;
    COleDataSource m_source;
};

TEST_F(OleTest, DropTargetCallbacksSeeTheDataAndClientPoints)
{
    CRecordingTarget target;
    ASSERT_TRUE(target.Register(&m_window));
    EXPECT_EQ(DragAndDrop(target, DROPEFFECT_COPY), static_cast<DWORD>(DROPEFFECT_COPY));
    // OnDropEx declining (-1) leads to OnDrop; every drag ends with a leave.
    EXPECT_EQ(target.m_calls, (std::vector<std::string>{"enter", "over", "over", "dropex", "drop", "leave"}));
    EXPECT_EQ(target.m_text, L"42");
    EXPECT_EQ(target.m_lastPoint, CPoint(10, 20));
    EXPECT_EQ(target.m_dropDefault, static_cast<DROPEFFECT>(DROPEFFECT_COPY));
    EXPECT_EQ(target.m_dropList, static_cast<DROPEFFECT>(DROPEFFECT_COPY));
}

TEST_F(OleTest, DropResultsFollowTheTargetsAnswers)
{
    struct Case
    {
        const char* name;
        DROPEFFECT over, dropEx, allowed;
        DWORD effect;
        bool dropCalled;
    } cases[] = {
        {"refused over the point: no plain drop", DROPEFFECT_NONE, static_cast<DROPEFFECT>(-1), DROPEFFECT_COPY,
         DROPEFFECT_NONE, false},
        {"drop-ex takes the drop", DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_COPY, false},
        {"drop-ex refuses", DROPEFFECT_COPY, DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_NONE, false},
        {"copy where only move is allowed", DROPEFFECT_COPY, static_cast<DROPEFFECT>(-1), DROPEFFECT_MOVE,
         DROPEFFECT_MOVE, true},
        {"link where only copy is allowed", DROPEFFECT_LINK, static_cast<DROPEFFECT>(-1), DROPEFFECT_COPY,
         DROPEFFECT_NONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingTarget target;
        ASSERT_TRUE(target.Register(&m_window));
        target.m_overAnswer = c.over;
        target.m_dropExAnswer = c.dropEx;
        EXPECT_EQ(DragAndDrop(target, c.allowed), c.effect);
        bool dropCalled = false;
        for (const std::string& call : target.m_calls)
            dropCalled |= call == "drop";
        EXPECT_EQ(dropCalled, c.dropCalled);
        target.Revoke();
    }
}

TEST_F(OleTest, DataSourceHandsOutCopiesAndListsItsFormats)
{
    IDataObject* data = m_source.GetInterface();
    FORMATETC text = {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC files = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(data->QueryGetData(&text), S_OK);
    EXPECT_EQ(data->QueryGetData(&files), DV_E_FORMATETC);

    COleDataObject reader;
    data->AddRef();
    reader.Attach(data);
    for (int i = 0; i < 2; ++i) {  // each read is a copy the reader frees
        HGLOBAL block = reader.GetGlobalData(CF_UNICODETEXT);
        ASSERT_NE(block, nullptr);
        EXPECT_STREQ(static_cast<const WCHAR*>(::GlobalLock(block)), L"42");
        ::GlobalUnlock(block);
        ::GlobalFree(block);
    }
    EXPECT_EQ(reader.GetGlobalData(CF_HDROP), nullptr);

    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    FORMATETC got[2] = {};
    ULONG count = 0;
    formats->Next(2, got, &count);
    formats->Release();
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(got[0].cfFormat, CF_UNICODETEXT);
}

}  // namespace
