/*
 * Maps a storage place and the store's name to a file-info object, then reads or writes the grid
 * through it. Reads from the resources load the text here and pass it to the reader with its path,
 * while reads from other places let the reader open the file itself. ReadFrom and Write turn
 * standard exceptions into error text, so callers look at the returned status.
 */
#include "fire/grid_store.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/data/resources.h"
#include "fire/fire_grid.h"
#include "fire/grid_files.h"

namespace tev {
namespace {

std::shared_ptr<ITevGridInfoFileInfo> LocationOf(TevAppDataPath place, const std::string& name) {
    switch (place) {
        case TevAppDataPath::Resources: return std::make_shared<TevResourcesGridInfoJsonFileInfo>(name);
        case TevAppDataPath::PersistentDataPath: return std::make_shared<TevPersistentGridInfoJsonFileInfo>(name);
        case TevAppDataPath::Default: break;
    }
    // Default, and a value outside the enumerators, ends up here.
    return std::make_shared<TevDefaultGridInfoJsonFileInfo>(name);
}

}  // namespace

std::string TevGridStore::PathOf(TevAppDataPath place) const {
    auto where = LocationOf(place, name_);
    // A resource path names its file without the extension.
    if (place == TevAppDataPath::Resources)
        return (eng::Resources::root() / (where->GetFullPath() + where->FileNameExtension())).string();
    return where->GetFullPath();
}

TevGridStore::ReadResult TevGridStore::ReadFromResources() const {
    ReadResult r;
    r.where = PathOf(TevAppDataPath::Resources);
    std::error_code ec;
    // With the error_code overload, a path that cannot be queried counts as no file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(r.where, ec)) return r;
    std::ifstream in(r.where, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        r.error = "the fire grid file " + r.where + " cannot be read";
        return r;
    }
    // An invalid file is reported by the reader (one line naming it).
    r.grid = TevGridInfoJsonReader().Read(text.str(), r.where);
    // The file is known to exist by now, so a null grid can only mean bad content.
    r.invalid = !r.grid;
    return r;
}

TevGridStore::ReadResult TevGridStore::ReadFrom(TevAppDataPath place) const {
    if (place == TevAppDataPath::Resources) return ReadFromResources();
    ReadResult r;
    r.where = PathOf(place);
    std::error_code ec;
    // Sampled before the read, because a null grid alone does not tell a missing file from an
    // invalid one.
    const bool exists = std::filesystem::is_regular_file(r.where, ec);
    try {
        r.grid = TevGridInfoJsonReader(LocationOf(place, name_)).Read();
    } catch (const std::exception& e) {
        r.error = std::string("the fire grid file ") + r.where + " cannot be read: " + e.what();
        return r;
    }
    r.invalid = exists && !r.grid;
    return r;
}

bool TevGridStore::Write(TevAppDataPath place, const TevGridInfo& grid, std::string& where, std::string& error) const {
    TevGridInfoJsonWriter writer(LocationOf(place, name_));
    where = writer.TargetPath();
    try {
        writer.Write(grid);
    } catch (const std::exception& e) {
        error = std::string("the fire grid file ") + where + " cannot be written: " + e.what();
        return false;
    }
    return true;
}

}  // namespace tev
