// Resource identifiers of VELMARO RAVIVA.exe, grouped by kind (IDD_ dialog templates, IDB_ pictures, IDI_ icons).
#pragma once
