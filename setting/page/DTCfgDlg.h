// CDTCfgDlg: the settings page, a child dialog inside the launcher's main window.
#pragma once

#include "classlib/Afx.h"
#include "setting/controls/BitmapBtn.h"
#include "setting/controls/ClrEdit.h"
#include "setting/controls/DMarker.h"
#include "setting/controls/PngHSliderBar.h"
#include "setting/page/FileCursor.h"
#include "setting/store/ProfileRecords.h"

namespace Gdiplus {
class Bitmap;
}

// Views and key sub-views.
constexpr int VIEW_KEYS = 100001;
constexpr int VIEW_KEYS_ALTERNATE = 100002;  // has its own background; nothing selects it
constexpr int VIEW_LIGHTING = 100004;
constexpr int KEY_SUBVIEW_A = 100005;
constexpr int KEY_SUBVIEW_B = 100006;
constexpr int VIEW_AUDIO = 100007;

// Timers of the page.
constexpr UINT_PTR TIMER_LIGHTING_POST = 22937;   // 200 ms after a full refresh: the kept lighting goes out
constexpr UINT_PTR TIMER_PROFILE_BUTTON = 22938;  // 5 s after that post: the profile button comes back
constexpr UINT_PTR TIMER_COLOUR_EDIT = 40001;     // 1 s after the last key-up: the colour edits are read
constexpr UINT LIGHTING_POST_DELAY_MS = 200;
constexpr UINT PROFILE_BUTTON_WAIT_MS = 5000;
constexpr UINT COLOUR_EDIT_DELAY_MS = 1000;

// Where the web-site button's address comes from: skin_main.ini [Setting] "WebSite" of the skin folder.
constexpr WCHAR WEB_SITE_DEFAULT[] = L"https://kalvor.example/";

// The picture buttons of the page, in creation order; all have control id 0.
enum PageButton
{
    BTN_PREVIOUS_DEVICE,
    BTN_NEXT_DEVICE,
    BTN_OK,
    BTN_CANCEL,
    BTN_APPLY,
    BTN_AUDIO_TAB,
    BTN_LIGHTING_TAB,
    BTN_KEY_TAB_A,
    BTN_KEY_TAB_B,
    BTN_WEB_SITE,
    BTN_KEY_DROP,
    BTN_PROFILE_MANAGER,
    BTN_MINIMIZE,
    BTN_CLOSE,
    BTN_PROFILE,
    BTN_HIGHLIGHT,
    // The audio view: surround-on to new-preset, then save and delete.
    BTN_SURROUND_ON,
    BTN_SURROUND_OFF,
    BTN_NOISE_CANCEL_ON,
    BTN_NOISE_CANCEL_OFF,
    BTN_AUDIO_5,
    BTN_MONITOR_MUTE,
    BTN_EQ_PRESET_1,
    BTN_EQ_PRESET_12 = BTN_EQ_PRESET_1 + EQ_PRESET_COUNT - 1,
    BTN_EQ_MANUAL,
    BTN_EQ_NAME,
    BTN_NEW_PRESET,
    BTN_SAVE_PRESET,
    BTN_DELETE_PRESET,
    // The lighting view.
    BTN_LIGHTING_MODE_1,
    BTN_LIGHTING_MODE_6 = BTN_LIGHTING_MODE_1 + 5,
    BTN_LIGHTING_LABEL_1,
    BTN_LIGHTING_LABEL_3 = BTN_LIGHTING_LABEL_1 + 2,
    BTN_PRESET_COLOUR_1,
    BTN_PRESET_COLOUR_10 = BTN_PRESET_COLOUR_1 + 9,
    BTN_COLOUR_FRAME_1,
    BTN_COLOUR_FRAME_6 = BTN_COLOUR_FRAME_1 + 5,
    PAGE_BUTTON_COUNT
};
constexpr int COLOUR_FIELD_COUNT = 7;
constexpr int COLOUR_EDIT_COUNT = 3;
constexpr int PRESET_COLOUR_COUNT = 10;
constexpr int AUDIO_SLIDER_COUNT = 12;  // ids 11001 to 11012: the ten bands, microphone, monitor
constexpr int MARKER_COUNT = 4;
constexpr int KEY_SLOT_COUNT = 11;
constexpr int KEY_SLOT_DROP = 10;  // the key drop button's slot
// Control ids of the layout's windows that are not picture buttons.
constexpr UINT MARKER_RED = 10008;
constexpr UINT MARKER_GREEN = 10009;
constexpr UINT MARKER_BLUE = 10010;
constexpr UINT MARKER_SPEED = 10041;
constexpr UINT EDIT_PRESET_NAME = 20482;
constexpr UINT EDIT_RED = 20481;
constexpr UINT EDIT_GREEN = 20482;
constexpr UINT EDIT_BLUE = 20483;
// The profile picture's frame on the page.
constexpr RECT PROFILE_PICTURE_FRAME = {5, 155, 5 + 197, 155 + 135};

struct LayoutSources;
struct LightingStateRow;

// One control of the layout: where its skin item stands, which window it is, how it gets its pictures,
// the view that shows it and what is set at creation. The layout makes the rows in table order.
struct LayoutRow
{
    enum File
    {
        MAIN_FILE,      // skin_main.ini
        AUDIO_FILE,     // skin_steeings.ini
        LIGHTING_FILE,  // skin_color.ini
    };
    enum Member
    {
        BUTTON,        // m_buttons[index]
        PRESET_EDIT,   // m_presetNameEdit
        SLIDER,        // m_sliders[index]
        MARKER,        // m_markers[index]
        COLOUR_FIELD,  // m_colourFields[index]
        COLOUR_EDIT,   // m_colourEdits[index]
    };
    enum Pictures
    {
        NO_PICTURES,
        FILE_SET,                   // the file's four pictures
        OVER_ONLY,                  // "Over" for all four states
        NORMAL_FROM_DISABLED,       // normal from "Disabled", then "Over", "Down", "Disabled"
        NORMAL_AND_OVER_FROM_OVER,  // "Over", "Over", "Down", "Disabled"
        SLIDER_SOURCE,              // rail and fill from the slider background source, the thumb files
        MARKER_RAIL,                // rail from the marker rail, fill from the marker fill, the thumb
    };
    enum Setting
    {
        FLAG = 1 << 0,           // on state from the item's flag
        TOGGLE = 1 << 1,         // toggle style
        SHOW_TEXT = 1 << 2,      // draws its text
        SKIN_TEXT = 1 << 3,      // the skin text as text (x offset 0, centred) and as tooltip
        WHITE_TEXT = 1 << 4,     // white normal, hover and pressed text
        DROP_TARGET = 1 << 5,    // a drop target, drop mode 1, no pressed or hover picture, key slot 10
        PROFILE_FRAME = 1 << 6,  // the profile picture frame is stored after it
        KEEP_RECT = 1 << 7,      // the rectangle is stored (preset colours, colour fields)
        FIRST_ON = 1 << 8,       // after it, lighting mode button 1 is on
        PREVIEW_AFTER = 1 << 9,  // after it, the colour preview area is read
    };
    File file;
    LPCWSTR section;
    int key;
    Member member;
    int index;
    Pictures pictures;
    int view;  // 0: every view
    int settings;
    UINT id;        // the window's control id (0 for the picture buttons)
    int value;      // button index (-1: none), or the range maximum
    int minimum;    // a marker's range minimum
    int halfWidth;  // a marker's thumb half width
};
constexpr int LAYOUT_ROW_COUNT = 91;
extern const LayoutRow kLayoutRows[LAYOUT_ROW_COUNT];

// Opens a file or address with the shell verb "open" and SW_SHOW; every program and page the page starts
// goes through it. TRUE when the shell took it. Tests put their own in its place (null: the shell's).
using ShellOpenFunction = BOOL (*)(LPCWSTR target);
void SetShellOpenFunction(ShellOpenFunction function);

class CDTCfgDlg : public CDialog
{
public:
    CDTCfgDlg();
    ~CDTCfgDlg() override;
    CDTCfgDlg(const CDTCfgDlg&) = delete;
    CDTCfgDlg& operator=(const CDTCfgDlg&) = delete;

    // Keeps the neighbouring device names (either may be null: kept as empty); with the window, they become
    // the tooltips of the previous- and next-device buttons, each enabled exactly when its name is not empty.
    void SetPrevNextDevice(LPCWSTR previous, LPCWSTR next);
    const CString& PreviousDevice() const { return m_previous; }
    const CString& NextDevice() const { return m_next; }

    // Shows the controls of a view and hides the others; the caller sets the current view first. query
    // asks the service for the audio state (the start-up asks only after its refresh).
    void ShowPage(int view, BOOL query = TRUE);
    int CurrentView() const { return m_view; }

    // The working block from the store, its header values in range, copied to the saved block.
    void LoadSettings();
    // Every control and the headset from the working block (the saved one once after cancel).
    void RefreshControls();
    void SendProfileToDevice(const _SettingBlock& source);
    // The equaliser buttons' states for a mode 1 to 13.
    void SelectEqPreset(int mode);
    // Shows, posts and stores the curve of a preset 1 to 12, or with 13 the profile's own bands.
    void ApplyEqPreset(int mode);
    // Starts the tray program when the store says the headset is plugged and none runs. Returns 0.
    LRESULT OnDevicePlug(WPARAM = 0, LPARAM = 0);

    CBitmapBtn& Button(int button) { return m_buttons[button]; }
    const CString& ProfilePicturePath() const { return m_profilePicturePath; }

    // Called once the frame and its controls exist: the start-up sequence.
    BOOL OnInitDialog() override;
    // Called for every WM_COMMAND: picture buttons all have id 0, so the sender is lParam's window.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Called by the library's pre-translation for messages of the page and its children.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Called for every message the map does not take; the popup list's picks come here first.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Enter and Escape never end the page (it is not a modal dialog).
    void OnOK() override {}
    void OnCancel() override {}

    // The lighting view's state: the selected state index (-1 none), the selected colour field (-1 none),
    // the picked palette point while its marker shows, the cursor the override shows.
    int LightingStateIndex() const { return m_lightingState; }
    int SelectedColourField() const { return m_selectedField; }
    BOOL PaletteMarkerShown() const { return m_paletteMarkerShown; }
    HCURSOR OverrideCursor() const { return m_cursorOverride ? m_overrideCursor : nullptr; }
    // Loads a profile by its list name into the working block, checked, and refreshes the page.
    void LoadProfile(LPCWSTR name);
    // The bands of a preset file that lie in 0 to 40 into the working profile, shown and posted.
    void LoadEqPreset(LPCWSTR name);
    // Writes the working block (asking first when ask is set and something besides the mode changed) and
    // applies it through the service.
    void SaveSettings(BOOL ask);

    // Controls, made by the layout from the skin files; windows exist only after it ran.
    CBitmapBtn m_buttons[PAGE_BUTTON_COUNT];
    CBitmapBtn3 m_colourFields[COLOUR_FIELD_COUNT];
    CClrEdit m_presetNameEdit;
    CClrEdit m_colourEdits[COLOUR_EDIT_COUNT];
    CPngHSliderBar m_sliders[AUDIO_SLIDER_COUNT];
    CDMarker m_markers[MARKER_COUNT];
    // Rectangles the layout keeps for the lighting view and the key-assignment worker.
    CRect m_presetColourRects[PRESET_COLOUR_COUNT];
    CRect m_colourFieldRects[COLOUR_FIELD_COUNT];
    CRect m_colourPreviewRect;
    CRect m_keySlotRects[KEY_SLOT_COUNT];

    // One row of a button dispatch table: the sender, what it does, and the argument it gets.
    struct CommandRow
    {
        int sender;  // a PageButton
        void (CDTCfgDlg::*action)(int argument);
        int argument;
    };
    static const CommandRow kFirstDispatch[];
    static const int kFirstDispatchCount;
    static const CommandRow kSecondDispatch[];
    static const int kSecondDispatchCount;
    // The buttons each view shows, as [first, last] ranges of PageButton.
    struct ButtonRange
    {
        int first;
        int last;
    };
    static const ButtonRange kAudioButtons[];
    static const int kAudioButtonRangeCount;
    static const ButtonRange kLightingButtons[];
    static const int kLightingButtonRangeCount;
    static const ButtonRange kKeyButtons[];
    static const int kKeyButtonRangeCount;

protected:
    // The loading dialog, modal, while the service applies the written profile; its result.
    virtual INT_PTR RunLoadingDialog(int applyParam);
    // The profile manager, modal.
    virtual void OpenProfileManager();
    // The screen's colour at a point in screen coordinates; CLR_INVALID when it cannot be read.
    virtual COLORREF ReadScreenColour(CPoint screen);

private:
    // First dispatch table.
    void OnNextDevice(int);
    void OnPreviousDevice(int);
    void OnOkButton(int);
    void OnCancelButton(int);
    void OnProfileManager(int);
    void OnApplyButton(int);
    void OnEqNameButton(int);
    void OnNewPresetButton(int);
    void OnSavePresetButton(int);
    void OnDeletePresetButton(int);
    void OnProfileButton(int);
    void OnWebSite(int);
    void OnMinimize(int);
    // Second dispatch table.
    void OnAudioTab(int);
    void OnLightingTab(int);
    void OnKeyTab(int subView);
    void OnSurround(int on);
    void OnNoiseCancel(int on);
    void OnMonitorMute(int);
    void OnEqPresetButton(int preset);
    void OnEqManual(int);
    void OnLightingMode(int mode);
    void OnColourField(int field);
    void OnPresetColour(int index);

    // The lighting view, the key-assignment worker, profiles and presets: filled by their own code.
    void CreateSkinControls();
    void SelectLightingState(int state);
    void ForgetLightingState();
    void UpdateLightingPreview();
    void DrawLightingPreview(CDC* dc);
    BOOL InColourPalette(CPoint point) const;
    void OnLightingPress(CPoint point);
    void OnLightingMouseMove(UINT flags, CPoint point);
    void OnLightingSliderMoved(WPARAM position, LPARAM controlId);
    void OnColourEditTimer();
    int ColourFromEdits() const;
    void ShowLightingStateControls(const LightingStateRow& row);
    void EnableMarker(int marker, BOOL enable);
    void SetLightingBackground(int kind);
    void RunProfileManager();
    LRESULT OnMenuSelect(WPARAM row, LPARAM);
    void OpenNameList(int button, CStringList& names);
    void PickProfile(const CString& name);
    void PickEqPreset(const CString& name);
    // The audio sliders and lighting markers, made by the layout.
    void SetSliderPos(int controlId, int value);
    void ShowSliders(BOOL show);
    void ShowMarkers(BOOL show);

    // Message handlers.
    int OnCreate(LPCREATESTRUCT create);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    LRESULT OnClrEditKey(WPARAM key, LPARAM);
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    LRESULT OnAudioState(WPARAM item, LPARAM value);
    LRESULT OnEqState(WPARAM band, LPARAM step);
    LRESULT OnSliderMoved(WPARAM position, LPARAM controlId);
    LRESULT OnIgnored(WPARAM, LPARAM) { return 0; }
    LRESULT OnReloadProfile(WPARAM, LPARAM);
    LRESULT OnShowWarning(WPARAM, LPARAM);
    LRESULT OnApplyDone(WPARAM, LPARAM);
    LRESULT OnBtnDropFunction(WPARAM number, LPARAM button);
    LRESULT OnBtnDragStart(WPARAM, LPARAM button);
    LRESULT OnBtnDragOver(WPARAM number, LPARAM button);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint point);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);

    void ShowButtons(const ButtonRange* ranges, int count, BOOL show);
    void SetButtonOn(int button, int on);
    void EnableButton(int button, BOOL enable);
    void ShowWarning(LPCWSTR warnKey, int style);
    void LoadProfilePicture();
    void EndProfileButtonWait();
    Gdiplus::Bitmap* BackgroundOf(int view) const;
    void CreateLayoutControl(const LayoutRow& row, LayoutSources& sources, const CString& value);
    CWnd* LayoutWindow(const LayoutRow& row);

    CString m_previous;
    CString m_next;
    int m_view = VIEW_AUDIO;
    int m_keySubView = KEY_SUBVIEW_A;
    HICON m_icon = nullptr;
    CFont m_font;
    CImageList m_imageList;
    CBitmap m_mask;        // the page's shape: every non-white run
    CBitmap m_markerRail;  // the markers' rail and fill source pictures, kept with the page
    CBitmap m_markerFill;
    // Backgrounds (owned): key-assignment and other views, view 100002, audio, the three lighting pictures;
    // the lighting view shows the one m_lightingBackground refers to (borrowed).
    Gdiplus::Bitmap* m_backgroundMain = nullptr;
    Gdiplus::Bitmap* m_backgroundKeysAlternate = nullptr;
    Gdiplus::Bitmap* m_backgroundAudio = nullptr;
    Gdiplus::Bitmap* m_lightingPictures[3] = {};
    Gdiplus::Bitmap* m_lightingBackground = nullptr;
    // The profile picture, drawn 197 x 135 at its x, y.
    CBitmap m_profilePicture;
    CSize m_profilePictureSize;
    CString m_profilePicturePath;
    int m_profilePictureX = 0;
    int m_profilePictureY = 0;
    BOOL m_popupWasOpen = FALSE;  // the click that reached the dispatch closed the popup list
    BOOL m_profileListMode = FALSE;
    BOOL m_presetListMode = FALSE;
    HWND m_dragStartButton = nullptr;
    BOOL m_cursorOverride = FALSE;
    HCURSOR m_overrideCursor = nullptr;
    // The lighting a full refresh sends 200 ms after the audio state.
    int m_keptLedState = 0;
    int m_keptLedColor = 0;
    BOOL m_warningShown = FALSE;
    // The lighting view.
    int m_lightingState = -1;
    int m_lightingBackgroundKind = 1;
    int m_selectedField = -1;
    BOOL m_paletteMarkerShown = FALSE;
    CPoint m_paletteMarker;
    CFileCursor m_forbiddenCursor;
    // The drop-downs' names, filled at each opening, and the preset saved last.
    CStringList m_profileNames;
    CStringList m_presetNames;
    CString m_lastPresetName;
    int m_lastPresetBands[EQ_BAND_COUNT] = {};

    DECLARE_MESSAGE_MAP()
};
