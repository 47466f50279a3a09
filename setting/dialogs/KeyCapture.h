// CKeyCapture: what the single-key dialog makes of the hook's key events, on plain values: the held
// combination by slot, its display text, its key count and, on confirming, its key events.
#pragma once

#include "classlib/String.h"

constexpr int KEY_EVENT_BYTES = 240;  // 80 events of 3 bytes: state (0x80 down, 0 up), 5, HID usage
constexpr BYTE KEY_FLAG_RELEASE = 0x80;
constexpr BYTE NO_OTHER_KEY = 255;

class CKeyCapture
{
public:
    // Slots in display and event order.
    enum Slot
    {
        SLOT_SHIFT,
        SLOT_CTRL,
        SLOT_WIN,
        SLOT_ALT,
        SLOT_OTHER,
        SLOT_COUNT
    };

    // Takes the start value the caller left in m_byOtherKey, m_nKeyCount and m_KeyData, and waits for the
    // first key event. Returns the start display text (empty: nothing to show).
    CString Start();
    // One hook event: virtual key, flags (0x80: release). TRUE when the display text changed (Text()).
    BOOL OnHookKey(int virtualKey, int flags);
    // OK: FALSE when no key event came since Start or nothing is shown; otherwise m_KeyData holds the shown
    // combination's nested down and up events.
    BOOL Confirm();

    const CString& Text() const { return m_text; }
    BYTE SlotCode(int slot) const { return slot == SLOT_OTHER ? m_byOtherKey : m_slotCodes[slot]; }

    // The start value in, the result out.
    BYTE m_byOtherKey = NO_OTHER_KEY;  // the other-key slot's virtual key; before Start, a HID usage
    int m_nKeyCount = 0;
    BYTE m_KeyData[KEY_EVENT_BYTES] = {};

private:
    static int SlotOf(int virtualKey);
    void SetSlotCode(int slot, BYTE virtualKey);
    // The display text from the held flags; counts the keys and copies the held flags to the shown ones.
    void BuildText(bool count);
    // Inserts key's down and up events at event pair index.
    void AppendKeyEvents(int index, int virtualKey);

    BYTE m_held[SLOT_COUNT] = {};
    BYTE m_shown[SLOT_COUNT] = {};
    BYTE m_slotCodes[SLOT_OTHER] = {160, 162, 91, 164};  // left Shift, Ctrl, Win, Alt
    int m_started = 0;                                   // -1 from Start until the first key event
    CString m_text;
};
