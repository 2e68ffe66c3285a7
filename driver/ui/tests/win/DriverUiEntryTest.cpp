// klv2kui's exports driven as compstui and the spooler drive them, with a
// recording sheet host in place of compstui's page list.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/settings/DevModeSettings.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "driver/ui/tests/win/DriverUiLibrary.h"
#include "driver/ui/win/PageServices.h"
#include "driver/ui/win/PrinterInfo.h"
#include "harness/spooler/SpoolerStandIn.h"

namespace klv {
namespace {

wchar_t kPrinter[] = L"Engraver";

// What a sheet host received: the pages added, in order.
struct RecordingHost {
    // Shallow copies: pOptItem, pDlgPage and the strings still point to the driver's memory, so
    // the tests read them before they send DESTROY.
    std::vector<COMPROPSHEETUI> added;
    // Runs parallel to `added`: pages[i] belongs to added[i] and is empty when that sheet names a
    // predefined page instead of an array.
    std::vector<std::vector<DLGPAGE>> pages;
};

// Passed to the driver as pfnComPropSheet. The host handle is really the RecordingHost pointer
// stored in hComPropSheet, so no global is needed to find the list.
LONG_PTR CALLBACK RecordPage(HANDLE host, UINT function, LPARAM lParam1, LPARAM) {
    auto* recording = static_cast<RecordingHost*>(host);
    // Zero tells the driver that nothing was added. Requests other than adding a page are refused
    // the same way.
    if (function != CPSFUNC_ADD_PCOMPROPSHEETUI || lParam1 == 0) return 0;
    const auto* sheet = reinterpret_cast<const COMPROPSHEETUI*>(lParam1);
    recording->added.push_back(*sheet);
    std::vector<DLGPAGE> dlg;
    // pDlgPage may be a small predefined constant such as CPSUI_PDLGPAGE_PRINTERPROP instead of an
    // address. Values up to 0xFFFF must not be dereferenced, and the entry then stays empty.
    if (sheet->pDlgPage != nullptr && reinterpret_cast<ULONG_PTR>(sheet->pDlgPage) > 0xFFFF)
        dlg.assign(sheet->pDlgPage, sheet->pDlgPage + sheet->cDlgPage);
    recording->pages.push_back(dlg);
    // The new count doubles as the page handle: the first page gets 1, the second 2, so a success
    // is never mistaken for the zero of a refusal.
    return static_cast<LONG_PTR>(recording->added.size());
}

class DriverUiEntry : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the library every export pointer would be useless, so the test stops here before
        // a printer is installed.
        ASSERT_NE(ui.module, nullptr);
        Install(L"Model 12");
    }
    void TearDown() override {
        if (printer) ClosePrinter(printer);
    }
    // May be called again within a test to switch models. The old handle is closed before the
    // spooler is reset, and any sheet using that handle has to be destroyed first.
    void Install(const wchar_t* model) {
        if (printer) ClosePrinter(printer);
        printer = nullptr;
        KlvSpoolReset();
        ASSERT_TRUE(KlvSpoolAddPrinter(kPrinter, model, L"USB001"));
        ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
        // The defaults depend on the printer's model, so the printer must be open first. Storing
        // them at level 2 gives each test a known starting point to compare with.
        SetDefaultDevMode(printer, &defaults);
        KlvSpoolSetStored(kPrinter, 2, &defaults, sizeof defaults);
    }
    // The record starts zeroed, so a level with nothing stored shows up as wrong values in the
    // caller's checks.
    EngraverDevMode Stored(DWORD level) {
        EngraverDevMode r{};
        KlvSpoolGetStored(kPrinter, level, &r, sizeof r);
        return r;
    }
    // Runs INIT of a document sheet; the sheet info keeps the user data.
    LONG InitDocumentSheet(PROPSHEETUI_INFO& info, DOCUMENTPROPERTYHEADER& header, RecordingHost& host) {
        // Clears UserData left by an earlier sheet. The info then points to the caller's header
        // and host, so both must outlive the calls made with it.
        info = PROPSHEETUI_INFO{};
        info.cbSize = sizeof info;
        info.Reason = PROPSHEETUI_REASON_INIT;
        info.hComPropSheet = &host;
        info.pfnComPropSheet = RecordPage;
        info.lParamInit = reinterpret_cast<LPARAM>(&header);
        return ui.documentSheets(&info, 0);
    }
    // Changes only the reason, so UserData set by INIT reaches the driver again. Call it after
    // InitDocumentSheet with the same info.
    LONG Reason(PROPSHEETUI_INFO& info, WORD reason, LPARAM lParam = 0) {
        info.Reason = reason;
        return ui.documentSheets(&info, lParam);
    }
    // Either record may be null. cbOut is zero without an output record; a test that wants a wrong
    // size changes it afterwards.
    DOCUMENTPROPERTYHEADER Header(DWORD mode, EngraverDevMode* in, EngraverDevMode* out) {
        DOCUMENTPROPERTYHEADER h{};
        h.cbSize = sizeof h;
        h.hPrinter = printer;
        h.pszPrinterName = kPrinter;
        h.pdmIn = reinterpret_cast<DEVMODEW*>(in);
        h.pdmOut = reinterpret_cast<DEVMODEW*>(out);
        h.cbOut = out ? sizeof(EngraverDevMode) : 0;
        h.fMode = mode;
        return h;
    }

    // Holds the loaded driver library and its exports for the length of one test.
    test::DriverUiLibrary ui;
    HANDLE printer = nullptr;
    EngraverDevMode defaults;
};

// Takes ten models through a sheet's full life, INIT to DESTROY, because the model decides which
// page templates appear and in what order.
TEST_F(DriverUiEntry, EachClassGetsItsPages) {
    const struct {
        const wchar_t* model;
        // Dialog template numbers in the order the pages must be added. The order matters because
        // the first page carries the save callback.
        std::vector<WORD> templates;
    } cases[] = {
        {L"Model 12", {1145, 1144, 1147}},
        {L"Model 08", {1145, 1144, 1147}},
        {L"Model 03", {1145, 1144, 1147}},
        {L"Model 42", {1152, 1144, 1147}},
        {L"Model 48", {1146, 1144, 1147}},
        {L"Model 46", {4041, 1144, 1147}},
        {L"Model 01", {}},
        {L"Model 47", {1153, 1147}},
        {L"Model 57", {4088}},
        {L"BRX6.60", {4096}},
    };
    for (const auto& c : cases) {
        // Narrows the name character by character, which is enough because the model names are
        // plain ASCII.
        SCOPED_TRACE(std::string(c.model, c.model + wcslen(c.model)));
        Install(c.model);
        PROPSHEETUI_INFO info;
        RecordingHost host;
        DOCUMENTPROPERTYHEADER header = Header(DM_PROMPT, nullptr, nullptr);
        EXPECT_EQ(InitDocumentSheet(info, header, host), 1) << "INIT succeeds even without pages";
        // Must stop the test on a mismatch, since the loop below indexes `added` and `pages` by
        // the expected count.
        ASSERT_EQ(host.added.size(), c.templates.size());
        for (size_t i = 0; i < c.templates.size(); ++i) {
            const COMPROPSHEETUI& sheet = host.added[i];
            ASSERT_EQ(host.pages[i].size(), 1u);
            EXPECT_EQ(host.pages[i][0].DlgTemplateID, c.templates[i]);
            EXPECT_NE(host.pages[i][0].DlgProc, nullptr);
            // Only 1144 and 1147 have tab names of their own. For Model 48 the templates 1146,
            // 1144, 1147 give "Laser Settings", "Engraving Field", "Advanced".
            EXPECT_STREQ(host.pages[i][0].pTabName, c.templates[i] == 1144   ? L"Engraving Field"
                                                    : c.templates[i] == 1147 ? L"Advanced"
                                                                             : L"Laser Settings");
            EXPECT_EQ(sheet.Flags, CPSUIF_UPDATE_PERMISSION);
            EXPECT_STREQ(sheet.pCallerName, L"KLV Printer Driver");
            EXPECT_STREQ(sheet.pHelpFile, L"KLV_ENG.HLP");
            EXPECT_EQ(sheet.IconID, 64090u);
            EXPECT_EQ(sheet.CallerVersion, 0x4000);
            // Each page carries the same UserData as the info, which is how a page's callback
            // finds the state shared by the whole sheet.
            EXPECT_EQ(sheet.UserData, info.UserData);
            ASSERT_EQ(sheet.cOptItem, 1);
            EXPECT_EQ(sheet.pOptItem[0].DMPubID, 200);
            ASSERT_NE(sheet.pOptItem[0].pOptType, nullptr);
            EXPECT_EQ(sheet.pOptItem[0].pOptType->Type, TVOT_PUSHBUTTON);
            EXPECT_EQ(sheet.pOptItem[0].pOptType->Count, 1);
            EXPECT_EQ(sheet.pfnCallBack != nullptr, i == 0) << "only the first page saves";
        }
        PROPSHEETUI_INFO_HEADER title{};
        EXPECT_EQ(Reason(info, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&title)), 1);
        EXPECT_EQ(title.Flags, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE);
        EXPECT_STREQ(title.pTitle, kPrinter);
        // A missing title structure is answered with -1, and the sheet stays usable for the
        // reasons that follow.
        EXPECT_EQ(Reason(info, PROPSHEETUI_REASON_GET_INFO_HEADER, 0), -1);
        // The result arrives in this structure and has to be copied to info.Result, where the code
        // that opened the sheet reads it.
        SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, nullptr, CPSUI_OK};
        EXPECT_EQ(Reason(info, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result)), 1);
        EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_OK));
        EXPECT_EQ(Reason(info, PROPSHEETUI_REASON_GET_ICON), -1);
        // Ends the sheet before the next round's Install closes the printer handle its header
        // refers to. UserData must be zero afterwards so nothing can reach the old state.
        EXPECT_EQ(Reason(info, PROPSHEETUI_REASON_DESTROY), 1);
        EXPECT_EQ(info.UserData, 0u);
    }
}

// With DM_COPY alone the pages are still added, but none has a callback. The output record is
// therefore filled during INIT, not by a later Apply.
TEST_F(DriverUiEntry, PagesBuiltWithoutAPromptCannotSave) {
    PROPSHEETUI_INFO info;
    RecordingHost host;
    EngraverDevMode out{};
    DOCUMENTPROPERTYHEADER header = Header(DM_COPY, nullptr, &out);
    ASSERT_EQ(InitDocumentSheet(info, header, host), 1);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(host.added.empty());
    for (const COMPROPSHEETUI& page : host.added) EXPECT_EQ(page.pfnCallBack, nullptr);
    EXPECT_EQ(IsValidDevMode(&out), 1) << "the caller gets the starting settings at once";
    Reason(info, PROPSHEETUI_REASON_DESTROY);
}

// A mode of zero asks only for the record size. The header may come directly as the second
// argument or through lParamInit, and both ways must return 3800 and write it to cbOut.
TEST_F(DriverUiEntry, SizeInquiriesAnswerTheRecordSize) {
    DOCUMENTPROPERTYHEADER header = Header(0, nullptr, nullptr);
    EXPECT_EQ(ui.documentSheets(nullptr, reinterpret_cast<LPARAM>(&header)), 3800);
    EXPECT_EQ(header.cbOut, 3800u);
    // Cleared so that the second inquiry has to write the size itself.
    header.cbOut = 0;
    // The zeroed Reason equals PROPSHEETUI_REASON_INIT, but there is no page function here, so the
    // size has to be answered without adding a page.
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.lParamInit = reinterpret_cast<LPARAM>(&header);
    EXPECT_EQ(ui.documentSheets(&info, 0), 3800);
    EXPECT_EQ(header.cbOut, 3800u);
    info.lParamInit = 0;
    EXPECT_EQ(ui.documentSheets(&info, 0), -1);
    EXPECT_EQ(ui.documentSheets(nullptr, 0), -1);
}

// Without a sheet, DM_COPY picks its source by validity: a record with a wrong Magic gives way to
// the stored settings (444), a valid one is copied (555).
TEST_F(DriverUiEntry, CopyWithAnInvalidRecordHandsBackTheStoredSettings) {
    EngraverDevMode stored = defaults;
    stored.Pens[2].Power = 444;
    stored.SettingsDirty = 1;  // as an older build stored it
    KlvSpoolSetStored(kPrinter, 2, &stored, sizeof stored);
    EngraverDevMode invalid = defaults;
    invalid.Magic = 0;
    EngraverDevMode out{};
    DOCUMENTPROPERTYHEADER header = Header(DM_COPY, &invalid, &out);
    EXPECT_EQ(ui.documentSheets(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_EQ(out.Pens[2].Power, 444);
    // The stored record had the flag set, so the copy handed out must have it cleared on the way.
    EXPECT_EQ(out.SettingsDirty, 0);

    EngraverDevMode valid = defaults;
    valid.Pens[2].Power = 555;
    header = Header(DM_COPY, &valid, &out);
    EXPECT_EQ(ui.documentSheets(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_EQ(out.Pens[2].Power, 555);
    // A prompt needs a sheet to show, and a null info offers none, so the call fails.
    header = Header(DM_PROMPT, &valid, &out);
    EXPECT_EQ(ui.documentSheets(nullptr, reinterpret_cast<LPARAM>(&header)), -1);

    // A buffer the header says is too small is never written, with or
    // without a sheet.
    EngraverDevMode untouched{};
    header = Header(DM_COPY, &valid, &untouched);
    // One byte short is the closest size that must still be refused.
    header.cbOut = sizeof untouched - 1;
    EXPECT_EQ(ui.documentSheets(nullptr, reinterpret_cast<LPARAM>(&header)), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    PROPSHEETUI_INFO info;
    RecordingHost host;
    // INIT fails before any page is added, so this sheet gets no DESTROY.
    EXPECT_EQ(InitDocumentSheet(info, header, host), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_TRUE(host.added.empty());
    // The record starts out invalid, so it would test as valid had the settings been written to
    // it.
    EXPECT_EQ(IsValidDevMode(&untouched), 0);
}

// The fault: the save stored the record with its dirty flag set and handed
// it back set, so every later sheet believed it had edits of its own.
TEST_F(DriverUiEntry, SavingStoresAndHandsBackTheEditsWithoutTheDirtyFlag) {
    PROPSHEETUI_INFO info;
    RecordingHost host;
    EngraverDevMode out{};
    DOCUMENTPROPERTYHEADER header = Header(DM_PROMPT | DM_COPY, nullptr, &out);
    ASSERT_EQ(InitDocumentSheet(info, header, host), 1);
    ASSERT_FALSE(host.added.empty());
    // UserData is the sheet's PrinterInfo. The test edits its record directly, standing in for a
    // page's controls.
    auto* sheet = reinterpret_cast<PrinterInfo*>(info.UserData);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->record.SettingsDirty, 0);
    // Saves are judged by the change in this count, because Install has already written once.
    const DWORD writesBefore = KlvSpoolWriteCount(kPrinter, 2);

    CPSUICBPARAM param{};
    param.cbSize = sizeof param;
    param.Reason = CPSUICB_REASON_APPLYNOW;
    param.UserData = info.UserData;
    // Nothing edited: nothing stored.
    EXPECT_EQ(host.added[0].pfnCallBack(&param), CPSUICB_ACTION_OPTIF_CHANGED);
    // An Apply with nothing to save still reports success; only the write count shows that the
    // spooler was left alone.
    EXPECT_EQ(param.Result, static_cast<ULONG_PTR>(CPSUI_OK));
    EXPECT_EQ(KlvSpoolWriteCount(kPrinter, 2), writesBefore);

    // A page's edit and its Apply.
    sheet->record.Pens[1].Power = 755;
    // This flag decides whether Apply stores. A changed value without it would be taken as no
    // edit.
    sheet->record.SettingsDirty = 1;
    host.added[0].pfnCallBack(&param);
    EXPECT_EQ(KlvSpoolWriteCount(kPrinter, 2), writesBefore + 1);
    // Level 2 holds the printer's own settings, 8 the global defaults and 9 the current user's.
    // One Apply must bring all three into line.
    for (DWORD level : {2u, 8u, 9u}) {
        const EngraverDevMode stored = Stored(level);
        EXPECT_EQ(stored.Pens[1].Power, 755) << level;
        EXPECT_EQ(stored.SettingsDirty, 0) << level;
    }
    // The caller's record is filled by the Apply itself, before the sheet is destroyed.
    EXPECT_EQ(out.Pens[1].Power, 755);
    EXPECT_EQ(out.SettingsDirty, 0);
    // Cleared in the live sheet too, so a second Apply without new edits would store nothing.
    EXPECT_EQ(sheet->record.SettingsDirty, 0);
    Reason(info, PROPSHEETUI_REASON_DESTROY);

    // The next sheet starts clean from what was stored.
    RecordingHost next;
    EngraverDevMode nextOut{};
    // Passes the first sheet's output back as input, as an application does that keeps its
    // settings between two visits.
    header = Header(DM_PROMPT | DM_COPY, &out, &nextOut);
    ASSERT_EQ(InitDocumentSheet(info, header, next), 1);
    EXPECT_EQ(reinterpret_cast<PrinterInfo*>(info.UserData)->record.SettingsDirty, 0);
    EXPECT_EQ(nextOut.SettingsDirty, 0);
    Reason(info, PROPSHEETUI_REASON_DESTROY);
}

// The info is built by hand because the fixture's helpers call the document sheet export, while
// the printer sheet has its own export and header type.
TEST_F(DriverUiEntry, ThePrinterSheetPublishesOnApply) {
    DEVICEPROPERTYHEADER header{sizeof(DEVICEPROPERTYHEADER), 0, printer, kPrinter};
    RecordingHost host;
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Reason = PROPSHEETUI_REASON_INIT;
    info.hComPropSheet = &host;
    info.pfnComPropSheet = RecordPage;
    info.lParamInit = reinterpret_cast<LPARAM>(&header);
    ASSERT_EQ(ui.deviceSheets(&info, 0), 1);
    ASSERT_EQ(host.added.size(), 1u);
    const COMPROPSHEETUI& sheet = host.added[0];
    // A predefined page constant, not an address, and the case RecordPage guards against.
    EXPECT_EQ(sheet.pDlgPage, CPSUI_PDLGPAGE_PRINTERPROP);
    EXPECT_EQ(sheet.pHelpFile, nullptr);
    ASSERT_EQ(sheet.cOptItem, 1);
    EXPECT_EQ(sheet.pOptItem[0].DMPubID, 100);
    // pName carries a resource number in place of a string pointer, so it is compared as an
    // integer.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(sheet.pOptItem[0].pName), 64798u);
    EXPECT_EQ(sheet.pOptItem[0].Sel, 64076);
    EXPECT_EQ(sheet.pOptItem[0].HelpIndex, 5000u);

    CPSUICBPARAM param{};
    param.cbSize = sizeof param;
    param.UserData = info.UserData;
    param.Reason = CPSUICB_REASON_SEL_CHANGED;
    // Only Apply may publish. A changed selection must leave the spooler untouched, which the
    // action of zero confirms.
    EXPECT_EQ(sheet.pfnCallBack(&param), CPSUICB_ACTION_NONE);
    EXPECT_EQ(KlvSpoolPublishAction(kPrinter), 0u);
    PRINTER_INFO_7W published{};
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterW(printer, 7, reinterpret_cast<BYTE*>(&published), sizeof published, &needed));
    // Level 7 reports the current state, which differs from the action requested: the state goes
    // from UNPUBLISH to PUBLISH, while the request made by Apply is UPDATE.
    EXPECT_EQ(published.dwAction, static_cast<DWORD>(DSPRINT_UNPUBLISH));
    param.Reason = CPSUICB_REASON_APPLYNOW;
    EXPECT_EQ(sheet.pfnCallBack(&param), CPSUICB_ACTION_ITEMS_APPLIED);
    EXPECT_EQ(KlvSpoolPublishAction(kPrinter), static_cast<DWORD>(DSPRINT_UPDATE));
    ASSERT_TRUE(GetPrinterW(printer, 7, reinterpret_cast<BYTE*>(&published), sizeof published, &needed));
    EXPECT_EQ(published.dwAction, static_cast<DWORD>(DSPRINT_PUBLISH));

    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(ui.deviceSheets(&info, 0), 1);
    EXPECT_EQ(ui.deviceSheets(nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

// The fault: the conversion opened the printer with full access, so every
// caller without administrator rights failed behind a box.
TEST_F(DriverUiEntry, ConversionNeedsNoAdministratorRights) {
    // Set before the conversions, which take a printer name and have to open the printer
    // themselves under the restricted rights.
    KlvSpoolSetStandardUser(TRUE);
    EngraverDevMode in = defaults;
    in.Pens[0].Power = 321;
    EngraverDevMode out{};
    // The output must already carry a matching driver version, because the conversion checks it
    // before writing. Only the public part is filled, so the 321 can come from the input alone.
    out.dm = defaults.dm;
    LONG size = sizeof out;
    ASSERT_TRUE(ui.convert(kPrinter, reinterpret_cast<DEVMODEW*>(&in), reinterpret_cast<DEVMODEW*>(&out),
                           &size, CDM_CONVERT));
    EXPECT_EQ(size, 3800);
    EXPECT_EQ(out.Pens[0].Power, 321);

    // Each call writes the size back, so it is set again before the next one.
    size = sizeof out;
    ASSERT_TRUE(ui.convert(kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(&out), &size, CDM_DRIVER_DEFAULT));
    // Compares the whole record, so the 321 left by the first conversion must be gone as well.
    EXPECT_EQ(std::memcmp(&out, &defaults, sizeof out), 0);

    size = 3799;
    EXPECT_FALSE(ui.convert(kPrinter, reinterpret_cast<DEVMODEW*>(&in), reinterpret_cast<DEVMODEW*>(&out),
                            &size, CDM_CONVERT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // A refused size is replaced by the needed one, 3799 becoming 3800, so the caller can allocate
    // and try again.
    EXPECT_EQ(size, 3800);

    // A record of another driver version is refused on either side, first as output and then as
    // input.
    EngraverDevMode foreign = out;
    foreign.dm.dmDriverVersion = 0x3000;
    size = sizeof out;
    EXPECT_FALSE(ui.convert(kPrinter, reinterpret_cast<DEVMODEW*>(&in), reinterpret_cast<DEVMODEW*>(&foreign),
                            &size, CDM_CONVERT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(size, 3800);
    size = sizeof out;
    EXPECT_FALSE(ui.convert(kPrinter, reinterpret_cast<DEVMODEW*>(&foreign),
                            reinterpret_cast<DEVMODEW*>(&out), &size, CDM_CONVERT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // The stand-in refuses what the spooler refuses a standard user.
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // Gives the successes above their meaning: full access really is denied here, so the
    // conversions must have asked for less.
    EXPECT_FALSE(OpenPrinterW(kPrinter, &admin, &all));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// A record passed in decides the answer: the mirrored stamp gives 270. With a null record the
// stored defaults are used and give 90.
TEST_F(DriverUiEntry, CapabilitiesComeFromTheRecordOrTheStoredSettings) {
    EngraverDevMode stamp = defaults;
    stamp.PrintMode = PrintModeRubberStamp;
    stamp.Mirror = 1;
    EXPECT_EQ(
        ui.capabilities(printer, kPrinter, DC_ORIENTATION, nullptr, reinterpret_cast<DEVMODEW*>(&stamp)),
        270u);
    EXPECT_EQ(ui.capabilities(printer, kPrinter, DC_ORIENTATION, nullptr, nullptr), 90u);
    POINT size{};
    EXPECT_EQ(ui.capabilities(printer, kPrinter, DC_PAPERSIZE, &size, nullptr), 1u);
    EXPECT_EQ(size.x, defaults.Model.FieldWidth);
    EXPECT_EQ(size.y, defaults.Model.FieldHeight);
    // The width stands in both halves of the packed value; the height is not used.
    EXPECT_EQ(ui.capabilities(printer, kPrinter, DC_MAXEXTENT, nullptr, nullptr),
              static_cast<DWORD>(MAKELONG(defaults.Model.FieldWidth, defaults.Model.FieldWidth)));
    // An unsupported capability is answered with -1, seen here as an unsigned value.
    EXPECT_EQ(ui.capabilities(printer, kPrinter, DC_BINADJUST, nullptr, nullptr), 0xFFFFFFFFu);
    // Each resolution takes two LONGs, so the six expected fill twelve of the sixteen places.
    LONG pairs[16] = {};
    EXPECT_EQ(ui.capabilities(printer, kPrinter, DC_ENUMRESOLUTIONS, pairs, nullptr), 6u);
    EXPECT_TRUE(ui.queryPrint(nullptr));
    EXPECT_TRUE(ui.printerEvent(kPrinter, PRINTER_EVENT_INITIALIZE, 0, 0));
}

// Every text of the English block exists in every language block; Polish help
// opens a file HTML Help can open.
TEST_F(DriverUiEntry, EveryLanguageBlockIsComplete) {
    // Each language repeats the English numbers one block higher: text 20109 is 21109 in block 1
    // and 27109 in block 7.
    constexpr UINT kFirst = 20000, kLast = 20999, kBlock = 1000;
    int english = 0;
    for (UINT id = kFirst; id <= kLast; ++id) {
        wchar_t text[512];
        // Numbers without an English text are gaps in the block and need no translation.
        if (LoadStringW(ui.module, id, text, 512) <= 0) continue;
        ++english;
        for (UINT language = 1; language < 8; ++language) {
            wchar_t translated[512];
            EXPECT_GT(LoadStringW(ui.module, id + language * kBlock, translated, 512), 0)
                << id << " " << language;
        }
    }
    // Guards against a pass in which no text was found and nothing was compared.
    EXPECT_GT(english, 100);
    const wchar_t* help[8] = {L"KLV_ENG.CHM", L"KLV_ESP.CHM", L"KLV_FRA.CHM", L"KLV_NED.CHM",
                              L"KLV_DEU.CHM", L"KLV_ITA.CHM", L"KLV_JPN.CHM", L"KLV_ENG.CHM"};
    for (UINT language = 0; language < 8; ++language) {
        wchar_t name[64] = {};
        // A missing text leaves the name empty, so the comparison fails and reports the language.
        LoadStringW(ui.module, 20109 + language * kBlock, name, 64);
        EXPECT_STREQ(name, help[language]) << language;
    }
}

// What the user is told after a settings file load: nothing when it loaded,
// the invalid-file or the other-model box, or the debug box for an answer
// the loader never gives.
TEST(SetupFileLoad, EachResultHasItsBox) {
    // Results 0, -3 and 1 all give zero ids, so only debugBox separates a silent success from an
    // unexpected answer. Values on both sides of the known range are tried.
    const struct {
        int result;
        unsigned caption, text;
        bool debug;
    } cases[] = {{0, 0, 0, false},
                 {-1, 20196, 20197, false},
                 {-2, 20198, 20199, false},
                 {-3, 0, 0, true},
                 {1, 0, 0, true}};
    for (const auto& c : cases) {
        const LoadMessage m = LoadResultMessage(c.result);
        EXPECT_EQ(m.captionId, c.caption) << c.result;
        EXPECT_EQ(m.textId, c.text) << c.result;
        EXPECT_EQ(m.debugBox, c.debug) << c.result;
    }
}

}  // namespace
}  // namespace klv
