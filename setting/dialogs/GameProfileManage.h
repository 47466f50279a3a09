// CGameProfileManage: the small dialog in which the user names a profile and picks its picture. It refuses a
// name that is empty or that another profile has, copies a chosen picture into the per-user picture folder and
// hands the name and the picture's file name back; it writes no profile file.
#pragma once

#include "setting/controls/ClrEdit.h"
#include "setting/dialogs/SkinFrameDlg.h"

// The record the dialog exchanges with its caller.
struct _GameProfileInfo
{
    CString strProfileName;
    CString strPictureName;  // file name with extension inside the picture folder, or empty
    int bFilled = 0;         // nonzero: an existing profile's values, shown at start
};

constexpr UINT kProfileNameFieldId = 20482;
constexpr int kProfileNameChars = 20;

class CGameProfileManage : public CSkinFrameDlg
{
public:
    explicit CGameProfileManage(CWnd* parent = nullptr);

    void SetProfileInfo(const _GameProfileInfo& info) { m_info = info; }
    _GameProfileInfo GetProfileInfo() const { return m_info; }
    // The stock profile pictures delivered with the library: the module folder's "skins\Profie_Image\".
    static CString GetStockPictureFolder();

    // Called for WM_INITDIALOG: an existing profile's name and picture, and the focus timer.
    BOOL OnInitDialog() override;

    CBitmapBtn m_ok;
    CBitmapBtn m_cancel;
    CClrEdit m_name;
    CBitmapBtn m_picture;  // its text is the picture's file name
    CBitmapBtn m_choose;
    CBitmapBtn m_clear;

protected:
    void GetSkinItems(std::vector<SkinFrameItem>& items) override;
    void CreateOtherItem(const SkinFrameItem& spec, const _SkinItemInfo& item) override;
    void OnSkinCreated() override;
    void OnSkinButton(int index) override;

private:
    void Accept();
    void ChoosePicture();
    void OnTimer(UINT_PTR id);

    _GameProfileInfo m_info;

    DECLARE_MESSAGE_MAP()
};
