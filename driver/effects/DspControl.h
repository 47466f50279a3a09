// CDspControl: a vendor on/off control of a feature unit that is also a stream processor. SetValue mirrors the
// byte to the device and the settings, and hands it to the audio path through two interlocked flags; the next
// block latches it (LatchPendingValue) and cross-fades. This class's processor operations do nothing: the effect
// controls derive from it.
#pragma once

#include "driver/audioclass/Controls.h"
#include "driver/dsp/DspFormat.h"

inline constexpr ULONG kDspControlTag = '0124';  // "4210"
inline constexpr ULONG kDspBufferTag = 'PHoD';   // "DoHP": tables and buffers
inline constexpr ULONG kDspEffectTag = 'ARVO';   // "OVRA": limiters and the headphone effect

inline constexpr ULONG kSurroundSelector = 0x8B;
inline constexpr ULONG kHeadphoneSelector = 0x8C;

// Integer PCM: tag 1, or extensible with a PCM sub-format.
bool IsIntegerPcm(const WAVEFORMATEXTENSIBLE* format);

// Holds a spin lock as an in-stack queued lock for the scope, taken at dispatch level when already there.
class CQueuedLockScope
{
public:
    explicit CQueuedLockScope(PKSPIN_LOCK lock);
    ~CQueuedLockScope();
    CQueuedLockScope(const CQueuedLockScope&) = delete;
    CQueuedLockScope& operator=(const CQueuedLockScope&) = delete;

private:
    KLOCK_QUEUE_HANDLE m_handle;
    bool m_atDispatch;
};

enum : ULONG
{
    FadeIdle = 1,
    FadeToEffect = 2,
    FadeToBypass = 3,
};

class CDspControl : public CVendorControl, public IDspProcessor
{
public:
    CDspControl(PUNKNOWN outer, ULONG id);
    ~CDspControl() override;

    DECLARE_STD_UNKNOWN()

    // Device value of the selector (channel 0), the persisted 1-byte value over it; nothing is sent.
    virtual NTSTATUS Init(IUnknown* featureUnit, ULONG selector, PDEVICE_OBJECT settingsDevice);

    NTSTATUS SetValue(UCHAR value) override;
    NTSTATUS GetValue(PUCHAR value) override;
    NTSTATUS RestoreState() override;
    NTSTATUS SaveState() override;

    // Copies the on/off byte into the audio path's value when a change is pending.
    void LatchPendingValue();

    // IDspProcessor: nothing to do in this class.
    NTSTATUS Reserved1() override { return STATUS_SUCCESS; }
    NTSTATUS Reserved2() override { return STATUS_SUCCESS; }
    NTSTATUS SetFormat(PWAVEFORMATEXTENSIBLE format) override;
    NTSTATUS Reset() override { return STATUS_SUCCESS; }
    NTSTATUS Process(PWAVEFORMATEXTENSIBLE, PVOID, ULONG) override { return STATUS_SUCCESS; }
    NTSTATUS Stop() override { return STATUS_SUCCESS; }

    // The control that processes the block after this one (one reference kept).
    void SetNext(CDspControl* next);
    CDspControl* Next() const { return m_next.Get(); }
    // Whether this control's effect runs on the block now on its way: the latched value, or the value a pending
    // switch latches at the block's start.
    bool OnForBlock() const;
    // Whether a control after this one runs its effect on the block.
    bool LaterControlOn() const;

    ULONG Enabled() const { return m_enabled; }
    ULONG FadeState() const { return m_fadeState; }

protected:
    void ValueName(PWSTR name) const;
    // Device access through the unit's on/off face; null unit or refusal: the status.
    NTSTATUS QueryUnit(CRef<IFeatureUnitBoolean>& unit);
    // Raises the pending and restart flags (each 0 to 1).
    void RaiseFlags();

    PDEVICE_OBJECT m_settingsDevice = nullptr;
    IUnknown* m_unit = nullptr;  // the owning entity, no reference
    ULONG m_selector = 0;
    LONG volatile m_restart = 0;
    LONG volatile m_pending = 0;
    KSPIN_LOCK m_processingLock = 0;
    ULONG volatile m_enabled = 0;
    ULONG m_fadeState = FadeIdle;
    WAVEFORMATEXTENSIBLE m_format = {};
    CRef<CDspControl> m_next;
};

// The factory the plain Audio Class 1.0 feature unit calls for selectors 0x8B and 0x8C: a CDspControl whose
// processor operations do nothing (tag "UA10").
NTSTATUS CreatePlainDspControl(IUnknown* unit, ULONG selector, ULONG id, IAudioHal* hal, IAudioObject** control);
