#pragma once
// FileOpen: the stored-jobs dialog (911). The operator picks a job of the
// queue, looks at its thumbnail and particulars, marks it permanent, saves a
// copy of it to a file, adds a saved job file back into the queue, deletes a
// job or purges the jobs that are not permanent. It ends with IDOK when a
// job was added, deleted or purged (the main view then refreshes). In retail
// mode only Select and Close are offered.
#include <windows.h>

#include <cstdint>
#include <string>

#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/FileDialog.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

class JobQueue;
class ViewMachine;

struct FileOpenOptions {
    bool retail = false;                           // bit 1 of "RetailMode"
    const FileDialogCalls* fileDialogs = nullptr;  // none: the system's
};

class FileOpen : public Dlg {
public:
    FileOpen(ViewMachine& machine, JobQueue& queue, const FileOpenOptions& options = {});
    ~FileOpen() override;

    // Modal on the calling thread, owned by the parent's window.
    INT_PTR Show(HWND parent);

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM code) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorBtn(HDC dc, HWND window) override;
    INT_PTR OnCtlColorListBox(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

    void FillJobList(int row);
    void ShowJobInfo();
    void SelectJob();
    void SetPermanent();
    void SaveJobAs(int row);
    void AddJobFile(int row);
    void DeleteJob(int row);
    void Purge();

private:
    void AttachButton(OwnerDrawButton& button, int id, uint32_t caption);
    void DrawJobItem(const DRAWITEMSTRUCT* item);
    void DrawPreview(const DRAWITEMSTRUCT* item);
    void SetValue(int id, const std::wstring& text);
    int32_t IndexOfRow(int row);
    void SignalLcdMenu();
    bool Enabled(int id) const;
    const FileDialogCalls& Dialogs() const;

    ViewMachine& machine_;
    JobQueue& queue_;
    FileOpenOptions options_;
    HWND list_ = nullptr;
    HWND preview_ = nullptr;
    HFONT listFont_ = nullptr;  // "System" 18, underlined: permanent jobs
    int row_ = -1;
    std::wstring materialName_;
    StretchButton header_;
    OwnerDrawButton ok_, save_, delete_, add_, purge_, cancel_;
    DialogFrame frame_;
    uint32_t thicknessLabel_ = 0;  // the label's text id last set
    int32_t changed_ = 0;
};

}  // namespace klv
