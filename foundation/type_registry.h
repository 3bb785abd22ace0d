// A small registry of the program's types, standing in for reflection where
// the kit asks about types at run time (the type queries of the language
// extensions). A type registers once, in a .cpp, with its module, its
// namespace and its direct bases (each registered too):
//
//   TEV_REGISTER_TYPE("Game", game::Human_AI, eng::Component);
//   TEV_REGISTER_INTERFACE("Game", game::IEatable);
//   TEV_REGISTER_STATIC_HOLDER("Game", game::Names);
//
// Types come in module order: modules in the order of their first
// registration, each module's types in registration order (within one
// translation unit the order written; across units the order in which the
// program's static initialisers run).
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "foundation/type_name.h"

namespace tev {

struct TevType {
    std::string name;       // without namespace
    std::string nameSpace;  // "" for a type outside any namespace
    std::string fullName;   // "ns::Name"
    std::string module;
    const std::type_info* cppType = nullptr;
    bool isClass = true;
    bool isInterface = false;
    bool isAbstract = false;  // interfaces and static holders count as abstract
    std::vector<std::type_index> directBases;

    // The direct base class that is not an interface (null when none is registered).
    const TevType* BaseClass() const;
    // True when this type derives, directly or further down, from the class `type`.
    bool IsSubclassOf(const TevType& type) const;
    // True when this type is `type`, derives from it or implements it.
    bool IsAssignableTo(const TevType& type) const;
};

class TevTypeRegistry {
public:
    // Every registered type in module order.
    static std::vector<const TevType*> All();
    // The types of one module in its order.
    static std::vector<const TevType*> OfModule(std::string_view module);
    static const TevType* Find(const std::type_info& type);
    template <class T>
    static const TevType* Of() {
        return Find(typeid(T));
    }

    static const TevType& Register(TevType type);
};

namespace detail {
template <class T, class... Bases>
TevType MakeTevType(const char* module, bool isInterface, bool isStaticHolder) {
    TevType t;
    t.fullName = FullTypeName<T>();
    t.name = StripNamespace(t.fullName);
    t.nameSpace = t.fullName.size() > t.name.size() + 2 ? t.fullName.substr(0, t.fullName.size() - t.name.size() - 2)
                                                        : std::string();
    t.module = module;
    t.cppType = &typeid(T);
    t.isClass = std::is_class_v<T> && !isInterface;
    t.isInterface = isInterface;
    t.isAbstract = isInterface || isStaticHolder || std::is_abstract_v<T>;
    (t.directBases.emplace_back(typeid(Bases)), ...);
    return t;
}
struct TevTypeRegistrar {
    explicit TevTypeRegistrar(TevType t) { TevTypeRegistry::Register(std::move(t)); }
};
}  // namespace detail

}  // namespace tev

#define TEV_TYPE_CONCAT_INNER(a, b) a##b
#define TEV_TYPE_CONCAT(a, b) TEV_TYPE_CONCAT_INNER(a, b)
#define TEV_REGISTER_TYPE(Module, ...)                                                     \
    static const ::tev::detail::TevTypeRegistrar TEV_TYPE_CONCAT(tev_type_, __COUNTER__) { \
        ::tev::detail::MakeTevType<__VA_ARGS__>(Module, false, false)                      \
    }
#define TEV_REGISTER_INTERFACE(Module, ...)                                                \
    static const ::tev::detail::TevTypeRegistrar TEV_TYPE_CONCAT(tev_type_, __COUNTER__) { \
        ::tev::detail::MakeTevType<__VA_ARGS__>(Module, true, false)                       \
    }
#define TEV_REGISTER_STATIC_HOLDER(Module, ...)                                            \
    static const ::tev::detail::TevTypeRegistrar TEV_TYPE_CONCAT(tev_type_, __COUNTER__) { \
        ::tev::detail::MakeTevType<__VA_ARGS__>(Module, false, true)                       \
    }
