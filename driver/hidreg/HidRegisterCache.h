// CHidRegisterCache: the six 16-bit registers of a HID-register device as the driver last wrote them, and the
// masked write that merges, sends and stores a value under one mutex.
#pragma once

#include "driver/core/KernelMutex.h"

inline constexpr ULONG kHidRegisterCount = 6;
inline constexpr USHORT kRegisterPending = 0x0001;  // set while a write has not reached the device
inline constexpr USHORT kRegisterRestore = 0x0002;  // written again by Restore

// Sends one output report {0x20, value low, value high, register} to the device; synchronous, PASSIVE_LEVEL.
class IHidReportSender
{
public:
    virtual NTSTATUS SendRegisterReport(const UCHAR report[4]) = 0;

protected:
    ~IHidReportSender() = default;
};

class CHidRegisterCache
{
public:
    CHidRegisterCache() { Reset(); }

    // The values every build starts from, each to be restored.
    void Reset();
    // Bits of value under mask replace the cached ones and the result is sent; stored only when the device took
    // it. Callers may hold the device and engine mutexes, which rank before this one; the mutex is held across
    // the synchronous request so concurrent writers never lose each other's bits.
    NTSTATUS Write(IHidReportSender* sender, ULONG index, ULONG value, ULONG mask);
    // Pulses register 5's bits 12-13 off for 1 ms, then writes registers 0-4 marked for restore; the first failure
    // ends it and is the result.
    NTSTATUS Restore(IHidReportSender* sender);

    USHORT Value(ULONG index) const { return m_registers[index].value; }
    USHORT Flags(ULONG index) const { return m_registers[index].flags; }
    // Changes a cached value without sending it (a device quirk's start value).
    void Preset(ULONG index, USHORT value) { m_registers[index].value = value; }

private:
    struct Register
    {
        USHORT value;
        USHORT flags;
    };
    Register m_registers[kHidRegisterCount];
    CKernelMutex m_mutex;
};
