// The parent window of the control tests: it logs what its children send and post to it.
#pragma once

#include "classlib/Afx.h"

#include <vector>

namespace wintest {

struct Received
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A hidden top-level window object of the class library, so owner-drawn children get their drawing
// reflected as in a dialog, that logs WM_COMMAND, WM_VSCROLL, WM_HSCROLL and every message from WM_USER
// up to the registered ones. Hidden: under Wine without a window manager each visible top-level window
// costs seconds to destroy.
class CRecordingParent : public CWnd
{
public:
    explicit CRecordingParent(int width = 400, int height = 300);
    ~CRecordingParent() override;
    // Called for every message the window gets: logs it, then hands it on to the class library.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // What arrived so far (queued messages are drained first), then forgotten.
    std::vector<Received> Take();
    std::vector<Received> TakeOf(UINT message);

private:
    std::vector<Received> m_received;
};

}  // namespace wintest
