// Must not build: calls a retired projection (RETIRED is XY, XZ or YZ). The
// foundation's CMakeLists runs the compiler on this file and expects the
// retirement message.
#include "foundation/vector_ext.h"

eng::Vector2 Project(const eng::Vector3& v) { return tev::TevVector3Ext::RETIRED(v); }
