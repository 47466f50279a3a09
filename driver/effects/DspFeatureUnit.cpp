// CDspFeatureUnit: the effect controls in place of the plain vendor controls.
#include "driver/effects/DspFeatureUnit.h"

#include "driver/audioclass/UacFamily.h"
#include "driver/effects/DspEffectControls.h"
#include "driver/effects/Uac1DspHal.h"

namespace {

template <class Control>
NTSTATUS MakeEffectControl(IUnknown* unit, ULONG selector, ULONG id, IAudioHal* hal, IAudioObject** made,
                           CDspControl** kept)
{
    auto* control = NewUacControl<Control>(kDspControlTag, id);
    if (!control)
        return STATUS_INSUFFICIENT_RESOURCES;
    *made = control;
    *kept = control;
    return control->Init(unit, selector, SettingsDevice(hal));
}

}  // namespace

NTSTATUS CDspFeatureUnit::CreateSelectorControl(ULONG selector, ULONG id, IAudioHal* hal, IAudioObject** made)
{
    PAGED_CODE();
    *made = nullptr;
    IUnknown* unit = static_cast<IFeatureUnitBoolean*>(this);
    if (selector == kSurroundSelector)
        return MakeEffectControl<CDspSurroundControl>(unit, selector, id, hal, made, &m_surround);
    if (selector == kHeadphoneSelector)
        return MakeEffectControl<CDspHeadphoneControl>(unit, selector, id, hal, made, &m_headphone);
    return CUac1FeatureUnit::CreateSelectorControl(selector, id, hal, made);
}

NTSTATUS CDspFeatureUnit::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    m_surround = nullptr;
    m_headphone = nullptr;
    const NTSTATUS status = CUac1FeatureUnit::CreateControls(host);
    // Only controls that joined the unit are chained (a refused one is gone again).
    if (NT_SUCCESS(status) && m_surround && m_headphone)
        m_surround->SetNext(m_headphone);
    return status;
}

void RegisterEffectsClasses()
{
    SetDspControlFactory(CreatePlainDspControl);
    SetHalFactory(HalClass::Uac1Dsp, CreateUac1DspHal);
}
