/*
 * Keeps a per-run list of singleton assets; without an engine, nothing is recorded and the list
 * reads as empty.
 */
#include "foundation/asset_singleton.h"

namespace tev::detail {

void TrackAsset(eng::Object* asset) {
    if (eng::Engine* engine = eng::Engine::CurrentOrNull())
        engine->Module<TevAssetTracker>().assets.emplace_back(asset);
}

std::vector<eng::Object*> TrackedAssets() {
    std::vector<eng::Object*> out;
    eng::Engine* engine = eng::Engine::CurrentOrNull();
    if (!engine) return out;
    auto& assets = engine->Module<TevAssetTracker>().assets;
    // References to assets that have gone are dropped first, so callers get no null pointers.
    std::erase_if(assets, [](const eng::Ref<eng::Object>& r) { return !r; });
    for (const auto& r : assets) out.push_back(r.get());
    return out;
}

}  // namespace tev::detail
