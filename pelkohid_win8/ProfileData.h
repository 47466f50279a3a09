// Range repair and comparison of the service's profile and settings records: pure functions.
#pragma once

#include "pelkohid_win8/ServiceRecords.h"

// Gives every field outside its valid values its default; with reset, every tested field takes its
// default. The index does not change the defaults. Returns 1.
int CheckProfileData(_ProfileInfo& profile, int index, BOOL reset);

// The events of a key assignment that count: its count, at most SERVICE_MAX_EVENTS.
int EventsInUse(const _KeyAssignInfo& key);

// Bits of the change masks.
constexpr int CHANGE_POLLING_OR_MOUSE = 0x01;
constexpr int CHANGE_BUTTONS = 0x02;  // when set, the profile mask is this bit alone
constexpr int CHANGE_TRAY = 0x04;
constexpr int CHANGE_PROFILE_NUMBER = 0x10;
constexpr int CHANGE_LIGHTING = 0x20;
constexpr int CHANGE_PROFILE_NAME = 0x40;

// Which groups of two profiles differ; DPI, the picture and the audio block are not compared.
int CompareProfiles(const _ProfileInfo& a, const _ProfileInfo& b);

// Header range repair, then CheckProfileData of the block's profile.
void CheckSettingBlock(_SettingBlock& block, BOOL reset);
// Every byte 0, then CheckSettingBlock with reset. Returns 0.
int ResetSettingBlock(_SettingBlock& block);
// Profile number, tray and polling rate (not the button count), OR-ed with CompareProfiles.
int CompareSettingBlocks(const _SettingBlock& a, const _SettingBlock& b);
