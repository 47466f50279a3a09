// The HID-register configuration rewrite: a pure function of the reported descriptor and the setting flags.
#include "driver/hidreg/HidDescriptorRewrite.h"

#include "driver/hidreg/HidRewriteTables.h"

namespace {

constexpr UCHAR kMixerRenderChannels = 8;
constexpr UCHAR kReducedRenderChannels = 6;
constexpr USHORT kEightChannelConfig = 0x063F;
constexpr USHORT kSixChannelConfig = 0x003F;
constexpr UCHAR kReducedMasterLength = 14;
constexpr UCHAR kMicAnalogId = 9;
constexpr UCHAR kLineAnalogId = 11;
constexpr UCHAR kRenderInputId = 1;
// 96000 Hz as the last render setting's one sampling frequency (bytes 24-26 of its piece).
constexpr UCHAR kLastRateOffset = 24;
constexpr UCHAR kLastRate[3] = {0x00, 0x77, 0x01};

struct Plan
{
    bool written[PieceCount];
    UCHAR sources[4];
    ULONG sourceCount;
};

bool PieceWritten(const HidPieceRow& row, const HidSettingFlags& flags, ULONG sourceCount)
{
    switch (row.rule) {
    case DropNever:
        return true;
    case DropBySetting:
        return !flags[row.setting];
    case DropWithBothAnalogPaths:
        return !flags[DisableMicInAAUnit] || !flags[DisableLineInAAUnit];
    case DropWithAllCaptureInputs:
        return !(flags[DisableMicInTerminal] && flags[DisableLineInTerminal] && flags[DisableSpdifInTerminal]);
    case DropBelowTwoRecordSources:
        return sourceCount >= 2;
    }
    return true;
}

Plan MakePlan(const HidSettingFlags& flags)
{
    Plan plan = {};
    for (UCHAR id : kHidRecordSources) {
        for (const HidPieceRow& row : kHidPieces) {
            if (row.recordSource == id && PieceWritten(row, flags, 0))
                plan.sources[plan.sourceCount++] = id;
        }
    }
    for (int piece = 0; piece < PieceCount; ++piece) {
        plan.written[piece] = PieceWritten(kHidPieces[piece], flags, plan.sourceCount);
    }
    return plan;
}

void PutWord(PUCHAR at, USHORT value)
{
    at[0] = static_cast<UCHAR>(value);
    at[1] = static_cast<UCHAR>(value >> 8);
}

class CWriter
{
public:
    CWriter(PUCHAR out) : m_out(out) {}
    PUCHAR Append(const UCHAR* bytes, ULONG length)
    {
        PUCHAR at = m_out + m_length;
        RtlCopyMemory(at, bytes, length);
        m_length += length;
        return at;
    }
    PUCHAR AppendZeros(ULONG length)
    {
        PUCHAR at = m_out + m_length;
        RtlZeroMemory(at, length);
        m_length += length;
        return at;
    }
    void Byte(UCHAR value) { m_out[m_length++] = value; }
    ULONG Length() const { return m_length; }

private:
    PUCHAR m_out;
    ULONG m_length = 0;
};

// The render mixer with one input pin for the render stream and one for each analog path written.
void AppendMixer(CWriter& out, const UCHAR* source, const Plan& plan, bool sixChannels)
{
    const bool mic = plan.written[PieceMicAnalog];
    const bool line = plan.written[PieceLineAnalog];
    const UCHAR outputs = sixChannels ? kReducedRenderChannels : kMixerRenderChannels;
    const UCHAR pins = static_cast<UCHAR>(1 + mic + line);
    const ULONG inputs = outputs + 2u * (mic + line);
    const UCHAR controlBytes = static_cast<UCHAR>((outputs * inputs + 7) / 8);
    out.Byte(static_cast<UCHAR>(10 + pins + controlBytes));
    out.Append(source + 1, 3);
    out.Byte(pins);
    out.Byte(kRenderInputId);
    if (mic)
        out.Byte(kMicAnalogId);
    if (line)
        out.Byte(kLineAnalogId);
    out.Byte(outputs);
    PutWord(out.AppendZeros(2), sixChannels ? kSixChannelConfig : kEightChannelConfig);
    out.AppendZeros(1u + controlBytes + 1u);  // iChannelNames, the control bitmap, iMixer
}

void AppendSelector(CWriter& out, const UCHAR* source, const Plan& plan)
{
    out.Byte(static_cast<UCHAR>(6 + plan.sourceCount));
    out.Append(source + 1, 3);
    out.Byte(static_cast<UCHAR>(plan.sourceCount));
    out.Append(plan.sources, plan.sourceCount);
    out.Byte(0);
}

void AppendPiece(CWriter& out, const UCHAR* descriptor, HidPiece piece, const Plan& plan, const HidSettingFlags& flags)
{
    const HidPieceRow& row = kHidPieces[piece];
    const UCHAR* source = descriptor + row.offset;
    const bool sixChannels = flags[Disable8ChOutSupported];
    switch (piece) {
    case PieceRenderMixer:
        AppendMixer(out, source, plan, sixChannels);
        return;
    case PieceSelector:
        AppendSelector(out, source, plan);
        return;
    case PieceMasterUnit: {
        PUCHAR at = out.Append(source, sixChannels ? kReducedMasterLength : row.length);
        if (!plan.written[PieceRenderMixer])
            at[4] = kRenderInputId;
        if (sixChannels) {
            at[0] = kReducedMasterLength;
            at[kReducedMasterLength - 1] = 0;
        }
        return;
    }
    case PieceRenderInput: {
        PUCHAR at = out.Append(source, row.length);
        if (sixChannels) {
            at[7] = kReducedRenderChannels;
            PutWord(at + 8, kSixChannelConfig);
        }
        return;
    }
    case PieceCaptureOutput: {
        PUCHAR at = out.Append(source, row.length);
        if (plan.sourceCount == 1)
            at[7] = plan.sources[0];
        return;
    }
    case PieceRenderLast: {
        PUCHAR at = out.Append(source, row.length);
        RtlCopyMemory(at + kLastRateOffset, kLastRate, sizeof(kLastRate));
        return;
    }
    default:
        out.Append(source, row.length);
        return;
    }
}

}  // namespace

HidSettingFlags DefaultHidSettings()
{
    HidSettingFlags flags = {};
    for (const HidSettingRow& row : kHidSettingRows) {
        flags.flag[row.setting] = row.defaultValue;
    }
    return flags;
}

void ApplyHidSettingImplications(HidSettingFlags& flags)
{
    if (flags[DisableMicInTerminal]) {
        flags.Set(DisableStereoMixRecUnit);
        flags.Set(DisableMicInAAUnit);
        flags.Set(DisableMicInRecUnit);
    }
    if (flags[DisableLineInTerminal]) {
        flags.Set(DisableStereoMixRecUnit);
        flags.Set(DisableLineInRecUnit);
        flags.Set(DisableLineInAAUnit);
    }
    if (flags[DisableMicInAAUnit] || flags[DisableLineInAAUnit])
        flags.Set(DisableStereoMixRecUnit);
}

bool IsHidSourceLayout(const UCHAR* source, ULONG length)
{
    if (!source || length < kHidSourceLayoutLength)
        return false;
    for (const HidPieceRow& row : kHidPieces) {
        const UCHAR* piece = source + row.offset;
        if (piece[0] != row.bLength || piece[1] != row.type || (row.subtype != 0 && piece[2] != row.subtype))
            return false;
    }
    return true;
}

NTSTATUS RewriteHidConfiguration(const UCHAR* source, ULONG length, const HidSettingFlags& flags, PUCHAR out,
                                 ULONG capacity, PULONG written)
{
    if (!out || !written || capacity < kHidSourceLayoutLength || !IsHidSourceLayout(source, length))
        return STATUS_INVALID_PARAMETER;
    if (flags[Disable6ChOutSupported] && flags[Disable8ChOutSupported])
        return STATUS_UNSUCCESSFUL;
    const Plan plan = MakePlan(flags);
    CWriter writer(out);
    writer.Append(source, kHidPieces[PieceRenderInput].offset);
    for (int piece = PieceRenderInput; piece <= PieceSpdifRecord; ++piece) {
        if (plan.written[piece])
            AppendPiece(writer, source, static_cast<HidPiece>(piece), plan, flags);
    }
    const ULONG controlTotal = writer.Length() - kHidPieces[PieceHeader].offset;
    PutWord(out + kHidPieces[PieceHeader].offset + 5, static_cast<USHORT>(controlTotal));
    for (int piece = PieceStreamingZero; piece < PieceCount; ++piece) {
        if (plan.written[piece])
            AppendPiece(writer, source, static_cast<HidPiece>(piece), plan, flags);
    }
    PutWord(out + 2, static_cast<USHORT>(writer.Length()));
    *written = writer.Length();
    return STATUS_SUCCESS;
}
