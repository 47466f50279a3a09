// The effect controls of the effects feature unit: CDspSurroundControl (selector 0x8B, the surround network) and
// CDspHeadphoneControl (selector 0x8C, the headphone virtualiser with a room and a variant value). Both run one
// block routine: an effect path and a bypass path (plain fold to stereo), each through its own limiter, every
// block; the enabled value picks the output, and a switch cross-fades over 4 ms on channels 0 and 1.
//
// Two controls on one render path run surround first, then headphone. A control whose output is a stereo result
// (its effect, or its fold) sets channels 2 and up to a tiny constant so that nothing after it processes the
// surround channels again. A control whose bypass would fold while a later control runs its effect hands the
// block on instead (only its bypass limiter's delay applied), so the later effect sees every channel; a switch of
// the earlier control then cross-fades between that pass-through and its effect on every channel.
#pragma once

#include "driver/dsp/DspLimiter.h"
#include "driver/effects/DspControl.h"
#include "driver/effects/HeadphoneEffect.h"
#include "driver/effects/SurroundNetwork.h"

inline constexpr GUID kSurroundControlGuid = {
    0xAC02E636, 0xCB62, 0x42EF, {0xA9, 0x7C, 0x5F, 0x4C, 0x1C, 0xFD, 0xEC, 0x13}};
inline constexpr GUID kHeadphoneControlGuid = {
    0xC7600B33, 0x1AA6, 0x4383, {0x91, 0x8D, 0x30, 0xD8, 0x48, 0xBB, 0xAD, 0x3E}};

inline constexpr ULONG kDspBlockFrames = 512;
inline constexpr ULONG kDspTableChannels = 8;
// Added to the surround input (keeps the network's recursion out of denormals) and left in the channels a stereo
// result no longer carries.
inline constexpr float kDspQuiet = 1e-12f;

// The block routine and the work objects both effect controls share.
class CDspEffectControl : public CDspControl
{
public:
    CDspEffectControl(PUNKNOWN outer, ULONG id) : CDspControl(outer, id) {}
    ~CDspEffectControl() override;

    NTSTATUS Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames) override;
    // Both limiters' histories.
    NTSTATUS Reset() override;
    NTSTATUS Stop() override { return Reset(); }

    // For tests: the working copies of the last block.
    float* const* BypassTable() const { return m_bypass; }
    float* const* EffectTable() const { return m_effect; }

protected:
    // Both tables (bypass first); false at the first allocation that failed.
    bool AllocateTables();
    // A limiter with mode 0, threshold 1.0 and the ceiling; null when the pool has no memory.
    static CDspLimiter* NewLimiter(float ceiling);
    static void DeleteLimiter(CDspLimiter*& limiter);

    // The effect object exists (the latch and every block need it).
    virtual bool HasEffect() const = 0;
    // The effect path on the effect table, before its limiter.
    virtual void RunEffect(float* const* table, ULONG channels, ULONG frames) = 0;
    // Whether the routine adds kDspQuiet to the caller's block first.
    virtual bool AddsOffset() const = 0;

    float** m_bypass = nullptr;  // kDspTableChannels buffers of kDspBlockFrames floats
    float** m_effect = nullptr;
    CDspLimiter* m_effectLimiter = nullptr;
    CDspLimiter* m_bypassLimiter = nullptr;

private:
    bool HasWork() const;
    void CrossFade(float* const* out, ULONG channels, ULONG frames);
};

class CDspSurroundControl : public CDspEffectControl
{
public:
    CDspSurroundControl(PUNKNOWN outer, ULONG id) : CDspEffectControl(outer, id) {}
    ~CDspSurroundControl() override;

    NTSTATUS Init(IUnknown* featureUnit, ULONG selector, PDEVICE_OBJECT settingsDevice) override;
    NTSTATUS SetFormat(PWAVEFORMATEXTENSIBLE format) override;
    // The network's history too.
    NTSTATUS Stop() override;

protected:
    bool HasEffect() const override { return m_network != nullptr; }
    void RunEffect(float* const* table, ULONG channels, ULONG frames) override;
    bool AddsOffset() const override { return true; }

private:
    CSurroundNetwork* m_network = nullptr;
};

class CDspHeadphoneControl : public CDspEffectControl
{
public:
    static const ULONG kValueCount = 2;

    CDspHeadphoneControl(PUNKNOWN outer, ULONG id) : CDspEffectControl(outer, id) {}
    ~CDspHeadphoneControl() override;

    NTSTATUS Init(IUnknown* featureUnit, ULONG selector, PDEVICE_OBJECT settingsDevice) override;
    // Value 0 the room (0 to 2), value 1 the variant flag.
    NTSTATUS GetValues(ULONG first, ULONG count, PULONG values) override;
    NTSTATUS SetValues(ULONG first, ULONG count, PULONG values) override;
    // The limiters take the stream's layout in 32-bit float; the virtualiser keeps its history on Stop.
    NTSTATUS SetFormat(PWAVEFORMATEXTENSIBLE format) override;

    CHeadphoneEffect* Effect() const { return m_effect3d; }
    const WAVEFORMATEXTENSIBLE& LimiterFormat() const { return m_limiterFormat; }

protected:
    bool HasEffect() const override { return m_effect3d != nullptr; }
    void RunEffect(float* const* table, ULONG channels, ULONG frames) override;
    bool AddsOffset() const override { return false; }

private:
    void ApplyRoom(ULONG room);
    void ApplyVariant(ULONG variant);

    CHeadphoneEffect* m_effect3d = nullptr;
    WAVEFORMATEX m_effectFormat = {};
    ULONG m_room = 1;
    ULONG m_variant = 0;
    WAVEFORMATEXTENSIBLE m_limiterFormat = {};
};
