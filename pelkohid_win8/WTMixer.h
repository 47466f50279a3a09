// CWTMixer: the speaker's on/off, bass, treble, volume and mute controls and the wave-out peak meter
// through the classic multimedia mixer, over a table of the mixer calls (winmm's unless given).
#pragma once

#include <windows.h>

#include <mmsystem.h>

// The mixer calls CWTMixer makes; a test fills its own.
struct MixerFunctions
{
    UINT(WINAPI* getNumDevs)();
    MMRESULT(WINAPI* open)(LPHMIXER mixer, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
    MMRESULT(WINAPI* close)(HMIXER mixer);
    MMRESULT(WINAPI* getLineInfo)(HMIXEROBJ mixer, LPMIXERLINEW line, DWORD flags);
    MMRESULT(WINAPI* getLineControls)(HMIXEROBJ mixer, LPMIXERLINECONTROLSW controls, DWORD flags);
    MMRESULT(WINAPI* getControlDetails)(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags);
    MMRESULT(WINAPI* setControlDetails)(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags);
};

// winmm's mixer calls.
const MixerFunctions& WinmmMixerFunctions();

// Answer of a control operation on a control that was not found; no mixer call is made.
constexpr MMRESULT MIXER_CONTROL_NOT_OK = 1;

class CWTMixer
{
public:
    // Counts the devices; with one that opens, reads on/off, bass, mute, treble, volume and the peak
    // meter in this order. Change messages go to callbackWnd.
    explicit CWTMixer(HWND callbackWnd, const MixerFunctions& functions = WinmmMixerFunctions());
    virtual ~CWTMixer();
    CWTMixer(const CWTMixer&) = delete;
    CWTMixer& operator=(const CWTMixer&) = delete;

    // The first device with a speaker line, after closing the one held: 0, the last mixer error, or
    // -1 without devices.
    MMRESULT Open();
    MMRESULT Close();

    MMRESULT RefreshOnOff();
    MMRESULT RefreshBass();
    MMRESULT RefreshTreble();
    MMRESULT RefreshVolume();
    MMRESULT RefreshMute();
    MMRESULT RefreshPeak();

    // Writes: the mixer result, or MIXER_CONTROL_NOT_OK when the control was not found (SetVolume
    // writes without that test). Values are 0 to 0xFFFF; steps stop at either end.
    MMRESULT SetOnOff(BOOL on);
    MMRESULT SetMute(BOOL mute);
    MMRESULT SetBass(DWORD value);
    MMRESULT SetTreble(DWORD value);
    MMRESULT SetVolume(DWORD value);
    MMRESULT BassUp(DWORD step);
    MMRESULT BassDown(DWORD step);
    MMRESULT TrebleUp(DWORD step);
    MMRESULT TrebleDown(DWORD step);
    MMRESULT VolumeUp(DWORD step);
    MMRESULT VolumeDown(DWORD step);

    // Refresh, then the value.
    DWORD GetOnOff();
    DWORD GetBass();
    DWORD GetTreble();
    DWORD GetVolume();
    DWORD GetMute();
    DWORD GetPeak();
    // 0 without a peak meter; the channel's value read with the other, else 0.
    DWORD GetPeakLeft();
    DWORD GetPeakRight();

    DWORD GetDeviceCount() const { return m_nDevices; }
    // Mute, bass, treble, volume, on/off and peak meter: found and read.
    void GetAvailability(BOOL available[6]) const;
    void ClearMuteOk() { m_bMuteOk = FALSE; }
    void SetAllOk();

private:
    // The control of that type on the line, its id in id: the mixer result.
    MMRESULT FindControl(DWORD lineId, DWORD type, DWORD& id);
    MMRESULT ReadValues(DWORD id, DWORD channels, DWORD* values);
    MMRESULT WriteValue(DWORD id, DWORD value);
    MMRESULT Refresh(DWORD type, DWORD& id, DWORD& value, BOOL& ok);
    MMRESULT SetFlag(DWORD id, BOOL ok, BOOL flag, DWORD& value);
    MMRESULT SetChecked(DWORD id, BOOL ok, DWORD newValue, DWORD& value);
    MMRESULT Step(DWORD id, BOOL ok, LONGLONG step, DWORD& value);
    DWORD ReadPeakChannel(int channel);

    DWORD m_dwOnOffId = 0, m_dwBassId = 0, m_dwTrebleId = 0, m_dwVolumeId = 0, m_dwMuteId = 0, m_dwPeakId = 0;
    HMIXER m_hMixer = nullptr;
    DWORD m_dwOnOff = 0, m_dwBass = 0, m_dwTreble = 0, m_dwVolume = 0, m_dwMute = 0;
    DWORD m_dwPeak = 0, m_dwPeakLeft = 0, m_dwPeakRight = 0;
    DWORD m_dwLineId = 0;
    DWORD m_nDevices = 0;
    BOOL m_bMuteOk = FALSE, m_bBassOk = FALSE, m_bTrebleOk = FALSE, m_bVolumeOk = FALSE, m_bOnOffOk = FALSE,
         m_bPeakOk = FALSE;
    HWND m_hCallbackWnd = nullptr;
    const MixerFunctions& m_Functions;
};
