// The whole class library in one include.
#pragma once

#include "classlib/Collections.h"
#include "classlib/CommonControls.h"
#include "classlib/Controls.h"
#include "classlib/Dc.h"
#include "classlib/Dialog.h"
#include "classlib/File.h"
#include "classlib/FileDialog.h"
#include "classlib/Gdi.h"
#include "classlib/Image.h"
#include "classlib/Markup.h"
#include "classlib/ModuleState.h"
#include "classlib/Ole.h"
#include "classlib/String.h"
#include "classlib/StringArray.h"
#include "classlib/WinApp.h"
#include "classlib/Wnd.h"
