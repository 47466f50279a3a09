// CUac1HidHal: registers, settings and quirks, the configuration rewrite, the status poll and the engines.
#include "driver/hidreg/Uac1HidHal.h"

#include "driver/core/Settings.h"
#include "driver/hidreg/ChannelSwapStage.h"
#include "driver/hidreg/HidDescriptorRewrite.h"
#include "driver/hidreg/HidEntities.h"
#include "driver/hidreg/HidHalQuirks.h"
#include "driver/hidreg/Uac1HidRenderEngine.h"
#include "driver/host/usb/UsbdLib.h"
#include "driver/uac1/Uac1CaptureEngine.h"

namespace {

constexpr ULONG kFeatureMask = 0x3FE08F;
constexpr UCHAR kChipRequest = 0x81;
constexpr USHORT kChipValueAIndex = 9;
constexpr USHORT kChipValueBIndex = 8;
constexpr UCHAR kChipMaskB = 0x63;
constexpr UCHAR kHidInterface = 3;
constexpr UCHAR kSetReport = 0x09;
constexpr UCHAR kGetReport = 0x01;
constexpr USHORT kOutputReport = 0x0200;
constexpr USHORT kInputReport = 0x0100;
constexpr ULONG kStatusReportBytes = 3;
constexpr ULONG kRewriteArea = 4096;
constexpr KPRIORITY kPollPriority = 16;
constexpr LONG kPollPeriodMs = 50;
constexpr LONGLONG kPollPeriod = 50 * 10000;  // 100 ns units
constexpr UCHAR kForcedMuteUnit = 11;
constexpr USHORT kNoSwapVendor = 0x28DA;
constexpr USHORT kNoSwapProduct = 0x268E;

}  // namespace

NTSTATUS CreateUac1HidHal(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId)
{
    *hal = nullptr;
    auto* object = new (NonPagedPoolNx, kHidRegTag) CUac1HidHal(outer, vendorId, productId);
    if (!object)
        return STATUS_INSUFFICIENT_RESOURCES;
    object->NonDelegatingAddRef();
    *hal = object->NonDelegatingUnknown();
    return STATUS_SUCCESS;
}

void RegisterHidRegHal()
{
    SetHalFactory(HalClass::Uac1Hid, CreateUac1HidHal);
}

CUac1HidHal::CUac1HidHal(PUNKNOWN outer, USHORT vendorId, USHORT productId) : CUac1Hal(outer, vendorId, productId)
{
    KeInitializeEvent(&m_pollStop, NotificationEvent, FALSE);
    KeInitializeEvent(&m_pollExit, NotificationEvent, FALSE);
    KeInitializeTimerEx(&m_pollTimer, SynchronizationTimer);
    m_settings = DefaultHidSettings();
}

CUac1HidHal::~CUac1HidHal()
{
    StopPoll();
    if (m_attenuation)
        m_attenuation->NonDelegatingRelease();
    m_attenuation = nullptr;
}

// ---- registers

NTSTATUS CUac1HidHal::WriteDeviceRegister(ULONG index, ULONG value, ULONG mask)
{
    PAGED_CODE();
    return m_registers.Write(this, index, value, mask);
}

NTSTATUS CUac1HidHal::RestoreDeviceRegisters()
{
    PAGED_CODE();
    return m_registers.Restore(this);
}

NTSTATUS CUac1HidHal::SendRegisterReport(const UCHAR report[4])
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsb(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    CPoolBuffer<URB> urb;
    CPoolBuffer<UCHAR> data;
    if (!urb.AllocateZeroed(NonPagedPoolNx, 1, kHidRegTag) || !data.Allocate(NonPagedPoolNx, 4, kHidRegTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    RtlCopyMemory(data.Get(), report, 4);
    UsbBuildVendorRequest(urb.Get(), URB_FUNCTION_CLASS_INTERFACE, sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST),
                          0, 0, kSetReport, kOutputReport, kHidInterface, data.Get(), nullptr, 4, nullptr);
    return usb->SubmitUrb(urb.Get());
}

// ---- build

NTSTATUS CUac1HidHal::ReadVendorByte(IUsbDevice* usb, USHORT index, PUCHAR value)
{
    PAGED_CODE();
    URB urb;
    RtlZeroMemory(&urb, sizeof(urb));
    UCHAR byte = 0;
    UsbBuildVendorRequest(&urb, URB_FUNCTION_VENDOR_OTHER, sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST),
                          USBD_TRANSFER_DIRECTION_IN, 0, kChipRequest, 0, index, &byte, nullptr, 1, nullptr);
    NTSTATUS status = usb->SubmitUrb(&urb);
    if (NT_SUCCESS(status) && urb.UrbControlVendorClassRequest.TransferBufferLength < 1)
        status = STATUS_UNSUCCESSFUL;
    if (NT_SUCCESS(status))
        *value = byte;
    return status;
}

NTSTATUS CUac1HidHal::ReadChipBytes(IUsbDevice* usb, PUCHAR valueA, PUCHAR valueB)
{
    PAGED_CODE();
    *valueA = 0;
    *valueB = 0;
    if (!NT_SUCCESS(ReadVendorByte(usb, kChipValueAIndex, valueA)))
        *valueA = 0;
    const NTSTATUS status = ReadVendorByte(usb, kChipValueBIndex, valueB);
    *valueB &= kChipMaskB;
    return status;
}

void CUac1HidHal::ReadSettings()
{
    PAGED_CODE();
    m_settings = DefaultHidSettings();
    for (const HidSettingRow& row : kHidSettingRows) {
        ULONG value = row.defaultValue;
        ReadSettingValue(this, row.name, &value);
        m_settings.flag[row.setting] = static_cast<UCHAR>(value);
    }
}

void CUac1HidHal::ApplyQuirks(UCHAR chipA, UCHAR chipB)
{
    PAGED_CODE();
    const HidHalQuirk* quirk = FindHidHalQuirk(m_vendorId, m_productId, chipA, chipB);
    if (quirk) {
        for (ULONG s = 0; s < HidSettingCount; ++s) {
            if (quirk->setSettings & (1u << s))
                m_settings.flag[s] = 1;
            if (quirk->clearSettings & (1u << s))
                m_settings.flag[s] = 0;
        }
        m_pollEnabled = quirk->poll;
        if (quirk->register1 != kHidKeepRegister1)
            m_registers.Preset(1, quirk->register1);
        if (quirk->featureMask != kHidKeepFeatureMask)
            m_chip.featureMask = quirk->featureMask;
    }
    if (m_settings[Disable2ChOutSupported]) {
        m_settings.Set(SupportHPOut, false);
        m_settings.Set(SupportSpdifOut, false);
    }
}

NTSTATUS CUac1HidHal::RewriteConfiguration(IUsbDevice* usb)
{
    PAGED_CODE();
    ApplyHidSettingImplications(m_settings);
    PUSB_CONFIGURATION_DESCRIPTOR configuration = usb->GetConfigurationDescriptor();
    if (!configuration)
        return STATUS_UNSUCCESSFUL;
    auto* cached = reinterpret_cast<PUCHAR>(configuration);
    const ULONG length = configuration->wTotalLength;
    if (!IsHidSourceLayout(cached, length))
        return STATUS_SUCCESS;  // parsed as it is
    CPoolBuffer<UCHAR> work;
    if (!work.AllocateZeroed(PagedPool, kRewriteArea, kHidRegTag))
        return STATUS_UNSUCCESSFUL;
    ULONG written = 0;
    const NTSTATUS status = RewriteHidConfiguration(cached, length, m_settings, work.Get(), kRewriteArea, &written);
    if (NT_SUCCESS(status))
        RtlCopyMemory(cached, work.Get(), written);
    return status;
}

NTSTATUS CUac1HidHal::BuildDevice()
{
    PAGED_CODE();
    m_registers.Reset();
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsb(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    UCHAR chipA = 0, chipB = 0;
    status = ReadChipBytes(usb.Get(), &chipA, &chipB);
    if (!NT_SUCCESS(status))
        return status;
    ReadSettings();
    m_chip.featureMask = kFeatureMask;
    ApplyQuirks(chipA, chipB);
    status = RewriteConfiguration(usb.Get());
    if (NT_SUCCESS(status))
        status = ParseConfiguration(usb.Get());
    if (NT_SUCCESS(status))
        status = RestoreDeviceRegisters();
    return status;
}

NTSTATUS CUac1HidHal::ParseControlDescriptors(PUCHAR descriptor, ULONG length)
{
    PAGED_CODE();
    return ParseHidRegControlDescriptors(this, descriptor, length);
}

// ---- engines

NTSTATUS CUac1HidHal::CreateEngine(bool capture, UCHAR interfaceNumber, ULONG controlId, CCyclicStreamEngine** engine)
{
    PAGED_CODE();
    *engine = nullptr;
    if (capture) {
        auto* made = new (NonPagedPoolNx, kHidRegTag) CUac1CaptureEngine(nullptr, interfaceNumber, controlId);
        if (!made)
            return STATUS_INSUFFICIENT_RESOURCES;
        made->NonDelegatingAddRef();
        const NTSTATUS status = made->Init(1, static_cast<IAudioHal*>(this));
        if (!NT_SUCCESS(status)) {
            made->NonDelegatingRelease();
            return status;
        }
        *engine = made;
        return STATUS_SUCCESS;
    }
    auto* made = new (NonPagedPoolNx, kHidRegTag) CUac1HidRenderEngine(nullptr, interfaceNumber, controlId);
    if (!made)
        return STATUS_INSUFFICIENT_RESOURCES;
    made->NonDelegatingAddRef();
    const NTSTATUS status = made->Init(0, static_cast<IAudioHal*>(this), static_cast<IDeviceRegisterWriter*>(this));
    if (!NT_SUCCESS(status)) {
        made->NonDelegatingRelease();
        return status;
    }
    *engine = made;
    return STATUS_SUCCESS;
}

NTSTATUS CUac1HidHal::ParseStreamingInterface(PUSB_CONFIGURATION_DESCRIPTOR configuration,
                                              PUSB_INTERFACE_DESCRIPTOR descriptor, ULONG length)
{
    PAGED_CODE();
    const NTSTATUS status = CUac1Hal::ParseStreamingInterface(configuration, descriptor, length);
    return NT_SUCCESS(status) ? AddStages() : status;
}

NTSTATUS CUac1HidHal::AddStages()
{
    PAGED_CODE();
    const bool attenuate = m_pollEnabled;
    const bool swap =
        !(m_vendorId == kNoSwapVendor && m_productId == kNoSwapProduct) && !m_settings[Disable8ChOutSupported];
    const ULONG count = GetStreamEngineCount();
    for (ULONG i = 0; i < count; ++i) {
        IStreamEngine* face = nullptr;
        if (!NT_SUCCESS(GetStreamEngine(i, &face)) || face->IsCapture())
            continue;
        auto* engine = static_cast<CStreamEngine*>(face);  // every engine of this HAL is its own
        if (attenuate) {
            auto* stage = new (NonPagedPoolNx, kHidRegTag) CAttenuationStage(nullptr);
            if (stage) {
                stage->NonDelegatingAddRef();
                const NTSTATUS added = engine->AddProcessor(stage->NonDelegatingUnknown());
                if (!NT_SUCCESS(added)) {
                    stage->NonDelegatingRelease();
                    return added;
                }
                if (m_attenuation)
                    m_attenuation->NonDelegatingRelease();
                m_attenuation = stage;
                engine->AllocateScratch();
            }
        }
        if (swap) {
            auto* stage = new (NonPagedPoolNx, kHidRegTag) CChannelSwapStage(nullptr);
            if (stage) {
                stage->NonDelegatingAddRef();
                engine->AddProcessor(stage->NonDelegatingUnknown());
                stage->NonDelegatingRelease();  // the engine's list keeps its own
                engine->AllocateScratch();
            }
        }
    }
    return STATUS_SUCCESS;
}

// The renamed engine stays removed: the entity change that follows installs every endpoint with its jack
// state when the entity is a terminal, and otherwise refreshes and reports the entity's controls.
NTSTATUS CUac1HidHal::FinishReinstall(IStreamEngine*, ULONG entityId)
{
    PAGED_CODE();
    NotifyEntityChange(entityId);
    return STATUS_SUCCESS;
}

// ---- poll thread

NTSTATUS CUac1HidHal::Start()
{
    PAGED_CODE();
    if (!m_pollEnabled || m_pollThread)
        return STATUS_SUCCESS;
    HANDLE handle = nullptr;
    NTSTATUS status =
        PsCreateSystemThread(&handle, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr, PollThreadStart, this);
    if (!NT_SUCCESS(status))
        return status;
    PVOID thread = nullptr;
    if (NT_SUCCESS(ObReferenceObjectByHandle(handle, THREAD_ALL_ACCESS, *PsThreadType, KernelMode, &thread, nullptr))) {
        m_pollThread = static_cast<PKTHREAD>(thread);
        KeSetPriorityThread(m_pollThread, kPollPriority);
    }
    ZwClose(handle);
    return STATUS_SUCCESS;
}

NTSTATUS CUac1HidHal::Stop()
{
    PAGED_CODE();
    StopPoll();
    return STATUS_SUCCESS;
}

void CUac1HidHal::StopPoll()
{
    PAGED_CODE();
    if (!m_pollThread)
        return;
    KeSetEvent(&m_pollStop, IO_NO_INCREMENT, FALSE);
    KeWaitForSingleObject(&m_pollExit, Executive, KernelMode, FALSE, nullptr);
    KeWaitForSingleObject(m_pollThread, Executive, KernelMode, FALSE, nullptr);
    ObDereferenceObject(m_pollThread);
    m_pollThread = nullptr;
    KeClearEvent(&m_pollStop);
    KeClearEvent(&m_pollExit);
}

void CUac1HidHal::PollThreadStart(PVOID context)
{
    auto* hal = static_cast<CUac1HidHal*>(context);
    hal->PollLoop();
    KeSetEvent(&hal->m_pollExit, IO_NO_INCREMENT, FALSE);
    PsTerminateSystemThread(STATUS_SUCCESS);
}

NTSTATUS CUac1HidHal::ReadStatusReport(IUsbDevice* usb, PURB urb, PUCHAR report)
{
    PAGED_CODE();
    RtlZeroMemory(urb, sizeof(URB));
    UsbBuildVendorRequest(urb, URB_FUNCTION_CLASS_INTERFACE, sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST),
                          USBD_TRANSFER_DIRECTION_IN, 0, kGetReport, kInputReport, kHidInterface, report, nullptr,
                          kStatusReportBytes, nullptr);
    const NTSTATUS status = usb->SubmitUrb(urb);
    // A report without a byte says nothing of the status bit.
    if (NT_SUCCESS(status) && urb->UrbControlVendorClassRequest.TransferBufferLength == 0)
        return STATUS_UNSUCCESSFUL;
    return status;
}

void CUac1HidHal::ApplyPollAction(const HidPollAction& action)
{
    PAGED_CODE();
    if (!m_attenuation || !action.changed)
        return;
    IAudioObject* entity = nullptr;
    if (NT_SUCCESS(FindEntity(kForcedMuteUnit, &entity))) {
        CRef<IHidForcedMute> forced;
        if (NT_SUCCESS(QueryFace(entity, IID_IHidForcedMute, forced)))
            forced->SetForcedMute(action.forcedMute);
    }
    m_attenuation->SetMode(action.mode);
}

void CUac1HidHal::PollLoop()
{
    PAGED_CODE();
    CRef<IUsbDevice> usb;
    CPoolBuffer<URB> urb;
    CPoolBuffer<UCHAR> report;
    if (!NT_SUCCESS(QueryUsb(usb.Out())) || !urb.AllocateZeroed(NonPagedPoolNx, 1, kHidRegTag)
        || !report.AllocateZeroed(NonPagedPoolNx, kStatusReportBytes, kHidRegTag))
        return;
    if (!NT_SUCCESS(ReadStatusReport(usb.Get(), urb.Get(), report.Get())))
        return;
    HidPollHistory history = StartHidPollHistory(report[0]);
    LARGE_INTEGER due;
    KeQuerySystemTime(&due);
    due.QuadPart += kPollPeriod;
    KeSetTimerEx(&m_pollTimer, due, kPollPeriodMs, nullptr);
    if (m_attenuation) {
        IAudioObject* entity = nullptr;
        CRef<IHidForcedMute> forced;
        if (NT_SUCCESS(FindEntity(kForcedMuteUnit, &entity))
            && NT_SUCCESS(QueryFace(entity, IID_IHidForcedMute, forced)))
            forced->SetForcedMute(1);
    }
    PVOID objects[2] = {&m_pollTimer, &m_pollStop};
    for (;;) {
        const NTSTATUS wait = KeWaitForMultipleObjects(2, objects, WaitAny, Executive, KernelMode, FALSE, nullptr,
                                                       nullptr);  // two: the thread's own wait blocks
        if (wait != STATUS_WAIT_0)
            break;
        if (!NT_SUCCESS(ReadStatusReport(usb.Get(), urb.Get(), report.Get())))
            break;
        ApplyPollAction(StepHidPollHistory(history, report[0]));
    }
    KeCancelTimer(&m_pollTimer);
}
