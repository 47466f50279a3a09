// The single-key dialog's capture: slots, display text and key events from the hook's key events.
#include "setting/dialogs/KeyCapture.h"

#include "public/KeyTables.h"

#include <cstring>

namespace {

constexpr BYTE kEventMarker = 5;
constexpr int kStartEventsRead = 5;  // a stored combination is read back from its first five events

// The last event of the hook, one for the library (a held key repeats its press).
struct LastEvent
{
    int virtualKey;
    int flags;
} g_lastEvent = {0, 0};

}  // namespace

int CKeyCapture::SlotOf(int virtualKey)
{
    switch (virtualKey) {
    case VK_LWIN:
        return SLOT_WIN;
    case VK_LSHIFT:
    case VK_RSHIFT:
        return SLOT_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return SLOT_CTRL;
    case VK_LMENU:
    case VK_RMENU:
        return SLOT_ALT;
    default:
        return SLOT_OTHER;  // the right Win key too
    }
}

void CKeyCapture::SetSlotCode(int slot, BYTE virtualKey)
{
    if (slot == SLOT_OTHER)
        m_byOtherKey = virtualKey;
    else
        m_slotCodes[slot] = virtualKey;
}

CString CKeyCapture::Start()
{
    // A key held over from an earlier opening is a new press here, not a repeat.
    g_lastEvent = {0, 0};
    m_text.Empty();
    if (m_nKeyCount <= 1) {
        if (m_byOtherKey != NO_OTHER_KEY) {
            int virtualKey = 0;
            VirtualKeyFromUsage(m_byOtherKey, &virtualKey);
            m_text = GetKeyNameByCode(KeyCodeFromVirtualKey(virtualKey));
        }
    } else {
        for (int event = 0; event < kStartEventsRead; ++event) {
            const int usage = m_KeyData[event * 3 + 2];
            int virtualKey = 0;
            if (!usage || !VirtualKeyFromUsage(usage, &virtualKey))
                continue;
            // Only the left-hand modifiers have slots of their own here.
            const int slot = virtualKey == VK_LSHIFT ? SLOT_SHIFT
                : virtualKey == VK_LCONTROL          ? SLOT_CTRL
                : virtualKey == VK_LWIN              ? SLOT_WIN
                : virtualKey == VK_LMENU             ? SLOT_ALT
                                                     : SLOT_OTHER;
            if (slot == SLOT_OTHER)
                m_byOtherKey = static_cast<BYTE>(virtualKey);
            m_held[slot] = 1;
        }
        std::memset(m_KeyData, 0, sizeof(m_KeyData));
        BuildText(false);
    }
    m_started = -1;
    return m_text;
}

void CKeyCapture::BuildText(bool count)
{
    if (count)
        m_nKeyCount = 0;
    m_text.Empty();
    bool first = true;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (!m_held[slot])
            continue;
        if (!first)
            m_text += L" + ";
        m_text += GetKeyNameByCode(KeyCodeFromVirtualKey(SlotCode(slot)));
        first = false;
        if (count)
            ++m_nKeyCount;
    }
    std::memcpy(m_shown, m_held, sizeof(m_shown));
}

BOOL CKeyCapture::OnHookKey(int virtualKey, int flags)
{
    if (virtualKey == g_lastEvent.virtualKey && flags == g_lastEvent.flags)
        return FALSE;
    g_lastEvent = {virtualKey, flags};
    if (m_started == -1) {
        m_nKeyCount = 0;
        std::memset(m_held, 0, sizeof(m_held));
        std::memset(m_shown, 0, sizeof(m_shown));
    }
    m_started = 0;
    const int slot = SlotOf(virtualKey);
    if (flags & KEY_FLAG_RELEASE) {
        m_held[slot] = 0;
        return FALSE;
    }
    SetSlotCode(slot, static_cast<BYTE>(virtualKey));
    m_held[slot] = 1;
    std::memset(m_KeyData, 0, sizeof(m_KeyData));
    BuildText(true);
    return TRUE;
}

BOOL CKeyCapture::Confirm()
{
    if (m_started == -1)
        return FALSE;
    // Only releases since the opening leave nothing shown: nothing to assign.
    bool any = false;
    for (BYTE shown : m_shown)
        any = any || shown;
    if (!any)
        return FALSE;
    std::memset(m_KeyData, 0, sizeof(m_KeyData));
    int index = 0;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (m_shown[slot])
            AppendKeyEvents(index++, SlotCode(slot));
    }
    return TRUE;
}

void CKeyCapture::AppendKeyEvents(int index, int virtualKey)
{
    int usage = 0;
    UsageFromVirtualKey(virtualKey, &usage);
    const int at = index * 3;
    // The events from at on move up by two; the last two of the buffer fall off.
    std::memmove(m_KeyData + at + 6, m_KeyData + at, KEY_EVENT_BYTES - at - 6);
    const BYTE events[6] = {0x80, kEventMarker, static_cast<BYTE>(usage), 0x00, kEventMarker, static_cast<BYTE>(usage)};
    std::memcpy(m_KeyData + at, events, sizeof(events));
}
