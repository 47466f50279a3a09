// The device shown at start-up, chosen from the device list and the remembered index.
#include "hubvane/SwitchDevice.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

// Each device as "name:plug"; an empty name is written as ":plug".
std::vector<KALVOR_DEVICE_INFO> List(std::initializer_list<const wchar_t*> devices)
{
    std::vector<KALVOR_DEVICE_INFO> list;
    for (const wchar_t* d : devices) {
        KALVOR_DEVICE_INFO info = {};
        const wchar_t* colon = wcschr(d, L':');
        wcsncpy(info.szName, d, static_cast<size_t>(colon - d));
        wcsncpy(info.szKeyName, d, static_cast<size_t>(colon - d));
        info.nPlug = _wtoi(colon + 1);
        list.push_back(info);
    }
    return list;
}

struct ChoiceCase
{
    const char* name;
    std::vector<KALVOR_DEVICE_INFO> list;
    int remembered;
    int expected;
};

TEST(ChooseStartDevice, Table)
{
    const ChoiceCase cases[] = {
        {"remembered and plugged", List({L"A:1", L"B:1"}), 1, 1},
        {"remembered unplugged, another plugged", List({L"A:0", L"B:0", L"C:1"}), 0, 2},
        {"first plugged in list order, even before the remembered", List({L"A:1", L"B:0"}), 1, 0},
        {"none plugged: the remembered one all the same", List({L"A:0", L"B:0"}), 1, 1},
        {"unknown name, first device plugged", List({L"A:1", L"B:1"}), -1, 0},
        {"unknown name, a later device plugged", List({L"A:0", L"B:1"}), -1, 1},
        {"unknown name, none plugged", List({L"A:0", L"B:0"}), -1, -1},
        {"empty list", List({}), -1, -1},
        {"an empty name ends the walk", List({L"A:0", L":0", L"C:1"}), 0, 0},
        {"an empty name ends the walk, nothing remembered", List({L"A:0", L":0", L"C:1"}), -1, -1},
        {"a plugged device with an empty name is still taken when remembered", List({L":1"}), 0, 0},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseStartDevice(c.list, c.remembered), c.expected);
    }
}

}  // namespace
