// The window's report senders: profile selection, the profile block, macros and lighting, sent
// through the HID library with the headset's pacing. The bytes come from VendorReports and
// LightingReports.
#include "pelkohid_win8/LightingReports.h"
#include "pelkohid_win8/Pause.h"
#include "pelkohid_win8/PelkohidDlg.h"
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

}  // namespace

BYTE* DeviceBlockReport()
{
    return g_DeviceBlock + 1;
}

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

int CPelkohidDlg::SendSelect(int profile, DWORD pauseMs)
{
    if (!m_hMonitor && !OpenDevice())
        return 1;
    if (m_Devices.empty())
        return 0;
    SendCommand(ProfileCommandReport(HID_CMD_SELECT_PROFILE, profile).data(), COMMAND_REPORT_BYTES);
    Pause(pauseMs);
    return 1;
}

int CPelkohidDlg::SelectCurrentProfile()
{
    return SendSelect(m_Live.Profile, kSelectCurrentPauseMs);
}

int CPelkohidDlg::SelectProfile(int profile)
{
    return SendSelect(profile, kSelectPauseMs);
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
    for (int b = 0; b < KEY_BUTTON_COUNT; ++b) {
        const _KeyAssignInfo& key = m_Live.profile.KeyAssign[b];
        if (key.type != KEY_TYPE_MACRO)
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

namespace {

constexpr DWORD kQueryPauseMs = 10;
constexpr DWORD kProfileInfoWritePauseMs = 50;
constexpr DWORD kProfileInfoReadPauseMs = 100;
constexpr DWORD kDeviceStatePauseMs = 1100;
constexpr DWORD kVersionSettleMs = 3000;
constexpr DWORD kVersionWritePauseMs = 100;
constexpr DWORD kVersionReplyMs = 1000;
constexpr int kProfileInfoStages = 4;

// The firmware query's reply arrives on the HID library's thread: while a query waits, the version
// reply is copied into its window's reply buffer and its event is set, under this lock.
struct VersionQuery
{
    VersionQuery() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    BYTE* reply = nullptr;
    size_t replyBytes = 0;
    HANDLE event = nullptr;
};

VersionQuery& PendingVersionQuery()
{
    static VersionQuery query;
    return query;
}

}  // namespace

void HandOverVersionReply(const BYTE* buffer, DWORD length)
{
    VersionQuery& query = PendingVersionQuery();
    EnterCriticalSection(&query.lock);
    if (query.reply && length >= 2 && buffer[0] == HID_REPORT_ID && buffer[1] == HID_CMD_GET_VERSION) {
        memcpy(query.reply, buffer, length < query.replyBytes ? length : query.replyBytes);
        SetEvent(query.event);
    }
    LeaveCriticalSection(&query.lock);
}

bool CPelkohidDlg::Query(const QueryReport& command, const QueryReport& request, QueryReport& reply, DWORD writePauseMs,
                         DWORD readPauseMs)
{
    bool read = false;
    if (const DWORD id = FindCommandInterface())
        TramblexWriteReport(id, command.data(), QUERY_REPORT_BYTES, 0);
    Pause(writePauseMs);
    reply = request;
    if (const DWORD id = FindCommandInterface())
        read = TramblexReadReport(id, reply.data(), QUERY_REPORT_BYTES, 0) != FALSE;
    Pause(readPauseMs);
    return read;
}

int CPelkohidDlg::ReadLedSettings(int profile)
{
    const BYTE commands[] = {HID_CMD_GET_LED_COLOR, HID_CMD_GET_LED_STATE, HID_CMD_GET_FLASH_STATE};
    for (BYTE command : commands) {
        QueryReport write = QueryCommandReport(command, profile);
        // The first read repeats the profile byte; the other two send the report id alone.
        QueryReport request = {HID_REPORT_ID};
        if (command == HID_CMD_GET_LED_COLOR)
            request[1] = static_cast<BYTE>(profile + 1);
        QueryReport reply = {};
        if (!Query(write, request, reply, kQueryPauseMs, kQueryPauseMs))
            continue;
        if (command == HID_CMD_GET_LED_COLOR)
            m_Edit.profile.LedColor = LedColorFromReply(reply.data());
        else if (command == HID_CMD_GET_LED_STATE)
            m_Edit.profile.LedState1 = reply[3];
        else
            m_Edit.profile.FlashState1 = reply[3];
    }
    return 1;
}

int CPelkohidDlg::ReadProfileInfo(int number)
{
    QueryReport reply = {};
    QueryReport write = {HID_REPORT_ID, HID_CMD_GET_PROFILE_INFO, static_cast<BYTE>(number + 1)};
    if (Query(write, QueryReport{HID_REPORT_ID}, reply, kProfileInfoWritePauseMs, kProfileInfoReadPauseMs)) {
        for (int i = 0; i < kProfileInfoStages; ++i)
            m_Live.profile.DPIStageValue[i].enabled = reply[2 + i];
    }
    return 1;
}

int CPelkohidDlg::ReadPollingRate()
{
    QueryReport reply = {};
    QueryReport write = {HID_REPORT_ID, HID_CMD_READ_PROFILE};
    if (Query(write, QueryReport{HID_REPORT_ID}, reply, kQueryPauseMs, kQueryPauseMs)) {
        const int setting = PollingRateFromCode(reply[1]);
        if (setting != -1)
            m_Edit.PollingRate = setting;
    }
    return 1;
}

int CPelkohidDlg::ReadDeviceState()
{
    ReadPollingRate();
    SelectProfile(0);
    Pause(kDeviceStatePauseMs);
    ReadLedSettings(0);
    return 0;
}

int CPelkohidDlg::QueryFirmwareVersion(int* version)
{
    Pause(kVersionSettleMs);
    VersionQuery& query = PendingVersionQuery();
    EnterCriticalSection(&query.lock);
    ResetEvent(m_hReplyEvent);
    memset(m_Reply, 0, sizeof(m_Reply));
    query.reply = m_Reply;
    query.replyBytes = sizeof(m_Reply);
    query.event = m_hReplyEvent;
    LeaveCriticalSection(&query.lock);

    bool written = false;
    const QueryReport write = {HID_REPORT_ID, HID_CMD_GET_VERSION};
    if (const DWORD id = FindCommandInterface())
        written = TramblexWriteReport(id, write.data(), QUERY_REPORT_BYTES, 0) != FALSE;
    Pause(kVersionWritePauseMs);
    const bool answered = written && WaitForSingleObject(m_hReplyEvent, kVersionReplyMs) == WAIT_OBJECT_0;

    EnterCriticalSection(&query.lock);
    query.reply = nullptr;
    query.event = nullptr;
    LeaveCriticalSection(&query.lock);
    if (answered && version)
        *version = FirmwareFromReply(m_Reply);
    return 1;
}

int CPelkohidDlg::BuildLightingFlag()
{
    FillLightingFlag(m_Live.profile, DeviceBlockReport());
    return 1;
}
