// Where a fire component keeps its grid: the grid file of one name read from
// and written to the places a TevAppDataPath names, each step with a status
// that says what failed.
//
//   Resources           <assets>/Resources/Data/GridInfos/<name>.json (authored, read-only)
//   PersistentDataPath  <data>/Data/GridInfos/<name>.json
//   Default             the same file as PersistentDataPath
#pragma once

#include <memory>
#include <string>

#include "foundation/fixed_names.h"

namespace tev {

class TevGridInfo;

class TevGridStore {
public:
    struct ReadResult {
        std::shared_ptr<TevGridInfo> grid;  // null: no grid (see error)
        std::string where;                  // the file looked at
        std::string error;                  // the file could not be read (not reported yet)
        bool invalid = false;               // a file that is not a valid grid (reported)
    };

    explicit TevGridStore(std::string name) : name_(std::move(name)) {}

    // The grid file authored in the resources. No file: no grid, no error.
    ReadResult ReadFromResources() const;
    // The grid file at `place` (Resources reads the resources). No folder or
    // no file: no grid, nothing else. A file that is not a valid grid file:
    // no grid, `invalid`, and the grid reader has logged one error line
    // naming it. A file that cannot be read: no grid and `error`.
    ReadResult ReadFrom(TevAppDataPath place) const;
    // Writes `grid` to the file at `place` (its folders made as needed); false
    // with `error` naming the file and the problem. The resources are
    // read-only: Resources writes to the persistent file of the same name.
    bool Write(TevAppDataPath place, const TevGridInfo& grid, std::string& where, std::string& error) const;

    // The file at `place`.
    std::string PathOf(TevAppDataPath place) const;

private:
    std::string name_;
};

}  // namespace tev
