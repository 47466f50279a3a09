// Vortig.dll stand-in: the keyboard hook library. While installed and enabled, every key event of a
// low-level keyboard hook, and every "key" command, is posted to the window as WM_USER_HOOK_KEY.
#include "outside/StandIn.h"
#include "outside/control/StandInLibrary.h"
#include "outside/control/StandInText.h"

using namespace standin;

namespace {

struct Library : StandInLibrary
{
    Library() : StandInLibrary("vortig") {}

    HWND window = NULL;
    bool enabled = false;
    HHOOK hook = NULL;
};

Library& Lib()
{
    return TheLibrary<Library>();
}

using CLock = CLibraryLock<Library>;

// Called with the lock held. flags: 0x80 marks a release.
void PostKey(DWORD virtualKey, DWORD flags)
{
    Library& lib = Lib();
    BOOL posted =
        lib.window && lib.enabled && PostMessageW(lib.window, kHookKeyMessage, virtualKey, static_cast<LPARAM>(flags));
    lib.channel.Log("key vk=" + Hex(virtualKey) + " flags=" + Hex(flags) + " posted=" + (posted ? "1" : "0"));
}

LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        CLock lock;
        PostKey(key->vkCode, key->flags);
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

bool RunCommand(const std::string& line)
{
    std::vector<std::string> words = SplitWords(line);
    DWORD virtualKey = 0, flags = 0;
    if (words.size() != 3 || words[0] != "key" || !ParseHex(words[1], &virtualKey) || !ParseHex(words[2], &flags))
        return false;
    PostKey(virtualKey, flags);
    return true;
}

void Tick()
{
    CLock lock;
    Lib().channel.TakeCommands(RunCommand);
}

HINSTANCE ThisModule()
{
    HMODULE module = NULL;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&KeyboardProc), &module);
    return module;
}

}  // namespace

extern "C" {

// The hook runs on the calling thread, which must pump messages.
int __cdecl installhook(HWND window)
{
    CLock lock;
    Library& lib = Lib();
    lib.window = window;
    if (!lib.hook)
        lib.hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardProc, ThisModule(), 0);
    lib.channel.Log("install hwnd=" + HandleHex(window));
    lib.channel.StartPolling(Tick);
    return lib.hook != NULL;
}

void __cdecl enablehook(int enable)
{
    CLock lock;
    Lib().enabled = enable != 0;
    Lib().channel.Log(std::string("enable ") + (enable ? "1" : "0"));
}

void __cdecl removehook(void)
{
    CLock lock;
    Library& lib = Lib();
    if (lib.hook)
        UnhookWindowsHookEx(lib.hook);
    lib.hook = NULL;
    lib.window = NULL;
    lib.enabled = false;
    lib.channel.Log("remove");
}

}  // extern "C"
