// The type registry: every component and asset type that scene files, template
// files, resources, the object cloner or an inspector can name registers once,
// next to its class, with its editor settings (fields).
//
//   class Human_AI : public eng::Component {
//   public:
//       float speed = 3.0f;
//       eng::Ref<eng::Transform> target;
//       static void Bind(eng::TypeBinder<Human_AI>& b) {
//           b.Field("speed", &Human_AI::speed).Field("target", &Human_AI::target);
//       }
//   };
//   // in the .cpp, at global namespace scope:
//   ENG_REGISTER_COMPONENT(game::Human_AI, "Human_AI");
//
// A class without fields may omit Bind. A derived class that adds fields binds
// its base's fields with b.Base<BaseClass>(). Data assets (eng::DataAsset and
// any other eng::Object asset type with a default constructor) register with
// ENG_REGISTER_ASSET(Type, "Name").
//
// Field kinds (C++ type -> JSON):
//   bool                         true / false
//   int, unsigned, other ints    integer (range-checked)
//   float, double                number ("inf", "-inf", "nan" for non-finite)
//   std::string                  string
//   registered enums             "Member", ["FlagA", "FlagB"] or an integer
//   Vector2/3/4, Vector2Int/3Int [x, y(, z(, w))]
//   Quaternion                   [x, y, z, w], or Euler degrees [x, y, z] or {"euler": [x, y, z]}
//   Color                        "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1
//   LayerMask                    integer or list of layer names
//   Ref<SceneObject / Transform / component / interface>
//                                "Path/In/File", "#id", or {"ref": ..., "component": "Type", "index": n}
//   Ref<asset type>              resource path "Prefabs/Human" (or "builtin/Cube")
//   std::vector<any of these>    array
//   structs with a static Bind   object of their fields
//   anything else                specialise eng::FieldCodec<T> (see below)
// null or an absent field leaves the default (a null reference reads as none).
// A field may carry inspector attributes (FieldAttribute), marked right after
// it is bound: b.Field("hp", &T::hp).Attribute(MyAttribute{}); they only tell
// an editor how to show the field. A renamed field keeps reading its earlier
// name with .FormerName("old") right after it is bound.
// The JSON format is described in engine/data/README.md.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/enum_names.h"
#include "engine/math/math.h"

namespace eng {

// Scene, template and asset files keep their keys in file order.
using Json = nlohmann::ordered_json;

class Prefab;
struct TypeInfo;
template <class T>
class TypeBinder;

// A value that does not fit its field. `where` collects the position inside the
// field ("[2]", ".speed") as the error travels out of nested values.
class FieldError : public std::runtime_error {
public:
    explicit FieldError(const std::string& message) : std::runtime_error(message) {}
    void PrependWhere(const std::string& part) { where_ = part + where_; }
    const std::string& where() const { return where_; }

private:
    std::string where_;
};

// Resolves references while a file (or a copied tree) is read.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    // The object a reference text names ("Snake/Head", "#id"); throws FieldError
    // when it names nothing (or more than one object). Null for a target that
    // existed but is gone (the reference then reads as none).
    virtual SceneObject* ResolveObject(const std::string& ref) = 0;
    // The asset at a resource path; throws FieldError when there is none. Null
    // for a target that existed but is gone.
    virtual Object* ResolveAsset(const std::string& path) = 0;
};

// Names references while an object tree is written.
class WriteContext {
public:
    virtual ~WriteContext() = default;
    // The reference text for `target`; null when it cannot be named.
    virtual Json ObjectRef(const SceneObject& target) = 0;
    // The resource path (or another text the matching reader resolves) of an asset.
    virtual Json AssetRef(const Object& asset) = 0;
};

// The read and write rule of a field kind. Specialise for a custom kind:
//   template <> struct eng::FieldCodec<MyType> {
//       static std::string Kind() { return "MyType"; }
//       static void Read(const eng::Json& j, MyType& out, eng::ReadContext& ctx);  // throws FieldError
//       static eng::Json Write(const MyType& v, eng::WriteContext& ctx);
//   };
template <class T, class Enable = void>
struct FieldCodec;

// Inspector metadata of a field: how an editor shows it (read-only, as a
// slider...). Files and the loader ignore it. Derive a struct from it and mark
// a field with TypeBinder::Attribute.
struct FieldAttribute {
    virtual ~FieldAttribute() = default;
};

// One editor setting of a registered type. `owner` points to the registered
// type's object (use TypeInfo::ReadField/WriteField to go from an Object).
struct FieldInfo {
    std::string name;
    std::string (*kindName)() = nullptr;              // "float", "Ref<Transform>", "list<int>"...
    std::vector<std::string> (*options)() = nullptr;  // member names of an enum kind, else null
    std::function<Json(const void* owner, WriteContext&)> write;
    std::function<void(void* owner, const Json&, ReadContext&)> read;  // throws FieldError
    std::vector<std::shared_ptr<const FieldAttribute>> attributes;     // in the order marked
    // Earlier names of the field that files may still use: read like `name`, never written.
    std::vector<std::string> formerNames;

    std::string kind() const { return kindName ? kindName() : std::string("?"); }
    // True when a file key names this field (its name or a former name).
    bool IsNamed(std::string_view key) const {
        if (name == key) return true;
        for (const std::string& former : formerNames)
            if (former == key) return true;
        return false;
    }
    // The first attribute of kind A on this field, null when it has none.
    template <class A>
    const A* FindAttribute() const {
        for (const auto& a : attributes)
            if (const auto* typed = dynamic_cast<const A*>(a.get())) return typed;
        return nullptr;
    }
};

enum class TypeCategory { Component, Asset };

// A registered type: its name, how to make one, and its fields.
struct TypeInfo {
    std::string name;
    TypeCategory category = TypeCategory::Component;
    const std::type_info* cppType = nullptr;
    // Components: adds one through AddComponent<T> (required components first).
    Component& (*addTo)(SceneObject&) = nullptr;
    // Assets: a new default-constructed object.
    std::unique_ptr<Object> (*create)() = nullptr;
    // The object as a pointer to the registered type, or null when it is not one.
    void* (*cast)(Object&) = nullptr;

    const std::vector<FieldInfo>& fields() const;
    const FieldInfo* FindField(std::string_view fieldName) const;
    // True when the object's dynamic type is exactly this type.
    bool IsExactly(const Object& object) const { return typeid(object) == *cppType; }
    bool Is(const Object& object) const { return cast(const_cast<Object&>(object)) != nullptr; }

    // Reads one field into `object` (which must be of this type); throws FieldError.
    void ReadField(const FieldInfo& field, Object& object, const Json& value, ReadContext& ctx) const;
    Json WriteField(const FieldInfo& field, const Object& object, WriteContext& ctx) const;
    // All fields as an object {name: value}, in bind order.
    Json WriteFields(const Object& object, WriteContext& ctx) const;

    // ---- for the registry ----
    void (*bind)(std::vector<FieldInfo>&) = nullptr;
    mutable std::once_flag bound;
    mutable std::vector<FieldInfo> fieldList;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();

    // A registered type by its registered name, null when there is none.
    const TypeInfo* Find(std::string_view name) const;
    // The registered type of an object's exact dynamic type, null when unregistered.
    const TypeInfo* FindFor(const Object& object) const;
    const TypeInfo* FindByType(const std::type_info& type) const;
    template <class T>
    const TypeInfo* Of() const {
        return FindByType(typeid(T));
    }
    // Every registered type, sorted by name.
    std::vector<const TypeInfo*> All() const;
    std::vector<const TypeInfo*> All(TypeCategory category) const;

    // Adds a component by registered name (through AddComponent<T>); null for an
    // unknown name or a type that is not a component.
    Component* AddComponent(SceneObject& object, std::string_view typeName) const;
    // Makes an asset by registered name; null for an unknown name or a non-asset type.
    std::unique_ptr<Object> CreateAsset(std::string_view typeName) const;

    // Problems found while registering (a name taken twice...), for a start-up check.
    std::vector<std::string> registrationErrors() const;

    // ---- used by the registration macros ----
    void Register(std::unique_ptr<TypeInfo> info);

private:
    TypeRegistry() = default;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::vector<std::string> errors_;
};

// ---------------------------------------------------------------------------
// Binding fields.

namespace detail {
template <class T>
concept HasOwnBind = requires(TypeBinder<T>& b) {
    T::Bind(b);
};
template <class T>
concept HasAnyBind = requires {
    &T::Bind;
};
}  // namespace detail

template <class T>
class TypeBinder {
public:
    explicit TypeBinder(std::vector<FieldInfo>& fields) : fields_(fields) {}

    // A data member of T (or of a base of T) under `name`.
    template <class C, class M>
    TypeBinder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>, "member of another class");
        FieldInfo f = MakeInfo<M>(std::move(name));
        f.write = [member](const void* owner, WriteContext& ctx) {
            const T& obj = *static_cast<const T*>(owner);
            return FieldCodec<M>::Write(obj.*member, ctx);
        };
        f.read = [member](void* owner, const Json& j, ReadContext& ctx) {
            T& obj = *static_cast<T*>(owner);
            FieldCodec<M>::Read(j, obj.*member, ctx);
        };
        Add(std::move(f));
        return *this;
    }

    // A value read through `getter` (returning the value) and written through
    // `setter` (taking it): member function pointers or callables on T.
    template <class Getter, class Setter>
    TypeBinder& Property(std::string name, Getter getter, Setter setter) {
        using V = std::decay_t<std::invoke_result_t<Getter, const T&>>;
        FieldInfo f = MakeInfo<V>(std::move(name));
        f.write = [getter](const void* owner, WriteContext& ctx) {
            const T& obj = *static_cast<const T*>(owner);
            return FieldCodec<V>::Write(std::invoke(getter, obj), ctx);
        };
        f.read = [getter, setter](void* owner, const Json& j, ReadContext& ctx) {
            T& obj = *static_cast<T*>(owner);
            V value = std::invoke(getter, static_cast<const T&>(obj));
            FieldCodec<V>::Read(j, value, ctx);
            std::invoke(setter, obj, value);
        };
        Add(std::move(f));
        return *this;
    }

    // Marks the field bound just before with an inspector attribute:
    //   b.Field("fireStarted", &Grid::fireStarted).Attribute(tev::TevReadonlyAttribute{});
    template <class A>
    TypeBinder& Attribute(A attribute);

    // Lets files name the field bound just before by an earlier name too; it
    // is read like the field's name and never written:
    //   b.Field("anim", &T::anim).FormerName("animator");
    TypeBinder& FormerName(std::string former);

    // The fields that base class B binds in its own Bind.
    template <class B>
    TypeBinder& Base() {
        static_assert(std::is_base_of_v<B, T>, "not a base class");
        std::vector<FieldInfo> baseFields;
        TypeBinder<B> sub(baseFields);
        B::Bind(sub);
        for (FieldInfo& f : baseFields) {
            auto innerRead = std::move(f.read);
            auto innerWrite = std::move(f.write);
            f.read = [innerRead](void* owner, const Json& j, ReadContext& ctx) {
                innerRead(static_cast<B*>(static_cast<T*>(owner)), j, ctx);
            };
            f.write = [innerWrite](const void* owner, WriteContext& ctx) {
                return innerWrite(static_cast<const B*>(static_cast<const T*>(owner)), ctx);
            };
            Add(std::move(f));
        }
        lastAdded_ = false;
        return *this;
    }

private:
    template <class M>
    static FieldInfo MakeInfo(std::string name) {
        FieldInfo f;
        f.name = std::move(name);
        f.kindName = &FieldCodec<M>::Kind;
        if constexpr (RegisteredEnum<M>) f.options = &EnumMemberNames<M>;
        return f;
    }
    void Add(FieldInfo f);

    std::vector<FieldInfo>& fields_;
    bool lastAdded_ = false;  // the last Field/Property call bound a field
};

namespace detail {
// Names that the file format keeps for itself inside a component entry.
bool IsReservedFieldName(std::string_view name);
void ReportBindError(const std::type_info& type, const std::string& message);

template <class T>
void BindFields(std::vector<FieldInfo>& fields) {
    if constexpr (HasOwnBind<T>) {
        TypeBinder<T> b(fields);
        T::Bind(b);
    } else {
        static_assert(!HasAnyBind<T>,
                      "a class deriving a class with Bind declares its own "
                      "static void Bind(eng::TypeBinder<T>& b) and calls b.Base<BaseClass>()");
    }
}
}  // namespace detail

template <class T>
void TypeBinder<T>::Add(FieldInfo f) {
    lastAdded_ = false;
    for (const FieldInfo& existing : fields_) {
        if (existing.IsNamed(f.name)) {
            detail::ReportBindError(typeid(T), "field '" + f.name + "' is bound twice");
            return;
        }
    }
    if (detail::IsReservedFieldName(f.name)) {
        detail::ReportBindError(typeid(T), "field name '" + f.name +
                                               "' is reserved by the file format; bind it under another name");
        return;
    }
    fields_.push_back(std::move(f));
    lastAdded_ = true;
}

template <class T>
TypeBinder<T>& TypeBinder<T>::FormerName(std::string former) {
    if (!lastAdded_) {
        detail::ReportBindError(typeid(T), "a former name must follow the Field or Property it names");
        return *this;
    }
    for (const FieldInfo& existing : fields_) {
        if (existing.IsNamed(former)) {
            detail::ReportBindError(typeid(T), "former name '" + former + "' is already a field's name");
            return *this;
        }
    }
    fields_.back().formerNames.push_back(std::move(former));
    return *this;
}

template <class T>
template <class A>
TypeBinder<T>& TypeBinder<T>::Attribute(A attribute) {
    static_assert(std::is_base_of_v<FieldAttribute, A>, "an inspector attribute derives from eng::FieldAttribute");
    if (!lastAdded_) {
        detail::ReportBindError(typeid(T), "an attribute must follow the Field or Property it marks");
        return *this;
    }
    fields_.back().attributes.push_back(std::make_shared<const A>(std::move(attribute)));
    return *this;
}

// ---------------------------------------------------------------------------
// Field codecs.

namespace detail {
[[noreturn]] void ThrowKind(const char* expected, const Json& got);
std::string Describe(const Json& j);
Json FloatToJson(double value, bool singlePrecision);
double JsonToFloat(const Json& j, const char* kind);
long long JsonToInteger(const Json& j, long long min, long long max, const char* kind);
unsigned long long JsonToUnsigned(const Json& j, unsigned long long max, const char* kind);
void ReadFloats(const Json& j, float* out, int count, const char* kind);
void ReadInts(const Json& j, int* out, int count, const char* kind);
Json WriteFloats(const float* v, int count);
Json WriteInts(const int* v, int count);
long long ReadEnumValue(const Json& j, const EnumMember* members, std::size_t count, std::string_view typeName);
Json WriteEnumValue(long long value, const EnumMember* members, std::size_t count);

// What a reference value points to, before the field type picks from it.
struct RefTarget {
    SceneObject* object = nullptr;
    const TypeInfo* component = nullptr;  // "component": a registered type, or null
    int index = 0;                        // "index": which match among several
};
// Parses "text" or {"ref": "text", "component": "Type", "index": n}.
RefTarget ReadRefTarget(const Json& j, ReadContext& ctx);
// Picks the index-th component of `t.object` that `matches` (and is of
// t.component when given); throws FieldError naming `wanted` when none does.
Component* PickComponent(const RefTarget& t, const std::function<bool(Component&)>& matches, const std::string& wanted);
Json WriteComponentRef(const Component& component, const std::function<bool(Component&)>& matches, WriteContext& ctx);
std::string ShortTypeName(const std::type_info& type);
Object* ReadAssetRef(const Json& j, ReadContext& ctx);
// The registered name of T, or its C++ name.
std::string RegisteredNameOf(const std::type_info& type);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static std::string Kind() { return "bool"; }
    static void Read(const Json& j, bool& out, ReadContext&) {
        if (!j.is_boolean()) detail::ThrowKind("true or false", j);
        out = j.get<bool>();
    }
    static Json Write(const bool& v, WriteContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string Kind() {
        if constexpr (std::is_same_v<T, int>) return "int";
        else if constexpr (std::is_same_v<T, unsigned>) return "unsigned";
        else if constexpr (std::is_signed_v<T>) return "int" + std::to_string(sizeof(T) * 8);
        else return "uint" + std::to_string(sizeof(T) * 8);
    }
    static void Read(const Json& j, T& out, ReadContext&) {
        if constexpr (std::is_signed_v<T>) {
            out = static_cast<T>(
                detail::JsonToInteger(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), "an integer"));
        } else {
            out = static_cast<T>(detail::JsonToUnsigned(j, std::numeric_limits<T>::max(), "a non-negative integer"));
        }
    }
    static Json Write(const T& v, WriteContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string Kind() { return std::is_same_v<T, float> ? "float" : "double"; }
    static void Read(const Json& j, T& out, ReadContext&) { out = static_cast<T>(detail::JsonToFloat(j, "a number")); }
    static Json Write(const T& v, WriteContext&) { return detail::FloatToJson(v, std::is_same_v<T, float>); }
};

template <>
struct FieldCodec<std::string> {
    static std::string Kind() { return "string"; }
    static void Read(const Json& j, std::string& out, ReadContext&) {
        if (!j.is_string()) detail::ThrowKind("a string", j);
        out = j.get<std::string>();
    }
    static Json Write(const std::string& v, WriteContext&) { return v; }
};

template <RegisteredEnum E>
struct FieldCodec<E> {
    static std::string Kind() { return "enum " + std::string(EnumNames<E>::typeName); }
    static void Read(const Json& j, E& out, ReadContext&) {
        const auto& m = EnumNames<E>::members;
        out = static_cast<E>(detail::ReadEnumValue(j, m.data(), m.size(), EnumNames<E>::typeName));
    }
    static Json Write(const E& v, WriteContext&) {
        const auto& m = EnumNames<E>::members;
        return detail::WriteEnumValue(static_cast<long long>(v), m.data(), m.size());
    }
};

#define ENG_DATA_FLOAT_VECTOR_CODEC(Type, N, ...)                  \
    template <>                                                    \
    struct FieldCodec<Type> {                                      \
        static std::string Kind() { return #Type; }                \
        static void Read(const Json& j, Type& out, ReadContext&) { \
            float v[N];                                            \
            detail::ReadFloats(j, v, N, "[" #__VA_ARGS__ "]");     \
            for (int i = 0; i < N; ++i) out[i] = v[i];             \
        }                                                          \
        static Json Write(const Type& t, WriteContext&) {          \
            float v[N];                                            \
            for (int i = 0; i < N; ++i) v[i] = t[i];               \
            return detail::WriteFloats(v, N);                      \
        }                                                          \
    };
ENG_DATA_FLOAT_VECTOR_CODEC(Vector2, 2, x, y)
ENG_DATA_FLOAT_VECTOR_CODEC(Vector3, 3, x, y, z)
ENG_DATA_FLOAT_VECTOR_CODEC(Vector4, 4, x, y, z, w)
#undef ENG_DATA_FLOAT_VECTOR_CODEC

template <>
struct FieldCodec<Vector2Int> {
    static std::string Kind() { return "Vector2Int"; }
    static void Read(const Json& j, Vector2Int& out, ReadContext&) {
        int v[2];
        detail::ReadInts(j, v, 2, "[x, y] of integers");
        out = {v[0], v[1]};
    }
    static Json Write(const Vector2Int& t, WriteContext&) {
        const int v[2] = {t.x, t.y};
        return detail::WriteInts(v, 2);
    }
};

template <>
struct FieldCodec<Vector3Int> {
    static std::string Kind() { return "Vector3Int"; }
    static void Read(const Json& j, Vector3Int& out, ReadContext&) {
        int v[3];
        detail::ReadInts(j, v, 3, "[x, y, z] of integers");
        out = {v[0], v[1], v[2]};
    }
    static Json Write(const Vector3Int& t, WriteContext&) {
        const int v[3] = {t.x, t.y, t.z};
        return detail::WriteInts(v, 3);
    }
};

template <>
struct FieldCodec<Quaternion> {
    static std::string Kind() { return "Quaternion"; }
    static void Read(const Json& j, Quaternion& out, ReadContext& ctx);
    static Json Write(const Quaternion& q, WriteContext& ctx);
};

template <>
struct FieldCodec<Color> {
    static std::string Kind() { return "Color"; }
    static void Read(const Json& j, Color& out, ReadContext& ctx);
    static Json Write(const Color& c, WriteContext& ctx);
};

template <>
struct FieldCodec<LayerMask> {
    static std::string Kind() { return "LayerMask"; }
    static void Read(const Json& j, LayerMask& out, ReadContext& ctx);
    static Json Write(const LayerMask& m, WriteContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string Kind() { return "list<" + FieldCodec<T>::Kind() + ">"; }
    static void Read(const Json& j, std::vector<T>& out, ReadContext& ctx) {
        if (!j.is_array()) detail::ThrowKind("a list", j);
        std::vector<T> result;
        result.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            T item{};
            try {
                if (!j[i].is_null()) FieldCodec<T>::Read(j[i], item, ctx);
            } catch (FieldError& e) {
                e.PrependWhere("[" + std::to_string(i) + "]");
                throw;
            }
            result.push_back(std::move(item));
        }
        out = std::move(result);
    }
    static Json Write(const std::vector<T>& v, WriteContext& ctx) {
        Json a = Json::array();
        for (const T& item : v) a.push_back(FieldCodec<T>::Write(item, ctx));
        return a;
    }
};

// References to scene objects, transforms, components, interfaces and assets.
template <class T>
struct FieldCodec<Ref<T>> {
    // Assets are every engine object type that is neither a scene object nor a component.
    static constexpr bool kAsset =
        std::is_base_of_v<Object, T> && !std::is_base_of_v<Component, T> && !std::is_base_of_v<SceneObject, T>;

    static std::string Kind() { return "Ref<" + detail::RegisteredNameOf(typeid(T)) + ">"; }

    static bool Matches(Component& c) {
        if constexpr (std::is_base_of_v<T, Component>) return true;  // Ref<Component>: any
        else return dynamic_cast<T*>(&c) != nullptr;
    }

    static void Read(const Json& j, Ref<T>& out, ReadContext& ctx) {
        if (j.is_null()) {
            out.Reset();
            return;
        }
        if constexpr (kAsset) {
            Object* asset = detail::ReadAssetRef(j, ctx);
            if (!asset) {
                out.Reset();
                return;
            }
            T* typed = dynamic_cast<T*>(asset);
            if (!typed)
                throw FieldError("'" + j.get<std::string>() + "' is a " + detail::RegisteredNameOf(typeid(*asset)) +
                                 ", not a " + detail::RegisteredNameOf(typeid(T)));
            out.Reset(typed);
        } else {
            // A null object is a target that is gone (a copied reference out of the tree).
            const detail::RefTarget t = detail::ReadRefTarget(j, ctx);
            if (!t.object) {
                out.Reset();
            } else if constexpr (std::is_same_v<T, SceneObject>) {
                out.Reset(t.object);
            } else if constexpr (std::is_same_v<T, Transform>) {
                out.Reset(&t.object->transform());
            } else {
                Component* c = detail::PickComponent(t, &Matches, detail::RegisteredNameOf(typeid(T)));
                out.Reset(dynamic_cast<T*>(c));
            }
        }
    }

    static Json Write(const Ref<T>& ref, WriteContext& ctx) {
        T* target = ref.get();
        if (!target) return nullptr;
        if constexpr (kAsset) {
            return ctx.AssetRef(*target);
        } else if constexpr (std::is_same_v<T, SceneObject>) {
            return ctx.ObjectRef(*target);
        } else if constexpr (std::is_same_v<T, Transform>) {
            return ctx.ObjectRef(target->sceneObject());
        } else {
            auto* c = dynamic_cast<Component*>(target);
            if (!c) return nullptr;
            return detail::WriteComponentRef(*c, &Matches, ctx);
        }
    }
};

// Plain structs with their own Bind are objects of their fields.
namespace detail {
template <class T>
const std::vector<FieldInfo>& StructFields() {
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> f;
        BindFields<T>(f);
        return f;
    }();
    return fields;
}
void ReadStruct(const Json& j, void* owner, const std::vector<FieldInfo>& fields, ReadContext& ctx);
Json WriteStruct(const void* owner, const std::vector<FieldInfo>& fields, WriteContext& ctx);
}  // namespace detail

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_class_v<T> && !std::is_base_of_v<Object, T> && detail::HasOwnBind<T>>> {
    static std::string Kind() { return detail::ShortTypeName(typeid(T)); }
    static void Read(const Json& j, T& out, ReadContext& ctx) {
        detail::ReadStruct(j, &out, detail::StructFields<T>(), ctx);
    }
    static Json Write(const T& v, WriteContext& ctx) { return detail::WriteStruct(&v, detail::StructFields<T>(), ctx); }
};

// ---------------------------------------------------------------------------
// Registration.

namespace detail {
template <class T>
std::unique_ptr<TypeInfo> MakeTypeInfo(const char* name, TypeCategory category) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->category = category;
    info->cppType = &typeid(T);
    info->cast = [](Object& o) -> void* { return dynamic_cast<T*>(&o); };
    info->bind = &BindFields<T>;
    if constexpr (std::is_base_of_v<Component, T>) {
        info->addTo = [](SceneObject& o) -> Component& { return o.AddComponent<T>(); };
    } else {
        info->create = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
    }
    return info;
}

struct Registrar {
    explicit Registrar(std::unique_ptr<TypeInfo> info) { TypeRegistry::Instance().Register(std::move(info)); }
};
}  // namespace detail

}  // namespace eng

#define ENG_DATA_CONCAT_INNER(a, b) a##b
#define ENG_DATA_CONCAT(a, b) ENG_DATA_CONCAT_INNER(a, b)

// Registers a component type under a name (one line in its .cpp, global scope).
#define ENG_REGISTER_COMPONENT(Type, Name)                                                     \
    static_assert(std::is_base_of_v<::eng::Component, Type>, #Type " is not a component");     \
    static const ::eng::detail::Registrar ENG_DATA_CONCAT(eng_registered_type_, __COUNTER__) { \
        ::eng::detail::MakeTypeInfo<Type>(Name, ::eng::TypeCategory::Component)                \
    }

// Registers an asset type (a data asset, a material...) under a name.
#define ENG_REGISTER_ASSET(Type, Name)                                                                    \
    static_assert(std::is_base_of_v<::eng::Object, Type> && !std::is_base_of_v<::eng::Component, Type> && \
                      std::is_default_constructible_v<Type>,                                              \
                  #Type " is not a default-constructible asset type");                                    \
    static const ::eng::detail::Registrar ENG_DATA_CONCAT(eng_registered_type_, __COUNTER__) {            \
        ::eng::detail::MakeTypeInfo<Type>(Name, ::eng::TypeCategory::Asset)                               \
    }
