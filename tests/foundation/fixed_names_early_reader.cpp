// Reads the resource folder names from static initialisers of their own
// translation unit, which may run before any other static of the program:
// the names must be ready whenever they are first read.
#include "fixed_names_early_reader.h"

#include "foundation/fixed_names.h"

namespace fixed_names_early {

const std::string kBouncy = tev::TevAssets::PhysicMaterials::Get("Bouncy");
const std::string kMaterialsPath_ = tev::TevAssets::Materials::Path_();

}  // namespace fixed_names_early
