// CDspControl: value storage, device and settings mirroring, and the hand-over of a new value to the audio path.
#include "driver/effects/DspControl.h"

#include "driver/audioclass/UacEntity.h"
#include "driver/audioclass/UacFamily.h"
#include "driver/core/Settings.h"
#include "driver/uac1/Uac1Entities.h"

bool IsIntegerPcm(const WAVEFORMATEXTENSIBLE* format)
{
    if (!format)
        return false;
    if (format->Format.wFormatTag == WAVE_FORMAT_PCM)
        return true;
    return format->Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && (format->SubFormat.Data1 & 0xFFFF) == WAVE_FORMAT_PCM;
}

CQueuedLockScope::CQueuedLockScope(PKSPIN_LOCK lock) : m_atDispatch(KeGetCurrentIrql() >= DISPATCH_LEVEL)
{
    if (m_atDispatch)
        KeAcquireInStackQueuedSpinLockAtDpcLevel(lock, &m_handle);
    else
        KeAcquireInStackQueuedSpinLock(lock, &m_handle);
}

CQueuedLockScope::~CQueuedLockScope()
{
    if (m_atDispatch)
        KeReleaseInStackQueuedSpinLockFromDpcLevel(&m_handle);
    else
        KeReleaseInStackQueuedSpinLock(&m_handle);
}

CDspControl::CDspControl(PUNKNOWN outer, ULONG id) : CVendorControl(outer, id)
{
    KeInitializeSpinLock(&m_processingLock);
}

CDspControl::~CDspControl() = default;

NTSTATUS CDspControl::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    const NTSTATUS status = CVendorControl::NonDelegatingQueryInterface(iid, object);
    if (NT_SUCCESS(status))
        return status;
    if (IsEqualGUID(iid, IID_IDspProcessor))
        return AnswerQuery(static_cast<IDspProcessor*>(this), object);
    *object = nullptr;
    return status;
}

void CDspControl::ValueName(PWSTR name) const
{
    ControlValueName(name, m_id);
}

NTSTATUS CDspControl::QueryUnit(CRef<IFeatureUnitBoolean>& unit)
{
    return QueryFace(m_unit, IID_IFeatureUnitBoolean, unit);
}

void CDspControl::RaiseFlags()
{
    InterlockedCompareExchange(&m_pending, 1, 0);
    InterlockedCompareExchange(&m_restart, 1, 0);
}

NTSTATUS CDspControl::Init(IUnknown* featureUnit, ULONG selector, PDEVICE_OBJECT settingsDevice)
{
    PAGED_CODE();
    m_unit = featureUnit;
    m_selector = selector;
    m_settingsDevice = settingsDevice;
    CRef<IFeatureUnitBoolean> unit;
    NTSTATUS status = QueryUnit(unit);
    if (!NT_SUCCESS(status))
        return status;
    InterlockedExchange(&m_pending, 0);
    InterlockedExchange(&m_restart, 0);
    m_fadeState = FadeIdle;
    UCHAR value = 0;
    if (!NT_SUCCESS(unit->GetValue(selector, 0, &value)))
        value = 0;
    WCHAR name[kValueNameChars];
    ValueName(name);
    UCHAR stored = 0;
    if (NT_SUCCESS(ReadExactBinarySetting(m_settingsDevice, name, &stored, 1)))
        value = stored;
    m_value = value;
    const ULONG source = 0;
    return SetSourceIds(1, &source);
}

NTSTATUS CDspControl::SetValue(UCHAR value)
{
    PAGED_CODE();
    m_mutex.Lock();
    CRef<IFeatureUnitBoolean> unit;
    NTSTATUS status = QueryUnit(unit);
    if (NT_SUCCESS(status)) {
        status = unit->SetValue(m_selector, 0, value);
        // A refused send still restarts the path: the old value is latched again and faded to.
        RaiseFlags();
        if (NT_SUCCESS(status)) {
            m_value = value;
            WCHAR name[kValueNameChars];
            ValueName(name);
            (void)AccessBinarySetting(m_settingsDevice, SettingWrite, &value, 1, name);
        }
    }
    m_mutex.Unlock();
    return status;
}

NTSTATUS CDspControl::GetValue(PUCHAR value)
{
    PAGED_CODE();
    m_mutex.Lock();
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (value) {
        *value = m_value;
        status = STATUS_SUCCESS;
    }
    m_mutex.Unlock();
    return status;
}

NTSTATUS CDspControl::RestoreState()
{
    PAGED_CODE();
    return SetValue(m_value);
}

NTSTATUS CDspControl::SaveState()
{
    PAGED_CODE();
    m_mutex.Lock();
    CRef<IFeatureUnitBoolean> unit;
    NTSTATUS status = QueryUnit(unit);
    if (NT_SUCCESS(status)) {
        UCHAR value = 0;
        status = unit->GetValue(m_selector, 0, &value);
        if (NT_SUCCESS(status)) {
            m_value = value;
            RaiseFlags();
            WCHAR name[kValueNameChars];
            ValueName(name);
            (void)AccessBinarySetting(m_settingsDevice, SettingWrite, &value, 1, name);
        }
    }
    m_mutex.Unlock();
    return status;
}

void CDspControl::LatchPendingValue()
{
    CQueuedLockScope lock(&m_processingLock);
    if (InterlockedCompareExchange(&m_pending, 0, 1) == 1)
        m_enabled = m_value;
}

NTSTATUS CDspControl::SetFormat(PWAVEFORMATEXTENSIBLE format)
{
    if (format)
        m_format = *format;
    return STATUS_SUCCESS;
}

void CDspControl::SetNext(CDspControl* next)
{
    if (next)
        next->AddRef();
    m_next.Attach(next);
}

bool CDspControl::OnForBlock() const
{
    if (m_enabled)
        return true;
    return InterlockedCompareExchange(const_cast<LONG volatile*>(&m_pending), 0, 0) != 0 && m_value != 0;
}

bool CDspControl::LaterControlOn() const
{
    for (const CDspControl* later = m_next.Get(); later; later = later->m_next.Get())
        if (later->OnForBlock())
            return true;
    return false;
}

NTSTATUS CreatePlainDspControl(IUnknown* unit, ULONG selector, ULONG id, IAudioHal* hal, IAudioObject** control)
{
    PAGED_CODE();
    *control = nullptr;
    CDspControl* made = NewUacControl<CDspControl>(kUac1Tag, id);
    if (!made)
        return STATUS_INSUFFICIENT_RESOURCES;
    *control = made;
    return made->Init(unit, selector, SettingsDevice(hal));
}
