// Button descriptions of the launcher's skin files.
#include "hubvane/ButtonDescription.h"

#include <cstdio>

BOOL ParseButtonSpec(const CString& spec, BUTTON_INFO& info)
{
    int comma = spec.Find(L',');
    CString rest = comma < 0 ? spec : spec.Mid(comma + 1);

    int left = 0, top = 0, width = 0, height = 0;
    swscanf(rest, L"%d,%d,%d,%d", &left, &top, &width, &height);
    info.rc.left = left;
    info.rc.top = top;
    info.rc.right = left + width;
    info.rc.bottom = top + height;

    info.bCheck = rest.Find(L"TRUE") >= 0;

    // The text is the second-to-last field: drop the flag, then take what follows the last comma.
    CString withoutFlag = rest.Left(rest.ReverseFind(L','));
    info.strText = withoutFlag.Mid(withoutFlag.ReverseFind(L',') + 1);
    return TRUE;
}
