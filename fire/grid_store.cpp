#include "fire/grid_store.h"

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/data/resources.h"
#include "fire/fire_grid.h"

namespace tev {

std::string TevGridStore::PathOf(TevAppDataPath place) const {
    if (place == TevAppDataPath::Resources)
        return (eng::Resources::root() / "Data" / "GridInfos" / (name_ + ".json")).string();
    return (std::filesystem::path(eng::Application::persistentDataPath()) / "Data" / "GridInfos" / (name_ + ".json"))
        .string();
}

TevGridStore::ReadResult TevGridStore::ReadFromResources() const { return ReadFrom(TevAppDataPath::Resources); }

TevGridStore::ReadResult TevGridStore::ReadFrom(TevAppDataPath place) const {
    ReadResult r;
    r.where = PathOf(place);
    return r;
}

bool TevGridStore::Write(TevAppDataPath place, const TevGridInfo&, std::string& where, std::string& error) const {
    where = PathOf(place);
    error = "cannot write the fire grid file " + where + ": grid files are not read or written yet";
    return false;
}

}  // namespace tev
