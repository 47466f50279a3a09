// CUac1JacklessInputTerminal: an Audio Class 1.0 input terminal whose device reports no jacks, so no jack
// request is sent; one terminal control with the endpoint record of its terminal type.
#pragma once

#include "driver/uac1/Uac1Entities.h"

class CUac1JacklessInputTerminal : public CUac1InputTerminal
{
public:
    // tag: the family's pool tag for the control.
    CUac1JacklessInputTerminal(PUNKNOWN outer, ULONG id, ULONG tag) : CUac1InputTerminal(outer, id), m_tag(tag) {}

protected:
    NTSTATUS CreateControls(IUacHost* host) override;

private:
    ULONG m_tag;
};
