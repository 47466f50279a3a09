// KalvorInstall: lays out the installed system in the current Wine prefix (or on Windows), as the
// outside installer would.
//
//   KalvorInstall.exe --root <launcher folder> --build <Windows build tree>
//                     [--art <folder>] [--device-art <folder>] [--plugged]
//
//   --root        the launcher folder, created when missing; the device folder is <root>\VELMARO PRO\.
//   --build       the Windows build tree (build/win) the programs are copied from.
//   --art         a folder whose whole tree is copied into the launcher folder (FrameSkins.xml,
//                 FrameButtons.xml, strings.xml, skins\, FrameSkins\Warn\ ...); its strings.xml and
//                 FrameSkins\Warn\ go into the device folder too, where the launcher reads them once
//                 it has shown the device.
//   --device-art  a folder whose whole tree is copied into the device folder (skins\ ...).
//   --plugged     records the headset as plugged (config.ini "Plug" = 1, HKCU "DevicePlug" = 1), as
//                 the HID service does on arrival, so the launcher shows the device before any service runs.
// Paths may be Windows paths or Unix paths (taken as Wine's Z: drive). Writes HKLM and HKCU
// "SOFTWARE\Kalvor\GamingDevice\VELMARO PRO". Prints each step; exit code 0 on success, 1 on a
// failed step, 2 on a bad command line. tools/install/install.sh runs it with the build's defaults.
#include "tools/install/Install.h"

#include <cstdio>
#include <cwchar>

namespace {

int Usage()
{
    fwprintf(stderr,
             L"usage: KalvorInstall --root <folder> --build <folder> [--art <folder>] [--device-art <folder>] "
             L"[--plugged]\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    install::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == L"--plugged")
            options.plugged = true;
        else if (arg == L"--root" && hasValue)
            options.root = argv[++i];
        else if (arg == L"--build" && hasValue)
            options.build = argv[++i];
        else if (arg == L"--art" && hasValue)
            options.art = argv[++i];
        else if (arg == L"--device-art" && hasValue)
            options.deviceArt = argv[++i];
        else
            return Usage();
    }
    if (options.root.empty() || options.build.empty())
        return Usage();
    std::wstring log;
    const bool good = install::LayOut(options, &log);
    fwprintf(stdout, L"%ls%ls\n", log.c_str(), good ? L"install: done" : L"install: FAILED");
    return good ? 0 : 1;
}
