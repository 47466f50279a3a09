// The profile dialogs' tests: a temporary data folder with a profile list, the art tree as module folder.
#pragma once

#include "classlib/Afx.h"
#include "setting/store/ProfileRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace profiletest {

// Answers a file dialog in place of a person: path chosen (IDOK), or cancelled when path is empty.
INT_PTR AnswerFileDialog(CFileDialog& dialog, const std::wstring& path);

class StoreFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The list with these names, each with a full profile file, and mode 0 on entry mode0.
    void MakeList(const std::vector<std::wstring>& names, int mode0 = 0);
    std::vector<std::wstring> ListNames() const;
    std::wstring ProfileFile(const std::wstring& name) const;
    std::wstring PictureFile(const std::wstring& name) const;
    static bool Exists(const std::wstring& path);
    // The profile's value of key in [GROUP], or "" when missing.
    std::wstring ProfileKey(const std::wstring& name, const wchar_t* key) const;

    std::wstring m_root;  // holds AppData\ and a scratch folder Files\ for files to import or pick
    std::wstring m_files;
};

}  // namespace profiletest
