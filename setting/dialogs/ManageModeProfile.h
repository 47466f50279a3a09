// CManageModeProfile: the profile manager. It shows the profile list as a strip of picture cards and makes
// new profiles, renames them and changes their pictures, copies, deletes, resets, imports and exports them;
// every operation writes the store at once.
#pragma once

#include "setting/controls/XListCtrlEx.h"
#include "setting/dialogs/SkinFrameDlg.h"
#include "setting/store/ProfileRecords.h"

class CGameProfileManage;

constexpr UINT kProfileStripId = 4096;
constexpr int kProfilePictureCount = 133;

class CManageModeProfile : public CSkinFrameDlg
{
public:
    explicit CManageModeProfile(CWnd* parent = nullptr);
    ~CManageModeProfile() override;

    // Called for WM_INITDIALOG: title, cell pictures, the strip and its skinned bars, the list.
    BOOL OnInitDialog() override;

    // The module-wide list table from the store (count clamped to 0..999).
    void ReloadProfileList();
    // Inserts the item behind the selected profile (at the end without a selection); FALSE, with nothing
    // written, for an unsafe name or a full strip.
    BOOL AddProfileToList(const _ProfileListItem& item);
    void EnableSelectionButtons(BOOL on);

    int m_hasSelection = 0;
    int m_selectedRow = 0;
    int m_selectedColumn = 0;
    CBitmapBtn m_buttons[8];  // items "1" to "8"
    CBitmap m_cellPicture;
    CBitmap m_selectedCellPicture;
    CBitmap m_profilePictures[kProfilePictureCount];
    CXListCtrlEx m_strip;
    CImageList m_rowHeights;

protected:
    void GetSkinItems(std::vector<SkinFrameItem>& items) override;
    void CreateOtherItem(const SkinFrameItem& spec, const _SkinItemInfo& item) override;
    void OnSkinButton(int index) override;
    void OnSkinDestroy() override;
    // Runs the picture dialog of a new or edited profile (tests answer it in place of a person).
    virtual INT_PTR RunProfileDialog(CGameProfileManage& dialog);

private:
    void FillStrip();
    // The table reloaded, the selection's buttons set again, the strip refilled.
    void RefreshList();
    void EditProfile(BOOL edit);
    void DeleteProfile();
    void CopyProfile();
    void ResetProfile();
    void ImportProfile();
    void ExportProfile();
    bool SelectedIndex(int& index) const;
    void KeepWorkingProfileListed();
    LRESULT OnCellClick(WPARAM row, LPARAM column);

    HBITMAP m_scrollSkin = nullptr;

    DECLARE_MESSAGE_MAP()
};
