#pragma once
// The way a job travels from the spooler to the control panel, set up in this
// process: a printer of the spooler stand-in with its stored settings, the
// port monitor loaded with one engraver port, the monitor's signal program
// where it looks for it, and the stand-in panel that queues the spooled file
// in the control panel's job queue.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <string>
#include <vector>

#include "common/settings/EngraverDevMode.h"

namespace klv::e2e {

// The folder of the running program, where the programs it starts lie beside it.
std::wstring ProgramFolder();

class PrintPath {
public:
    PrintPath() = default;
    PrintPath(const PrintPath&) = delete;
    PrintPath& operator=(const PrintPath&) = delete;
    ~PrintPath();

    // Everything up to an open port; false with `error` set. `portValue` is
    // the port's stored configuration ("type,address,network id"); a USB
    // port gets the stand-in panel, a network port sends to its engraver.
    bool Open(const std::wstring& work, const wchar_t* printer, const wchar_t* model, unsigned port,
              const wchar_t* portValue, std::string& error);
    HANDLE Printer() const { return printer_; }
    // The printer's settings: the defaults for its model, changed by `change`
    // and stored as the printer's own.
    bool StoreSettings(EngraverDevMode& settings, void (*change)(EngraverDevMode&), std::string& error);

    bool StartDoc(DWORD jobId, const wchar_t* document, std::string& error);
    bool Write(const void* data, DWORD size);
    // Ends the document at the port: returns once the panel or the engraver has the file.
    bool EndDoc(std::string& error);
    // Closes the control panel (and with it its job queue); true when it
    // ended by itself with exit code 0.
    bool StopPanel();
    bool JobMarkedSent(DWORD jobId) const;
    // The spool folder of the common application data, where the panel's
    // queue keeps its files too.
    static std::wstring SpoolFolder();
    // The control panel's process while it runs (null when none was started).
    HANDLE PanelProcess() const { return panel_.hProcess; }
    // The command lines of the messages the driver has shown (the message
    // program records them).
    std::vector<std::wstring> DriverMessages() const;

private:
    bool StartPanel(std::string& error);
    // The control panel's queue folder starts empty: no info file, stream
    // file or thumbnail of an earlier run.
    static void ClearQueueFolder(const std::wstring& folder);
    void Close();

    std::wstring work_;
    std::wstring printerName_;
    unsigned port_ = 0;
    HANDLE printer_ = nullptr;
    LPMONITOR2 monitor_ = nullptr;
    HANDLE monitorHandle_ = nullptr;
    HANDLE portHandle_ = nullptr;
    PROCESS_INFORMATION panel_{};
};

}  // namespace klv::e2e
