// The settings library's binding of the store schema (public/StoreSchemaTables.h) to its records:
// one field a schema row, in row order. Data only, one row a line.
#pragma once

#include "public/StoreSchemaTables.h"
#include "setting/store/ProfileRecords.h"

inline constexpr StoreField<_ProfileInfo> kProfileFields[] = {
    StoreBind<&_ProfileInfo::EqSlider>(),
    StoreBind<&_ProfileInfo::OvraSurrendSW>(),
    StoreBind<&_ProfileInfo::NoiseConcellationSW>(),
    StoreBind<&_ProfileInfo::MicInValue>(),
    StoreBind<&_ProfileInfo::MonitorValue>(),
    StoreBind<&_ProfileInfo::MonitorSW>(),
    StoreBind<&_ProfileInfo::EqMode>(),
    StoreBind<&_ProfileInfo::EqManualname>(),
    StoreBind<&_ProfileInfo::LedState1>(),
    StoreBind<&_ProfileInfo::FlashState1>(),
    StoreBind<&_ProfileInfo::LedColor>(),
    StoreBind<&_ProfileInfo::LedSpeed>(),
    StoreBind<&_ProfileInfo::LedBColor>(),
    StoreBind<&_ProfileInfo::Led2Color>(),
    StoreBind<&_ProfileInfo::Led5Color>(),
    StoreBind<&_ProfileInfo::Led7Color>(),
    StoreBind<&_ProfileInfo::ProfileIcon>(),
    StoreBind<&_ProfileInfo::CurrentProfileName>(),
    StoreBind<&_ProfileInfo::AccelerationEnabled>(),
    StoreBind<&_ProfileInfo::XYSensitivityEnabled>(),
    StoreBind<&_ProfileInfo::OFASensitivity>(),
    StoreBind<&_ProfileInfo::MouseSpeedX>(),
    StoreBind<&_ProfileInfo::MouseSpeedY>(),
    StoreBind<&_ProfileInfo::LedState2>(),
    StoreBind<&_ProfileInfo::FlashState2>(),
    StoreBind<&_ProfileInfo::LedColor2>(),
    StoreBind<&_ProfileInfo::ANGLE>(),
    StoreBind<&_ProfileInfo::DPIENABLE>(),
    StoreBind<&_ProfileInfo::SNIPERENABLE>(),
    StoreBind<&_ProfileInfo::SNIPERDPI>(),
    StoreBind<&_ProfileInfo::SNIPERXDPI>(),
    StoreBind<&_ProfileInfo::SNIPERYDPI>(),
    StoreBind<&_ProfileInfo::LIFT>(),
    StoreBind<&_ProfileInfo::DPI>(),
    StoreBind<&_ProfileInfo::DPIStageValue>(),
};
static_assert(StoreBindingFits(kProfileFile, kProfileFields), "a profile field per profile key");

inline constexpr StoreField<_ProfileListItem> kProfileEntryFields[] = {
    StoreBind<&_ProfileListItem::ProfileIcon>(),
    StoreBind<&_ProfileListItem::LedColor>(),
    StoreBind<&_ProfileListItem::LedColor2>(),
    StoreBind<&_ProfileListItem::LedBColor>(),
    StoreBind<&_ProfileListItem::Led2Color>(),
    StoreBind<&_ProfileListItem::Led5Color>(),
    StoreBind<&_ProfileListItem::Led7Color>(),
};
static_assert(StoreBindingFits(kProfileList.fileKeys, kProfileEntryFields), "a list field per entry key");

inline constexpr StoreField<_EqListItem> kEqEntryFields[] = {
    StoreBind<&_EqListItem::EqualizerID>(),
    StoreBind<&_EqListItem::EqSlider>(),
};
static_assert(StoreBindingFits(kEqList.fileKeys, kEqEntryFields), "an equaliser field per entry key");

inline constexpr StoreField<_SettingBlock> kSettingFields[] = {
    StoreBind<&_SettingBlock::Profile>(),
    StoreBind<&_SettingBlock::TrayEnabled>(),
    StoreBind<&_SettingBlock::MouseButtons>(),
    StoreBind<&_SettingBlock::PollingRate>(),
};
static_assert(StoreBindingFits(kSettingFile, kSettingFields), "a block field per setting key");
