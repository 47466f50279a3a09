// The standard controls of an Audio Class 1.0 feature unit's selectors.
#include "driver/uac1/Uac1FeatureControls.h"

namespace {

template <class Control>
IAudioObject* Attached(ULONG tag, ULONG id, IUnknown* unit, ULONG selector, PDEVICE_OBJECT settings, NTSTATUS* attached)
{
    auto* control = NewUacControl<Control>(tag, id);
    if (control)
        *attached = control->AttachFeatureUnit(unit, selector, settings);
    return control;
}

}  // namespace

IAudioObject* NewStandardFeatureControl(ULONG selector, ULONG tag, ULONG id, IUnknown* unit, PDEVICE_OBJECT settings,
                                        NTSTATUS* attached)
{
    PAGED_CODE();
    *attached = STATUS_SUCCESS;
    switch (selector) {
    case 1:
        return Attached<CUacMuteControl>(tag, id, unit, selector, settings, attached);
    case 2:
        return Attached<CUacVolumeControl>(tag, id, unit, selector, settings, attached);
    case 3:
        return Attached<CUacBassControl>(tag, id, unit, selector, settings, attached);
    case 4:
        return Attached<CUacMidControl>(tag, id, unit, selector, settings, attached);
    case 5:
        return Attached<CUacTrebleControl>(tag, id, unit, selector, settings, attached);
    case 7:
        return Attached<CUacAgcControl>(tag, id, unit, selector, settings, attached);
    case 10:
        return Attached<CUacLoudnessControl>(tag, id, unit, selector, settings, attached);
    default:
        return nullptr;
    }
}
