#pragma once
// The vector tests' tools: a device on a small page in its vector band, paths
// put straight into its cache, the cache's groups read back, an engine path
// made of figures, and the polylines of a spooled stream.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/render/BandLoop.h"
#include "driver/render/PathCache.h"
#include "driver/render/tests/RenderTestSupport.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/VectorPathSource.h"
#include "driver/render/WorkMemory.h"
#include "common/jobstream/JobStreamReader.h"

namespace klv::test {

struct Point {
    int32_t x;
    int32_t y;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

inline std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << "(" << p.x << "," << p.y << ")";
}

// One path group of the cache, or one polyline of a stream.
struct Group {
    int32_t pen;
    std::vector<Point> points;
    bool operator==(const Group& o) const { return pen == o.pen && points == o.points; }
};

inline std::ostream& operator<<(std::ostream& out, const Group& g) {
    out << "pen " << g.pen << ":";
    for (const Point& p : g.points) out << " " << p;
    return out;
}

// Figures of an engine path, one figure per piece; points in 1/16 pixel.
class FigurePath final : public VectorPathSource {
public:
    struct Figure {
        std::vector<FixPoint> points;
        bool closed = false;
    };
    // Points given in whole pixels.
    void Add(const std::vector<Point>& pixels, bool closed = false) {
        Figure f;
        for (const Point& p : pixels) f.points.push_back({p.x * 16, p.y * 16});
        f.closed = closed;
        figures_.push_back(f);
    }
    void Restart() override { next_ = 0; }
    bool NextPiece(const FixPoint*& points, uint32_t& count, uint32_t& flags) override {
        points = nullptr;
        count = 0;
        flags = 0;
        if (next_ >= figures_.size()) return false;
        const Figure& f = figures_[next_++];
        points = f.points.data();
        count = static_cast<uint32_t>(f.points.size());
        flags = kPathBeginsFigure | kPathEndsFigure | (f.closed ? uint32_t{kPathClosesFigure} : 0u);
        return next_ < figures_.size();
    }

private:
    std::vector<Figure> figures_;
    size_t next_ = 0;
};

// A device on a 4 x 3 inch page at 100 DPI, in its vector band with an
// empty path cache.
template <typename Configure>
PdevPtr MakeVectorDevice(RecordingHost& host, const char16_t* model, Configure configure) {
    PdevPtr p = MakeDevice(host, nullptr, model, [&](EngraverDevMode& dm) {
        dm.dm.dmPaperLength = 1016;
        dm.dm.dmPaperWidth = 762;
        dm.DPI = dm.LPI = 100;
        dm.Rotary = 0;
        dm.MaterialCode = 0;
        configure(dm);
    });
    SetupBand(*p, kBandCodeVector);
    ClearPathCache(*p);
    return p;
}

// A path straight into the cache, in cache units, as the drawing calls would
// add a figure.
inline void AddPath(PDEV& p, int32_t pen, const std::vector<Point>& points, bool closed = false) {
    NewPath(p);
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            AddPathVertex(p, pen, points[i].x, points[i].y);
        else
            AppendPathVertex(p, pen, points[i].x, points[i].y);
    }
    if (closed) ClosePath(p, pen);
    NewPath(p);
}

inline std::vector<Group> CachedGroups(const PDEV& p) {
    std::vector<Group> out;
    for (int32_t g = 1; g < p.cPaths; g = NextPathGroup(p, g)) {
        Group group{PathAt(p, g).iPenIndex, {}};
        for (int32_t r = g; r < NextPathGroup(p, g); ++r)
            for (int32_t i = 0; i < PathAt(p, r).iPathCount; ++i)
                group.points.push_back({PathAt(p, r).X[i], PathAt(p, r).Y[i]});
        out.push_back(group);
    }
    return out;
}

// The records in use, and the open one, as bytes.
inline std::vector<uint8_t> CacheBytes(const PDEV& p) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(p.pKLVPath);
    std::vector<uint8_t> out(bytes, bytes + sizeof(PathRecord) * (p.cPaths + 1));
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&p.cPaths),
               reinterpret_cast<const uint8_t*>(&p.cPaths) + sizeof p.cPaths);
    return out;
}

// The polylines of a stream, each with the PENCOLOR index in force (+ 1: the pen).
inline std::vector<Group> SpooledPolylines(const std::vector<uint8_t>& bytes) {
    std::vector<Group> out;
    int32_t pen = 0;
    size_t offset = 0;
    JobRecordHead head{};
    while (ReadRecordAt(bytes.data(), bytes.size(), offset, head) == RecordRead::Ok) {
        const uint8_t* record = bytes.data() + offset;
        TokenView token{};
        uint32_t count = 0;
        if (head.type == JobRecordPolyline && PolylinePointCount(record, head.size, count)) {
            Group g{pen, {}};
            for (uint32_t i = 0; i < count; ++i) {
                const PolylinePoint q = PolylinePointAt(record, i);
                g.points.push_back({q.x, q.y});
            }
            out.push_back(g);
        } else if (ParseTokenRecord(record, head.size, token) && token.text.rfind("PENCOLOR(", 0) == 0) {
            pen = std::atoi(std::string(token.text.substr(9)).c_str()) + 1;
        }
        offset += head.size;
    }
    return out;
}

// Memory that runs out at one allocation (counted from 0), or never (-1).
class FailingMemory final : public WorkMemory {
public:
    explicit FailingMemory(int failAt) : failAt_(failAt) {}
    void* Allocate(size_t bytes) override { return calls++ == failAt_ ? nullptr : std::malloc(bytes); }
    void Release(void* block) override { std::free(block); }
    int calls = 0;

private:
    int failAt_;
};

}  // namespace klv::test
