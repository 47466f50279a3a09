// The variant chips' entities: feature units whose levels travel in the chip's own words (on/off selectors on
// channel 0 only, no unit memory and no effect controls), and terminals without jacks or output-type requests.
#pragma once

#include "driver/uac1/Uac1Entities.h"
#include "driver/uac1/Uac1JacklessInputTerminal.h"
#include "driver/uac1/Uac1Parser.h"
#include "driver/variants/VariantLevelRules.h"

inline constexpr ULONG kVariantATag = '1137';  // "7311"
inline constexpr ULONG kVariantBTag = '6237';  // "7326"

// A variant feature unit: the 1.0 unit without unit memory (so without effect controls), on/off selectors with one
// channel on channel 0 only, and levels without the channel exchange or the channel-1 retry, in the chip's words
// and with its fixed ranges.
class CUac1VariantFeatureUnit : public CUac1FeatureUnit
{
public:
    CUac1VariantFeatureUnit(PUNKNOWN outer, ULONG provisionalId, bool variantB, ULONG tag)
        : CUac1FeatureUnit(outer, provisionalId), m_variantB(variantB), m_tag(tag)
    {}

    NTSTATUS GetValue(ULONG selector, ULONG channel, PUCHAR value) override;
    NTSTATUS SetValue(ULONG selector, ULONG channel, UCHAR value) override;
    NTSTATUS GetValue(ULONG selector, ULONG index, PLONG value) override;
    NTSTATUS SetValue(ULONG selector, ULONG index, LONG value) override;
    NTSTATUS GetRange(ULONG selector, PLONG maximum, PLONG minimum, PLONG resolution) override;
    // 1 for the on/off selectors (mute, AGC, loudness); the logical channels carrying a level selector, which step
    // by bControlSize (the iFeature byte is never a channel).
    NTSTATUS GetChannelCount(ULONG selector, PULONG count) override;

protected:
    void AfterDescriptor() override {}
    ULONG ControlTag() const override { return m_tag; }

private:
    const VariantLevelRule* Rule() const { return FindVariantLevelRule(m_variantB, EntityId()); }

    bool m_variantB;
    ULONG m_tag;
};

class CUac1FeatureUnitVariantA : public CUac1VariantFeatureUnit
{
public:
    CUac1FeatureUnitVariantA(PUNKNOWN outer, ULONG id) : CUac1VariantFeatureUnit(outer, id, false, kVariantATag) {}
};

class CUac1FeatureUnitVariantB : public CUac1VariantFeatureUnit
{
public:
    CUac1FeatureUnitVariantB(PUNKNOWN outer, ULONG id) : CUac1VariantFeatureUnit(outer, id, true, kVariantBTag) {}
};

// Every output terminal of the variants: exactly one output type, from wTerminalType, and no device requests.
class CUac1VariantOutputTerminal : public CUac1OutputTerminal
{
public:
    CUac1VariantOutputTerminal(PUNKNOWN outer, ULONG id, ULONG tag) : CUac1OutputTerminal(outer, id), m_tag(tag) {}

    NTSTATUS GetPinControlId(ULONG, ULONG, PULONG) override { return STATUS_SUCCESS; }

protected:
    NTSTATUS CreateControls(IUacHost* host) override;

private:
    ULONG m_tag;
};

class CUac1InputTerminalVariantA : public CUac1JacklessInputTerminal
{
public:
    CUac1InputTerminalVariantA(PUNKNOWN outer, ULONG id) : CUac1JacklessInputTerminal(outer, id, kVariantATag) {}
};
class CUac1InputTerminalVariantB : public CUac1JacklessInputTerminal
{
public:
    CUac1InputTerminalVariantB(PUNKNOWN outer, ULONG id) : CUac1JacklessInputTerminal(outer, id, kVariantBTag) {}
};
class CUac1OutputTerminalVariantA : public CUac1VariantOutputTerminal
{
public:
    CUac1OutputTerminalVariantA(PUNKNOWN outer, ULONG id) : CUac1VariantOutputTerminal(outer, id, kVariantATag) {}
};
class CUac1OutputTerminalVariantB : public CUac1VariantOutputTerminal
{
public:
    CUac1OutputTerminalVariantB(PUNKNOWN outer, ULONG id) : CUac1VariantOutputTerminal(outer, id, kVariantBTag) {}
};

// The class tables of the two variants, and their AudioControl parsers (the one 1.0 loop over each variant's class table).
extern const Uac1Family kVariantAFamily;
extern const Uac1Family kVariantBFamily;
NTSTATUS ParseVariantAControlDescriptors(IUacHost* host, PUCHAR buffer, ULONG length);
NTSTATUS ParseVariantBControlDescriptors(IUacHost* host, PUCHAR buffer, ULONG length);
