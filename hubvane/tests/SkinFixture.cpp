// Small skin fixtures for the launcher's tests.
#include "hubvane/tests/SkinFixture.h"

#include "tools/wintest/WinTest.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <vector>

namespace hvtest {

bool WriteBmp(const std::wstring& path, int width, int height, const std::function<COLORREF(int x, int y)>& colour)
{
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<DWORD>(stride * height);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    std::vector<char> row(static_cast<size_t>(stride));
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = colour(x, y);
            row[x * 3] = static_cast<char>(GetBValue(c));
            row[x * 3 + 1] = static_cast<char>(GetGValue(c));
            row[x * 3 + 2] = static_cast<char>(GetRValue(c));
        }
        bytes.append(row.data(), row.size());
    }
    return wintest::WriteFileBytes(path, bytes);
}

void ExpectWarningPlacement(HWND warning, SIZE size)
{
    RECT rect = {};
    GetWindowRect(warning, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right - rect.left, size.cx);
    EXPECT_EQ(rect.bottom - rect.top, size.cy);
}

void WriteSkinFixture(const std::wstring& folder)
{
    SHCreateDirectoryExW(NULL, (folder + L"skins").c_str(), NULL);
    SHCreateDirectoryExW(NULL, (folder + L"FrameSkins\\Warn").c_str(), NULL);
    wintest::WriteFileBytes(folder + L"FrameSkins.xml",
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<BASE><BK_MASK>mask.bmp</BK_MASK></BASE>\n"
                            "<DEBUG><DEBUG>0</DEBUG><DEBUG_NAME></DEBUG_NAME></DEBUG>\n"
                            "<WARN_0><MAIN_NORMAL>normal.bmp</MAIN_NORMAL><MAIN_OVER>over.bmp</MAIN_OVER>"
                            "<MAIN_DOWN>down.bmp</MAIN_DOWN></WARN_0>\n"
                            "<WARN_5><MAIN_NORMAL>normal5.bmp</MAIN_NORMAL><MAIN_OVER>over5.bmp</MAIN_OVER>"
                            "<MAIN_DOWN>down5.bmp</MAIN_DOWN></WARN_5>\n"
                            "<WARN_9><MAIN_NORMAL>normal9.bmp</MAIN_NORMAL><MAIN_OVER>over9.bmp</MAIN_OVER>"
                            "<MAIN_DOWN>down9.bmp</MAIN_DOWN></WARN_9>\n");
    wintest::WriteFileBytes(folder + L"FrameButtons.xml",
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<WARN_DLG>\n"
                            "  <BUTTON_OK>ok,10,80,60,30,OK,FALSE</BUTTON_OK>\n"
                            "  <BUTTON_CANCEL>cancel,90,80,60,30,Cancel,FALSE</BUTTON_CANCEL>\n"
                            "  <BUTTON_OK_2>ok2,20,70,50,20,OK,FALSE</BUTTON_OK_2>\n"
                            "  <BUTTON_CANCEL_2>cancel2,100,70,50,20,Cancel,FALSE</BUTTON_CANCEL_2>\n"
                            "  <BUTTON_OK_3>ok3,170,80,60,30,OK,FALSE</BUTTON_OK_3>\n"
                            "  <TEXT_TITLE>title,0,0,240,24,,FALSE</TEXT_TITLE>\n"
                            "</WARN_DLG>\n");
    wintest::WriteFileBytes(folder + L"strings.xml",
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<GLOBAL><FONT>Tahoma</FONT><SIZE>16</SIZE></GLOBAL>\n"
                            "<WARN_DLG><BUTTON_OK>OK</BUTTON_OK><BUTTON_CANCEL>Cancel</BUTTON_CANCEL>"
                            "<BUTTON_OK_3>OK</BUTTON_OK_3><TEXT_TITLE>No device</TEXT_TITLE></WARN_DLG>\n");
    WriteBmp(folder + L"skins\\mask.bmp", kMaskWidth, kMaskHeight, [](int x, int y) {
        const bool inside =
            x >= kMaskInset && y >= kMaskInset && x < kMaskWidth - kMaskInset && y < kMaskHeight - kMaskInset;
        return inside ? RGB(0, 0, 0) : RGB(255, 255, 255);
    });
    const struct
    {
        LPCWSTR suffix;
        SIZE size;
    } sets[] = {
        {L"", {kWarnWidth, kWarnHeight}},
        {L"5", kWarn5Size},
        {L"9", kWarn9Size},
    };
    const struct
    {
        LPCWSTR name;
        COLORREF colour;
    } pictures[] = {
        {L"normal", RGB(40, 40, 48)},
        {L"over", RGB(160, 30, 30)},
        {L"down", RGB(90, 10, 10)},
    };
    for (const auto& set : sets) {
        for (const auto& p : pictures) {
            const COLORREF colour = p.colour;
            WriteBmp(folder + L"FrameSkins\\Warn\\" + p.name + set.suffix + L".bmp", set.size.cx, set.size.cy,
                     [colour](int x, int y) { return (x / 8 + y / 8) % 2 ? colour : RGB(200, 200, 200); });
        }
    }
}

}  // namespace hvtest
