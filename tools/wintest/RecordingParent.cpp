// The recording parent window of the control tests.
#include "tools/wintest/RecordingParent.h"

#include "tools/wintest/WinTest.h"

namespace wintest {

CRecordingParent::CRecordingParent(int width, int height)
{
    CreateEx(0, AfxRegisterWndClass(0), L"recording parent", WS_POPUP | WS_CLIPCHILDREN, 0, 0, width, height, nullptr,
             nullptr);
}

CRecordingParent::~CRecordingParent()
{
    if (m_hWnd)
        DestroyWindow();
}

LRESULT CRecordingParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND || message == WM_VSCROLL || message == WM_HSCROLL
        || (message >= WM_USER && message < 0xC000))
        m_received.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
}

std::vector<Received> CRecordingParent::Take()
{
    DrainMessages();
    std::vector<Received> taken;
    taken.swap(m_received);
    return taken;
}

std::vector<Received> CRecordingParent::TakeOf(UINT message)
{
    std::vector<Received> matching;
    for (const Received& r : Take()) {
        if (r.message == message)
            matching.push_back(r);
    }
    return matching;
}

}  // namespace wintest
