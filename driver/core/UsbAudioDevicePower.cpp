// CUsbAudioDevice: port-class power, USB selective suspend (idle timer, work item, idle request) and the
// wake-up every request performs first.
#include "driver/core/UsbAudioDevice.h"

namespace {

const ULONG kIdleContextTag = 'dBSU';  // "USBd"

struct IdleWork
{
    CUsbAudioDevice* device;
    PIO_WORKITEM item;
};

// The D3 request of the idle callback: the completion sets the waiter's event and frees this.
struct PowerWait
{
    PKEVENT event;
    PVOID reserved;
};

void PowerWaitComplete(PDEVICE_OBJECT, UCHAR, POWER_STATE, PVOID context, PIO_STATUS_BLOCK)
{
    auto* wait = static_cast<PowerWait*>(context);
    PKEVENT event = wait->event;
    ExFreePoolWithTag(wait, kIdleContextTag);
    KeSetEvent(event, IO_NO_INCREMENT, FALSE);
}

NTSTATUS ReadSuspendValue(HANDLE key, PVOID context)
{
    UCHAR buffer[sizeof(KEY_VALUE_PARTIAL_INFORMATION) + sizeof(ULONG)] = {};
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, L"SelectiveSuspendEnabled");
    ULONG length = 0;
    NTSTATUS status = ZwQueryValueKey(key, &name, KeyValuePartialInformation, buffer, sizeof(buffer), &length);
    const auto* info = reinterpret_cast<const KEY_VALUE_PARTIAL_INFORMATION*>(buffer);
    if (!NT_SUCCESS(status))
        return status;
    if (info->DataLength > sizeof(ULONG))
        return STATUS_UNSUCCESSFUL;
    ULONG value = 0;
    RtlCopyMemory(&value, info->Data, info->DataLength);
    *static_cast<PULONG>(context) = value;
    return STATUS_SUCCESS;
}

}  // namespace

void CUsbAudioDevice::ReadSelectiveSuspend()
{
    PAGED_CODE();
    ULONG value = 0;
    VisitDeviceKeys(L"Device Parameters", KEY_READ, ReadSuspendValue, &value);
    m_selectiveSuspend = value != 0;
}

NTSTATUS CUsbAudioDevice::QueryDeviceCapabilities(PDEVICE_CAPABILITIES capabilities)
{
    if (capabilities)
        capabilities->SurpriseRemovalOK = 1;
    return STATUS_SUCCESS;
}

void CUsbAudioDevice::PowerChangeState(POWER_STATE newState)
{
    PAGED_CODE();
    DEVICE_POWER_STATE state = newState.DeviceState;
    if (state == m_powerState || state < PowerDeviceD0 || state > PowerDeviceD3)
        return;
    m_deviceMutex.Lock();
    if (state == PowerDeviceD0) {
        if (m_halPower)
            m_halPower->PowerChangeState(newState);
        HoldTimerResolution(true);
        if (m_asioSuspended) {
            StartStreams();
            ResetAsioChannels(m_owner ? m_owner->switchEvent : nullptr);
            m_asioSuspended = 0;
        }
    } else {
        if (!ResetPort() && m_halPower)
            m_halPower->PowerChangeState(newState);
        if (m_asioRunning) {
            StopStreams();
            if (m_owner && m_owner->switchEvent)
                KeClearEvent(m_owner->switchEvent);
            m_asioSuspended = 1;
        }
        HoldTimerResolution(false);
    }
    m_powerState = state;
    m_deviceMutex.Unlock();
    if (state == PowerDeviceD0) {
        if (PIRP held = TakePendingStop()) {
            NTSTATUS status = Stop(IoGetCurrentIrpStackLocation(held)->FileObject, held);
            PcCompleteIrp(m_deviceObject, held, status);
        }
    }
}

NTSTATUS CUsbAudioDevice::Stop()
{
    if (PIRP held = TakePendingStop())
        PcCompleteIrp(m_deviceObject, held, STATUS_DEVICE_NOT_CONNECTED);
    StopIdle();
    return m_halAudio ? m_halAudio->Stop() : CAudioHal::Stop();
}

// ---- selective suspend

void CUsbAudioDevice::ArmIdleTimer()
{
    if (!m_selectiveSuspend || m_idleStopping)
        return;
    LARGE_INTEGER due;
    due.QuadPart = -kIdleCheckDelay;
    KeSetTimerEx(&m_idleTimer, due, kIdleCheckPeriodMs, &m_idleDpc);
}

void CUsbAudioDevice::IdleTimerDpc(PKDPC, PVOID context, PVOID, PVOID)
{
    auto* self = static_cast<CUsbAudioDevice*>(context);
    auto* work = static_cast<IdleWork*>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(IdleWork), kIdleContextTag));
    if (!work)
        return;
    KeClearEvent(&self->m_workItemDone);
    work->device = self;
    work->item = self->IsIdle() && !self->m_idleStopping ? IoAllocateWorkItem(self->m_deviceObject) : nullptr;
    if (!work->item) {
        ExFreePoolWithTag(work, kIdleContextTag);
        KeSetEvent(&self->m_workItemDone, IO_NO_INCREMENT, FALSE);
        return;
    }
    IoQueueWorkItem(work->item, IdleWorkItem, DelayedWorkQueue, work);
}

void CUsbAudioDevice::IdleWorkItem(PDEVICE_OBJECT, PVOID context)
{
    auto* work = static_cast<IdleWork*>(context);
    CUsbAudioDevice* self = work->device;
    if (self->IsIdle() && !self->m_idleStopping)
        self->SubmitIdleRequest();
    IoFreeWorkItem(work->item);
    ExFreePoolWithTag(work, kIdleContextTag);
    KeSetEvent(&self->m_workItemDone, IO_NO_INCREMENT, FALSE);
}

NTSTATUS CUsbAudioDevice::SubmitIdleRequest()
{
    if (m_powerState != PowerDeviceD0)
        return STATUS_POWER_STATE_INVALID;
    KIRQL irql;
    KeAcquireSpinLock(&m_idleLock, &irql);
    if (m_idleInProgress) {
        KeReleaseSpinLock(&m_idleLock, irql);
        return STATUS_DEVICE_BUSY;
    }
    KeClearEvent(&m_idleDone);
    auto* info = static_cast<PUSB_IDLE_CALLBACK_INFO>(
        ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(USB_IDLE_CALLBACK_INFO), kIdleContextTag));
    PIRP irp = info ? IoAllocateIrp(static_cast<CCHAR>(m_lowerDeviceObject->StackSize + 1), FALSE) : nullptr;
    if (!irp) {
        if (info)
            ExFreePoolWithTag(info, kIdleContextTag);
        KeSetEvent(&m_idleDone, IO_NO_INCREMENT, FALSE);
        KeReleaseSpinLock(&m_idleLock, irql);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    info->IdleCallback = IdleCallback;
    info->IdleContext = this;
    IoSetNextIrpStackLocation(irp);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_IDLE_NOTIFICATION;
    next->Parameters.DeviceIoControl.Type3InputBuffer = info;
    next->Parameters.DeviceIoControl.InputBufferLength = sizeof(USB_IDLE_CALLBACK_INFO);
    IoSetCompletionRoutine(irp, IdleRequestComplete, this, TRUE, TRUE, TRUE);
    m_idleInfo = info;
    m_idleIrp = irp;
    m_idleInProgress = 1;
    m_idleReferences = 2;
    KeReleaseSpinLock(&m_idleLock, irql);

    if (!IsIdle() || m_powerState != PowerDeviceD0 || m_idleStopping) {
        KeAcquireSpinLock(&m_idleLock, &irql);
        m_idleInfo = nullptr;
        m_idleIrp = nullptr;
        m_idleInProgress = 0;
        KeReleaseSpinLock(&m_idleLock, irql);
        ExFreePoolWithTag(info, kIdleContextTag);
        IoFreeIrp(irp);
        KeSetEvent(&m_idleDone, IO_NO_INCREMENT, FALSE);
        return STATUS_UNSUCCESSFUL;
    }
    KeCancelTimer(&m_idleTimer);
    return IofCallDriver(m_lowerDeviceObject, irp);
}

void CUsbAudioDevice::IdleCallback(PVOID context)
{
    auto* self = static_cast<CUsbAudioDevice*>(context);
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    auto* wait = static_cast<PowerWait*>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(PowerWait), kIdleContextTag));
    if (!wait)
        return;
    wait->event = &done;
    POWER_STATE state;
    state.DeviceState = PowerDeviceD3;
    NTSTATUS status =
        PoRequestPowerIrp(self->m_physicalDeviceObject, IRP_MN_SET_POWER, state, PowerWaitComplete, wait, nullptr);
    if (status == STATUS_PENDING)
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    else
        ExFreePoolWithTag(wait, kIdleContextTag);
}

void CUsbAudioDevice::PowerUpComplete(PDEVICE_OBJECT, UCHAR, POWER_STATE, PVOID context, PIO_STATUS_BLOCK)
{
    KeSetEvent(&static_cast<CUsbAudioDevice*>(context)->m_powerUp, IO_NO_INCREMENT, FALSE);
}

void CUsbAudioDevice::DropIdleReference(PIRP irp)
{
    if (InterlockedDecrement(&m_idleReferences) == 0) {
        IoFreeIrp(irp);
        KeSetEvent(&m_idleDone, IO_NO_INCREMENT, FALSE);
    }
}

NTSTATUS CUsbAudioDevice::IdleRequestComplete(PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* self = static_cast<CUsbAudioDevice*>(context);
    const NTSTATUS status = irp->IoStatus.Status;
    if (!NT_SUCCESS(status) && status != STATUS_NOT_SUPPORTED && self->m_powerState != PowerDeviceD0) {
        KeClearEvent(&self->m_powerUp);
        POWER_STATE state;
        state.DeviceState = PowerDeviceD0;
        if (PoRequestPowerIrp(self->m_physicalDeviceObject, IRP_MN_SET_POWER, state, PowerUpComplete, self, nullptr)
            != STATUS_PENDING)
            KeSetEvent(&self->m_powerUp, IO_NO_INCREMENT, FALSE);
    }
    KIRQL irql;
    KeAcquireSpinLock(&self->m_idleLock, &irql);
    PVOID info = self->m_idleInfo;
    self->m_idleInfo = nullptr;
    PIRP still = self->m_idleIrp;
    self->m_idleIrp = nullptr;
    self->m_idleInProgress = 0;
    KeReleaseSpinLock(&self->m_idleLock, irql);
    if (info)
        ExFreePoolWithTag(info, kIdleContextTag);
    // Without a cancel nobody else holds the IRP; after one, the last of the two references frees it.
    if (still) {
        IoFreeIrp(irp);
        KeSetEvent(&self->m_idleDone, IO_NO_INCREMENT, FALSE);
    } else {
        self->DropIdleReference(irp);
    }
    self->ArmIdleTimer();
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS CUsbAudioDevice::WakeDevice()
{
    InterlockedIncrement(&m_busyCount);
    KIRQL irql;
    KeAcquireSpinLock(&m_idleLock, &irql);
    PIRP irp = nullptr;
    if (!IsIdle()) {
        irp = m_idleIrp;
        m_idleIrp = nullptr;
    }
    KeReleaseSpinLock(&m_idleLock, irql);
    if (irp) {
        IoCancelIrp(irp);
        DropIdleReference(irp);
    }
    LARGE_INTEGER timeout;
    timeout.QuadPart = -kWakeWait;
    KeWaitForSingleObject(&m_idleDone, Executive, KernelMode, FALSE, &timeout);
    timeout.QuadPart = -kWakeWait;
    KeWaitForSingleObject(&m_powerUp, Executive, KernelMode, FALSE, &timeout);
    InterlockedDecrement(&m_busyCount);
    return STATUS_SUCCESS;
}

bool CUsbAudioDevice::IdleRequestOut()
{
    KIRQL irql;
    KeAcquireSpinLock(&m_idleLock, &irql);
    const bool out = m_idleInProgress != 0;
    KeReleaseSpinLock(&m_idleLock, irql);
    return out;
}

// No re-arm after this: the timer and its DPCs go, an idle request out is cancelled and waited for, and so is a
// queued work item.
void CUsbAudioDevice::StopIdle()
{
    m_idleStopping = true;
    KeCancelTimer(&m_idleTimer);
    KeFlushQueuedDpcs();
    KIRQL irql;
    KeAcquireSpinLock(&m_idleLock, &irql);
    PIRP irp = m_idleIrp;
    m_idleIrp = nullptr;
    KeReleaseSpinLock(&m_idleLock, irql);
    if (irp) {
        IoCancelIrp(irp);
        DropIdleReference(irp);
    }
    KeWaitForSingleObject(&m_idleDone, Executive, KernelMode, FALSE, nullptr);
    KeWaitForSingleObject(&m_workItemDone, Executive, KernelMode, FALSE, nullptr);
}
