// CHidStage: the query and format code of the HID-register stream stages.
#include "driver/hidreg/HidStage.h"

NTSTATUS CHidStage::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IDspProcessor))
        return AnswerQuery(static_cast<IDspProcessor*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

USHORT CHidStage::FormatCode(const WAVEFORMATEXTENSIBLE* format)
{
    const USHORT tag = format->Format.wFormatTag;
    return tag == WAVE_FORMAT_EXTENSIBLE ? static_cast<USHORT>(format->SubFormat.Data1 & 0xFFFF) : tag;
}
