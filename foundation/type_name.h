// Readable C++ names of types: the full, namespace-qualified name
// ("tuk::TukLevelInfoService") for messages, and the name without its
// namespace ("TukLevelInfoService") for naming objects.
#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

namespace tev {

// The demangled name of a type_info ("tuk::TukLevelInfoService").
std::string DemangledName(const std::type_info& type);
// `fullName` without its namespaces: the part after the last "::" that is not
// inside template arguments ("tev::Box<tuk::A>" gives "Box<tuk::A>").
std::string StripNamespace(std::string_view fullName);

template <class T>
std::string FullTypeName() {
    return DemangledName(typeid(T));
}

template <class T>
std::string ShortTypeName() {
    return StripNamespace(DemangledName(typeid(T)));
}

}  // namespace tev
