// IAudioObject and CAudioObject: the base of every audio-class entity and control, with an id, a kind and
// the ids of the objects upstream of it.
#pragma once

#include "driver/host/Kernel.h"
#include "driver/host/PoolBuffer.h"

inline constexpr GUID IID_IAudioObject = {0x200AFF7F, 0x71A4, 0x4FFC, {0xBF, 0x4F, 0x61, 0xF2, 0xB8, 0xA5, 0x22, 0xB5}};

class IAudioObject : public IUnknown
{
public:
    virtual ULONG GetId() = 0;
    virtual ULONG GetKind() = 0;
    virtual ULONG GetSourceCount() = 0;
    // count is in/out: lowered to the stored count when larger; that many ids are copied.
    virtual NTSTATUS GetSourceIds(PULONG count, PULONG ids) = 0;
    // Writes the values the object keeps to the device (after a refresh and on each return to D0).
    virtual NTSTATUS RestoreState() = 0;
    // Reads the values from the device and stores them in the driver's settings.
    virtual NTSTATUS SaveState() = 0;
    virtual NTSTATUS Start() = 0;
    virtual NTSTATUS Stop() = 0;
    // A copy replaces the stored ids; count 0 clears them.
    virtual NTSTATUS SetSourceIds(ULONG count, const ULONG* ids) = 0;

protected:
    ~IAudioObject() = default;
};
typedef IAudioObject* PAUDIOOBJECT;

class CAudioObject : public IAudioObject, public CUnknown
{
public:
    CAudioObject(PUNKNOWN outer, ULONG id, ULONG kind);
    ~CAudioObject() override;

    DECLARE_STD_UNKNOWN()

    ULONG GetId() override { return m_id; }
    ULONG GetKind() override { return m_kind; }
    ULONG GetSourceCount() override { return static_cast<ULONG>(m_sourceIds.Count()); }
    NTSTATUS GetSourceIds(PULONG count, PULONG ids) override;
    NTSTATUS RestoreState() override { return STATUS_SUCCESS; }
    NTSTATUS SaveState() override { return STATUS_SUCCESS; }
    NTSTATUS Start() override { return STATUS_SUCCESS; }
    NTSTATUS Stop() override { return STATUS_SUCCESS; }
    NTSTATUS SetSourceIds(ULONG count, const ULONG* ids) override;

protected:
    ULONG m_id;
    ULONG m_kind;

private:
    CPoolBuffer<ULONG> m_sourceIds;  // paged pool
};

// The two shared bodies of operations a class does not support.
inline NTSTATUS SucceedWithoutAction()
{
    return STATUS_SUCCESS;
}
inline NTSTATUS NotImplemented()
{
    return STATUS_NOT_IMPLEMENTED;
}
