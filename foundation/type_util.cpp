/*
 * Answers type queries by wrapping the type registry in lazy sequences. A query picks a source,
 * either a fresh registry read per walk or one list frozen at first use, and hands it to a shared
 * Internal helper that filters or searches it, so the plain and Cached forms differ only in that
 * source. Lookups by name walk at once and return a registry pointer or null, while the sequence
 * forms do their work only when walked.
 */
#include "foundation/type_util.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "foundation/errors.h"

namespace tev {

namespace {

// A plain prefix test on the namespace text, not cut at "::": "Foo" matches
// "Foo", "Foo::Bar" and the sibling "FooBar"; the empty prefix matches every
// namespace.
bool NamespaceUnder(std::string_view nameSpace, std::string_view prefix) { return nameSpace.starts_with(prefix); }

}  // namespace

TevTypeDomain TevTypeDomain::Current() {
    TevTypeDomain domain;
    // The linear search keeps modules in first-seen order, which ChildrenOf relies on for its
    // result order; a sorted set would lose it.
    for (const TevType* t : TevTypeRegistry::All()) {
        if (std::find(domain.modules.begin(), domain.modules.end(), t->module) == domain.modules.end())
            domain.modules.push_back(t->module);
    }
    return domain;
}

TevTypeUtil::TypeSeq TevTypeUtil::GetAllTypes() {
    return TypeSeq::FromVector([] { return TevTypeRegistry::All(); });
}

const std::vector<const TevType*>& TevTypeUtil::Types() {
    // Filled once, on the first call, and never changed after, so the returned reference stays
    // valid for later walks.
    static const std::vector<const TevType*> types = TevTypeRegistry::All();
    return types;
}

TevTypeUtil::TypeSeq TevTypeUtil::CachedTypes() {
    return TypeSeq::FromVector([] { return Types(); });
}

TevTypeUtil::TypeSeq TevTypeUtil::GetTypesUnderNamespaceInternal(const TypeSeq& types, TevText nameSpace) {
    std::optional<std::string> prefix;
    // Copied into an owned string because the filter runs later, when the caller's text may be
    // gone.
    if (nameSpace) prefix = std::string(*nameSpace);
    return types.Where([prefix](const TevType* const& t) {
        if (t->nameSpace.empty()) return false;
        // Tested inside the filter, after the namespace check, so building the sequence never
        // throws and a walk over types without namespaces passes quietly.
        if (!prefix) throw ArgumentNullException("nameSpace");
        return NamespaceUnder(t->nameSpace, *prefix);
    });
}

namespace {
// A null type and a type without a namespace both become a missing text, so they take the same
// path as std::nullopt.
TevText NamespaceOf(const TevType* type) {
    if (!type || type->nameSpace.empty()) return std::nullopt;
    return TevText(type->nameSpace);
}
}  // namespace

TevTypeUtil::TypeSeq TevTypeUtil::GetTypesUnderNamespace(TevText nameSpace) {
    return GetTypesUnderNamespaceInternal(GetAllTypes(), nameSpace);
}

TevTypeUtil::TypeSeq TevTypeUtil::GetTypesUnderNamespace(const TevType* type) {
    return GetTypesUnderNamespaceInternal(GetAllTypes(), NamespaceOf(type));
}

TevTypeUtil::TypeSeq TevTypeUtil::GetTypesUnderNamespaceCached(TevText nameSpace) {
    return GetTypesUnderNamespaceInternal(CachedTypes(), nameSpace);
}

TevTypeUtil::TypeSeq TevTypeUtil::GetTypesUnderNamespaceCached(const TevType* type) {
    return GetTypesUnderNamespaceInternal(CachedTypes(), NamespaceOf(type));
}

const TevType* TevTypeUtil::GetTypeWithNameInternal(const TypeSeq& types, std::string_view type) {
    for (const TevType* t : types)
        if (t->name == type) return t;
    return nullptr;
}

const TevType* TevTypeUtil::GetTypeWithFullNameInternal(const TypeSeq& types, std::string_view type) {
    for (const TevType* t : types)
        if (t->fullName == type) return t;
    return nullptr;
}

const TevType* TevTypeUtil::GetType(std::string_view type) { return GetTypeWithFullNameInternal(GetAllTypes(), type); }

const TevType* TevTypeUtil::GetTypeCached(std::string_view type) {
    return GetTypeWithFullNameInternal(CachedTypes(), type);
}

const TevType* TevTypeUtil::GetTypeWithName(std::string_view type) {
    return GetTypeWithNameInternal(GetAllTypes(), type);
}

const TevType* TevTypeUtil::GetTypeWithNameCached(std::string_view type) {
    return GetTypeWithNameInternal(CachedTypes(), type);
}

TevTypeUtil::TypeSeq TevTypeUtil::ChildrenOf(const std::type_info* type, const TevTypeDomain* domain) {
    std::shared_ptr<const std::vector<std::string>> modules;
    // The module list is copied and shared with the lambda, so the caller's domain may be
    // destroyed before the walk. A null pointer stands for the running program's modules.
    if (domain) modules = std::make_shared<const std::vector<std::string>>(domain->modules);
    return TypeSeq::FromVector([type, modules] {
        std::vector<const TevType*> out;
        // A type that was never registered has no known children: the walk is empty, not an error.
        const TevType* base = TevTypeRegistry::Find(*type);
        if (!base) return out;
        const std::vector<std::string> walked = modules ? *modules : TevTypeDomain::Current().modules;
        for (const std::string& module : walked)
            for (const TevType* t : TevTypeRegistry::OfModule(module))
                if (t != base && t->IsAssignableTo(*base)) out.push_back(t);
        return out;
    });
}

TevTypeUtil::TextSeq TevTypeUtil::Names(const TypeSeq& types) {
    return types.Select<std::string>([](const TevType* const& t) { return t->name; });
}

TevTypeUtil::TextSeq TevTypeUtil::FullNames(const TypeSeq& types) {
    return types.Select<std::string>([](const TevType* const& t) { return t->fullName; });
}

}  // namespace tev
