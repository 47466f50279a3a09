// Fuzz target under Wine: the input is a skin file's bytes (any text, with or without a byte-order mark). The
// launcher loads it as its button descriptions and strings, looks up every section and key it holds and the
// warning window's own, and makes each a painted picture button on a shown parent window.
#include "classlib/Markup.h"
#include "hubvane/BitmapBtn.h"
#include "hubvane/SkinXml.h"

#include "fuzz/wine/ScratchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Left alive to the end of the process: the windows belong to the worker thread, and the process ends on another.
CWnd* g_parent = nullptr;
CBitmap* g_pictures = nullptr;  // normal, over, down, disabled
std::wstring g_file;

// Pairs beyond these come from the file itself.
const std::pair<LPCWSTR, LPCWSTR> kKnownKeys[] = {
    {L"WARN_DLG", L"BUTTON_OK"},  {L"WARN_DLG", L"BUTTON_CANCEL"},
    {L"WARN_DLG", L"TEXT_TITLE"}, {L"BASE", L"BK_MASK"},
    {L"DEBUG", L"DEBUG"},         {L"GLOBAL", L"SIZE"},
};
// Enough for every key of the launcher's skin files, few enough to stay far within the time-out.
constexpr size_t kMaxButtons = 24;

void DrainMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void MakeButton(CMarkup& document, LPCWSTR section, LPCWSTR key, size_t n)
{
    IsDebugSwitchOn(GetXmlValue(document, section, key));
    BUTTON_PIC_INFO pictures;
    pictures.pNormal = &g_pictures[0];
    pictures.pOver = &g_pictures[1];
    pictures.pDown = &g_pictures[2];
    pictures.pDisabled = (n & 1) ? &g_pictures[3] : nullptr;
    pictures.bOwnPicture = (n & 2) ? TRUE : FALSE;
    pictures.pXml = &document;
    pictures.dx = static_cast<int>(n % 5);
    CBitmapBtn button;
    CreateSkinButton(button, section, key, &pictures, g_parent, TRUE, static_cast<int>(n % 3), 2, (n & 4) ? 14 : -1);
    if (button.m_hWnd) {
        button.UpdateWindow();
        button.DestroyWindow();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Static, so the folder goes when the driver returns from main.
    static CScratchFolder scratch(L"skin_files");
    if (scratch.Path().empty())
        std::abort();
    g_file = scratch.Path() + L"FrameButtons.xml";
    g_parent = new CWnd;
    if (!g_parent->CreateEx(0, AfxRegisterWndClass(0), L"skin parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                            480, 320, nullptr, nullptr))
        std::abort();
    g_pictures = new CBitmap[4];
    for (int i = 0; i < 4; ++i) {
        std::vector<uint32_t> bits(480 * 320, 0x00102030u * static_cast<uint32_t>(i + 1));
        if (!g_pictures[i].CreateBitmap(480, 320, 1, 32, bits.data()))
            std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteWholeFile(g_file, data, size))
        std::abort();
    CMarkup document;
    LoadXmlFile(document, g_file.c_str());
    LoadXmlFile(g_xmlStrings, g_file.c_str());

    std::vector<std::pair<CString, CString>> keys;
    for (const auto& known : kKnownKeys)
        keys.push_back({known.first, known.second});
    document.ResetPos();
    while (keys.size() < kMaxButtons && document.FindElem()) {
        const CString section = document.GetTagName();
        document.IntoElem();
        while (keys.size() < kMaxButtons && document.FindElem())
            keys.push_back({section, document.GetTagName()});
        document.OutOfElem();
    }
    for (size_t n = 0; n < keys.size(); ++n)
        MakeButton(document, keys[n].first, keys[n].second, n);
    DrainMessages();
    return 0;
}
