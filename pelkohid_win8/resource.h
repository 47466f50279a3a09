// Resource identifiers of VELMARO RAVIVA.exe, grouped by kind (IDD_ dialog templates, IDB_ pictures, IDI_ icons).
#pragma once

#define IDD_PROGRESS 129  // the update progress window
