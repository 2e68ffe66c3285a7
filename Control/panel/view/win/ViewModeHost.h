#pragma once
// What the Focus, Estimate and Relocate views reach of their page: the
// control panel as the page sees it, the job queue, the job preview they draw
// over and take the mouse of, the arrow keys' gate and the settings button.
#include <windows.h>

#include "Control/panel/view/ModeGeometry.h"
#include "Control/panel/view/win/ViewMachine.h"

namespace klv {

class JobQueue;

// The job preview as the modes use it.
class PreviewSurface {
public:
    virtual HWND Window() const = 0;
    // The plot area and the page rectangle it shows, as the last paint
    // placed them; false before the first paint of a job.
    virtual bool Plot(PlotView& view) const = 0;
    // Draws the selected page into the item's device context (an off-screen
    // bitmap of the modes), without any mode's overlay.
    virtual void Paint(const DRAWITEMSTRUCT* item) = 0;
    // The page's thumbnail no longer shows the job (it moved): drop it and
    // repaint.
    virtual void DiscardThumbnail() = 0;

protected:
    ~PreviewSurface() = default;
};

class ViewModeHost {
public:
    virtual ViewMachine& Machine() = 0;
    virtual JobQueue* Queue() = 0;
    virtual PreviewSurface& Preview() = 0;
    // 0 while a field of a mode has the keyboard: the arrow keys then edit.
    virtual void SetKeyJogAllowed(bool allowed) = 0;
    virtual HWND SettingsButton() = 0;

protected:
    ~ViewModeHost() = default;
};

// Keeps a mode's mouse handling in front of the preview's own for as long as
// it lives or until Remove; the handler sees every message first and answers
// true when it took it.
class PreviewMouse {
public:
    using Handler = bool (*)(void* mode, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                             LRESULT& result);
    PreviewMouse() = default;
    ~PreviewMouse() { Remove(); }
    PreviewMouse(const PreviewMouse&) = delete;
    PreviewMouse& operator=(const PreviewMouse&) = delete;
    bool Install(HWND preview, Handler handler, void* mode);
    void Remove();
    bool Installed() const { return window_ != nullptr; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR data);
    HWND window_ = nullptr;
    Handler handler_ = nullptr;
    void* mode_ = nullptr;
};

}  // namespace klv
