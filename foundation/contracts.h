// The small contracts that the framework's services share.
//
// Every contract is a pure interface. Service interfaces extend them
// VIRTUALLY, and the singleton bases implement them virtually too, so that a
// service such as
//
//   class ITukLevelInfoService : public virtual tev::ITevInitializable,
//                                public virtual tev::ITevNamable,
//                                public virtual tev::ITevConstructible { ... };
//   class TukLevelInfoService
//       : public tev::TevGlobalSingletonBase<ITukLevelInfoService, TukLevelInfoService>,
//         public virtual ITukLevelInfoService { ... };
//
// has one IsInitialized/Initialize/Name, given by the singleton base, that
// satisfies both paths.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"
#include "foundation/errors.h"
#include "foundation/type_name.h"

namespace tev {

class ITevInitializable {
public:
    virtual ~ITevInitializable() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
};

// Initialised with a value of T (only passed in).
template <class T>
class ITevInitializableOf {
public:
    virtual ~ITevInitializableOf() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize(T value) = 0;
};

class ITevNamable {
public:
    virtual ~ITevNamable() = default;
    virtual std::string Name() const = 0;
    virtual void SetName(std::string name) = 0;
};

// One collaborator handed to Construct: an engine object given as a pointer
// to its class or to any interface it implements, or a Ref, or null.
class TevDep {
public:
    TevDep() = default;
    TevDep(std::nullptr_t) {}  // NOLINT: implicit on purpose
    template <class T>
    TevDep(T* pointer) {  // NOLINT: implicit on purpose
        static_assert(std::is_polymorphic_v<T>, "a collaborator is an engine object (a polymorphic class)");
        if (!pointer) return;
        given_ = true;
        type_ = &typeid(*pointer);
        object_ = dynamic_cast<eng::Object*>(const_cast<std::remove_const_t<T>*>(pointer));
    }
    template <class T>
    TevDep(const eng::Ref<T>& ref) : TevDep(ref.get()) {}  // NOLINT: implicit on purpose

    // The engine object, null when none was given (or it is not an engine object).
    eng::Object* object() const { return object_; }
    // True when a non-null pointer was given.
    bool given() const { return given_; }
    // The dynamic type of what was given (null when nothing was).
    const std::type_info* type() const { return type_; }

private:
    eng::Object* object_ = nullptr;
    const std::type_info* type_ = nullptr;
    bool given_ = false;
};

// The ordered collaborators of Construct, gathered by the caller:
//   service->Construct({levelInfoService, this});
using TevDeps = std::vector<TevDep>;

// The entry at `index` seen as the contract I: null for a null entry; an
// entry of another kind raises InvalidCastException naming the expected type;
// an index past the end raises IndexOutOfRangeException.
template <class I>
I* DepAs(const TevDeps& deps, std::size_t index) {
    if (index >= deps.size()) throw IndexOutOfRangeException();
    const TevDep& dep = deps[index];
    if (!dep.given()) return nullptr;
    I* typed = dep.object() ? dynamic_cast<I*>(dep.object()) : nullptr;
    if (!typed) throw InvalidCastException::Of(DemangledName(*dep.type()), FullTypeName<I>());
    return typed;
}

class ITevConstructible {
public:
    virtual ~ITevConstructible() = default;
    // Takes the collaborators in the order the receiver documents; converts
    // each with DepAs, so an entry of the wrong kind raises InvalidCastException.
    // An empty list is valid.
    virtual void Construct(const TevDeps& deps) = 0;
};

class ITevVisible {
public:
    virtual ~ITevVisible() = default;
    virtual bool IsVisible() const = 0;
    virtual void SetIsVisible(bool value) = 0;
};

class ITevVisibility : public virtual ITevVisible {
public:
    virtual void Hide() = 0;
    virtual void Show() = 0;
};

class ITevRootPath {
public:
    virtual ~ITevRootPath() = default;
    virtual std::string RootPath() const = 0;
    virtual void SetRootPath(std::string value) = 0;
};

class ITevUnlockable {
public:
    virtual ~ITevUnlockable() = default;
    virtual bool IsUnlocked() const = 0;
    virtual void SetIsUnlocked(bool value) = 0;
};

template <class T>
class ITevIdentifiable {
public:
    virtual ~ITevIdentifiable() = default;
    virtual T Id() const = 0;
    virtual void SetId(T value) = 0;
};

// A 128-bit globally unique identifier.
struct TevGuid {
    std::array<std::uint8_t, 16> bytes{};

    // A new random (version 4) identifier.
    static TevGuid NewGuid();
    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case hex digits.
    std::string ToString() const;
    bool operator==(const TevGuid&) const = default;
};

class ITevGuidIdentifiable : public virtual ITevIdentifiable<TevGuid> {};
class ITevIntIdentifiable : public virtual ITevIdentifiable<std::int32_t> {};
class ITevLongIdentifiable : public virtual ITevIdentifiable<std::int64_t> {};
class ITevStringIdentifiable : public virtual ITevIdentifiable<std::string> {};

}  // namespace tev
