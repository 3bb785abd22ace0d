// Resource paths taken by static initialisers of another translation unit.
#pragma once

#include <string>

namespace fixed_names_early {

extern const std::string kBouncy;          // TevAssets::PhysicMaterials::Get("Bouncy")
extern const std::string kMaterialsPath_;  // TevAssets::Materials::Path_()

}  // namespace fixed_names_early
