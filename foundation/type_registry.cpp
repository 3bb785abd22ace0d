/*
 * Keeps one process-wide, mutex-guarded table of type records and answers base-class questions
 * from it. Register appends a record and indexes it by type; lookups hand out pointers to the
 * stored records, and the TevType queries follow directBases back through the index. No record is
 * ever removed, so those pointers last as long as the registry.
 */
#include "foundation/type_registry.h"

#include <deque>
#include <map>
#include <mutex>

namespace tev {

namespace {

struct Registry {
    std::mutex mutex;
    std::deque<TevType> types;  // stable addresses
    std::vector<std::string> moduleOrder;
    std::map<std::type_index, const TevType*> byType;
};

Registry& TheRegistry() {
    // Built on first use, so registrars running during static initialisation find it ready
    // whichever translation unit starts first.
    static Registry registry;
    return registry;
}

const TevType* FindIndex(const std::type_index& index) {
    auto& r = TheRegistry();
    // Held for this one lookup: the mutex is not recursive, and the base-class queries come here
    // repeatedly.
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byType.find(index);
    return it == r.byType.end() ? nullptr : it->second;
}

}  // namespace

const TevType* TevType::BaseClass() const {
    for (const std::type_index& b : directBases) {
        const TevType* base = FindIndex(b);
        if (base && !base->isInterface) return base;
    }
    return nullptr;
}

bool TevType::IsSubclassOf(const TevType& type) const {
    if (type.isInterface) return false;
    // Starts at the base, so a type is not its own subclass. Comparing addresses works because
    // Register stores each type once.
    for (const TevType* b = BaseClass(); b; b = b->BaseClass())
        if (b == &type) return true;
    return false;
}

bool TevType::IsAssignableTo(const TevType& type) const {
    if (this == &type) return true;
    for (const std::type_index& b : directBases) {
        const TevType* base = FindIndex(b);
        if (base && base->IsAssignableTo(type)) return true;
    }
    return false;
}

std::vector<const TevType*> TevTypeRegistry::All() {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<const TevType*> out;
    // With modules A and B, registering A1, B1, A2 lists A1, A2, B1.
    for (const std::string& module : r.moduleOrder)
        for (const TevType& t : r.types)
            if (t.module == module) out.push_back(&t);
    return out;
}

std::vector<const TevType*> TevTypeRegistry::OfModule(std::string_view module) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<const TevType*> out;
    for (const TevType& t : r.types)
        if (t.module == module) out.push_back(&t);
    return out;
}

const TevType* TevTypeRegistry::Find(const std::type_info& type) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byType.find(std::type_index(type));
    return it == r.byType.end() ? nullptr : it->second;
}

const TevType& TevTypeRegistry::Register(TevType type) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byType.find(std::type_index(*type.cppType));
    // A repeated registration keeps the first record and drops the new one.
    if (it != r.byType.end()) return *it->second;
    bool knownModule = false;
    for (const std::string& m : r.moduleOrder)
        if (m == type.module) knownModule = true;
    if (!knownModule) r.moduleOrder.push_back(type.module);
    r.types.push_back(std::move(type));
    // The index must point at the stored record, since type has been moved from.
    const TevType& stored = r.types.back();
    r.byType.emplace(std::type_index(*stored.cppType), &stored);
    return stored;
}

}  // namespace tev
