// Edits of the profile list that the profile manager makes in config.ini: inserting and removing entries
// (the entries behind move, the entry of mode 0 follows) and copying a profile file under a free "-copy" name.
#pragma once

#include "classlib/String.h"
#include "setting/store/ProfileRecords.h"

// The most profiles the manager shows and makes (the strip's columns).
constexpr int PROFILE_MANAGER_LIMIT = 100;
// The highest number a copy's name takes ("-copy999").
constexpr int PROFILE_COPY_NUMBER_LIMIT = 999;

// The list count as the manager uses it: missing (-1) or negative is 0, at most LIST_CAPACITY.
int ClampedProfileCount(int count);

// TRUE when name fits a record's name field and may name a profile file.
BOOL IsProfileFileName(LPCWSTR name);

// TRUE when a and b are the same after both are turned to lower case.
BOOL SameNameAnyCase(LPCWSTR a, LPCWSTR b);

// Inserts item at position (0 to the count): the entries from position on move up by one and the entry of
// mode 0 follows when it stands at position or behind. Nothing is written, and FALSE answered, for a name
// that IsProfileFileName refuses, a position outside the list, or a list already holding limit entries.
BOOL InsertProfileListItem(int position, _ProfileListItem item, int limit);

// Removes the entry at index; the entries behind move down by one. The entry of mode 0 follows; when it was
// the removed entry it names the profile now at index (the last when none). The profile file is not touched.
// FALSE, with nothing written, for an index outside the list and for the sole profile.
BOOL RemoveProfileListItem(int index);

// Copies the profile file of name, without overwriting, to "<name>-copy.ini", else "-copy1.ini", "-copy2.ini"
// and on: a listed name (any case) is skipped, and only a target that exists moves on to the next number.
// Stops after number 999 and at any other failure (missing source, a name refused or too long, an unwritable
// folder). TRUE with the copy's name.
BOOL CopyProfileFileAsNew(LPCWSTR name, const _ProfileListItem* listed, int listedCount, CString& copyName);
