// The single-key capture on plain values: hook events in, display text, key count and event bytes out.
#include "setting/dialogs/KeyCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct HookEvent
{
    int virtualKey;
    int flags;
};

std::string Events(const BYTE* data, int pairs)
{
    std::string text;
    char byte[4];
    for (int i = 0; i < pairs * 6; ++i) {
        std::snprintf(byte, sizeof(byte), i ? " %02X" : "%02X", data[i]);
        text += byte;
    }
    return text;
}

TEST(KeyCaptureTest, EventsGiveTextCountAndNestedEvents)
{
    const BYTE ctrlA[KEY_EVENT_BYTES] = {0x80, 5, 0xE0, 0x80, 5, 0x04, 0x00, 5, 0x04, 0x00, 5, 0xE0};
    const BYTE rshiftCtrl[KEY_EVENT_BYTES] = {0x80, 5, 0xE0, 0x80, 5, 0xE5, 0x00, 5, 0xE5, 0x00, 5, 0xE0};
    const BYTE oneKey[KEY_EVENT_BYTES] = {0x80, 5, 0x04, 0x00, 5, 0x04};
    const struct
    {
        const char* name;
        BYTE otherKey;  // start value: a usage
        int keyCount;
        const BYTE* keyData;
        std::vector<HookEvent> events;
        const wchar_t* startText;
        const wchar_t* text;
        bool confirmed;
        int count;
        const char* bytes;  // the first count pairs of events
    } cases[] = {
        {"LCtrl, A, both released",
         255,
         0,
         nullptr,
         {{162, 0}, {65, 0}, {65, 0x80}, {162, 0x80}},
         L"",
         L"LCtrl + A",
         true,
         2,
         "80 05 E0 80 05 04 00 05 04 00 05 E0"},
        {"injected flags",
         255,
         0,
         nullptr,
         {{162, 0x10}, {65, 0x10}, {65, 0x90}, {162, 0x90}},
         L"",
         L"LCtrl + A",
         true,
         2,
         "80 05 E0 80 05 04 00 05 04 00 05 E0"},
        {"A, release, B", 255, 0, nullptr, {{65, 0}, {65, 0x80}, {66, 0}}, L"", L"B", true, 1, "80 05 05 00 05 05"},
        {"right Win is the other key", 255, 0, nullptr, {{92, 0}}, L"", L"Win", true, 1, "80 05 E7 00 05 E7"},
        {"left Win has its slot",
         255,
         0,
         nullptr,
         {{91, 0}, {65, 0}},
         L"",
         L"Win + A",
         true,
         2,
         "80 05 E3 80 05 04 00 05 04 00 05 E3"},
        {"right Shift", 255, 0, nullptr, {{161, 0}}, L"", L"RShift", true, 1, "80 05 E5 00 05 E5"},
        {"a repeated press is one key",
         255,
         0,
         nullptr,
         {{65, 0}, {65, 0}, {65, 0}, {162, 0}},
         L"",
         L"LCtrl + A",
         true,
         2,
         "80 05 E0 80 05 04 00 05 04 00 05 E0"},
        {"pressed again after its release",
         255,
         0,
         nullptr,
         {{65, 0}, {65, 0x80}, {65, 0}},
         L"",
         L"A",
         true,
         1,
         "80 05 04 00 05 04"},
        {"no name and no usage (95)", 255, 0, nullptr, {{95, 0}}, L"", L"", true, 1, "80 05 00 00 05 00"},
        {"Enter is a key like any", 255, 0, nullptr, {{13, 0}}, L"", L"Enter", true, 1, "80 05 28 00 05 28"},
        {"OK first, single usage shown", 0x04, 0, nullptr, {}, L"A", L"A", false, 0, ""},
        {"OK first, combination shown", 255, 2, ctrlA, {}, L"LCtrl + A", L"LCtrl + A", false, 2, ""},
        {"one-key combination shows nothing", 255, 1, oneKey, {}, L"", L"", false, 1, ""},
        {"right-hand modifier read back as the other key",
         255,
         2,
         rshiftCtrl,
         {},
         L"LCtrl + RShift",
         L"LCtrl + RShift",
         false,
         2,
         ""},
        {"start value replaced by the first key",
         0x04,
         0,
         nullptr,
         {{66, 0}},
         L"A",
         L"B",
         true,
         1,
         "80 05 05 00 05 05"},
        // Only releases since the opening: nothing is shown, so nothing is assigned.
        {"only releases", 255, 2, ctrlA, {{162, 0x80}}, L"LCtrl + A", L"LCtrl + A", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKeyCapture capture;
        capture.m_byOtherKey = c.otherKey;
        capture.m_nKeyCount = c.keyCount;
        if (c.keyData)
            std::memcpy(capture.m_KeyData, c.keyData, KEY_EVENT_BYTES);
        EXPECT_STREQ(capture.Start(), c.startText);
        for (const HookEvent& event : c.events)
            capture.OnHookKey(event.virtualKey, event.flags);
        EXPECT_STREQ(capture.Text(), c.text);
        EXPECT_EQ(capture.Confirm(), c.confirmed ? TRUE : FALSE);
        EXPECT_EQ(capture.m_nKeyCount, c.count);
        if (c.confirmed) {
            EXPECT_EQ(Events(capture.m_KeyData, c.count), c.bytes);
            const BYTE zero[KEY_EVENT_BYTES] = {};
            EXPECT_EQ(std::memcmp(capture.m_KeyData + c.count * 6, zero, KEY_EVENT_BYTES - c.count * 6), 0);
        }
    }
}

// A confirmed capture confirmed again gives the same events, not the combination twice.
TEST(KeyCaptureTest, ConfirmBuildsFromAnEmptyBuffer)
{
    CKeyCapture capture;
    capture.Start();
    capture.OnHookKey(162, 0);
    capture.OnHookKey(65, 0);
    ASSERT_TRUE(capture.Confirm());
    ASSERT_TRUE(capture.Confirm());
    EXPECT_EQ(Events(capture.m_KeyData, 3), "80 05 E0 80 05 04 00 05 04 00 05 E0 00 00 00 00 00 00");
}

// A key still held from an earlier opening (its last event a press) is a new key at the next opening.
TEST(KeyCaptureTest, EachOpeningForgetsTheLastEvent)
{
    CKeyCapture first;
    first.Start();
    first.OnHookKey(65, 0);
    CKeyCapture second;
    second.Start();
    EXPECT_TRUE(second.OnHookKey(65, 0));
    EXPECT_STREQ(second.Text(), L"A");
    EXPECT_TRUE(second.Confirm());
}

}  // namespace
