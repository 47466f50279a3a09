// What the device families share.
#include "driver/audioclass/UacFamily.h"

#include "driver/core/Settings.h"
#include "driver/host/usb/UsbdLib.h"

ULONG MinimumLengthByRules(const DescriptorLengthRule* rules, size_t count, const USB_COMMON_DESCRIPTOR* descriptor)
{
    if (descriptor->bDescriptorType != 0x24)
        return 2;
    if (descriptor->bLength < 3)
        return 3;
    const auto* bytes = reinterpret_cast<const UCHAR*>(descriptor);
    for (size_t i = 0; i < count; ++i) {
        const DescriptorLengthRule& rule = rules[i];
        if (rule.subtype != bytes[2])
            continue;
        if (rule.countOffset == 0)
            return rule.minimum;
        if (descriptor->bLength <= rule.countOffset)
            return rule.countOffset + 1u;
        return rule.minimum + static_cast<ULONG>(bytes[rule.countOffset]);
    }
    return 3;
}

const TerminalTypeRow* FindTerminalRow(const TerminalTypeRow* rows, size_t count, USHORT type)
{
    for (size_t i = 0; i < count; ++i)
        if (type >= rows[i].first && type <= rows[i].last)
            return &rows[i];
    return nullptr;
}

bool IsToneSelector(ULONG selector)
{
    return selector >= 3 && selector <= 5;
}

ULONG FeatureWireLength(ULONG selector)
{
    return IsToneSelector(selector) ? 1 : 2;
}

LONG FeatureWireToLevel(ULONG selector, const UCHAR* bytes)
{
    if (IsToneSelector(selector))
        return static_cast<LONG>(static_cast<signed char>(bytes[0])) * 16384;
    return static_cast<LONG>(static_cast<SHORT>(UacWord(bytes))) * 256;
}

void FeatureLevelToWire(ULONG selector, LONG value, PUCHAR bytes)
{
    if (IsToneSelector(selector)) {
        bytes[0] = static_cast<UCHAR>(value >> 14);
        return;
    }
    const USHORT word = value == static_cast<LONG>(0x80000000) ? 0x8000 : static_cast<USHORT>((value >> 8) & 0xFFFF);
    bytes[0] = static_cast<UCHAR>(word);
    bytes[1] = static_cast<UCHAR>(word >> 8);
}

ULONG JackColour(ULONG code)
{
    return kJackColours[code & 0xF];
}

ULONG InputTerminalEndpointType(USHORT type)
{
    return FindTerminalRow(kInputEndpointTypes, kInputEndpointTypeCount, type)->value;
}

ULONG OutputTypeOfTerminal(USHORT type, bool streamingRow)
{
    if (streamingRow)
        return FindTerminalRow(kOutputTypes, kOutputTypeCount, type)->value;
    return FindTerminalRow(kOutputTypes + 1, kOutputTypeCount - 1, type)->value;
}

JackRecord MakeDeviceJack(const UCHAR* device)
{
    const ULONG configuration = UacDword(device + 4);
    JackRecord jack = {};
    jack.ChannelMapping = UacDword(device);
    jack.Color = JackColour((configuration >> 12) & 0xF);
    jack.ConnectionType = (configuration >> 16) & 0xFF;
    jack.GeoLocation = (configuration >> 24) & 0xF;
    jack.GenLocation = (configuration >> 28) & 0xF;
    jack.PortConnection = 0;
    if (configuration & 0xF00) {
        jack.Connected = 1;
        jack.PresenceDetected = 0;
    } else {
        jack.Connected = 0;
        jack.PresenceDetected = 1;
    }
    return jack;
}

PDEVICE_OBJECT SettingsDevice(IAudioHal* hal)
{
    return hal ? hal->GetDevice() : nullptr;
}

NTSTATUS ReadSettingValue(IAudioHal* hal, PCWSTR name, PULONG value)
{
    PAGED_CODE();
    PDEVICE_OBJECT device = SettingsDevice(hal);
    if (!device)
        return STATUS_UNSUCCESSFUL;
    return AccessBinarySetting(device, SettingRead, value, sizeof(ULONG), name);
}

NTSTATUS CUacClassEntity::Init(const UCHAR* descriptor, IAudioHal* device, IUacHost* host)
{
    PAGED_CODE();
    if (!descriptor || !device || !host || descriptor[1] != 0x24 || descriptor[2] != m_subtype)
        return STATUS_INVALID_PARAMETER;
    NTSTATUS status = SetDescriptor(descriptor, device);
    if (!NT_SUCCESS(status))
        return status;
    AfterDescriptor();
    status = CreateControls(host);
    if (NT_SUCCESS(status))
        ChainControls();
    return status;
}

NTSTATUS CUacClassEntity::AdoptAttached(IUacHost* host, IAudioObject* control, NTSTATUS attached, PULONG nextId)
{
    PAGED_CODE();
    CRef<IAudioObject> reference;  // the caller's; the host and the entity add their own
    reference.Attach(control);
    if (!NT_SUCCESS(attached))
        return attached;
    NTSTATUS status = host->RegisterControl(control);
    if (NT_SUCCESS(status)) {
        ++*nextId;
        status = AddControl(control);
    }
    return status;
}

NTSTATUS CUacClassEntity::GetSelectorInput(UCHAR request, USHORT value, PULONG input)
{
    PAGED_CODE();
    if (!input || !DescriptorIs(5))
        return STATUS_INVALID_PARAMETER;
    CRef<IUsbDevice> usb;
    NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    UCHAR selected = 0;
    ULONG received = 0;
    status = Request(usb.Get(), false, true, request, value, &selected, 1, &received);
    if (NT_SUCCESS(status) && received < 1)
        status = STATUS_UNSUCCESSFUL;
    if (NT_SUCCESS(status))
        *input = selected;
    return status;
}

NTSTATUS CUacClassEntity::SetSelectorInput(UCHAR request, USHORT value, ULONG input)
{
    PAGED_CODE();
    // bNrInPins at offset 4.
    if (!DescriptorIs(5) || input < 1 || input > m_descriptor[4])
        return STATUS_INVALID_PARAMETER;
    CRef<IUsbDevice> usb;
    const NTSTATUS status = QueryUsbDevice(usb.Out());
    if (!NT_SUCCESS(status))
        return status;
    UCHAR selected = static_cast<UCHAR>(input);
    return Request(usb.Get(), false, false, request, value, &selected, 1, nullptr);
}

NTSTATUS CUacClassEntity::Request(IUsbDevice* usb, bool vendor, bool in, UCHAR request, USHORT value, PVOID buffer,
                                  ULONG length, PULONG received)
{
    PAGED_CODE();
    if (received)
        *received = 0;
    URB urb;
    RtlZeroMemory(&urb, sizeof(urb));
    const USHORT index = static_cast<USHORT>(EntityId() << 8 | usb->GetControlInterfaceNumber());
    UsbBuildVendorRequest(&urb, vendor ? URB_FUNCTION_VENDOR_INTERFACE : URB_FUNCTION_CLASS_INTERFACE,
                          sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST), in ? USBD_TRANSFER_DIRECTION_IN : 0, 0,
                          request, value, index, buffer, nullptr, length, nullptr);
    const NTSTATUS status = usb->SubmitUrb(&urb);
    if (NT_SUCCESS(status) && received) {
        const ULONG got = urb.UrbControlVendorClassRequest.TransferBufferLength;
        *received = got < length ? got : length;
    }
    return status;
}

IAudioObject* CUacClassEntity::SaveControlsOfKind(ULONG kind, bool firstOnly)
{
    PAGED_CODE();
    IAudioObject* first = nullptr;
    ULONG count = 0;
    GetControlCount(&count);
    for (ULONG i = 0; i < count; ++i) {
        IAudioObject* control = nullptr;
        if (NT_SUCCESS(GetControl(i, &control)) && control->GetKind() == kind) {
            control->SaveState();
            if (!first)
                first = control;
            if (firstOnly)
                break;
        }
    }
    return first;
}

NTSTATUS CUacOutputTypeList::Allocate(ULONG count)
{
    PAGED_CODE();
    Free();
    if (!m_types.AllocateZeroed(NonPagedPoolNx, count, m_tag))
        return STATUS_INSUFFICIENT_RESOURCES;
    m_count = count;
    return STATUS_SUCCESS;
}

void CUacOutputTypeList::Free()
{
    for (ULONG i = 0; i < m_count; ++i)
        if (m_types[i].Jacks)
            ExFreePoolWithTag(m_types[i].Jacks, m_tag);
    m_types.Reset();
    m_count = 0;
}

NTSTATUS CUacOutputTypeList::CopyKinds(PULONG kinds) const
{
    if (!kinds)
        return STATUS_INVALID_PARAMETER;
    for (ULONG i = 0; i < m_count; ++i)
        kinds[i] = m_types[i].PinKind;
    return STATUS_SUCCESS;
}

NTSTATUS CUacClassEntity::CreateOutputTerminalControls(IUacHost* host, ITerminalInfo* terminal,
                                                       CUacOutputTypeList& types, ULONG tag)
{
    PAGED_CODE();
    IAudioHal* hal = host->GetAudioHal();
    ULONG id = hal->GetAudioObjectCount();
    ULONG made = 0;
    NTSTATUS status = STATUS_SUCCESS;
    for (ULONG i = 0; i < types.Count(); ++i) {
        auto* control = NewUacControl<CUacOutputTerminalControl>(tag, id, i);
        if (!control)
            break;
        EndpointRecord record = {};
        hal->GetDeviceInfo(0, types[i].PinKind, &record);
        const NTSTATUS attached = control->AttachOutputTerminal(terminal, &record);
        status = AdoptAttached(host, control, attached, &id);
        if (!NT_SUCCESS(status))
            return status;
        ++made;
    }
    if (made == types.Count() && types.Count() >= 2) {
        auto* control = NewUacControl<CUacTerminalTypeControl>(tag, id);
        if (control) {
            const NTSTATUS attached = control->AttachOutputTerminal(terminal, SettingsDevice(hal), hal);
            status = AdoptAttached(host, control, attached, &id);
        }
    }
    return status;
}
