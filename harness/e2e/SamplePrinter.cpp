/*
 * Plays the sample artwork through the loaded driver as one harness job, with the driver's output
 * going to the caller's sink, and reports the first step that failed.
 */
#include "harness/e2e/SamplePrinter.h"

namespace klv::e2e {

bool SamplePrinter::Print(EngraverDevMode& settings, HANDLE printer, int pages, KlvEngineWriteSink sink,
                          void* context, std::string& error) {
    KlvEngineReset();
    KlvEngineSetDocument(L"C:\\Samples\\Sample page.txt");
    KlvEngineSetWriteSink(sink, context);
    // Fresh counts for each print: a reference taken earlier from Drawing() must not be used after
    // this.
    counts_ = std::make_shared<engine::ReplayCounts>();
    const engine::BandPainter painter =
        engine::ReplayPage(artwork_.Items(), engine::DriverDrawingHooks(driver_), counts_);
    bool ok = false;
    {
        // The inner scope destroys the job before the sink is detached and the totals are read.
        engine::EngineJob job(driver_);
        if (!job.Enable(reinterpret_cast<DEVMODEW*>(&settings), printer))
            error = "the driver refuses the device settings";
        else if (!job.StartDoc(L"Sample page", kSampleJobId))
            error = "the driver refuses the document";
        else {
            ok = true;
            for (int page = 0; page < pages && ok; ++page)
                if (job.PlayPage(painter) <= 0) ok = false, error = "the driver played no band";
            if (ok && !job.EndDoc()) ok = false, error = "the driver failed to end the document";
        }
    }
    KlvEngineSetWriteSink(nullptr, nullptr);
    // Checked only while ok holds, so an earlier error is kept.
    if (ok && KlvEngineMisuseCount() != 0) ok = false, error = "the driver misused the engine's services";
    if (ok && KlvEngineSpooledSize() == 0) ok = false, error = "the driver wrote nothing";
    return ok;
}

}  // namespace klv::e2e
