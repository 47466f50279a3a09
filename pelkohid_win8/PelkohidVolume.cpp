// The window's speaker mute query over the mixer and the endpoint volume classes.
#include "pelkohid_win8/PelkohidDlg.h"
#include "pelkohid_win8/VistaAudioControl.h"
#include "pelkohid_win8/WTMixer.h"

int SystemGenerationOf(DWORD platformId, DWORD major, DWORD minor)
{
    if (platformId == VER_PLATFORM_WIN32_NT) {
        if (major == 5)
            return minor == 0 ? 3 : 4;
        return major > 5 ? 5 : 0;
    }
    if (platformId == VER_PLATFORM_WIN32_WINDOWS && major == 4)
        return minor < 90 ? 1 : 2;
    return 0;
}

int CPelkohidDlg::GetSystemGeneration()
{
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version))
        return 0;
    return SystemGenerationOf(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion);
}

int CPelkohidDlg::GetSystemMute()
{
    const int generation = GetSystemGeneration();
    if (!m_pMixer)
        m_pMixer = std::make_unique<CWTMixer>(nullptr);
    if (!m_pVistaAudio)
        m_pVistaAudio = std::make_unique<CVistaAudioControl>();
    if (generation == 5) {
        BOOL mute = FALSE;
        return m_pVistaAudio->GetMute(&mute);
    }
    m_pMixer->Open();
    return static_cast<int>(m_pMixer->GetMute());
}
