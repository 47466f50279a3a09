// CUac1JacklessInputTerminal: the terminal control without jack records.
#include "driver/uac1/Uac1JacklessInputTerminal.h"

NTSTATUS CUac1JacklessInputTerminal::CreateControls(IUacHost* host)
{
    PAGED_CODE();
    m_kind = EntityKindInputTerminal;
    m_id = m_descriptor[3];
    SetSourceIds(0, nullptr);
    IAudioHal* hal = host->GetAudioHal();
    ULONG id = hal->GetAudioObjectCount();
    auto* control = NewUacControl<CUacInputTerminalControl>(m_tag, id);
    if (!control)
        return STATUS_INSUFFICIENT_RESOURCES;
    EndpointRecord record = {};
    hal->GetDeviceInfo(1, InputTerminalEndpointType(TerminalType()), &record);
    const NTSTATUS attached = control->AttachInputTerminal(static_cast<ITerminalInfo*>(this), &record);
    return AdoptAttached(host, control, attached, &id);
}
