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
    // Sums past the int range wrap as the platform's integers do, without signed overflow.
    info.rc.right = static_cast<int>(static_cast<unsigned>(left) + static_cast<unsigned>(width));
    info.rc.bottom = static_cast<int>(static_cast<unsigned>(top) + static_cast<unsigned>(height));

    info.bCheck = rest.Find(L"TRUE") >= 0;

    // The text is the second-to-last field: drop the flag, then take what follows the last comma.
    CString withoutFlag = rest.Left(rest.ReverseFind(L','));
    info.strText = withoutFlag.Mid(withoutFlag.ReverseFind(L',') + 1);
    return TRUE;
}
