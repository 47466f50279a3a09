// The page's two modal dialogs: the loading dialog during an apply and the profile manager.
#include "public/ProgramMessages.h"
#include "setting/page/DTCfgDlg.h"

INT_PTR CDTCfgDlg::RunLoadingDialog(int applyParam)
{
    PostToWindowTitled(TITLE_HID_SERVICE, WM_KALVOR_APPLY_PROFILE, 0, applyParam);
    return IDOK;
}

void CDTCfgDlg::OpenProfileManager() {}
