// The mixer class.
#include "pelkohid_win8/WTMixer.h"

namespace {

// The control record the lookups pass, as the mixer interface defines it.
static_assert(sizeof(MIXERCONTROLW) == 228, "MIXERCONTROLW layout");

constexpr DWORD kMaxValue = 0xFFFF;
constexpr MMRESULT kNoDevices = static_cast<MMRESULT>(-1);

const MixerFunctions kWinmm = {
    mixerGetNumDevs,        mixerOpen, mixerClose, mixerGetLineInfoW, mixerGetLineControlsW, mixerGetControlDetailsW,
    mixerSetControlDetails,
};

}  // namespace

const MixerFunctions& WinmmMixerFunctions()
{
    return kWinmm;
}

CWTMixer::CWTMixer(HWND callbackWnd, const MixerFunctions& functions)
    : m_hCallbackWnd(callbackWnd), m_Functions(functions)
{
    m_nDevices = m_Functions.getNumDevs();
    if (m_nDevices >= 1 && Open() == MMSYSERR_NOERROR) {
        RefreshOnOff();
        RefreshBass();
        RefreshMute();
        RefreshTreble();
        RefreshVolume();
        RefreshPeak();
    }
}

CWTMixer::~CWTMixer()
{
    Close();
}

MMRESULT CWTMixer::Open()
{
    // A second Open left the first device open.
    Close();
    if (m_nDevices == 0)
        return kNoDevices;
    MMRESULT result = MMSYSERR_NOERROR;
    for (UINT device = 0; device < m_nDevices; ++device) {
        HMIXER mixer = nullptr;
        result = m_Functions.open(&mixer, device, reinterpret_cast<DWORD_PTR>(m_hCallbackWnd), 0, CALLBACK_WINDOW);
        if (result != MMSYSERR_NOERROR)
            continue;
        MIXERLINEW line = {};
        line.cbStruct = sizeof(line);
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
        result = m_Functions.getLineInfo(reinterpret_cast<HMIXEROBJ>(mixer), &line,
                                         MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE);
        if (result == MMSYSERR_NOERROR) {
            m_hMixer = mixer;
            m_dwLineId = line.dwLineID;
            return MMSYSERR_NOERROR;
        }
        m_Functions.close(mixer);
    }
    return result;
}

MMRESULT CWTMixer::Close()
{
    if (!m_hMixer)
        return MMSYSERR_NOERROR;
    const MMRESULT result = m_Functions.close(m_hMixer);
    m_hMixer = nullptr;
    return result;
}

MMRESULT CWTMixer::FindControl(DWORD lineId, DWORD type, DWORD& id)
{
    MIXERCONTROLW control = {};
    control.cbStruct = sizeof(control);
    MIXERLINECONTROLSW controls = {};
    controls.cbStruct = sizeof(controls);
    controls.dwLineID = lineId;
    controls.dwControlType = type;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof(control);
    controls.pamxctrl = &control;
    const MMRESULT result = m_Functions.getLineControls(reinterpret_cast<HMIXEROBJ>(m_hMixer), &controls,
                                                        MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE);
    if (result == MMSYSERR_NOERROR)
        id = control.dwControlID;
    return result;
}

MMRESULT CWTMixer::ReadValues(DWORD id, DWORD channels, DWORD* values)
{
    MIXERCONTROLDETAILS details = {};
    details.cbStruct = sizeof(details);
    details.dwControlID = id;
    details.cChannels = channels;
    details.cbDetails = sizeof(DWORD);
    details.paDetails = values;
    return m_Functions.getControlDetails(reinterpret_cast<HMIXEROBJ>(m_hMixer), &details,
                                         MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE);
}

MMRESULT CWTMixer::WriteValue(DWORD id, DWORD value)
{
    MIXERCONTROLDETAILS details = {};
    details.cbStruct = sizeof(details);
    details.dwControlID = id;
    details.cChannels = 1;
    details.cbDetails = sizeof(DWORD);
    details.paDetails = &value;
    return m_Functions.setControlDetails(reinterpret_cast<HMIXEROBJ>(m_hMixer), &details,
                                         MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
}

MMRESULT CWTMixer::Refresh(DWORD type, DWORD& id, DWORD& value, BOOL& ok)
{
    MMRESULT result = FindControl(m_dwLineId, type, id);
    if (result == MMSYSERR_NOERROR)
        result = ReadValues(id, 1, &value);
    ok = result == MMSYSERR_NOERROR;
    return result;
}

MMRESULT CWTMixer::RefreshOnOff()
{
    return Refresh(MIXERCONTROL_CONTROLTYPE_ONOFF, m_dwOnOffId, m_dwOnOff, m_bOnOffOk);
}

MMRESULT CWTMixer::RefreshBass()
{
    return Refresh(MIXERCONTROL_CONTROLTYPE_BASS, m_dwBassId, m_dwBass, m_bBassOk);
}

MMRESULT CWTMixer::RefreshTreble()
{
    return Refresh(MIXERCONTROL_CONTROLTYPE_TREBLE, m_dwTrebleId, m_dwTreble, m_bTrebleOk);
}

MMRESULT CWTMixer::RefreshVolume()
{
    return Refresh(MIXERCONTROL_CONTROLTYPE_VOLUME, m_dwVolumeId, m_dwVolume, m_bVolumeOk);
}

MMRESULT CWTMixer::RefreshMute()
{
    return Refresh(MIXERCONTROL_CONTROLTYPE_MUTE, m_dwMuteId, m_dwMute, m_bMuteOk);
}

MMRESULT CWTMixer::RefreshPeak()
{
    MIXERLINEW line = {};
    line.cbStruct = sizeof(line);
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    MMRESULT result = m_Functions.getLineInfo(reinterpret_cast<HMIXEROBJ>(m_hMixer), &line,
                                              MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE);
    if (result == MMSYSERR_NOERROR)
        result = FindControl(line.dwLineID, MIXERCONTROL_CONTROLTYPE_PEAKMETER, m_dwPeakId);
    if (result == MMSYSERR_NOERROR)
        result = ReadValues(m_dwPeakId, 1, &m_dwPeak);
    m_bPeakOk = result == MMSYSERR_NOERROR;
    return result;
}

MMRESULT CWTMixer::SetChecked(DWORD id, BOOL ok, DWORD newValue, DWORD& value)
{
    if (!ok)
        return MIXER_CONTROL_NOT_OK;
    ReadValues(id, 1, &value);
    const MMRESULT result = WriteValue(id, newValue);
    if (result == MMSYSERR_NOERROR)
        value = newValue;
    return result;
}

MMRESULT CWTMixer::SetFlag(DWORD id, BOOL ok, BOOL flag, DWORD& value)
{
    return SetChecked(id, ok, flag ? 1 : 0, value);
}

MMRESULT CWTMixer::Step(DWORD id, BOOL ok, LONGLONG step, DWORD& value)
{
    if (!ok)
        return MIXER_CONTROL_NOT_OK;
    ReadValues(id, 1, &value);
    LONGLONG stepped = static_cast<LONGLONG>(value) + step;
    if (stepped > kMaxValue)
        stepped = kMaxValue;
    if (stepped < 0)
        stepped = 0;
    const MMRESULT result = WriteValue(id, static_cast<DWORD>(stepped));
    if (result == MMSYSERR_NOERROR)
        value = static_cast<DWORD>(stepped);
    return result;
}

MMRESULT CWTMixer::SetOnOff(BOOL on)
{
    return SetFlag(m_dwOnOffId, m_bOnOffOk, on, m_dwOnOff);
}

MMRESULT CWTMixer::SetMute(BOOL mute)
{
    return SetFlag(m_dwMuteId, m_bMuteOk, mute, m_dwMute);
}

MMRESULT CWTMixer::SetBass(DWORD value)
{
    return SetChecked(m_dwBassId, m_bBassOk, value, m_dwBass);
}

MMRESULT CWTMixer::SetTreble(DWORD value)
{
    return SetChecked(m_dwTrebleId, m_bTrebleOk, value, m_dwTreble);
}

MMRESULT CWTMixer::SetVolume(DWORD value)
{
    const MMRESULT result = WriteValue(m_dwVolumeId, value);
    if (result == MMSYSERR_NOERROR)
        m_dwVolume = value;
    return result;
}

MMRESULT CWTMixer::BassUp(DWORD step)
{
    return Step(m_dwBassId, m_bBassOk, step, m_dwBass);
}

MMRESULT CWTMixer::BassDown(DWORD step)
{
    return Step(m_dwBassId, m_bBassOk, -static_cast<LONGLONG>(step), m_dwBass);
}

MMRESULT CWTMixer::TrebleUp(DWORD step)
{
    return Step(m_dwTrebleId, m_bTrebleOk, step, m_dwTreble);
}

MMRESULT CWTMixer::TrebleDown(DWORD step)
{
    return Step(m_dwTrebleId, m_bTrebleOk, -static_cast<LONGLONG>(step), m_dwTreble);
}

MMRESULT CWTMixer::VolumeUp(DWORD step)
{
    return Step(m_dwVolumeId, m_bVolumeOk, step, m_dwVolume);
}

MMRESULT CWTMixer::VolumeDown(DWORD step)
{
    return Step(m_dwVolumeId, m_bVolumeOk, -static_cast<LONGLONG>(step), m_dwVolume);
}

DWORD CWTMixer::GetOnOff()
{
    RefreshOnOff();
    return m_dwOnOff;
}

DWORD CWTMixer::GetBass()
{
    RefreshBass();
    return m_dwBass;
}

DWORD CWTMixer::GetTreble()
{
    RefreshTreble();
    return m_dwTreble;
}

DWORD CWTMixer::GetVolume()
{
    RefreshVolume();
    return m_dwVolume;
}

DWORD CWTMixer::GetMute()
{
    RefreshMute();
    return m_dwMute;
}

DWORD CWTMixer::GetPeak()
{
    RefreshPeak();
    return m_dwPeak;
}

DWORD CWTMixer::ReadPeakChannel(int channel)
{
    if (m_dwPeakId == 0)
        return 0;
    DWORD values[2] = {};
    if (ReadValues(m_dwPeakId, 2, values) == MMSYSERR_NOERROR) {
        m_dwPeakLeft = values[0];
        m_dwPeakRight = values[1];
        m_bPeakOk = TRUE;
    } else {
        m_dwPeakLeft = 0;
        m_dwPeakRight = 0;
        m_bPeakOk = FALSE;
    }
    return channel == 0 ? m_dwPeakLeft : m_dwPeakRight;
}

DWORD CWTMixer::GetPeakLeft()
{
    return ReadPeakChannel(0);
}

DWORD CWTMixer::GetPeakRight()
{
    return ReadPeakChannel(1);
}

void CWTMixer::GetAvailability(BOOL available[6]) const
{
    available[0] = m_bMuteOk;
    available[1] = m_bBassOk;
    available[2] = m_bTrebleOk;
    available[3] = m_bVolumeOk;
    available[4] = m_bOnOffOk;
    available[5] = m_bPeakOk;
}

void CWTMixer::SetAllOk()
{
    m_bMuteOk = TRUE;
    m_bTrebleOk = TRUE;
    m_bVolumeOk = TRUE;
    m_bBassOk = TRUE;
    m_bOnOffOk = TRUE;
}
