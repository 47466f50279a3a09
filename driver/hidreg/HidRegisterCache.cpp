// CHidRegisterCache: the register values and their masked writes.
#include "driver/hidreg/HidRegisterCache.h"

namespace {

constexpr USHORT kDefaultRegisters[kHidRegisterCount] = {0x2004, 0x3002, 0xF800, 0x143F, 0x0000, 0x3000};
constexpr UCHAR kRegisterReportId = 0x20;
constexpr ULONG kPulseRegister = 5;
constexpr USHORT kPulseMask = 0x3000;
constexpr LONGLONG kPulseInterval = -10 * 1000;  // 1 ms, relative, in 100 ns units

}  // namespace

void CHidRegisterCache::Reset()
{
    for (ULONG i = 0; i < kHidRegisterCount; ++i) {
        m_registers[i] = {kDefaultRegisters[i], kRegisterRestore};
    }
}

NTSTATUS CHidRegisterCache::Write(IHidReportSender* sender, ULONG index, ULONG value, ULONG mask)
{
    PAGED_CODE();
    if (index >= kHidRegisterCount)
        return STATUS_UNSUCCESSFUL;
    mask &= 0xFFFF;
    if (mask == 0)
        return STATUS_SUCCESS;
    m_mutex.Lock();
    Register& reg = m_registers[index];
    const USHORT merged = static_cast<USHORT>((value & mask) | (reg.value & ~mask));
    const UCHAR report[4] = {kRegisterReportId, static_cast<UCHAR>(merged), static_cast<UCHAR>(merged >> 8),
                             static_cast<UCHAR>(index)};
    reg.flags |= kRegisterPending;
    const NTSTATUS status = sender->SendRegisterReport(report);
    if (NT_SUCCESS(status)) {
        reg.value = merged;
        reg.flags &= ~kRegisterPending;
    }
    m_mutex.Unlock();
    return status;
}

NTSTATUS CHidRegisterCache::Restore(IHidReportSender* sender)
{
    PAGED_CODE();
    Write(sender, kPulseRegister, 0, kPulseMask);
    LARGE_INTEGER interval;
    interval.QuadPart = kPulseInterval;
    KeDelayExecutionThread(KernelMode, FALSE, &interval);
    Write(sender, kPulseRegister, kPulseMask, kPulseMask);
    for (ULONG i = 0; i < kPulseRegister; ++i) {
        if (!(m_registers[i].flags & kRegisterRestore))
            continue;
        const NTSTATUS status = Write(sender, i, m_registers[i].value, 0xFFFF);
        if (!NT_SUCCESS(status))
            return status;
    }
    return STATUS_SUCCESS;
}
