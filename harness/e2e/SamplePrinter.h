#pragma once
// The graphics driver, loaded once, printing the sample document under the
// engine harness.
#include <windows.h>

#include <memory>
#include <string>

#include "common/settings/EngraverDevMode.h"
#include "harness/e2e/SampleDocument.h"
#include "harness/engine/EngineControl.h"
#include "harness/engine/EngineRunner.h"
#include "harness/engine/PageReplay.h"

namespace klv::e2e {

// The spooler's job id of the sample print.
constexpr DWORD kSampleJobId = 1;

class SamplePrinter {
public:
    bool Load() { return driver_.Load(L"KLV2000.dll"); }
    // Prints `pages` pages with `settings` as the document's settings; the
    // spooled bytes go to `sink`. False with `error` set.
    bool Print(EngraverDevMode& settings, HANDLE printer, int pages, KlvEngineWriteSink sink, void* context,
               std::string& error);
    const engine::ReplayCounts& Drawing() const { return *counts_; }

private:
    engine::LoadedDriver driver_;
    SampleArtwork artwork_;
    std::shared_ptr<engine::ReplayCounts> counts_ = std::make_shared<engine::ReplayCounts>();
};

}  // namespace klv::e2e
