// CPelkohidDlg: the service's one hidden window. Every request reaches the service as a message to
// it, and all work runs on its thread: message handlers, the 500 ms timer and the outside libraries'
// posted events.
#pragma once

#include "classlib/Wnd.h"
#include "pelkohid_win8/LightingReports.h"
#include "pelkohid_win8/RegKeyPath.h"
#include "pelkohid_win8/ServiceRecords.h"
#include "pelkohid_win8/VendorReports.h"

#include <shldisp.h>

#include <list>
#include <memory>

class CWTMixer;
class CVistaAudioControl;

// Bytes of each property value buffer.
constexpr int PROPERTY_BUFFER_BYTES = 1024;
// The report reader's buffer, and the feature report the poll thread reads (byte 0 the report id).
constexpr int INPUT_REPORT_BYTES = 900;
constexpr int FEATURE_REPORT_BYTES = 8;

// Called by the HID library's data callback (its own thread): hands a version reply to a waiting
// firmware query.
void HandOverVersionReply(const BYTE* buffer, DWORD length);

// The device block's report (the block from its second byte), kept for the program's run.
BYTE* DeviceBlockReport();

// The report threads, each given the service window; they return 0. The reader posts each input
// report as WM_KALVOR_INPUT_REPORT and waits until the window has taken it; the poll thread reads the
// feature report whenever the window's request flag is set and posts WM_KALVOR_EQ_CHANGED.
DWORD WINAPI ReportReaderThread(LPVOID window);
DWORD WINAPI FeaturePollThread(LPVOID window);
// TRUE while a report thread runs (each clears it when it ends).
bool ReportThreadRunning();

// The system generation of a version: NT 5.0 → 3, other NT 5 → 4, NT above 5 → 5; Windows 9x 4.x
// below 4.90 → 1, from 4.90 → 2; anything else 0.
int SystemGenerationOf(DWORD platformId, DWORD major, DWORD minor);

class CPelkohidDlg : public CWnd
{
public:
    CPelkohidDlg();
    ~CPelkohidDlg() override;

    // The hidden popup window titled "KalvorVELMARO RAVIva".
    BOOL Create();

    // Called for every message: the driver and HID events and the registered message first.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Called after the window is gone: ends the message loop of the main window.
    void PostNcDestroy() override;

    // Binds the driver configuration library (once) and chooses the audio devices.
    virtual BOOL InitAudioConfig();

    // Device monitoring.
    DWORD OpenDevice();
    int CloseDevice();
    // Device-interface notices for audio devices; no message of the service asks for them.
    BOOL RegisterAudioNotification();
    BOOL IsAudioReady() const { return m_bAudioReady; }
    DWORD FindCommandInterface() const;
    DWORD FindLightingInterface() const;
    // Lookups that nothing calls: the lighting page again, and the consumer-control page (0x000C).
    DWORD FindVendorInterface() const;
    DWORD FindConsumerInterface() const;
    // The library's 16-bit firmware version.
    WORD ReadFirmwareVersion();
    const std::list<_DEVICE_STATE>& Devices() const { return m_Devices; }

    // Notices.
    int PostToTray(UINT message, WPARAM wParam, LPARAM lParam);
    int PostToLauncher(UINT message, WPARAM wParam, LPARAM lParam);
    int PostToSettingsWindows(UINT message, WPARAM wParam, LPARAM lParam);
    void CloseTrayAndLauncher();
    void StartTrayProgram();
    void SetCurrentProfile(int profile);
    void BroadcastDevSync(WPARAM code, LPARAM value);
    // Announcements to the suite's other programs; no handler of the service makes them.
    void AnnounceMacroButton(BYTE button, BYTE enable);
    void AnnounceSelection(BYTE value, BYTE enable);
    void AnnounceValue(BYTE value, BYTE enable);
    // Notices that no handler gives. Kind 0 writes value to the live profile (ApplyProgramProfile); kind 1
    // makes profile value - 1 current (value 1..6, not the current one); kinds 2 and 3 show the Y or X
    // resolution of value steps of 200.
    void NotifyModeChange(int value, int kind, int extra);
    // "DPI" = value in the live profile's file, then WM_KALVOR_PROGRAM_PROFILE (value) to the settings
    // windows; a profile name that may not name a file writes nothing.
    void ApplyProgramProfile(int value, int extra);
    // Shows nothing: FALSE.
    BOOL ShowOSD(LPCWSTR text);
    // The text (cut at 255 characters) to the display program's window, started from the program folder
    // up to five times while it is missing. 1, also when no window came; 0 without a window of our own.
    int ShowTextOSD(LPCWSTR text);
    void PostReservedNotice();
    // TRUE when the edited block agrees with the live one in what a commit copies.
    BOOL IsEditUnchanged() const;

    // The live block from the store: defaults, config.ini and the current profile, range check.
    void ReloadProfile(int unused);

    // Driver properties.
    void ChooseAudioDevices();
    void ReadAudioState();
    void ReadEqState();

    // Vendor command reports: 1 when sent (select: also when monitoring cannot open), 0 without a
    // device. WriteProfile reads the device's block, sends the profile's lighting, changes the button
    // table and polling rate and writes the block back (not when the read failed).
    int SelectCurrentProfile();
    int SelectProfile(int profile);
    int WriteProfile();
    int BuildButtonTable();
    int BuildPollingRate();
    // The macro of every button assigned one.
    void WriteMacros(int profile);

    // Queries that no handler makes: the replies fill the edited block (LED settings, polling rate)
    // or the live one (the first four DPI stages' enabled values); a reply that was not read changes
    // nothing. The firmware version is byte 3 × 10 + byte 4 of the reply the data callback hands over.
    int ReadLedSettings(int profile);
    int ReadProfileInfo(int number);
    int ReadPollingRate();
    int ReadDeviceState();
    int QueryFirmwareVersion(int* version);
    // Bytes 46 and 47 of the device block from the live profile's lighting mode.
    int BuildLightingFlag();

    // Lighting: a preview choice of the page (then WM_KALVOR_APPLY_PROFILE to the page), or the live
    // profile's lighting. 0 without a device, else 1.
    int SetLighting(int mode, DWORD colour);
    int ApplyProfileLighting();

    // The input-report reader and the feature poll thread over the USB access library: one handle of
    // OpenUSB (the headset's ids, index 0) serves both. FALSE when they run already, the library lacks
    // a call or the device does not open. Start-up starts neither; OnDestroy stops them.
    BOOL StartReportThreads();
    // The speaker's mute: through the endpoint volume from generation 5, else the mixer (0 when it
    // cannot be read); no message asks for it. Both objects are made at the first call and kept.
    int GetSystemMute();
    int GetSystemGeneration();

    // Ends both threads within a bound: the stop flag, the hand-over event, the handle closed (so a
    // waiting read returns), an open feature failure box ended; nothing when they do not run.
    void StopReportThreads();
    // The shell automation object into m_pShellDispatch (COM initialised once); no message asks for it.
    BOOL CreateShellDispatch();

private:
    // Start-up and shut-down.
    int OnCreate(LPCREATESTRUCT create);
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void CheckForegroundProgram();
    void BindUsbLibrary();

    // Device events.
    void OnHidEvent(WPARAM wParam, LPARAM lParam);
    void OnArrival(const _DEVICE_STATE& state);
    void OnRemoval(const _DEVICE_STATE& state);
    // TRUE when the device check of the report senders passes (monitoring open, list not empty).
    bool DeviceReady();
    // The static lighting sequence (begin, effect, one colour, end) with a pause after each report.
    void SendStaticLighting(BYTE red, BYTE green, BYTE blue, DWORD pauseMs);
    // To the command interface, or nothing when none is listed.
    void SendCommand(const BYTE* report, DWORD length);
    // The select command of a profile and the pause after it; answers as SelectProfile.
    int SendSelect(int profile, DWORD pauseMs);
    // Write, pause, read the reply (the buffer holding request first), pause; TRUE when it was read.
    bool Query(const QueryReport& command, const QueryReport& request, QueryReport& reply, DWORD writePauseMs,
               DWORD readPauseMs);
    // To the lighting interface with each step's pause, or nothing when none is listed.
    void SendLighting(const LightingSequence& sequence);

    // Message handlers.
    LRESULT OnDeviceChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnSessionChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnReloadProfile(WPARAM wParam, LPARAM lParam);
    LRESULT OnApplyProfile(WPARAM wParam, LPARAM lParam);
    LRESULT OnAnswerZero(WPARAM wParam, LPARAM lParam);
    LRESULT OnCommitProfile(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetVolume(WPARAM wParam, LPARAM lParam);
    LRESULT OnEqEnable(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetSurround(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetNoiseCancel(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetEqBand(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetMicLevel(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetMonitorLevel(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetMonitorMute(WPARAM wParam, LPARAM lParam);
    LRESULT OnQueryAudioState(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetLighting(WPARAM wParam, LPARAM lParam);
    LRESULT OnInputReport(WPARAM wParam, LPARAM lParam);
    // TRUE when the message is answered 1 without the default processing.
    bool OnDevSync(WPARAM code, LPARAM value);
    // SelectProfile, then SetCurrentProfile, of one profile number.
    void SwitchToProfile(int profile);
    void UnmuteMicrophone();
    void EnsureAudioReady();

    // One property call on a device: set (value in machine form) or get (text into m_pPropValue).
    // channelData null means no channel data.
    bool SetProperty(const CONF_DEVICE_RECORD& device, LPCWSTR name, const void* value, size_t bytes,
                     const void* channelData);
    bool GetProperty(const CONF_DEVICE_RECORD& device, LPCWSTR name, const void* channelData);
    int PropertyWhole() const;
    int PropertyLevel() const;
    void PostToPage(UINT message, WPARAM wParam, LPARAM lParam);

public:
    DWORD m_hMonitor = 0;
    BOOL m_bAudioReady = FALSE;
    HANDLE m_hReplyEvent = nullptr;
    BYTE m_Reply[64] = {};
    IShellDispatch* m_pShellDispatch = nullptr;
    _SettingBlock m_Live;
    int m_nSavedProfile = -1;
    int m_nMacroButton = -1;
    CRegKeyPath m_RegKey;  // the mouse settings key, open from start-up on
    UINT m_uDevSyncMsg = 0;
    _SettingBlock m_Edit;
    BYTE* m_pPropValue = nullptr;
    BYTE* m_pPropExtra = nullptr;
    HDEVNOTIFY m_hDevNotify = nullptr;
    // Shared with the feature poll thread: a request flag set asks for one feature read, which fills
    // the buffer first and then clears the flag.
    BYTE m_FeatureReport[FEATURE_REPORT_BYTES] = {};
    volatile LONG m_lFeatureRequest = 0;
    // The last input report the reader handed over, and its length.
    BYTE m_InputReport[INPUT_REPORT_BYTES] = {};
    DWORD m_dwInputReportLength = 0;

private:
    std::list<_DEVICE_STATE> m_Devices;
    bool m_bEditLoaded = false;  // nothing fills m_Edit, so commits are ignored until something does
    bool m_bComInitialised = false;
    HMODULE m_hUsbLibrary = nullptr;
    HANDLE m_hReaderThread = nullptr;
    HANDLE m_hPollThread = nullptr;
    DWORD m_dwPollThreadId = 0;
    std::unique_ptr<CWTMixer> m_pMixer;
    std::unique_ptr<CVistaAudioControl> m_pVistaAudio;

    DECLARE_MESSAGE_MAP()
};
