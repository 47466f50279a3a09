// The surround and headphone controls: work objects, the shared block routine, formats and the value block.
#include "driver/effects/DspEffectControls.h"

#include "driver/audioclass/UacEntity.h"
#include "driver/core/Settings.h"
#include "driver/effects/UpDownMix.h"
#include "driver/host/Ks.h"
#include "driver/host/Pool.h"

#include <cstring>
#include <new>

namespace {

const float kSurroundCeiling = 2.8183f;
const ULONG kTableBytes = kDspTableChannels * sizeof(float*);
const ULONG kBufferBytes = kDspBlockFrames * sizeof(float);

// The table and those of its buffers that are missing; false at the first allocation that failed.
bool AllocateTable(float**& table)
{
    if (!table) {
        table = static_cast<float**>(ExAllocatePoolWithTag(NonPagedPoolNx, kTableBytes, kDspBufferTag));
        if (!table)
            return false;
        memset(table, 0, kTableBytes);
    }
    for (ULONG c = 0; c < kDspTableChannels; ++c) {
        if (table[c])
            continue;
        table[c] = static_cast<float*>(ExAllocatePoolWithTag(NonPagedPoolNx, kBufferBytes, kDspBufferTag));
        if (!table[c])
            return false;
        memset(table[c], 0, kBufferBytes);
    }
    return true;
}

void FreeTable(float**& table)
{
    if (!table)
        return;
    for (ULONG c = 0; c < kDspTableChannels; ++c)
        if (table[c])
            ExFreePoolWithTag(table[c], kDspBufferTag);
    ExFreePoolWithTag(table, kDspBufferTag);
    table = nullptr;
}

bool TableComplete(float* const* table)
{
    if (!table)
        return false;
    for (ULONG c = 0; c < kDspTableChannels; ++c)
        if (!table[c])
            return false;
    return true;
}

// Channels 2 and up no longer carry anything of their own.
void Quieten(float* const* table, ULONG channels, ULONG frames)
{
    for (ULONG c = 2; c < channels; ++c)
        for (ULONG i = 0; i < frames; ++i)
            table[c][i] = kDspQuiet;
}

}  // namespace

// ---- CDspEffectControl ----

CDspEffectControl::~CDspEffectControl()
{
    FreeTable(m_bypass);
    FreeTable(m_effect);
    DeleteLimiter(m_effectLimiter);
    DeleteLimiter(m_bypassLimiter);
}

bool CDspEffectControl::AllocateTables()
{
    return AllocateTable(m_bypass) && AllocateTable(m_effect);
}

CDspLimiter* CDspEffectControl::NewLimiter(float ceiling)
{
    void* memory = ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(CDspLimiter), kDspEffectTag);
    if (!memory)
        return nullptr;
    auto* limiter = new (memory) CDspLimiter();
    limiter->Allocate();
    limiter->SetMode(0);
    limiter->SetMaxGain(ceiling);
    limiter->SetThreshold(1.0f);
    return limiter;
}

void CDspEffectControl::DeleteLimiter(CDspLimiter*& limiter)
{
    if (!limiter)
        return;
    limiter->Free();
    limiter->~CDspLimiter();
    ExFreePoolWithTag(limiter, kDspEffectTag);
    limiter = nullptr;
}

NTSTATUS CDspEffectControl::Reset()
{
    if (m_effectLimiter)
        m_effectLimiter->Reset();
    if (m_bypassLimiter)
        m_bypassLimiter->Reset();
    return STATUS_SUCCESS;
}

bool CDspEffectControl::HasWork() const
{
    return HasEffect() && TableComplete(m_bypass) && TableComplete(m_effect) && m_effectLimiter && m_bypassLimiter;
}

void CDspEffectControl::CrossFade(float* const* out, ULONG channels, ULONG frames)
{
    const ULONG a = m_format.Format.nSamplesPerSec / 1000;
    const ULONG half = 2 * a;
    const float length = static_cast<float>(half);
    const float divisor = static_cast<float>(half) - 1.0f;
    float* const* bypass = m_bypass;
    for (ULONG c = 0; c < channels; ++c) {
        if (m_fadeState == FadeToEffect) {
            for (ULONG i = 0; i < frames && i < 2 * half; ++i) {
                const float f = static_cast<float>(i);
                out[c][i] = i < half ? bypass[c][i] * (1.0f - f / divisor) : out[c][i] * ((f - length) / divisor);
            }
        } else if (m_fadeState == FadeToBypass) {
            for (ULONG i = 0; i < frames; ++i) {
                const float f = static_cast<float>(i);
                if (i < half)
                    out[c][i] = out[c][i] * (1.0f - f / divisor);
                else if (i < 2 * half)
                    out[c][i] = bypass[c][i] * ((f - length) / divisor);
                else
                    out[c][i] = bypass[c][i];
            }
        }
    }
    m_fadeState = FadeIdle;
}

NTSTATUS CDspEffectControl::Process(PWAVEFORMATEXTENSIBLE format, PVOID data, ULONG frames)
{
    const bool restarted = InterlockedExchange(&m_restart, 0) != 0;
    if (restarted) {
        if (HasEffect())
            LatchPendingValue();
        m_fadeState = m_enabled ? FadeToEffect : FadeToBypass;
    }
    if (!HasWork())
        return STATUS_SUCCESS;
    // The engines hand over at most kDspBlockFrames; a longer block would not fit the working copies.
    if (!IsIntegerPcm(format) || !data || frames > kDspBlockFrames)
        return STATUS_SUCCESS;

    CQueuedLockScope lock(&m_processingLock);
    float* const* block = static_cast<float* const*>(data);
    ULONG channels = format->Format.nChannels;
    if (channels > kDspTableChannels)
        channels = kDspTableChannels;
    if (AddsOffset())
        for (ULONG c = 0; c < channels; ++c)
            for (ULONG i = 0; i < frames; ++i)
                block[c][i] += kDspQuiet;
    for (ULONG c = 0; c < channels; ++c) {
        memcpy(m_bypass[c], block[c], frames * sizeof(float));
        memcpy(m_effect[c], block[c], frames * sizeof(float));
    }

    // A later effect takes every channel: the bypass then hands the block on instead of folding it.
    const bool laterOn = LaterControlOn();
    if (!laterOn) {
        CUpDownMix(m_bypass, static_cast<int>(channels), 2, static_cast<int>(frames), true);
        Quieten(m_bypass, channels, frames);
    }
    m_bypassLimiter->Process(m_bypass, frames);
    // The effect's result is stereo: the dry surround channels left in the table would set the linked gain.
    RunEffect(m_effect, channels, frames);
    Quieten(m_effect, channels, frames);
    m_effectLimiter->Process(m_effect, frames);

    if (channels == 2) {
        m_fadeState = FadeIdle;
        return STATUS_SUCCESS;
    }
    float* const* out = m_bypass;
    if (channels >= 6 && channels <= 8)
        out = m_enabled || restarted ? m_effect : m_bypass;
    else
        out = m_enabled ? m_effect : m_bypass;
    CrossFade(out, laterOn ? channels : (channels < 2 ? channels : 2), frames);
    for (ULONG c = 0; c < channels; ++c)
        memcpy(block[c], out[c], frames * sizeof(float));
    return STATUS_SUCCESS;
}

// ---- CDspSurroundControl ----

CDspSurroundControl::~CDspSurroundControl()
{
    if (m_network)
        ExFreePoolWithTag(m_network, kDspBufferTag);
}

NTSTATUS CDspSurroundControl::Init(IUnknown* featureUnit, ULONG selector, PDEVICE_OBJECT settingsDevice)
{
    PAGED_CODE();
    m_identifier = kSurroundControlGuid;
    const NTSTATUS status = CDspControl::Init(featureUnit, selector, settingsDevice);
    if (!NT_SUCCESS(status))
        return status;
    if (!AllocateTables())
        return status;
    if (!m_network) {
        void* memory = ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(CSurroundNetwork), kDspBufferTag);
        if (!memory)
            return status;
        memset(memory, 0, sizeof(CSurroundNetwork));
        m_network = static_cast<CSurroundNetwork*>(memory);
        m_network->Init();
    }
    if (!m_effectLimiter && !(m_effectLimiter = NewLimiter(kSurroundCeiling)))
        return status;
    if (!m_bypassLimiter)
        m_bypassLimiter = NewLimiter(1.0f);
    return status;
}

NTSTATUS CDspSurroundControl::SetFormat(PWAVEFORMATEXTENSIBLE format)
{
    CDspControl::SetFormat(format);
    if (m_network)
        m_network->SetFormat(m_format.Format.nSamplesPerSec, m_format.Format.nChannels - 1u);
    if (m_effectLimiter)
        m_effectLimiter->SetFormat(&m_format);
    if (m_bypassLimiter)
        m_bypassLimiter->SetFormat(&m_format);
    return STATUS_SUCCESS;
}

NTSTATUS CDspSurroundControl::Stop()
{
    if (m_network)
        m_network->Reset();
    return Reset();
}

void CDspSurroundControl::RunEffect(float* const* table, ULONG, ULONG frames)
{
    m_network->Process(table, table, frames);
}

// ---- CDspHeadphoneControl ----

namespace {

// "UnitNN_<index>", the value's own name.
void IndexedValueName(PWSTR name, ULONG controlId, ULONG index)
{
    WCHAR base[kValueNameChars];
    ControlValueName(base, controlId);
    RtlStringCchPrintfW(name, kValueNameChars + 4, L"%s%d", base, index);
}

}  // namespace

CDspHeadphoneControl::~CDspHeadphoneControl()
{
    delete m_effect3d;
}

NTSTATUS CDspHeadphoneControl::Init(IUnknown* featureUnit, ULONG selector, PDEVICE_OBJECT settingsDevice)
{
    PAGED_CODE();
    m_identifier = kHeadphoneControlGuid;
    m_valueCount = kValueCount;
    const NTSTATUS status = CDspControl::Init(featureUnit, selector, settingsDevice);
    if (!NT_SUCCESS(status))
        return status;
    if (!AllocateTables())
        return status;
    if (!m_effectLimiter && !(m_effectLimiter = NewLimiter(1.0f)))
        return status;
    if (!m_bypassLimiter && !(m_bypassLimiter = NewLimiter(1.0f)))
        return status;
    if (!m_effect3d && !(m_effect3d = new CHeadphoneEffect()))
        return status;

    m_effectFormat = {};
    m_effectFormat.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    m_effectFormat.nChannels = 2;
    m_effectFormat.nSamplesPerSec = 44100;
    m_effectFormat.nAvgBytesPerSec = 176400;
    m_effectFormat.nBlockAlign = 4;
    m_effectFormat.wBitsPerSample = 16;
    m_effect3d->SetFormat(m_effectFormat);
    m_effect3d->SetOn(1);
    m_effect3d->SetMode(0);
    m_effect3d->SetHeadphoneAngle(3);
    m_effect3d->SetSpeakerAngle(3);
    m_effect3d->SetCrosstalkAngle(0);

    m_room = m_effect3d->HeadphoneRoom();
    m_variant = m_effect3d->HeadphoneVariant();
    WCHAR name[kValueNameChars + 4];
    ULONG stored = 0;
    IndexedValueName(name, m_id, 0);
    // Only a room the control could have stored.
    if (NT_SUCCESS(ReadExactBinarySetting(m_settingsDevice, name, &stored, sizeof(stored))) && stored <= 2)
        m_room = stored;
    IndexedValueName(name, m_id, 1);
    if (NT_SUCCESS(ReadExactBinarySetting(m_settingsDevice, name, &stored, sizeof(stored))))
        m_variant = stored;
    ApplyVariant(m_variant);
    ApplyRoom(m_room);
    return status;
}

void CDspHeadphoneControl::ApplyRoom(ULONG room)
{
    if (!m_effect3d)
        return;
    if (m_effect3d->Mode()) {
        if (room != m_effect3d->SpeakerRoom())
            m_effect3d->SetSpeakerRoom(room);
    } else if (room != m_effect3d->HeadphoneRoom()) {
        m_effect3d->SetHeadphoneRoom(room);
    }
}

void CDspHeadphoneControl::ApplyVariant(ULONG variant)
{
    if (!m_effect3d)
        return;
    const ULONG flag = variant != 0;
    if (flag != m_effect3d->SpeakerVariant())
        m_effect3d->SetSpeakerVariant(flag);
    if (flag != m_effect3d->HeadphoneVariant())
        m_effect3d->SetHeadphoneVariant(flag);
}

NTSTATUS CDspHeadphoneControl::GetValues(ULONG first, ULONG count, PULONG values)
{
    PAGED_CODE();
    if (!values || static_cast<ULONGLONG>(first) + count > kValueCount)
        return STATUS_INVALID_PARAMETER;
    const ULONG stored[kValueCount] = {m_room, m_variant};
    for (ULONG k = 0; k < count; ++k)
        values[k] = stored[first + k];
    return STATUS_SUCCESS;
}

NTSTATUS CDspHeadphoneControl::SetValues(ULONG first, ULONG count, PULONG values)
{
    PAGED_CODE();
    if (!values || count == 0 || static_cast<ULONGLONG>(first) + count > kValueCount)
        return STATUS_INVALID_PARAMETER;
    for (ULONG k = 0; k < count; ++k)
        if (first + k == 0 && values[k] > 2)
            return STATUS_INVALID_PARAMETER;
    {
        CQueuedLockScope lock(&m_processingLock);
        for (ULONG k = 0; k < count; ++k) {
            if (first + k == 0) {
                if (values[k] != m_room)
                    ApplyRoom(values[k]);
                m_room = values[k];
            } else {
                if (values[k] != m_variant)
                    ApplyVariant(values[k]);
                m_variant = values[k];
            }
        }
    }
    for (ULONG k = 0; k < count; ++k) {
        WCHAR name[kValueNameChars + 4];
        IndexedValueName(name, m_id, first + k);
        ULONG value = values[k];
        (void)AccessBinarySetting(m_settingsDevice, SettingWrite, &value, sizeof(value), name);
    }
    return STATUS_SUCCESS;
}

NTSTATUS CDspHeadphoneControl::SetFormat(PWAVEFORMATEXTENSIBLE format)
{
    CDspControl::SetFormat(format);
    m_limiterFormat = m_format;
    WAVEFORMATEX& limiter = m_limiterFormat.Format;
    const bool floatSub = IsEqualGUID(m_format.SubFormat, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    if (limiter.wFormatTag == WAVE_FORMAT_EXTENSIBLE ? !floatSub : limiter.wFormatTag != WAVE_FORMAT_IEEE_FLOAT) {
        limiter.wBitsPerSample = 32;
        limiter.nBlockAlign = static_cast<USHORT>(4 * limiter.nChannels);
        limiter.nAvgBytesPerSec = limiter.nSamplesPerSec * limiter.nBlockAlign;
        if (limiter.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
            m_limiterFormat.Samples.wValidBitsPerSample = 32;
            m_limiterFormat.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
        } else {
            limiter.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        }
    }
    if (m_effect3d) {
        m_effectFormat = {};
        m_effectFormat.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        m_effectFormat.nChannels = m_format.Format.nChannels;
        m_effectFormat.nSamplesPerSec = m_format.Format.nSamplesPerSec;
        m_effectFormat.wBitsPerSample = m_format.Format.wBitsPerSample;
        m_effectFormat.nBlockAlign = static_cast<USHORT>(m_effectFormat.wBitsPerSample * m_effectFormat.nChannels / 8);
        m_effectFormat.nAvgBytesPerSec = m_effectFormat.nSamplesPerSec * m_effectFormat.nBlockAlign;
        m_effect3d->SetFormat(m_effectFormat);
    }
    if (m_effectLimiter)
        m_effectLimiter->SetFormat(&m_limiterFormat);
    if (m_bypassLimiter)
        m_bypassLimiter->SetFormat(&m_limiterFormat);
    return STATUS_SUCCESS;
}

void CDspHeadphoneControl::RunEffect(float* const* table, ULONG, ULONG frames)
{
    m_effect3d->Process(table, frames);
}
