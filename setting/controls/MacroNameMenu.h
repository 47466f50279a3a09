// CMacroNameMenu: the borderless popup of a skinned drop-down: a picture frame around a CListBoxEx of the
// owner's names. Picking a row posts the row's index to the owner; the owner destroys the popup.
#pragma once

#include "classlib/Afx.h"
#include "setting/controls/ListBoxEx.h"
#include "setting/controls/OleDropTargetEx.h"

constexpr UINT WM_USER_MENU_SELECT = 0x501;       // index of the selected row, 0
constexpr UINT WM_USER_MENU_SELECT_ALT = 0x3414;  // index of the selected row, 0
constexpr UINT kNameListId = 4113;
constexpr int kNameRowHeight = 16;
constexpr int kMaxVisibleNames = 6;

class CMacroNameMenu : public CDialog
{
public:
    explicit CMacroNameMenu(CWnd* owner);

    // Called once the frame and the list exist: places the popup and fills the list in list order.
    BOOL OnInitDialog() override;
    // Called by the popup's drop target (when its owner registers it).
    virtual LRESULT OnDropData(WPARAM info, LPARAM);
    virtual LRESULT OnDropDataEx(WPARAM, LPARAM);
    virtual LRESULT OnDragOverData(WPARAM info, LPARAM);
    void LoadMenuPicture();

    int m_highlightGrey = 1;
    int m_pictureVariant = 0;
    int m_dragSource = 0;
    int m_number = -1;
    int m_dropMode = -1;
    int m_listMode = -1;
    CStringList* m_names = nullptr;
    int m_visibleRows = 0;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    CListBoxEx m_list;
    int m_x = 0;
    int m_y = 0;
    CWnd* m_owner;
    CBitmap m_picture;
    COleDropTargetEx m_dropTarget;

private:
    int OnCreate(LPCREATESTRUCT create);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnDestroy();
    void OnSelectionChange();
    void OnDoubleClick() {}
    LRESULT OnOleDragOver(WPARAM w, LPARAM l) { return OnDragOverData(w, l); }
    LRESULT OnOleDrop(WPARAM w, LPARAM l) { return OnDropData(w, l); }
    LRESULT OnOleDropEx(WPARAM w, LPARAM l) { return OnDropDataEx(w, l); }

    DECLARE_MESSAGE_MAP()
};

// The popup's accepted drops: mode 1 takes 0..9, mode 2 takes 16..1200, any other mode nothing.
bool NameMenuAcceptsDrop(int dropMode, int number);
