// The collections' position walks and index edits, and CFile's open modes and seeks.
#include "classlib/Collections.h"
#include "classlib/File.h"
#include "classlib/FileDialog.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Joined(const CStringList& list)
{
    std::wstring out;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        if (!out.empty())
            out += L",";
        out += list.GetNext(pos).GetString();
    }
    return out;
}

TEST(CollectionsTest, ListEditsByPosition)
{
    CStringList list;
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    POSITION b = list.AddTail(L"b");
    list.AddHead(L"a");
    POSITION d = list.AddTail(L"d");
    list.InsertBefore(d, L"c");
    list.InsertAfter(d, L"e");
    EXPECT_EQ(Joined(list), L"a,b,c,d,e");
    EXPECT_EQ(list.GetCount(), 5);

    EXPECT_EQ(list.Find(L"c"), list.FindIndex(2));
    EXPECT_EQ(list.Find(L"b", b), nullptr);  // the search starts after the given position
    EXPECT_EQ(list.FindIndex(5), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);

    list.RemoveAt(b);
    list.SetAt(d, L"D");
    EXPECT_EQ(list.RemoveHead(), CString(L"a"));
    EXPECT_EQ(list.RemoveTail(), CString(L"e"));
    EXPECT_EQ(Joined(list), L"c,D");
    POSITION back = list.GetTailPosition();
    EXPECT_EQ(list.GetPrev(back), CString(L"D"));
    EXPECT_EQ(list.GetAt(back), CString(L"c"));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetTailPosition(), nullptr);

    CPtrList pointers;
    int x = 0;
    pointers.AddTail(&x);
    EXPECT_EQ(pointers.GetHead(), &x);
}

TEST(CollectionsTest, ArrayInsertsRemovesAndGrows)
{
    CArray<int, int> array;
    array.SetSize(0, 8);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(array.Add(i * 10), i);
    array.InsertAt(1, 5, 2);
    array.RemoveAt(4);
    EXPECT_EQ(array.GetSize(), 6);
    const int expected[] = {0, 5, 5, 10, 30, 40};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(array[i], expected[i]);
    }
    array.SetAtGrow(8, 7);
    EXPECT_EQ(array.GetSize(), 9);
    EXPECT_EQ(array[7], 0);
    array.InsertAt(12, 1);
    EXPECT_EQ(array.GetUpperBound(), 12);

    CArray<int, int> copy;
    copy.Copy(array);
    EXPECT_EQ(copy.Append(array), 13);
    EXPECT_EQ(copy.GetSize(), 26);
}

TEST(CollectionsTest, FileOpensReadsWritesAndSeeks)
{
    std::wstring folder = wintest::MakeTempFolder(L"cfile");
    std::wstring path = folder + L"data.bin";
    CFile file;
    EXPECT_FALSE(file.Open(path.c_str(), CFile::modeRead));  // absent and not created
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite));
    EXPECT_TRUE(file.Write("abcdef", 6));
    EXPECT_EQ(file.GetFileName(), CString(L"data.bin"));
    file.Close();

    // modeNoTruncate keeps the content; reads stop at the end.
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(file.GetLength(), 6u);
    EXPECT_EQ(file.Seek(-2, CFile::end), 4u);
    char tail[8] = {};
    EXPECT_EQ(file.Read(tail, sizeof(tail)), 2u);
    EXPECT_STREQ(tail, "ef");
    EXPECT_EQ(file.Read(tail, sizeof(tail)), 0u);
    EXPECT_TRUE(file.SetLength(3));
    EXPECT_EQ(file.GetPosition(), 3u);
    file.SeekToBegin();
    EXPECT_EQ(file.Read(tail, sizeof(tail)), 3u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(tail, 1), 0u);
    wintest::RemoveTree(folder);
}

TEST(CollectionsTest, CancelledFileDialogChangesNothing)
{
    CFileDialog dialog(TRUE, L".ini", L"*.ini", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, L"Profile File(*.ini)|*.ini|");
    dialog.m_ofn.lpstrTitle = L"classlib open test";
    wintest::DialogEnder ender(L"classlib open test", IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(ender.Posted());
    EXPECT_EQ(dialog.GetPathName(), CString(L"*.ini"));
    EXPECT_EQ(dialog.GetFileExt(), CString(L"ini"));
    EXPECT_EQ(dialog.GetFileTitle(), CString(L"*"));
}

}  // namespace
