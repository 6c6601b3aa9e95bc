#include "view/coherentseeds.h"

std::vector<TSeedPoint> CoherentSeedsOf(const TIntegrator& engine) {
    std::vector<TSeedPoint> seeds;
    const std::vector<TSeedPoint>& traced = engine.Seeds();
    for (std::size_t n = 0; n < traced.size() && n < engine.StreamlineCount(); ++n) {
        seeds.push_back(traced[n]);
        const std::span<const TStreamSample> line = engine.Streamline(n);
        const TStreamSample& middle = line[line.size() / 2];
        seeds.push_back({middle.I, middle.J, ToHomogeneous(middle.Pos)});
    }
    return seeds;
}
