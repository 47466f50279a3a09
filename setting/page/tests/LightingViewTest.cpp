// The lighting view's and the presets' rules on plain values: which screen colours count, the cursor over
// the view, the colour numbers of edits and markers, and the preset names and matches.
#include "setting/page/FileCursor.h"
#include "setting/page/LightingViewCore.h"
#include "setting/page/ProfileRules.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LightingView, ScreenColoursForThePickAndTheCursor)
{
    struct Row
    {
        const char* name;
        COLORREF colour;
        bool cursor, pick;
    };
    const Row rows[] = {
        {"black", 0x000000, false, false},
        {"just below the least colour", 349, false, false},
        {"the least colour", 350, true, true},
        {"a red", RGB(220, 9, 26), true, true},
        {"white counts for the cursor only", 0xFFFFFF, true, false},
        // A failed read is no colour: taken as one it would store -1, which the next load resets.
        {"a failed read", CLR_INVALID, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsScreenColour(row.colour), row.cursor);
        EXPECT_EQ(IsPaletteColour(row.colour), row.pick);
    }
}

TEST(LightingView, CursorByStateAreaAndColour)
{
    const RECT presets[] = {{637, 314, 661, 338}, {666, 314, 690, 338}};
    const COLORREF red = RGB(200, 30, 0);  // a pure red of 200 would be 200, below the least colour
    struct Row
    {
        const char* name;
        int pressed;
        POINT point;
        COLORREF colour;
        LightingCursor cursor;
    };
    const Row rows[] = {
        {"palette", 5, {700, 270}, red, LightingCursor::Cross},
        {"palette, no colour", 5, {700, 270}, 100, LightingCursor::Arrow},
        {"palette, a failed read", 5, {700, 270}, CLR_INVALID, LightingCursor::Arrow},
        {"outside the palette", 5, {500, 270}, red, LightingCursor::Arrow},
        {"off: the palette", 3, {700, 270}, red, LightingCursor::Forbidden},
        {"off: a preset colour", 3, {670, 320}, red, LightingCursor::Forbidden},
        {"off: the speed row", 3, {700, 200}, red, LightingCursor::Forbidden},
        {"off: the markers", 3, {700, 400}, red, LightingCursor::Forbidden},
        {"off: elsewhere", 3, {300, 300}, red, LightingCursor::Arrow},
        {"static: the speed row", 1, {700, 200}, red, LightingCursor::Forbidden},
        {"static: the palette", 1, {700, 270}, red, LightingCursor::Cross},
        {"static: the markers", 1, {700, 400}, red, LightingCursor::Arrow},
        {"no state pressed: the palette", 0, {700, 270}, red, LightingCursor::Cross},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LightingCursorFor(row.pressed, row.point, row.colour, presets, 2), row.cursor);
    }
}

TEST(LightingView, ColourNumbersFromEditsMarkersAndTheSpeed)
{
    const struct
    {
        LPCWSTR text;
        int value;
    } edits[] = {{L"", 0},      {L"x", 0},     {L"7", 7},    {L"255", 255},
                 {L"256", 255}, {L"300", 255}, {L"12a", 12}, {L"99999999999", 255}};
    for (const auto& edit : edits) {
        SCOPED_TRACE(std::wstring(edit.text).size());
        EXPECT_EQ(ColourEditValue(edit.text), edit.value);
    }
    EXPECT_EQ(ColourMarkerValue(300), 255);
    EXPECT_EQ(ColourMarkerValue(static_cast<WPARAM>(-1)), 255);
    EXPECT_EQ(ColourMarkerValue(9), 9);
    EXPECT_EQ(LightingSpeedValue(0), 1);
    EXPECT_EQ(LightingSpeedValue(static_cast<WPARAM>(-3)), 10);
    EXPECT_EQ(LightingSpeedValue(4), 4);
    EXPECT_EQ(WithColourByte(0x112233, 1, 0x1FF), 0x11FF33);
    EXPECT_EQ(ColourByte(0x112233, 2), 0x11);
}

TEST(LightingView, ColourListsOfTheStatesAndNoneBeyond)
{
    _ProfileInfo profile = {};
    const struct
    {
        int index;
        int* first;
        int count;
    } rows[] = {{0, nullptr, 0},           {1, profile.LedBColor, 4}, {2, nullptr, 0},
                {3, profile.Led2Color, 2}, {4, profile.Led5Color, 5}, {5, profile.Led7Color, 7}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        const LightingStateRow* state = LightingStateFor(row.index);
        ASSERT_NE(state, nullptr);
        int count = -1;
        EXPECT_EQ(LightingColours(profile, state->list, &count), row.first);
        EXPECT_EQ(count, row.count);
        EXPECT_EQ(state->fieldCount, row.count);
    }
    // States 7 and 8 pass the profile check but have no row to index.
    for (int index : {-1, 6, 7})
        EXPECT_EQ(LightingStateFor(index), nullptr) << index;
}

// A 32 x 32 monochrome cursor file with its hotspot at (3, 5).
std::string CursorFileBytes()
{
    std::string bytes;
    auto put16 = [&](int v) { bytes += char(v & 0xFF), bytes += char((v >> 8) & 0xFF); };
    auto put32 = [&](int v) { put16(v & 0xFFFF), put16((v >> 16) & 0xFFFF); };
    const int image = 40 + 8 + 128 + 128;
    put16(0), put16(2), put16(1);  // reserved, cursor, one image
    bytes += char(32), bytes += char(32), bytes += char(2), bytes += char(0);
    put16(3), put16(5), put32(image), put32(6 + 16);      // hotspot, size, offset
    put32(40), put32(32), put32(64), put16(1), put16(1);  // header: XOR and AND masks stacked
    put32(0), put32(0), put32(0), put32(0), put32(2), put32(0);
    put32(0x000000), put32(0xFFFFFF);   // palette
    bytes += std::string(128, '\x0F');  // XOR mask
    bytes += std::string(128, '\x00');  // AND mask
    return bytes;
}

// The page's mouse moves asked for the cursor file each time: one cursor leaked a move.
TEST(LightingView, CursorFileLoadsOnceAndFallsBackWhenMissing)
{
    const std::wstring folder = wintest::MakeTempFolder(L"cur");
    const std::wstring file = folder + L"Forbidden.cur";
    ASSERT_TRUE(wintest::WriteFileBytes(file, CursorFileBytes()));
    {
        CFileCursor cursor;
        const HCURSOR first = cursor.Get(file.c_str(), IDC_NO);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, LoadCursorW(nullptr, IDC_NO));
        EXPECT_EQ(cursor.Get(file.c_str(), IDC_NO), first);
    }
    CFileCursor missing;
    EXPECT_EQ(missing.Get((folder + L"none.cur").c_str(), IDC_NO), LoadCursorW(nullptr, IDC_NO));
    wintest::RemoveTree(folder);
}

TEST(ProfileRules, PresetNamesAndMatches)
{
    EXPECT_TRUE(IsPresetNameAccepted(std::wstring(EQ_MANUAL_NAME_CHARS - 1, L'a').c_str()));
    for (const std::wstring& name : {std::wstring(EQ_MANUAL_NAME_CHARS, L'a'), std::wstring(L"a\\b"),
                                     std::wstring(L"CON"), std::wstring(L"x."), std::wstring(L"x "), std::wstring(L"")})
        EXPECT_FALSE(IsPresetNameAccepted(name.c_str())) << name.size();

    _EqListItem list[3] = {};
    wcscpy_s(list[0].EqualizerName, L"Rock");
    wcscpy_s(list[1].EqualizerName, L"Jazz");
    wcscpy_s(list[2].EqualizerName, L"ROCK");
    EXPECT_EQ(FindEqListEntry(list, 3, L"rock"), 2);
    EXPECT_EQ(FindEqListEntry(list, 2, L"rock"), 0);
    EXPECT_EQ(FindEqListEntry(list, 3, L"Pop"), -1);
}

TEST(ProfileRules, ChangeMaskLeavesAudioOut)
{
    _SettingBlock saved = {};
    _SettingBlock working = saved;
    working.profile.MicInValue = 5;
    working.profile.EqSlider[3] = 9;
    EXPECT_EQ(SettingsChangeMask(working, saved), 0);
    working.Profile = 3;
    working.TrayEnabled = 1;
    working.PollingRate = 2;
    working.profile.LedColor = 7;
    EXPECT_EQ(SettingsChangeMask(working, saved),
              SETTINGS_DIFF_MODE | SETTINGS_DIFF_TRAY | SETTINGS_DIFF_POLLING_RATE | PROFILE_DIFF_LIGHTING);
}

}  // namespace
