// A stand-in's side of the control channel.
#include "outside/control/StandInChannel.h"

#include "outside/StandIn.h"
#include "outside/control/StandInText.h"

#include <algorithm>
#include <memory>

namespace standin {

namespace {

std::string ReadWholeFile(const std::wstring& path, bool* ok)
{
    *ok = false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, NULL) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    *ok = true;
    return text;
}

DWORD WINAPI PollThread(LPVOID parameter)
{
    std::unique_ptr<std::function<void()>> tick(static_cast<std::function<void()>*>(parameter));
    for (;;) {
        (*tick)();
        Sleep(kPollMs);
    }
}

}  // namespace

CStandInChannel::CStandInChannel(const char* component) : m_component(component)
{
    InitializeCriticalSection(&m_logLock);
    WCHAR folder[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableW(kFolderVariable, folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        m_folder = folder;
        if (m_folder.back() != L'\\' && m_folder.back() != L'/')
            m_folder += L'\\';
    }
}

CStandInChannel::~CStandInChannel()
{
    DeleteCriticalSection(&m_logLock);
}

std::wstring CStandInChannel::PathOf(const std::wstring& name) const
{
    return m_folder + name;
}

void CStandInChannel::Log(const std::string& line)
{
    if (!HasFolder())
        return;
    std::string text = line + "\n";
    EnterCriticalSection(&m_logLock);
    HANDLE file = CreateFileW(PathOf(Wide(m_component) + L".log").c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, NULL);
        CloseHandle(file);
    }
    LeaveCriticalSection(&m_logLock);
}

bool CStandInChannel::TakeCommands(const std::function<bool(const std::string&)>& run)
{
    if (!HasFolder())
        return false;
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(PathOf(Wide(m_component) + L"-*.cmd").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());

    bool anyAccepted = false;
    for (const std::wstring& name : names) {
        if (m_taken.count(name))
            continue;
        bool ok = false;
        std::string text = ReadWholeFile(PathOf(name), &ok);
        // A file that cannot be read now is taken at a later pass. It is deleted only after its lines
        // ran, so a writer that sees it gone sees their effects; one that cannot be deleted is remembered.
        if (!ok)
            continue;
        for (const std::string& line : SplitLines(text)) {
            if (SplitWords(line).empty() || line[0] == '#')
                continue;
            bool accepted = run(line);
            anyAccepted = anyAccepted || accepted;
            Log((accepted ? "command " : "error ") + line);
        }
        if (!DeleteFileW(PathOf(name).c_str()))
            m_taken.insert(name);
    }
    return anyAccepted;
}

std::vector<std::string> CStandInChannel::LoadState() const
{
    if (!HasFolder())
        return std::vector<std::string>();
    bool ok = false;
    return SplitLines(ReadWholeFile(PathOf(Wide(m_component) + L".state"), &ok));
}

void CStandInChannel::SaveState(const std::vector<std::string>& lines) const
{
    if (!HasFolder())
        return;
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    std::wstring part = PathOf(L"~" + Wide(m_component) + L".state.part");
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, NULL);
    CloseHandle(file);
    if (ok)
        MoveFileExW(part.c_str(), PathOf(Wide(m_component) + L".state").c_str(), MOVEFILE_REPLACE_EXISTING);
}

void CStandInChannel::StartPolling(std::function<void()> tick)
{
    if (m_polling || !HasFolder())
        return;
    m_polling = true;
    HMODULE self = NULL;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&PollThread), &self);
    auto* parameter = new std::function<void()>(std::move(tick));
    HANDLE thread = CreateThread(NULL, 0, PollThread, parameter, 0, NULL);
    if (thread)
        CloseHandle(thread);
    else
        delete parameter;
}

}  // namespace standin
