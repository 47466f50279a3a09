// The skin keys of the warning dialog's styles.
#include "setting/dialogs/WarningDlg.h"

namespace {

const WarningStyleKeys kStyles[] = {
    {L"Mask", L"", L"3", nullptr},   // 0
    {L"Mask", L"1", L"1", L"2"},     // 1
    {L"Mask", L"2", L"1", L"2"},     // 2
    {L"Mask", L"3", L"1", L"2"},     // 3
    {L"Mask", L"4", L"1", L"2"},     // 4
    {L"Mask1", L"5", L"6", L"7"},    // 5
    {L"Mask", L"6", L"3", nullptr},  // 6
    {L"Mask", L"7", L"3", nullptr},  // 7
    {L"Mask", L"8", L"3", nullptr},  // 8
    {L"Mask", L"9", L"1", L"2"},     // 9
};
const WarningStyleKeys kUnknownStyle = {nullptr, nullptr, L"3", nullptr};

}  // namespace

WarningStyleKeys WarningStyle(int style)
{
    if (style < 0 || style >= static_cast<int>(sizeof(kStyles) / sizeof(kStyles[0])))
        return kUnknownStyle;
    return kStyles[style];
}
