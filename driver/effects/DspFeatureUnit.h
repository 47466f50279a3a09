// CDspFeatureUnit: the Audio Class 1.0 feature unit of the effects interface. It makes its controls with the tag
// "4210", selector 0x8B as the surround control and 0x8C as the headphone control, and chains the two so that the
// surround control knows when the headphone effect takes the block after it.
#pragma once

#include "driver/effects/DspControl.h"
#include "driver/uac1/Uac1Entities.h"

class CDspFeatureUnit : public CUac1FeatureUnit
{
public:
    using CUac1FeatureUnit::CUac1FeatureUnit;

protected:
    NTSTATUS CreateControls(IUacHost* host) override;
    NTSTATUS CreateSelectorControl(ULONG selector, ULONG id, IAudioHal* hal, IAudioObject** made) override;
    ULONG ControlTag() const override { return kDspControlTag; }

private:
    CDspControl* m_surround = nullptr;  // no reference: the unit's control list holds them
    CDspControl* m_headphone = nullptr;
};

// What the effects folder enters in the lower folders' tables: the plain unit's control factory and the effects
// HAL's factory.
void RegisterEffectsClasses();
