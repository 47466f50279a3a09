// The standard controls of an Audio Class 1.0 feature unit's selectors, made the same way by every 1.0 family.
#pragma once

#include "driver/audioclass/UacFamily.h"

// The selectors with a standard control, in the order they are made: mute, volume, bass, mid, treble, AGC,
// loudness.
inline constexpr ULONG kStandardFeatureSelectors[] = {1, 2, 3, 4, 5, 7, 10};

// A new control (one reference) for a standard selector, attached to the unit; attached receives the attach
// status. Null when the pool is exhausted or the selector has no standard control.
IAudioObject* NewStandardFeatureControl(ULONG selector, ULONG tag, ULONG id, IUnknown* unit, PDEVICE_OBJECT settings,
                                        NTSTATUS* attached);
