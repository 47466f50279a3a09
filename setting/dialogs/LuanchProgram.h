// CLuanchProgram: the modal dialog in which the user picks the program a device button starts and,
// optionally, a picture for it.
#pragma once

#include "setting/dialogs/SkinFrameDlg.h"

// What an open-file dialog is asked with.
struct FileChoice
{
    LPCWSTR defaultExtension;
    LPCWSTR fileName;
    LPCWSTR filter;
    CString initialFolder;
    CWnd* owner;
};
// Shows the open-file dialog; TRUE with the full path when the user confirmed. Tests answer in its place
// (null: the platform's dialog).
using FileChooser = BOOL (*)(const FileChoice& choice, CString& path);
void SetFileChooser(FileChooser chooser);

// The picture box and its frame colours.
constexpr RECT LAUNCH_PICTURE_BOX = {12, 43, 71, 102};
constexpr COLORREF LAUNCH_FRAME_HOVER = 0x6CEC;
constexpr COLORREF LAUNCH_FRAME_REST = 0xFFFFFF;
constexpr int LAUNCH_PATH_SHOWN_CHARS = 55;

class CLuanchProgram : public CSkinFrameDlg
{
public:
    // parent: the page, so the launcher stays disabled under the modal loop (with none, no owner is found).
    explicit CLuanchProgram(CWnd* parent = nullptr);
    CLuanchProgram(const CLuanchProgram&) = delete;
    CLuanchProgram& operator=(const CLuanchProgram&) = delete;
    ~CLuanchProgram() override;

    CString GetProgramPath() const { return m_programPath; }
    CString GetPicturePath() const { return m_picturePath; }
    // The module folder's "skins\res_region\".
    static CString GetPictureFolder();

    // Called for WM_INITDIALOG: the title.
    BOOL OnInitDialog() override;
    // Called for IDOK, from the OK button and from Enter alike: refused while the shown path is empty.
    void OnOK() override;

    CBitmapBtn m_ok;
    CBitmapBtn m_cancel;
    CBitmapBtn m_chooseProgram;
    CBitmapBtn m_clearProgram;
    CBitmapBtn m_choosePicture;
    CBitmapBtn m_path;

protected:
    void GetSkinItems(std::vector<SkinFrameItem>& items) override;
    void OnSkinButton(int index) override;

private:
    void ChooseProgram();
    void ChoosePicture();
    void DrawFrame(COLORREF colour);
    void OnMouseMove(UINT flags, CPoint point);
    LRESULT OnDragOver(WPARAM, LPARAM);

    Gdiplus::Bitmap* m_picture = nullptr;  // owned
    CString m_programPath;
    CString m_picturePath;

    DECLARE_MESSAGE_MAP()
};
