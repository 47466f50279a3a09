// What the page's source files share of the module-wide values.
#pragma once

class CMacroNameMenu;

// The shared popup list: at most one, owned through this pointer (null while none is open).
CMacroNameMenu*& SharedPopupList();
