// The program messages other processes post to ours, as a sequence of records fed to their readers on the state
// a receiving window keeps between messages: the page's audio reports and slider moves on its profile, the OSD
// trigger on the pictures it really has, and the single-key dialog's hook events. A broken invariant traps.
//
// A record (public/fuzz/MessageRecord.h) chooses its reader from the table below, modulo its size.
#include "osd/OsdLayout.h"
#include "public/ProgramMessages.h"
#include "public/fuzz/MessageRecord.h"
#include "setting/dialogs/KeyCapture.h"
#include "setting/page/AudioView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

enum Reader
{
    PAGE_AUDIO_STATE,   // WM_KALVOR_AUDIO_STATE to the page
    PAGE_EQ_STATE,      // WM_KALVOR_EQ_STATE to the page
    PAGE_SLIDER_MOVED,  // WM_USER_SLIDER_MOVED to the page
    PAGE_PRESS,         // a press (wParam odd) or release on the page: the dragging flag
    PAGE_SEND_PROFILE,  // the page brings the headset to its profile; wParam odd: the fallback curve
    OSD_SHOW,           // WM_KALVOR_OSD_SHOW to the trigger window
    OSD_SHOW_VALUE,     // WM_KALVOR_OSD_SHOW_VALUE to the trigger window
    KEY_HOOK,           // WM_USER_HOOK_KEY to the single-key dialog
    KEY_OPEN,           // the dialog opens on a stored assignment: wParam's bytes other key, key count, events
    KEY_CONFIRM,        // OK in the dialog
    READER_COUNT
};

#define CHECK(condition) \
    do { \
        if (!(condition)) \
            __builtin_trap(); \
    } while (0)

struct PictureSize
{
    int width, height;
};

// The size in a PNG file's header chunk; aborts when the file is missing or is no PNG.
PictureSize PngSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    uint8_t header[24] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof(header)) || std::memcmp(header + 12, "IHDR", 4) != 0) {
        std::fprintf(stderr, "program_messages: no PNG header in %s\n", path.c_str());
        std::abort();
    }
    auto big32 = [&](int at) {
        return static_cast<int>((header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]);
    };
    return {big32(16), big32(20)};
}

// The sizes of the OSD's pictures by resource number, from its picture list and files.
const std::map<UINT, PictureSize>& OsdPictureSizes()
{
    static const std::map<UINT, PictureSize> sizes = [] {
        const std::string folder = KALVOR_OSD_ART;
        std::map<UINT, PictureSize> read;
        std::ifstream list(folder + "/pictures.txt");
        std::string line;
        while (std::getline(list, line)) {
            std::istringstream fields(line);
            std::string file;
            UINT resource = 0;
            if (line.empty() || line[0] == '#' || !(fields >> file >> resource))
                continue;
            read[resource] = PngSize(folder + "/" + file);
        }
        return read;
    }();
    return sizes;
}

PictureSize SizeOf(UINT resource)
{
    const auto& sizes = OsdPictureSizes();
    const auto found = sizes.find(resource);
    if (found == sizes.end()) {
        std::fprintf(stderr, "program_messages: no picture %u in the OSD's list\n", resource);
        std::abort();
    }
    return found->second;
}

bool Inside(const OsdRect& r, const PictureSize& size)
{
    return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x + r.width <= size.width
        && r.y + r.height <= size.height;
}

struct Page
{
    _ProfileInfo profile = {};
    bool echo = false;
    bool dragging = false;

    Page()
    {
        profile.OvraSurrendSW = 1;
        profile.MonitorSW = 1;
        profile.MicInValue = 60;
        profile.MonitorValue = 30;
        profile.EqMode = 5;
        for (int band = 0; band < EQ_BAND_COUNT; ++band)
            profile.EqSlider[band] = 20;
    }
};

bool IsLevel(LONG_PTR value)
{
    return value >= 0 && value <= LEVEL_MAX;
}

bool IsStep(LONG_PTR value)
{
    return value >= 0 && value <= EQ_STEP_MAX;
}

bool IsBand(WPARAM band)
{
    return band >= 1 && band <= EQ_BAND_COUNT;
}

void CheckProfileSend(const Page& page, bool fallbackCurve)
{
    const ProfileSend send = ProfileSendFor(page.profile, fallbackCurve);
    CHECK(IsLevel(send.micLevel) && IsLevel(send.monitorLevel));
    CHECK(send.posts[2].lParam == send.micLevel && send.posts[3].lParam == send.monitorLevel);
    for (int band = 0; band < EQ_BAND_COUNT; ++band) {
        const AudioPost& post = send.posts[4 + band];
        CHECK(post.message == WM_KALVOR_SET_EQ_BAND && post.wParam == static_cast<WPARAM>(band + 1));
        CHECK(IsStep(post.lParam) && post.lParam == send.bands[band]);
    }
}

void ReadAudioState(Page& page, WPARAM item, LPARAM value)
{
    const AudioStateChange change = ApplyAudioState(page.profile, item, value);
    const _ProfileInfo& p = page.profile;
    CHECK(change.item == (item >= AUDIO_ITEM_SURROUND && item <= AUDIO_ITEM_MONITOR_MUTE ? static_cast<int>(item) : 0));
    CHECK(p.OvraSurrendSW == 0 || p.OvraSurrendSW == 1);
    CHECK(p.NoiseConcellationSW == 0 || p.NoiseConcellationSW == 1);
    CHECK(p.MonitorSW == 0 || p.MonitorSW == 1);
    CHECK(IsLevel(p.MicInValue) && IsLevel(p.MonitorValue));
    if (change.item == AUDIO_ITEM_MIC_LEVEL || change.item == AUDIO_ITEM_MONITOR_LEVEL)
        CHECK(IsLevel(change.shown));
}

void ReadEqState(Page& page, WPARAM band, LPARAM step)
{
    const bool echo = page.echo;
    const _ProfileInfo before = page.profile;
    const int shown = ApplyEqState(page.profile, page.echo, page.dragging, band, step);
    CHECK(!page.echo);
    if (echo || page.dragging || !IsBand(band)) {
        CHECK(shown == 0 && std::memcmp(&before, &page.profile, sizeof(before)) == 0);
        return;
    }
    CHECK(shown == 0 || static_cast<WPARAM>(shown) == band);
    CHECK(IsStep(page.profile.EqSlider[band - 1]));
}

void ReadSliderMove(Page& page, WPARAM position, LPARAM controlId)
{
    const SliderChange change = ApplySliderMove(page.profile, position, controlId);
    if (!change.handled)
        return;
    if (change.band) {
        page.echo = true;
        const int band = static_cast<int>(controlId - SLIDER_EQ_FIRST) + 1;
        CHECK(page.profile.EqMode == EQ_MODE_MANUAL);
        CHECK(change.post.message == WM_KALVOR_SET_EQ_BAND && change.post.wParam == static_cast<WPARAM>(band));
        CHECK(IsStep(change.post.lParam) && page.profile.EqSlider[band - 1] == change.post.lParam);
    } else {
        CHECK(IsLevel(change.post.lParam));
        CHECK(IsLevel(page.profile.MicInValue) && IsLevel(page.profile.MonitorValue));
    }
}

// The OSD trigger: the picture for the type, its overlays clipped to the picture and to their sprites as the
// canvas clips them, and the popup's corner on screens from the input (the value's upper 32 bits, as the trigger
// keeps only the lower ones).
void ReadOsdTrigger(WPARAM type, UINT value, uint64_t screen)
{
    const OsdPictureRow* row = FindOsdPicture(type);
    if (!row)
        return;
    CHECK(row->type == type);
    const PictureSize picture = SizeOf(row->picture);
    for (const OsdOverlay& overlay : OsdOverlaysFor(row->drawing, value)) {
        CHECK(overlay.sprite < kOsdSpriteCount);
        const bool dialSprite = overlay.sprite >= static_cast<size_t>(kOsdFirstDialSprite);
        CHECK(row->drawing != OsdDrawing::Plain && dialSprite == (row->drawing == OsdDrawing::Dial));
        const PictureSize sprite = SizeOf(kOsdSpritePictures[overlay.sprite]);
        const OsdRect r =
            ClipToPicture(ClipToPicture(overlay.rect, picture.width, picture.height), sprite.width, sprite.height);
        CHECK(Inside(r, picture) && Inside(r, sprite));
    }
    // Screen sizes as the system reports them, 16 bits each.
    const int screenWidth = static_cast<int>(screen & 0xFFFF), screenHeight = static_cast<int>((screen >> 16) & 0xFFFF);
    const POINT corner = OsdPopupPosition(screenWidth, screenHeight, picture.width, picture.height);
    CHECK(corner.x + picture.width <= screenWidth && corner.y + picture.height <= screenHeight);
}

// The single-key dialog's capture; open tells whether a dialog is on show. A stored assignment holds 0 to 5 keys.
struct KeyDialog
{
    CKeyCapture capture;
    bool open = false;
};

void CheckConfirmedEvents(const CKeyCapture& capture)
{
    int shown = 0;
    while (shown < CKeyCapture::SLOT_COUNT && capture.m_KeyData[shown * 3] == 0x80)
        ++shown;
    CHECK(shown > 0);
    // Downs in slot order, then the ups in reverse, then nothing.
    for (int i = 0; i < 2 * shown; ++i) {
        const BYTE* event = capture.m_KeyData + i * 3;
        const BYTE* pair = capture.m_KeyData + (2 * shown - 1 - i) * 3;
        CHECK(event[0] == (i < shown ? 0x80 : 0x00) && event[1] == 5 && event[2] == pair[2]);
    }
    for (int at = 6 * shown; at < KEY_EVENT_BYTES; ++at)
        CHECK(capture.m_KeyData[at] == 0);
}

void ReadKeyRecord(KeyDialog& dialog, Reader reader, WPARAM wParam, LPARAM lParam)
{
    CKeyCapture& capture = dialog.capture;
    if (reader == KEY_OPEN) {
        capture = CKeyCapture();
        capture.m_byOtherKey = static_cast<BYTE>(wParam);
        capture.m_nKeyCount = static_cast<BYTE>(wParam >> 8) % (CKeyCapture::SLOT_COUNT + 1);
        for (int i = 0; i < 6; ++i)
            capture.m_KeyData[i] = static_cast<BYTE>(wParam >> (16 + 8 * i));
        for (int i = 0; i < 8; ++i)
            capture.m_KeyData[6 + i] = static_cast<BYTE>(static_cast<uint64_t>(lParam) >> (8 * i));
        capture.Start();
        dialog.open = true;
        return;
    }
    if (!dialog.open)
        return;
    if (reader == KEY_HOOK) {
        const BOOL changed = capture.OnHookKey(static_cast<int>(wParam), static_cast<int>(lParam));
        CHECK(capture.m_nKeyCount >= 0 && capture.m_nKeyCount <= CKeyCapture::SLOT_COUNT);
        if (changed)
            CHECK(capture.m_nKeyCount >= 1);
        return;
    }
    if (capture.Confirm())
        CheckConfirmedEvents(capture);
    dialog.open = false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OsdPictureSizes();
    for (size_t i = 0; i < kOsdPictureCount; ++i)
        SizeOf(kOsdPictures[i].picture);
    for (UINT sprite : kOsdSpritePictures)
        SizeOf(sprite);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    Page page;
    KeyDialog dialog;
    for (size_t at = 0; at + kMessageRecordSize <= size; at += kMessageRecordSize) {
        const MessageRecord record = ReadMessageRecord(bytes + at);
        const Reader reader = static_cast<Reader>(record.kind % READER_COUNT);
        const WPARAM wParam = record.wParam;
        const LPARAM lParam = record.lParam;
        const uint64_t l = static_cast<uint64_t>(lParam);
        switch (reader) {
        case PAGE_AUDIO_STATE:
            ReadAudioState(page, wParam, lParam);
            break;
        case PAGE_EQ_STATE:
            ReadEqState(page, wParam, lParam);
            break;
        case PAGE_SLIDER_MOVED:
            ReadSliderMove(page, wParam, lParam);
            break;
        case PAGE_PRESS:
            page.dragging = (wParam & 1) != 0;
            break;
        case PAGE_SEND_PROFILE:
            CheckProfileSend(page, (wParam & 1) != 0);
            break;
        case OSD_SHOW:
            ReadOsdTrigger(wParam, 0, l);
            break;
        case OSD_SHOW_VALUE:
            ReadOsdTrigger(wParam, static_cast<UINT>(lParam), l >> 32);
            break;
        default:
            ReadKeyRecord(dialog, reader, wParam, lParam);
            break;
        }
    }
    return 0;
}
