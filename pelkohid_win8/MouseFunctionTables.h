// Window classes of the horizontal scroll step and their kinds; any class not here is kind 0.
#pragma once

#include "pelkohid_win8/MouseFunction.h"

constexpr MouseWindowClass kMouseWindowClasses[] = {
    {L"_WwG", 1, FALSE},  // word processor document
    {L"paneClassDC", 3, FALSE},
    {L"VISIOG", 4, FALSE},
    {L"PSViewC", 4, FALSE},
    {L"EditControl", 4, FALSE},
    {L"FrontPageEditorDocumentView", 5, FALSE},
    {L"EXCEL7", 2, FALSE},  // spreadsheet
    {L"AVL_AVView", 1, FALSE},
    {L"OGrid", 6, FALSE},
    {L"OFormSub", 6, FALSE},
    {L"OPrtPrevPage", 6, FALSE},
    {L"MozillaWindowClass", 0, TRUE},
};
