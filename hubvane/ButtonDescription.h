// Button descriptions of the launcher's skin files: "name,x,y,width,height,text,flag".
#pragma once

#include "classlib/String.h"

#include <windows.h>

struct BUTTON_INFO
{
    RECT rc = {};         // in pixels of the parent window
    CString strText;      // the tooltip
    BOOL bCheck = FALSE;  // "TRUE" anywhere after the name makes a check button
};

// Fields that are not present count as 0; always TRUE.
BOOL ParseButtonSpec(const CString& spec, BUTTON_INFO& info);
