// The kernel-streaming objects of port class's subdevices: a filter file object bound to a registered port and
// the pins created on it. Port class hands them the creates, device controls and closes of their file objects.
#pragma once

#include "driver/host/PortClass.h"
#include "driver/host/ks/KsRecords.h"

namespace host::ks {

// Binds the file object to the port's filter on the adapter's device object (a reference on the port is held
// until the close).
NTSTATUS CreateFilter(PDEVICE_OBJECT deviceObject, PPORT port, PFILE_OBJECT file);
// Whether the file object is a filter or a pin made here.
bool IsKsFile(PFILE_OBJECT file);
// A create relative to a filter's file object: "{KSNAME_Pin}\" followed by KSPIN_CONNECT and KSDATAFORMAT.
NTSTATUS CreatePin(PFILE_OBJECT file);
// IOCTL_KS_PROPERTY, _ENABLE_EVENT, _DISABLE_EVENT, _WRITE_STREAM and _READ_STREAM on a filter or pin; completes
// the request or leaves it pending (stream requests) and returns its status.
NTSTATUS DispatchDeviceControl(PIRP irp);
// The close of a filter or pin: a pin steps to STOP, its pending requests complete with STATUS_CANCELLED.
void Close(PFILE_OBJECT file);

// The engine's transfer timing the wave-cyclic pin keeps its render lead clear of: the lead stays within
// min(20 ms, buffer - prefill - one transfer) past the position, prefill = msPerTransfer x transfersQueued.
// The driver's defaults (5 ms, 3 transfers) unless set.
void SetRenderTransferTiming(ULONG msPerTransfer, ULONG transfersQueued);
void GetRenderTransferTiming(ULONG* msPerTransfer, ULONG* transfersQueued);

// The miniport's description behind a filter's or pin's file object, for a host program that lists the
// automation tables (borrowed; null for any other file object or before the miniport gave one).
const PCFILTER_DESCRIPTOR* FilterDescription(PFILE_OBJECT file);

}  // namespace host::ks
