// The page's profile and preset rules.
#include "setting/page/ProfileRules.h"

#include "public/FileName.h"

#include <cwchar>

int SettingsChangeMask(const _SettingBlock& working, const _SettingBlock& saved)
{
    int mask = CompareProfiles(working.profile, saved.profile);
    if (working.Profile != saved.Profile)
        mask |= SETTINGS_DIFF_MODE;
    if (working.TrayEnabled != saved.TrayEnabled)
        mask |= SETTINGS_DIFF_TRAY;
    if (working.PollingRate != saved.PollingRate)
        mask |= SETTINGS_DIFF_POLLING_RATE;
    return mask;
}

bool IsPresetNameAccepted(LPCWSTR name)
{
    return name && wcslen(name) < static_cast<size_t>(EQ_MANUAL_NAME_CHARS) && IsSafeFileName(name);
}

int FindEqListEntry(const _EqListItem* list, int count, LPCWSTR name)
{
    int found = -1;
    for (int entry = 0; entry < count; ++entry) {
        if (_wcsicmp(list[entry].EqualizerName, name) == 0)
            found = entry;
    }
    return found;
}
