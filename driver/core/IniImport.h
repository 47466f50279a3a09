// The importer that copies a device's default values from "\SystemRoot\KALVOR4210.INI" (or the file named by
// the "ModuleName" setting) into its Settings key, once per INI version. Runs at PASSIVE_LEVEL during the
// device object's Init; failures leave the Settings key as it was.
#pragma once

#include "driver/host/Kernel.h"

// deviceObject is the adapter's functional device object.
void IniImport(PDEVICE_OBJECT deviceObject);

// Whether a "ModuleName" value may name a file under "\SystemRoot": not empty, no path separator, drive colon,
// wildcard or control character, and no "..".
BOOLEAN IsSafeIniFileName(PCWSTR name);
