// The profile manager's list edits over the store routines.
#include "setting/store/ProfileListEdit.h"

#include "public/FileName.h"
#include "setting/store/ProfileStore.h"

#include <algorithm>
#include <vector>

int ClampedProfileCount(int count)
{
    return std::clamp(count, 0, LIST_CAPACITY);
}

BOOL IsProfileFileName(LPCWSTR name)
{
    CString path;
    return name && wcslen(name) < static_cast<size_t>(STORE_NAME_CHARS) && IsSafeFileName(name)
        && GetProfileFilePath(name, path);
}

BOOL SameNameAnyCase(LPCWSTR a, LPCWSTR b)
{
    CString left(a ? a : L""), right(b ? b : L"");
    left.MakeLower();
    right.MakeLower();
    return left == right;
}

BOOL InsertProfileListItem(int position, _ProfileListItem item, int limit)
{
    const int count = ClampedProfileCount(GetProfileListCount());
    if (count >= limit || position < 0 || position > count || !IsProfileFileName(item.ProfileName))
        return FALSE;
    // Read before any entry is overwritten; written in ascending order.
    std::vector<_ProfileListItem> behind(static_cast<size_t>(count - position));
    for (int j = position; j < count; ++j)
        GetProfileListItem(j, behind[static_cast<size_t>(j - position)]);
    for (int j = position; j < count; ++j) {
        _ProfileListItem& moved = behind[static_cast<size_t>(j - position)];
        moved.index = j + 1;
        SetProfileListItem(j + 1, moved);
    }
    const int mode0 = GetModeProfile(0);
    if (mode0 >= position)
        SetModeProfile(0, mode0 + 1);
    item.index = position;
    SetProfileListItem(position, item);
    SetProfileListCount(count + 1);
    return TRUE;
}

BOOL RemoveProfileListItem(int index)
{
    const int count = ClampedProfileCount(GetProfileListCount());
    if (index < 0 || index >= count || count <= 1)
        return FALSE;
    SetProfileListCount(count - 1);
    for (int j = index + 1; j < count; ++j) {
        _ProfileListItem item;
        GetProfileListItem(j, item);
        item.index = j - 1;
        SetProfileListItem(j - 1, item);
    }
    const int mode0 = GetModeProfile(0);
    if (mode0 > index)
        SetModeProfile(0, mode0 - 1);
    else if (mode0 == index && index > count - 2)
        SetModeProfile(0, count - 2);
    return TRUE;
}

BOOL CopyProfileFileAsNew(LPCWSTR name, const _ProfileListItem* listed, int listedCount, CString& copyName)
{
    copyName.Empty();
    CString source;
    if (!GetProfileFilePath(name, source))
        return FALSE;
    for (int number = 0; number <= PROFILE_COPY_NUMBER_LIMIT; ++number) {
        CString candidate;
        if (number == 0)
            candidate.Format(L"%s-copy", name);
        else
            candidate.Format(L"%s-copy%d", name, number);
        bool taken = false;
        for (int i = 0; listed && i < listedCount && !taken; ++i)
            taken = SameNameAnyCase(listed[i].ProfileName, candidate) != FALSE;
        if (taken)
            continue;
        CString target;
        if (!IsProfileFileName(candidate) || !GetProfileFilePath(candidate, target))
            return FALSE;
        if (::CopyFileW(source, target, TRUE)) {
            copyName = candidate;
            return TRUE;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return FALSE;
    }
    return FALSE;
}
