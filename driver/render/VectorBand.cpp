#include "driver/render/VectorBand.h"

#include "driver/render/DriverHost.h"
#include "driver/render/PathCache.h"
#include "driver/render/PathLinearizer.h"
#include "driver/render/RenderStages.h"
#include "driver/render/VectorOptimizer.h"
#include "driver/render/VectorOutput.h"

namespace klv {
namespace {

constexpr int32_t kFirstRecordGeneration = 7;
constexpr int32_t kFirstEnhancedGeneration = 5;
constexpr int32_t kMaterialGeneration = 8;

// The engraver would cut part of the page's vectors and nothing would tell
// the operator; the job is stopped instead and the user is told why.
void FailPageForLostVectors(PDEV& p) {
    if (p.flAbort & kAbortVectorsLost) return;
    p.flAbort |= kAbortVectorsLost;
    if (!p.pHost) return;
    p.pHost->ShowMessageInUserSession(
        u"This page has more vector paths than the printer driver can hold (49,999 path records of up to "
        u"32 points). Its vectors were not sent and the rest of the job was stopped, so the job is not "
        u"complete and must not be engraved: delete it from the engraver's job queue.\n\nSimplify the "
        u"vector artwork or spread it over several pages, then print again.",
        u"Driver Error", kMsgSystemModal | kMsgIconStop);
}

}  // namespace

int SpoolVectorBand(PDEV& p, WorkMemory& memory) {
    if (!p.pKLVPath) return 0;
    NewPath(p);
    if (p.bPathsDropped) {
        FailPageForLostVectors(p);
        return 0;
    }
    const EngraverDevMode& dm = p.DevMode;
    const int32_t gen = Generation(p);
    const bool optimise = (dm.VectorOptimizer & kOptimizeVectors) != 0;
    // A pass that cannot finish leaves the cache whole, so its result only
    // decides how well the page is ordered, never what is cut.
    if (gen < kFirstRecordGeneration) {
        if (gen >= kFirstEnhancedGeneration && optimise) OptimizeVectors(p, memory);
        const bool enhanced = gen >= kFirstEnhancedGeneration && (dm.VectorOptimizer & kEnhancedVectors);
        return p.pStages ? p.pStages->SpoolLegacy(p, LegacyItem::Vectors, enhanced ? 1 : 0, 0, nullptr) : 0;
    }
    if (optimise) OptimizeVectors(p, memory);
    if (dm.LinearizePolylines) KLVPathLinearize(p, memory);
    ScaleVectorsForRotary(p);
    const bool markAndCut =
        dm.PrintMode == PrintModeMaterialDatabase || (gen == kMaterialGeneration && dm.MaterialCode != 0);
    return markAndCut ? SpoolMarkCutVectors(p) : SpoolPolylineVectors(p);
}

}  // namespace klv
