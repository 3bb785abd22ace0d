// Questions about the program's types, answered from the type registry
// (type_registry.h): all types, the types under a namespace, a type by its
// name or full name, and the types derived from a given type.
//
//   for (const tev::TevType* t : tev::TevTypeUtil::GetChildrenTypes<tev::TevAppConfigBase>()) ...
//   const tev::TevType* t = tev::TevTypeUtil::GetType("game::Human_AI");
//
// Order: modules in the order of their first registration, each module's
// types in registration order. Names and full names compare exactly
// (case-sensitive); the first match wins. Full names are in C++ form
// ("ns::Name"); a type outside any namespace has none.
//
// Sequences are lazy: the registry is read and the filters run as the caller
// advances, and every walk starts anew. The forms ending in Cached read a list
// taken at the first use of any of them and never refreshed, so types
// registered after that are missing from their answers; the others read the
// registry on every walk.
//
// The namespace test takes whole name segments: "Foo" matches the namespaces
// Foo and Foo::Bar, not FooBar or Bar::Foo; the empty text matches every type
// that has a namespace, and a type without one never matches. A missing
// namespace text (std::nullopt), or a type without a namespace given as the
// example, raises ArgumentNullException once the walk reaches a type that has
// a namespace.
//
// The registry holds no uninstantiated templates, so no type here is generic.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/language_ext.h"
#include "foundation/sequence.h"
#include "foundation/type_registry.h"

namespace tev {

// A set of registered modules, in order. The running program has one domain:
// all its modules.
struct TevTypeDomain {
    std::vector<std::string> modules;
    // Every module of the running program, in module order.
    static TevTypeDomain Current();
};

class TevTypeUtil {
public:
    using TypeSeq = TevSeq<const TevType*>;
    using TextSeq = TevSeq<std::string>;

    TevTypeUtil() = delete;

    // Every registered type, in module order.
    static TypeSeq GetAllTypes();
    // The types that have a namespace beginning with the text `nameSpace`: a
    // plain prefix, so "Foo" takes Foo, Foo::Bar and also FooBar.
    static TypeSeq GetTypesUnderNamespace(TevText nameSpace);
    // The same with the namespace of `type`.
    static TypeSeq GetTypesUnderNamespace(const TevType* type);
    static TypeSeq GetTypesUnderNamespaceCached(TevText nameSpace);
    static TypeSeq GetTypesUnderNamespaceCached(const TevType* type);
    // The first type whose full name is `type`, or null.
    static const TevType* GetType(std::string_view type);
    static const TevType* GetTypeCached(std::string_view type);
    // The first type whose name (without namespace) is `type`, or null.
    static const TevType* GetTypeWithName(std::string_view type);
    static const TevType* GetTypeWithNameCached(std::string_view type);

    // Over the modules of `domain`, every type that is, derives from or
    // implements T, except T itself (interfaces and abstract classes included).
    template <class T>
    static TypeSeq GetChildrenTypes(const TevTypeDomain& domain) {
        return ChildrenOf(&typeid(T), &domain);
    }
    template <class T>
    static TypeSeq GetChildrenTypes() {
        return ChildrenOf(&typeid(T), nullptr);
    }
    template <class T>
    static TypeSeq GetTypes() {
        return GetChildrenTypes<T>();
    }
    // The full names of GetChildrenTypes<T>(domain).
    template <class T>
    static TextSeq GetTypesAsString(const TevTypeDomain& domain) {
        return FullNames(GetChildrenTypes<T>(domain));
    }
    template <class T>
    static TextSeq GetTypesAsString() {
        return FullNames(GetChildrenTypes<T>());
    }
    // Names (or full names) of the classes among GetTypes<T>().
    template <class T>
    static TextSeq GetFilteredClassList() {
        return Names(GetTypes<T>().Where(&IsClass));
    }
    template <class T>
    static TextSeq GetFilteredClassListFull() {
        return FullNames(GetTypes<T>().Where(&IsClass));
    }
    // Names (or full names) of all of GetTypes<T>().
    template <class T>
    static TextSeq GetFilteredTypeList() {
        return Names(GetTypes<T>());
    }
    template <class T>
    static TextSeq GetFilteredTypeListFull() {
        return FullNames(GetTypes<T>());
    }

private:
    // The list the cached forms read, taken on its first read.
    static const std::vector<const TevType*>& Types();
    static TypeSeq CachedTypes();

    static TypeSeq GetTypesUnderNamespaceInternal(const TypeSeq& types, TevText nameSpace);
    static const TevType* GetTypeWithNameInternal(const TypeSeq& types, std::string_view type);
    static const TevType* GetTypeWithFullNameInternal(const TypeSeq& types, std::string_view type);

    // Over `domain`, or (null) the running program's modules at the time of each walk.
    static TypeSeq ChildrenOf(const std::type_info* type, const TevTypeDomain* domain);
    static TextSeq Names(const TypeSeq& types);
    static TextSeq FullNames(const TypeSeq& types);
    static bool IsClass(const TevType* const& type) { return type->isClass; }
};

}  // namespace tev
