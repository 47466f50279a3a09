// Resource identifiers of Hubvane.exe.
#pragma once

// Dialog templates.
#define IDD_HUBVANE_DIALOG 102
#define IDD_WARNING_DIALOG 134

// Icons.
#define IDR_MAINFRAME 133
