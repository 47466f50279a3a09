// The settings page's lighting view: the lighting states, the colour preview and palette, the preset
// colours, the colour fields, markers and edits, and the cursor over the view. A lighting change goes to
// the working profile only: the refresh's lighting post and the apply take it to the headset.
#include "setting/page/DTCfgDlg.h"
#include "setting/page/LightingViewCore.h"
#include "setting/store/StoreFolders.h"

namespace {

constexpr WCHAR kForbiddenCursor[] = L"skins\\Forbidden.cur";
constexpr int kColourMarkers[] = {0, 1, 2};  // red, green, blue in m_markers
constexpr int kSpeedMarker = 3;
constexpr int kColourMarkerHalfWidth = 3;
constexpr int kSpeedMarkerHalfWidth = 4;

CRect Circle(CPoint centre, int diameter)
{
    const int left = centre.x - diameter / 2;
    const int top = centre.y - diameter / 2;
    return CRect(left, top, left + diameter, top + diameter);
}

}  // namespace

void CDTCfgDlg::SetLightingBackground(int kind)
{
    if (m_lightingBackgroundKind != kind) {
        m_lightingBackgroundKind = kind;
        m_lightingBackground = m_lightingPictures[kind - 1];
    }
    if (m_hWnd)
        InvalidateRect(&LIGHTING_STATE_REDRAW, FALSE);
}

void CDTCfgDlg::EnableMarker(int marker, BOOL enable)
{
    CDMarker& control = m_markers[marker];
    control.m_mouseEnabled = enable;
    control.SetThumb(marker == kSpeedMarker ? kSpeedMarkerHalfWidth : kColourMarkerHalfWidth, enable);
    if (control.m_hWnd) {
        control.EnableWindow(enable);
        control.Invalidate(FALSE);
    }
}

void CDTCfgDlg::ShowLightingStateControls(const LightingStateRow& row)
{
    const int show = row.colourControlsShown ? SW_SHOW : SW_HIDE;
    for (int preset = 0; preset < PRESET_COLOUR_COUNT; ++preset)
        m_buttons[BTN_PRESET_COLOUR_1 + preset].ShowWindow(show);
    for (CClrEdit& edit : m_colourEdits)
        edit.ShowWindow(show);
    EnableMarker(kSpeedMarker, row.speedEnabled);
    for (int marker : kColourMarkers)
        EnableMarker(marker, row.colourMarkersEnabled);
}

void CDTCfgDlg::SelectLightingState(int state)
{
    if (m_view != VIEW_LIGHTING)
        return;
    const LightingStateRow* row = LightingStateFor(state);
    if (!row || row->fieldCount == 0 || state != m_lightingState) {
        // The fields show only for a state with a colour list; states 7 and 8 have no layout of their own.
        const int count = row ? row->fieldCount : 0;
        int listLength = 0;
        int* colours = row ? LightingColours(g_SettingBlock.profile, row->list, &listLength) : nullptr;
        if (row) {
            SetLightingBackground(row->background);
            ShowLightingStateControls(*row);
        }
        for (int field = 0; field < COLOUR_FIELD_COUNT; ++field) {
            const BOOL shown = field < count;
            CBitmapBtn3& control = m_colourFields[field];
            control.ShowWindow(shown ? SW_SHOW : SW_HIDE);
            if (field > 0)
                m_buttons[BTN_COLOUR_FRAME_1 + field - 1].ShowWindow(shown ? SW_SHOW : SW_HIDE);
            if (!shown)
                continue;
            CRect rect = m_colourFieldRects[field];
            rect.OffsetRect(row->shift, 0);
            if (control.m_hWnd)
                control.MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
            if (colours && field < listLength)
                control.m_fill = static_cast<COLORREF>(colours[field]);
            if (control.m_on)
                control.SetCheck(0);
        }
        if (count > 0) {
            if (m_hWnd)
                InvalidateRect(&LIGHTING_FIELDS_REDRAW, FALSE);
            SetSliderPos(MARKER_SPEED, g_SettingBlock.profile.LedSpeed);
        }
    }
    for (int mode = 0; mode < LIGHTING_STATE_COUNT; ++mode)
        SetButtonOn(BTN_LIGHTING_MODE_1 + mode, mode == state ? 1 : 0);
    m_selectedField = -1;
    m_lightingState = state;
}

void CDTCfgDlg::ForgetLightingState()
{
    m_lightingState = -1;
}

void CDTCfgDlg::UpdateLightingPreview()
{
    _ProfileInfo& profile = g_SettingBlock.profile;
    // A selected field takes the colour picked for it.
    if (const LightingStateRow* row = LightingStateFor(m_lightingState)) {
        int length = 0;
        int* colours = LightingColours(profile, row->list, &length);
        if (colours && m_selectedField >= 0 && m_selectedField < length) {
            colours[m_selectedField] = profile.LedColor;
            CBitmapBtn3& field = m_colourFields[m_selectedField];
            field.m_fill = static_cast<COLORREF>(profile.LedColor);
            if (field.m_hWnd)
                field.Invalidate(FALSE);
        }
    }
    if (m_hWnd)
        InvalidateRect(&m_colourPreviewRect, FALSE);
    for (int byte = 0; byte < 3; ++byte) {
        const int value = ColourByte(profile.LedColor, byte);
        CString text;
        text.Format(L"%d", value);
        if (m_colourEdits[byte].m_hWnd)
            m_colourEdits[byte].SetWindowText(text);
        SetSliderPos(static_cast<int>(MARKER_RED) + byte, value);
        if (m_markers[kColourMarkers[byte]].m_hWnd)
            m_markers[kColourMarkers[byte]].UpdateWindow();
    }
}

void CDTCfgDlg::DrawLightingPreview(CDC* dc)
{
    if (m_buttons[BTN_LIGHTING_MODE_1 + 2].m_on)
        return;
    const HDC hdc = dc->m_hDC;
    const HBRUSH fill = ::CreateSolidBrush(static_cast<COLORREF>(g_SettingBlock.profile.LedColor));
    ::FillRect(hdc, &m_colourPreviewRect, fill);
    ::DeleteObject(fill);
    const HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
    const HPEN black = ::CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
    const HGDIOBJ oldPen = ::SelectObject(hdc, black);
    const CRect circle = Circle(m_colourPreviewRect.CenterPoint(), LIGHTING_PREVIEW_CIRCLE);
    ::Ellipse(hdc, circle.left, circle.top, circle.right, circle.bottom);
    const HPEN white = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    if (m_paletteMarkerShown) {
        ::SelectObject(hdc, white);
        const CRect marker = Circle(m_paletteMarker, LIGHTING_PALETTE_MARKER);
        ::Ellipse(hdc, marker.left, marker.top, marker.right, marker.bottom);
    }
    ::SelectObject(hdc, oldPen);
    ::SelectObject(hdc, oldBrush);
    ::DeleteObject(black);
    ::DeleteObject(white);
}

BOOL CDTCfgDlg::InColourPalette(CPoint point) const
{
    return ::PtInRect(&LIGHTING_PALETTE_AREA, point);
}

COLORREF CDTCfgDlg::ReadScreenColour(CPoint screen)
{
    const HDC dc = ::GetDC(nullptr);
    if (!dc)
        return CLR_INVALID;
    const COLORREF colour = ::GetPixel(dc, screen.x, screen.y);
    ::ReleaseDC(nullptr, dc);
    return colour;
}

void CDTCfgDlg::OnLightingPress(CPoint point)
{
    if (m_view != VIEW_LIGHTING) {
        m_paletteMarkerShown = FALSE;
        if (m_hWnd)
            InvalidateRect(&LIGHTING_PALETTE_REDRAW, FALSE);
        return;
    }
    if (InColourPalette(point) && !m_buttons[BTN_LIGHTING_MODE_1 + 2].m_on) {
        CPoint screen = point;
        ClientToScreen(&screen);
        const COLORREF colour = ReadScreenColour(screen);
        if (!IsPaletteColour(colour))
            return;
        m_paletteMarkerShown = TRUE;
        m_paletteMarker = point;
        InvalidateRect(&LIGHTING_PALETTE_REDRAW, FALSE);
        g_SettingBlock.profile.LedColor = static_cast<int>(colour);
        UpdateLightingPreview();
        return;
    }
    if (m_colourPreviewRect.PtInRect(point)) {
        ForgetLightingState();
        SelectLightingState(g_SettingBlock.profile.LedState1 - 1);
        UpdateLightingPreview();
    }
}

void CDTCfgDlg::OnLightingMouseMove(UINT, CPoint point)
{
    int pressed = 0;
    for (int mode = 0; mode < LIGHTING_STATE_COUNT && !pressed; ++mode) {
        if (m_buttons[BTN_LIGHTING_MODE_1 + mode].m_on)
            pressed = mode + 1;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    const LightingCursor cursor =
        LightingCursorFor(pressed, point, ReadScreenColour(screen), m_presetColourRects, PRESET_COLOUR_COUNT);
    m_cursorOverride = TRUE;
    switch (cursor) {
    case LightingCursor::Forbidden:
        m_overrideCursor = m_forbiddenCursor.Get(CString(ModuleFolder()) + kForbiddenCursor, IDC_NO);
        break;
    case LightingCursor::Cross:
        m_overrideCursor = ::LoadCursorW(nullptr, IDC_CROSS);
        break;
    case LightingCursor::Arrow:
        m_overrideCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        break;
    }
}

void CDTCfgDlg::OnLightingSliderMoved(WPARAM position, LPARAM controlId)
{
    _ProfileInfo& profile = g_SettingBlock.profile;
    switch (controlId) {
    case MARKER_RED:
    case MARKER_GREEN:
    case MARKER_BLUE: {
        const int value = ColourMarkerValue(position);
        if (controlId != MARKER_RED)
            SetSliderPos(static_cast<int>(controlId), static_cast<int>(position));
        profile.LedColor = WithColourByte(profile.LedColor, static_cast<int>(controlId - MARKER_RED), value);
        UpdateLightingPreview();
        break;
    }
    case MARKER_SPEED:
        profile.LedSpeed = LightingSpeedValue(position);
        SetSliderPos(MARKER_SPEED, static_cast<int>(position));
        break;
    default:
        break;
    }
}

int CDTCfgDlg::ColourFromEdits() const
{
    int colour = 0;
    for (int byte = 0; byte < 3; ++byte) {
        CString text;
        if (m_colourEdits[byte].m_hWnd)
            m_colourEdits[byte].GetWindowText(text);
        colour = WithColourByte(colour, byte, ColourEditValue(text));
    }
    return colour;
}

void CDTCfgDlg::OnColourEditTimer()
{
    g_SettingBlock.profile.LedColor = ColourFromEdits();
    UpdateLightingPreview();
}

LRESULT CDTCfgDlg::OnClrEditKey(WPARAM, LPARAM)
{
    // The colour follows each key at once; the edits show the limited numbers when the timer fires.
    if (m_view == VIEW_LIGHTING)
        g_SettingBlock.profile.LedColor = ColourFromEdits();
    return 0;
}

void CDTCfgDlg::OnLightingMode(int mode)
{
    g_SettingBlock.profile.LedState1 = mode;
    g_SettingBlock.profile.FlashState1 = 0;
    SelectLightingState(mode - 1);
}

void CDTCfgDlg::OnColourField(int field)
{
    // One radio group: a second click on the selected field clears the selection.
    if (field == m_selectedField) {
        m_selectedField = -1;
        m_colourFields[field].SetCheck(0);
        return;
    }
    m_selectedField = field;
    for (int other = 0; other < COLOUR_FIELD_COUNT; ++other) {
        if (m_colourFields[other].m_on != (other == field ? 1 : 0))
            m_colourFields[other].SetCheck(other == field ? 1 : 0);
    }
}

void CDTCfgDlg::OnPresetColour(int index)
{
    g_SettingBlock.profile.LedColor = kLightingPresetColours[index];
    UpdateLightingPreview();
}
