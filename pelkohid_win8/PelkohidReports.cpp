// The window's report senders: profile selection, the profile block, macros and lighting, sent
// through the HID library with the headset's pacing. The bytes come from VendorReports and
// LightingReports.
#include "pelkohid_win8/PelkohidDlg.h"

#include "pelkohid_win8/LightingReports.h"
#include "pelkohid_win8/Pause.h"
#include "pelkohid_win8/Tramblex.h"
#include "pelkohid_win8/VendorReports.h"
#include "public/ProgramMessages.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr DWORD kSelectCurrentPauseMs = 100;
constexpr DWORD kSelectPauseMs = 50;
constexpr DWORD kReadBlockPauseMs = 200;
constexpr DWORD kButtonTablePauseMs = 50;
constexpr DWORD kWriteBlockPauseMs = 100;
constexpr DWORD kMacroPauseMs = 100;

// The profile block as read, changed and written back; the report starts at its second byte.
BYTE g_DeviceBlock[1024];

BYTE* DeviceBlockReport()
{
    return g_DeviceBlock + 1;
}

}  // namespace

bool CPelkohidDlg::DeviceReady()
{
    if (!m_hMonitor && !OpenDevice())
        return false;
    return !m_Devices.empty();
}

void CPelkohidDlg::SendCommand(const BYTE* report, DWORD length)
{
    if (const DWORD id = FindCommandInterface())
        TramblexWriteReport(id, report, length, 0);
}

void CPelkohidDlg::SendLighting(const LightingSequence& sequence)
{
    const DWORD id = FindLightingInterface();
    if (!id)
        return;
    for (const LightingStep& step : sequence) {
        TramblexWriteLedReport(id, step.report.data(), LIGHTING_REPORT_BYTES, 0);
        Pause(step.pauseMs);
    }
}

void CPelkohidDlg::SendStaticLighting(BYTE red, BYTE green, BYTE blue, DWORD pauseMs)
{
    if (DeviceReady())
        SendLighting(StaticLighting({red, green, blue}, pauseMs));
}

int CPelkohidDlg::SelectCurrentProfile()
{
    if (!m_hMonitor && !OpenDevice())
        return 1;
    if (m_Devices.empty())
        return 0;
    SendCommand(ProfileCommandReport(HID_CMD_SELECT_PROFILE, m_Live.Profile).data(), COMMAND_REPORT_BYTES);
    Pause(kSelectCurrentPauseMs);
    return 1;
}

int CPelkohidDlg::SelectProfile(int profile)
{
    if (!m_hMonitor && !OpenDevice())
        return 1;
    if (m_Devices.empty())
        return 0;
    SendCommand(ProfileCommandReport(HID_CMD_SELECT_PROFILE, profile).data(), COMMAND_REPORT_BYTES);
    Pause(kSelectPauseMs);
    return 1;
}

int CPelkohidDlg::WriteProfile()
{
    if (!DeviceReady())
        return 0;
    const int profile = m_Live.Profile;
    BYTE* block = DeviceBlockReport();
    memset(g_DeviceBlock, 0, sizeof(g_DeviceBlock));
    const CommandReport request = ProfileCommandReport(HID_CMD_READ_PROFILE, profile);
    memcpy(block, request.data(), request.size());
    bool read = false;
    if (const DWORD id = FindCommandInterface())
        read = TramblexReadReport(id, block, COMMAND_REPORT_BYTES, 0) != FALSE;
    Pause(kReadBlockPauseMs);
    ApplyProfileLighting();
    BuildButtonTable();
    BuildPollingRate();
    // The bytes the service does not own go back as the device gave them: without a block read, a
    // write would put zeros over them.
    if (read) {
        const CommandReport header = ProfileCommandReport(HID_CMD_WRITE_PROFILE, profile);
        memcpy(block, header.data(), 3);
        SendCommand(block, COMMAND_REPORT_BYTES);
    }
    Pause(kWriteBlockPauseMs);
    return read ? 1 : 0;
}

int CPelkohidDlg::BuildButtonTable()
{
    if (!DeviceReady())
        return 0;
    BYTE* block = DeviceBlockReport();
    if (FillButtonTable(m_Live.profile, block)) {
        for (int i = 0; i < KEY_COMBINATION_ENTRIES; ++i) {
            const BYTE* entry = block + PROFILE_BLOCK_KEY_COMBINATIONS + i * 4;
            WCHAR text[32];
            swprintf(text, 32, L"%02x %02x %02x %02x\n", entry[0], entry[1], entry[2], entry[3]);
            OutputDebugStringW(text);
        }
    }
    Pause(kButtonTablePauseMs);
    return 1;
}

int CPelkohidDlg::BuildPollingRate()
{
    if (!DeviceReady())
        return 0;
    DeviceBlockReport()[PROFILE_BLOCK_POLLING_RATE] = PollingRateCode(m_Live.PollingRate);
    return 1;
}

void CPelkohidDlg::WriteMacros(int profile)
{
    for (int b = 0; b < SERVICE_BUTTON_COUNT; ++b) {
        const _KeyAssignInfo& key = m_Live.profile.KeyAssign[b];
        if (key.type != ASSIGN_MACRO)
            continue;
        SendCommand(MacroReport(profile, b, key).data(), COMMAND_REPORT_BYTES);
        Pause(kMacroPauseMs);
    }
}

int CPelkohidDlg::SetLighting(int mode, DWORD colour)
{
    if (!DeviceReady())
        return 0;
    SendLighting(PreviewLighting(mode, colour));
    PostToPage(WM_KALVOR_APPLY_PROFILE, 0, 0);
    return 1;
}

int CPelkohidDlg::ApplyProfileLighting()
{
    if (!DeviceReady())
        return 0;
    SendLighting(ProfileLighting(m_Live.profile));
    return 1;
}
