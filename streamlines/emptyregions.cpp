#include "streamlines/emptyregions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Every stride-th cell in both directions, so that the lattice stays within kMaxFillSeeds.
uint32_t LatticeStride(const TDSepGrid& sep) {
    const double cells = static_cast<double>(sep.Columns()) * sep.Rows();
    const double stride = std::ceil(std::sqrt(cells / static_cast<double>(kMaxFillSeeds)));
    return static_cast<uint32_t>(std::max(stride, 1.0));
}

bool InsideWorkingRegion(const TIntegrator& engine, TVector2 p) {
    // Through cells, where a cell holds p decides (SeedAt).
    if (engine.Cells() != nullptr) return true;
    const TVector3 low = GridPoint(engine.Grid(), engine.IndexMin().x, engine.IndexMin().y);
    const TVector3 high = GridPoint(engine.Grid(), engine.IndexMax().x, engine.IndexMax().y);
    return low.x < p.x && p.x < high.x && low.y < p.y && p.y < high.y;
}

// The seed at p with the base grid point of the cell that holds it.
std::optional<TSeedPoint> SeedAt(const TIntegrator& engine, TVector2 p) {
    if (!InsideWorkingRegion(engine, p)) return std::nullopt;
    return engine.SeedAt(p);
}

bool Stopped(const TPlacementControl* control) {
    return control != nullptr && control->IsCancelled();
}

bool Rejected(const std::vector<TSeedPoint>& rejected, const TSeedPoint& q) {
    return std::any_of(rejected.begin(), rejected.end(), [&](const TSeedPoint& r) {
        return TIntegrator::SameCell(r, q) && TIntegrator::SamePosition(r.Pos, q.Pos);
    });
}

// Seeds beside every sample of the streamlines from first on, left before
// right, and traces the free ones, until the newest streamline is scanned.
void GrowFrom(TIntegrator& engine, std::size_t first, std::vector<TSeedPoint>& rejected,
              const TPlacementControl* control) {
    for (std::size_t line = first; line < engine.StreamlineCount(); ++line) {
        if (Stopped(control)) return;
        const std::span<const TStreamSample> samples = engine.Streamline(line);
        for (std::size_t k = 0; k + 2 < samples.size(); ++k) {
            const TStreamSample& sample = samples[k];
            for (const TVector2 side : {sample.Normal, VecNegate(sample.Normal)}) {
                const std::optional<TSeedPoint> candidate = engine.MakeSeed(sample.Pos, side, sample);
                if (!candidate || !engine.IsNewSeed(*candidate) || Rejected(rejected, *candidate))
                    continue;
                if (!engine.TraceFromSeed(*candidate)) rejected.push_back(*candidate);
            }
        }
    }
}

}  // namespace

void FillEmptyRegions(TIntegrator& engine, const TPlacementControl* control) {
    const TDSepGrid& sep = engine.SepGrid();
    if (sep.IsEmpty()) return;
    const uint32_t stride = LatticeStride(sep);
    const float dSep = sep.DSep();
    const TVector2 origin = sep.BoxMin();
    std::vector<TSeedPoint> rejected;
    for (uint32_t row = stride / 2; row < sep.Rows(); row += stride) {
        for (uint32_t column = stride / 2; column < sep.Columns(); column += stride) {
            if (Stopped(control)) return;
            const TVector2 centre =
                Vector2(static_cast<float>(origin.x + (column + 0.5) * dSep),
                        static_cast<float>(origin.y + (row + 0.5) * dSep));
            if (!sep.Contains(centre) || !sep.IsValidSeed(centre)) continue;
            const std::optional<TSeedPoint> seed = SeedAt(engine, centre);
            if (!seed || Rejected(rejected, *seed)) continue;
            const std::size_t first = engine.StreamlineCount();
            if (!engine.TraceFromSeed(*seed)) {
                rejected.push_back(*seed);
                continue;
            }
            GrowFrom(engine, first, rejected, control);
        }
    }
}
