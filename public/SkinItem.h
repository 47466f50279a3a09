// _SkinItemInfo and ParseSkinItem: one control's place, caption and switch from a skin INI value.
#pragma once

#include "classlib/String.h"

// A skin value "name,x,y,width,height[,...],text,flag" taken apart; the rectangle is ready to be a
// control's place in its window's client area.
struct _SkinItemInfo
{
    WCHAR name[40];
    int left;
    int top;
    int right;   // x + width
    int bottom;  // y + height
    WCHAR text[100];
    int flag;  // 1 when "TRUE" stands anywhere after the first comma
};

// Fills item from value (an empty value gives an all-zero record). Over-long names and texts are
// cut to their fields. Returns 1 in every case.
int ParseSkinItem(CString value, _SkinItemInfo& item);
