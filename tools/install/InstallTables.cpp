// What goes where: program files from the build tree into the installed folders, and the device
// registration values. A missing optional file is skipped (its deliverable may not be built yet).
#include "tools/install/InstallTables.h"

#include "tools/install/Install.h"

namespace install {

const WCHAR kDeviceKey[] = L"VELMARO PRO";

// source: relative to the build tree; target: relative to the launcher folder.
const FileRow kFiles[] = {
    {L"hubvane\\Hubvane.exe", L"Hubvane.exe", true},
    {L"setting\\page\\Setting.dll", L"VELMARO PRO\\Setting.dll", false},
    {L"pelkohid_win8\\bin\\VELMARO RAVIVA.exe", L"VELMARO PRO\\VELMARO RAVIVA.exe", false},
    {L"osd\\OSD.exe", L"VELMARO PRO\\OSD.exe", false},
    {L"outside\\bin\\Nimbrel.exe", L"VELMARO PRO\\Nimbrel.exe", false},
    {L"outside\\bin\\Tramblex.dll", L"VELMARO PRO\\Tramblex.dll", false},
    {L"outside\\bin\\Quessa.dll", L"VELMARO PRO\\Quessa.dll", false},
    {L"outside\\bin\\Vortig.dll", L"VELMARO PRO\\Vortig.dll", false},
    {L"outside\\bin\\Zembrol.dll", L"VELMARO PRO\\SDK\\x64\\vista\\Zembrol.dll", false},
};
const size_t kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);

// Launcher art that the launcher reads from the shown device's folder, its current folder once a device
// has been shown: the warning pictures and the button captions. Relative to the launcher art; a folder
// ends in a backslash and is copied with its tree.
const LPCWSTR kLauncherArtInDevice[] = {
    L"strings.xml",
    L"FrameSkins\\Warn\\",
};
const size_t kLauncherArtInDeviceCount = sizeof(kLauncherArtInDevice) / sizeof(kLauncherArtInDevice[0]);

// HKLM "SOFTWARE\Kalvor\GamingDevice\VELMARO PRO"; "Path" is the device folder and is added by LayOut.
const ValueRow kMachineValues[] = {
    {L"Dll", L"Setting.dll"},
    {L"Name", L"VELMARO PRO"},
    {L"DeviceType", L"Headset"},
    {L"Software Version", L"1.0.0"},
};
const size_t kMachineValueCount = sizeof(kMachineValues) / sizeof(kMachineValues[0]);

}  // namespace install
