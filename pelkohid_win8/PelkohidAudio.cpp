// Driver property control through the chip maker's configuration library: binding, device choice,
// the named properties the page asks for, the audio-state answers and the change callback.
#include "pelkohid_win8/LibraryExports.h"
#include "pelkohid_win8/Pause.h"
#include "pelkohid_win8/PelkohidDlg.h"
#include "pelkohid_win8/ServiceFolders.h"
#include "pelkohid_win8/ServiceMessages.h"
#include "public/ProgramMessages.h"

#include <cstring>
#include <cwchar>

namespace {

typedef void(CALLBACK* CONF_CHANGE_CALLBACK)(DWORD a, DWORD b, DWORD c, DWORD d);
typedef int(WINAPI* PFN_CONF_LIB_INIT)();
typedef int(WINAPI* PFN_CREATE_DEVICE_LIST)();
typedef int(WINAPI* PFN_GET_DEVICE_COUNT)(int kind, int* count);
typedef int(WINAPI* PFN_GET_DEVICE_BY_ID)(int kind, int index, CONF_DEVICE_RECORD* record);
typedef int(WINAPI* PFN_PROPERTY_CONTROL)(CONF_DEVICE_RECORD device, const WCHAR* name, void** value,
                                          void** channelData, int set);
typedef int(WINAPI* PFN_REGISTER_CALLBACK)(CONF_CHANGE_CALLBACK callback, DWORD reserved);

constexpr int kRenderKind = 0;
constexpr int kCaptureKind = 1;
constexpr DWORD kBindPauseMs = 1000;
constexpr DWORD kQueryPauseMs = 200;
constexpr DWORD kVolumeLightingPauseMs = 100;
constexpr DWORD kChangeFromService = 0x80;  // d of a change the service made itself
constexpr int kWholeControl = -1;
constexpr int kSurroundChannelTag = 4;
constexpr int kFlatStep = 20;  // the page's step 20 is the driver's band value 0
constexpr int kLevelMax = 100;
constexpr int kValueChars = PROPERTY_BUFFER_BYTES / sizeof(WCHAR);

// Render device types in the order they are preferred; each must be active (state 1).
constexpr DWORD kRenderTypes[] = {1, 7, 4};
constexpr DWORD kCaptureType = 2;
constexpr DWORD kActiveState = 1;

// "EQ_Slider1" .. "EQ_Slider10", indexed by band 1 to 10.
const LPCWSTR kEqBandNames[] = {
    nullptr,       L"EQ_Slider1", L"EQ_Slider2", L"EQ_Slider3", L"EQ_Slider4",  L"EQ_Slider5",
    L"EQ_Slider6", L"EQ_Slider7", L"EQ_Slider8", L"EQ_Slider9", L"EQ_Slider10",
};

struct ConfLibrary
{
    HMODULE module = nullptr;
    bool initialised = false;
    bool callbackRegistered = false;
    PFN_CONF_LIB_INIT init = nullptr;
    PFN_CREATE_DEVICE_LIST createDeviceList = nullptr;
    PFN_GET_DEVICE_COUNT getDeviceCount = nullptr;
    PFN_GET_DEVICE_BY_ID getDeviceById = nullptr;
    PFN_PROPERTY_CONTROL propertyControl = nullptr;
    PFN_REGISTER_CALLBACK registerCallback = nullptr;
    FARPROC unInit = nullptr;  // bound, never called
};

ConfLibrary g_Conf;
CONF_DEVICE_RECORD g_RenderDevice;
CONF_DEVICE_RECORD g_CaptureDevice;
bool g_bPropertySeen = false;
HWND g_hNotifyWindow = nullptr;

enum class Channel
{
    None,
    Surround,  // {4, channel, 0}
    Level,     // {channel}
};

void CALLBACK OnDriverChange(DWORD, DWORD, DWORD c, DWORD d)
{
    if (d == kChangeFromService)
        return;
    if (c <= 2 && g_hNotifyWindow)
        PostMessageW(g_hNotifyWindow, WM_KALVOR_DRIVER_CHANGED, 0, 0);
}

bool UsesVistaLibrary()
{
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version))
        return true;
    return version.dwMajorVersion > 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion > 2);
}

// The exports every use of the library needs; the others are checked where they are called.
bool ConfLibraryBound()
{
    return g_Conf.createDeviceList && g_Conf.getDeviceCount && g_Conf.getDeviceById && g_Conf.registerCallback;
}

// Loads and binds the library once; later calls keep what the first bound.
bool BindConfLibrary()
{
    if (g_Conf.module)
        return ConfLibraryBound();
    g_Conf.module =
        LoadProgramLibrary(UsesVistaLibrary() ? L"SDK\\x64\\vista\\Zembrol.dll" : L"SDK\\x64\\xp\\Zembrol.dll");
    if (!g_Conf.module)
        return false;
    HMODULE m = g_Conf.module;
    BindExport(m, "ConfLibInit", g_Conf.init);
    BindExport(m, "GetDeviceById", g_Conf.getDeviceById);
    BindExport(m, "PropertyControl", g_Conf.propertyControl);
    BindExport(m, "RegisterCallbackFunction", g_Conf.registerCallback);
    BindExport(m, "GetDeviceCount", g_Conf.getDeviceCount);
    BindExport(m, "CreateDeviceList", g_Conf.createDeviceList);
    BindExport(m, "ConfLibUnInit", g_Conf.unInit);
    return ConfLibraryBound();
}

int ClampLevel(LPARAM level)
{
    if (level < 0)
        return 0;
    return level > kLevelMax ? kLevelMax : static_cast<int>(level);
}

}  // namespace

BOOL CPelkohidDlg::InitAudioConfig()
{
    Pause(kBindPauseMs);
    g_hNotifyWindow = m_hWnd;
    if (!BindConfLibrary())
        return TRUE;
    if (!g_Conf.initialised) {
        if (g_Conf.init && g_Conf.init() != 0)
            return TRUE;
        g_Conf.initialised = true;
    }
    g_Conf.createDeviceList();
    int count = 0;
    g_Conf.getDeviceCount(kRenderKind, &count);
    // Without an audio device the result code is no reason to be ready.
    if (count == 0)
        return TRUE;
    m_bAudioReady = TRUE;
    ChooseAudioDevices();
    if (!g_Conf.callbackRegistered) {
        g_Conf.registerCallback(OnDriverChange, 0);
        g_Conf.callbackRegistered = true;
    }
    return TRUE;
}

void CPelkohidDlg::ChooseAudioDevices()
{
    int count = 0;
    g_Conf.getDeviceCount(kRenderKind, &count);
    bool found = false;
    for (DWORD type : kRenderTypes) {
        for (int i = 0; i < count && !found; ++i) {
            CONF_DEVICE_RECORD record = {};
            g_Conf.getDeviceById(kRenderKind, i, &record);
            if (record.dwType == type && record.dwState == kActiveState) {
                g_RenderDevice = record;
                found = true;
            }
        }
        if (found)
            break;
    }
    count = 0;
    g_Conf.getDeviceCount(kCaptureKind, &count);
    for (int i = 0; i < count; ++i) {
        CONF_DEVICE_RECORD record = {};
        g_Conf.getDeviceById(kCaptureKind, i, &record);
        if (record.dwType == kCaptureType) {
            g_CaptureDevice = record;
            break;
        }
    }
}

void CPelkohidDlg::EnsureAudioReady()
{
    if (!m_bAudioReady)
        InitAudioConfig();
}

namespace {

// Fills m_pPropExtra with the channel form and answers the address to hand over, or null.
void* PrepareChannel(BYTE* extra, Channel form, int channel)
{
    memset(extra, 0, PROPERTY_BUFFER_BYTES);
    const int surround[3] = {kSurroundChannelTag, channel, 0};
    switch (form) {
    case Channel::Surround:
        memcpy(extra, surround, sizeof(surround));
        return extra;
    case Channel::Level:
        memcpy(extra, &channel, sizeof(channel));
        return extra;
    case Channel::None:
    default:
        return nullptr;
    }
}

}  // namespace

bool CPelkohidDlg::SetProperty(const CONF_DEVICE_RECORD& device, LPCWSTR name, const void* value, size_t bytes,
                               const void* channelData)
{
    if (!g_Conf.propertyControl)
        return false;
    memset(m_pPropValue, 0, PROPERTY_BUFFER_BYTES);
    memcpy(m_pPropValue, value, bytes);
    void* valuePointer = m_pPropValue;
    void* channelPointer = const_cast<void*>(channelData);
    return g_Conf.propertyControl(device, name, &valuePointer, channelPointer ? &channelPointer : nullptr, 1) == 0;
}

bool CPelkohidDlg::GetProperty(const CONF_DEVICE_RECORD& device, LPCWSTR name, const void* channelData)
{
    if (!g_Conf.propertyControl)
        return false;
    memset(m_pPropValue, 0, PROPERTY_BUFFER_BYTES);
    void* valuePointer = m_pPropValue;
    void* channelPointer = const_cast<void*>(channelData);
    const bool ok =
        g_Conf.propertyControl(device, name, &valuePointer, channelPointer ? &channelPointer : nullptr, 0) == 0;
    // The library may fill the whole buffer without a terminator.
    reinterpret_cast<WCHAR*>(m_pPropValue)[kValueChars - 1] = 0;
    return ok;
}

int CPelkohidDlg::PropertyWhole() const
{
    return static_cast<int>(wcstol(reinterpret_cast<const WCHAR*>(m_pPropValue), nullptr, 10));
}

int CPelkohidDlg::PropertyLevel() const
{
    // The text as a 32-bit float, scaled in double: 0.29 gives 28.
    const float scalar = static_cast<float>(wcstod(reinterpret_cast<const WCHAR*>(m_pPropValue), nullptr));
    return kLevelMax - static_cast<int>(static_cast<double>(scalar) * 100.0);
}

void CPelkohidDlg::PostToPage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HWND page = FindChildWindow(TITLE_LAUNCHER, TITLE_SETTINGS_PAGE))
        ::PostMessageW(page, message, wParam, lParam);
}

LRESULT CPelkohidDlg::OnEqEnable(WPARAM, LPARAM)
{
    EnsureAudioReady();
    const bool read = GetProperty(g_RenderDevice, L"Enable_EQ_GFX", nullptr);
    if (g_bPropertySeen && !read)
        return 0;
    g_bPropertySeen = true;
    if (PropertyWhole() != 0)
        return 0;
    const int on = 1;
    SetProperty(g_RenderDevice, L"Enable_EQ_GFX", &on, sizeof(on), nullptr);
    return 0;
}

LRESULT CPelkohidDlg::OnSetSurround(WPARAM wParam, LPARAM)
{
    EnsureAudioReady();
    const int value = static_cast<int>(wParam);
    SetProperty(g_RenderDevice, L"VirtualSurroundEffectControl", &value, sizeof(value),
                PrepareChannel(m_pPropExtra, Channel::Surround, kWholeControl));
    if (value != 0) {
        const int off = 0;
        const int on = 1;
        SetProperty(g_RenderDevice, L"VirtualSurroundEffectControl", &off, sizeof(off),
                    PrepareChannel(m_pPropExtra, Channel::Surround, 1));
        SetProperty(g_RenderDevice, L"VirtualSurroundEffectControl", &on, sizeof(on),
                    PrepareChannel(m_pPropExtra, Channel::Surround, 0));
    }
    return 0;
}

LRESULT CPelkohidDlg::OnSetNoiseCancel(WPARAM wParam, LPARAM)
{
    EnsureAudioReady();
    const int value = static_cast<int>(wParam);
    SetProperty(g_CaptureDevice, L"Enable_ENC_LFX", &value, sizeof(value), nullptr);
    return 0;
}

LRESULT CPelkohidDlg::OnSetEqBand(WPARAM wParam, LPARAM lParam)
{
    // Bands and steps from any sender: only the page's ranges reach the driver.
    if (wParam < 1 || wParam > 10 || lParam < 0 || lParam > 40)
        return 0;
    EnsureAudioReady();
    OnEqEnable(0, 0);
    WCHAR name[50];
    wcsncpy(name, kEqBandNames[wParam], 49);
    name[49] = 0;
    const int value = kFlatStep - static_cast<int>(lParam);
    SetProperty(g_RenderDevice, name, &value, sizeof(value), nullptr);
    return 0;
}

void CPelkohidDlg::UnmuteMicrophone()
{
    if (!GetProperty(g_CaptureDevice, L"MuteControl", nullptr))
        return;
    g_bPropertySeen = true;
    if (PropertyWhole() == 1) {
        const int off = 0;
        SetProperty(g_CaptureDevice, L"MuteControl", &off, sizeof(off), nullptr);
    }
}

LRESULT CPelkohidDlg::OnSetMicLevel(WPARAM, LPARAM lParam)
{
    EnsureAudioReady();
    UnmuteMicrophone();
    const float scalar = static_cast<float>(kLevelMax - ClampLevel(lParam)) / 100.0f;
    SetProperty(g_CaptureDevice, L"VolumeScalarControl", &scalar, sizeof(scalar),
                PrepareChannel(m_pPropExtra, Channel::Level, kWholeControl));
    return 0;
}

LRESULT CPelkohidDlg::OnSetMonitorLevel(WPARAM, LPARAM lParam)
{
    EnsureAudioReady();
    const float scalar = static_cast<float>(kLevelMax - ClampLevel(lParam)) / 100.0f;
    SetProperty(g_CaptureDevice, L"AAVolumeScalarControl", &scalar, sizeof(scalar),
                PrepareChannel(m_pPropExtra, Channel::Level, 1));
    SetProperty(g_CaptureDevice, L"AAVolumeScalarControl", &scalar, sizeof(scalar),
                PrepareChannel(m_pPropExtra, Channel::Level, 0));
    return 0;
}

LRESULT CPelkohidDlg::OnSetMonitorMute(WPARAM wParam, LPARAM)
{
    EnsureAudioReady();
    const int value = static_cast<int>(wParam);
    SetProperty(g_CaptureDevice, L"AAMuteControl", &value, sizeof(value), nullptr);
    return 0;
}

LRESULT CPelkohidDlg::OnQueryAudioState(WPARAM, LPARAM)
{
    EnsureAudioReady();
    Pause(kQueryPauseMs);
    ReadAudioState();
    return 0;
}

void CPelkohidDlg::ReadAudioState()
{
    if (GetProperty(g_RenderDevice, L"VirtualSurroundEffectControl",
                    PrepareChannel(m_pPropExtra, Channel::Surround, kWholeControl))) {
        TraceValue(L"OvraSurround SW:(i) %d\n", PropertyWhole());
        PostToPage(WM_KALVOR_AUDIO_STATE, AUDIO_ITEM_SURROUND, PropertyWhole());
    }
    if (GetProperty(g_CaptureDevice, L"Enable_ENC_LFX", nullptr)) {
        TraceValue(L"Noise Cancellation SW:(i) %d\n", PropertyWhole());
        PostToPage(WM_KALVOR_AUDIO_STATE, AUDIO_ITEM_NOISE_CANCEL, PropertyWhole());
    }
    if (GetProperty(g_CaptureDevice, L"VolumeScalarControl",
                    PrepareChannel(m_pPropExtra, Channel::Level, kWholeControl))) {
        TraceValue(L"MIC-IN:(i) %d\n", PropertyLevel());
        PostToPage(WM_KALVOR_AUDIO_STATE, AUDIO_ITEM_MIC_LEVEL, PropertyLevel());
    }
    if (GetProperty(g_CaptureDevice, L"AAVolumeScalarControl", PrepareChannel(m_pPropExtra, Channel::Level, 0))) {
        TraceValue(L"Monitor:(i) %d\n", PropertyLevel());
        PostToPage(WM_KALVOR_AUDIO_STATE, AUDIO_ITEM_MONITOR_LEVEL, PropertyLevel());
    }
    if (GetProperty(g_CaptureDevice, L"AAMuteControl", nullptr)) {
        TraceValue(L"Monitor Mute SW:(i) %d\n", PropertyWhole());
        PostToPage(WM_KALVOR_AUDIO_STATE, AUDIO_ITEM_MONITOR_MUTE, PropertyWhole());
    }
}

void CPelkohidDlg::ReadEqState()
{
    for (int i = 0; i < 10; ++i) {
        if (!GetProperty(g_RenderDevice, kEqBandNames[i + 1], nullptr))
            continue;
        const int value = static_cast<int>(wcstod(reinterpret_cast<const WCHAR*>(m_pPropValue), nullptr));
        WCHAR text[64];
        swprintf(text, 64, L"EqSlider%d:(i) %d\n", i, value);
        OutputDebugStringW(text);
        PostToPage(WM_KALVOR_EQ_STATE, i + 1, kFlatStep - value);
    }
}

LRESULT CPelkohidDlg::OnSetVolume(WPARAM wParam, LPARAM)
{
    // wParam is the level + 1; 0 would wrap, so the level is clamped to 0..100.
    const int level = ClampLevel(static_cast<LPARAM>(wParam) - 1);
    const float scalar = static_cast<float>(level) / 100.0f;
    SetProperty(g_RenderDevice, L"VolumeScalarControl", &scalar, sizeof(scalar),
                PrepareChannel(m_pPropExtra, Channel::Level, kWholeControl));
    const BYTE low = static_cast<BYTE>(level);
    SetProperty(g_RenderDevice, L"Enable_EQ_GFX", &low, sizeof(low), nullptr);
    SendStaticLighting(static_cast<BYTE>((static_cast<int>(wParam) * 30) % 256), 0, 0, kVolumeLightingPauseMs);
    return 0;
}
