// Everything outside the two programs that their store sources include, so that the cross-program
// test can compile each program's sources inside a namespace of its own (page::, service::): the
// shared ground stays global, the two programs' records and routines with the same names stay apart.
#pragma once

#include "classlib/Afx.h"
#include "classlib/String.h"
#include "classlib/StringArray.h"
#include "public/FileName.h"
#include "public/IniFile.h"
#include "public/KeyTables.h"
#include "public/StoreFile.h"
#include "public/StoreSchema.h"
#include "public/StoreSchemaTables.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <iterator>
#include <string>
