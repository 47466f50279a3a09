// Resource ids of the class library's test program and test DLL.
#pragma once

#define IDD_PROBE        100
#define IDD_CHILD        101
#define IDD_DLL_DIALOG   200
#define IDC_PROBE_EDIT   1001
#define IDC_PROBE_BUTTON 1002
