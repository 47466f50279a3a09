// The loading dialog: the animated picture in a colour-keyed window, the apply request and its answer.
#include "setting/dialogs/DlgLoading.h"

#include "public/ProgramMessages.h"
#include "setting/dialogs/ImageEx.h"
#include "setting/page/resource.h"

namespace {

constexpr UINT_PTR kPostTimer = 10001;
constexpr UINT kPostDelayMs = 1000;
// A service without a headset answers nothing: the dialog ends on its own this long after the request.
constexpr UINT_PTR kAnswerTimer = 10002;
constexpr UINT kAnswerWaitMs = 5000;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgLoading, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgLoading::CDlgLoading(CWnd* parent) : CDialog(IDD_LOADING, parent) {}

CDlgLoading::~CDlgLoading()
{
    delete m_picture;
}

BOOL CDlgLoading::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(TITLE_LOADING_DIALOG);
    delete m_picture;
    m_picture = new ImageEx(L"GIF2", L"GIF");
    const int height = static_cast<int>(m_picture->GetHeight());
    const int width = static_cast<int>(m_picture->GetWidth());
    MoveWindow(0, 0, width, height, TRUE);
    CenterWindow();
    m_picture->SetWindow(m_hWnd);
    m_picture->SetPosition(0, 0);
    m_picture->StartAnimation();
    // The template has no extended style, so the exclusive or sets the layered one. Only the colour key
    // takes effect: the button-face background vanishes, every other pixel stays opaque.
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) ^ WS_EX_LAYERED);
    SetLayeredWindowAttributes(::GetSysColor(COLOR_BTNFACE), 150, LWA_COLORKEY);
    if (m_postOnStart)
        SetTimer(kPostTimer, kPostDelayMs, nullptr);
    return TRUE;
}

void CDlgLoading::OnTimer(UINT_PTR id)
{
    if (id == kPostTimer) {
        KillTimer(kPostTimer);
        if (HWND service = ::FindWindowW(nullptr, TITLE_HID_SERVICE)) {
            ::PostMessageW(service, WM_KALVOR_APPLY_PROFILE, 0, m_applyParameter);
            SetTimer(kAnswerTimer, kAnswerWaitMs, nullptr);
        } else {
            EndDialog(-1);
        }
    } else if (id == kAnswerTimer) {
        KillTimer(kAnswerTimer);
        EndDialog(-1);
    }
    Default();
}

BOOL CDlgLoading::PreTranslateMessage(MSG* msg)
{
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP)
        && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return FALSE;
    if (msg->message == WM_KALVOR_APPLY_PROFILE)
        EndDialog(-1);
    return CDialog::PreTranslateMessage(msg);
}

void CDlgLoading::OnDestroy()
{
    Default();
    delete m_picture;  // stops and joins its thread
    m_picture = nullptr;
}
