// CDialog: dialogs from the module's dialog resources. DoModal runs the library's own modal loop (each message
// goes through PreTranslateMessage of its window and parents first); Create makes a modeless dialog, a child
// window when its template says WS_CHILD. Enter and Escape reach OnOK and OnCancel; a pop-up dialog that did not
// move during OnInitDialog is centred over its owner.
#pragma once

#include "classlib/Wnd.h"

class CDialog;

// The data-exchange record handed to DoDataExchange.
class CDataExchange
{
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
};

// Attaches the dialog's control with this id to the object the first time data is exchanged.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCWSTR templateName, CWnd* parent = nullptr);

    // Runs the dialog modally; answers the EndDialog result, or -1 when it could not be created.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless (parent null: the application's main window, when there is one).
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL Create(LPCWSTR templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent = nullptr);
    // Ends the modal loop with the result; a modeless dialog is hidden.
    void EndDialog(int result);

    // Called for WM_INITDIALOG once the controls exist; TRUE lets the system set the focus.
    virtual BOOL OnInitDialog();
    // Called for IDOK (also Enter); ends the dialog with IDOK.
    virtual void OnOK();
    // Called for IDCANCEL (also Escape and WM_CLOSE); ends the dialog with IDCANCEL.
    virtual void OnCancel();
    // Called by UpdateData.
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // Keyboard and mouse messages of the dialog and its controls go through the system's dialog navigation.
    BOOL PreTranslateMessage(MSG* msg) override;

    void GotoDlgCtrl(CWnd* control);
    BOOL IsModal() const { return m_bModal; }

protected:
    // The dialog procedure of every dialog: the work is done by the object's window procedure.
    static INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    LPCDLGTEMPLATEW LoadTemplate() const;
    // Runs messages until EndDialog; WM_QUIT arriving first ends it with -1 (and is posted again for the outer loop).
    void RunModalLoop();

    LPCWSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;
    INT_PTR m_nModalResult = -1;
    BOOL m_bModal = FALSE;
    BOOL m_bContinueModal = FALSE;

    DECLARE_MESSAGE_MAP()
};
