/*
 * Keeps the table of registered types and turns their fields into JSON and back. Types arrive
 * through Register; lookups then hand out plain pointers to TypeInfo, whose field list is built on
 * first use and drives ReadField, WriteField and WriteFields. The codec helpers in detail, and the
 * Quaternion, Color and LayerMask codecs at the end, check the shape of each value and throw
 * FieldError on bad data. Each nesting level adds its own part of the location while the error
 * passes up, so the message can lead to the exact value. Readers and writers come in pairs: a
 * change to a written form needs the matching change in its reader.
 */
#include "engine/data/registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sstream>

#include "engine/core/log.h"

namespace eng {

// ---------------------------------------------------------------------------
// TypeInfo

const std::vector<FieldInfo>& TypeInfo::fields() const {
    // Binding waits until the fields are first asked for, and call_once makes concurrent first
    // callers wait until the list is complete. A bind function must not ask for the fields of its
    // own type, because it would re-enter the same once flag. Without a bind function the list
    // stays as it is.
    std::call_once(bound, [this] {
        if (bind) bind(fieldList);
    });
    return fieldList;
}

// The returned pointer points into the type's own field list, so it is valid only while the
// TypeInfo lives and its list is unchanged. Null means that no field answers to the name.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields())
        if (f.IsNamed(fieldName)) return &f;
    return nullptr;
}

void TypeInfo::ReadField(const FieldInfo& field, Object& object, const Json& value, ReadContext& ctx) const {
    void* owner = cast(object);
    // A null cast means the object does not belong to this TypeInfo. That is a mistake in the
    // calling code and not in the data, hence logic_error where bad JSON gives a FieldError.
    if (!owner) throw std::logic_error("object is not a " + name);
    field.read(owner, value, ctx);
}

Json TypeInfo::WriteField(const FieldInfo& field, const Object& object, WriteContext& ctx) const {
    // cast takes a mutable Object, so the const is removed only to obtain the owner pointer;
    // field.write itself accepts a pointer to const, as WriteStruct shows.
    void* owner = cast(const_cast<Object&>(object));
    if (!owner) throw std::logic_error("object is not a " + name);
    return field.write(owner, ctx);
}

Json TypeInfo::WriteFields(const Object& object, WriteContext& ctx) const {
    Json out = Json::object();
    for (const FieldInfo& f : fields()) out[f.name] = WriteField(f, object, ctx);
    return out;
}

// ---------------------------------------------------------------------------
// TypeRegistry

TypeRegistry& TypeRegistry::Instance() {
    // A function-local static is built on first call, so registrations that run during static
    // initialisation of other source files find a constructed registry whatever the order.
    static TypeRegistry registry;
    return registry;
}

// The first registration wins. A second one with the same name or the same C++ type is dropped and
// recorded in errors_ without throwing, so both names and types stay unique and every lookup has
// at most one answer.
void TypeRegistry::Register(std::unique_ptr<TypeInfo> info) {
    std::lock_guard lock(mutex_);
    for (const auto& t : types_) {
        if (t->name == info->name) {
            errors_.push_back("type name '" + info->name + "' is registered twice (" +
                              detail::ShortTypeName(*t->cppType) + " and " + detail::ShortTypeName(*info->cppType) +
                              "); the first one is kept");
            return;
        }
        if (*t->cppType == *info->cppType) {
            errors_.push_back(detail::ShortTypeName(*info->cppType) + " is registered twice ('" + t->name + "' and '" +
                              info->name + "'); the first name is kept");
            return;
        }
    }
    types_.push_back(std::move(info));
}

// Holds the lock just for the search. The pointer remains usable afterwards because the entries
// are separately allocated: growth of types_ moves the unique_ptrs, not the TypeInfo objects.
const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeInfo* TypeRegistry::FindByType(const std::type_info& type) const {
    std::lock_guard lock(mutex_);
    for (const auto& t : types_)
        if (*t->cppType == type) return t.get();
    return nullptr;
}

// typeid looks at the object's dynamic type, and the match is exact: an unregistered class derived
// from a registered one gives null, not its base.
const TypeInfo* TypeRegistry::FindFor(const Object& object) const { return FindByType(typeid(object)); }

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    {
        std::lock_guard lock(mutex_);
        for (const auto& t : types_) out.push_back(t.get());
    }
    // Sorting by name makes the result independent of registration order; since names are unique,
    // there are no ties. It works on the copy, after the lock is released.
    std::sort(out.begin(), out.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
    return out;
}

std::vector<const TypeInfo*> TypeRegistry::All(TypeCategory category) const {
    std::vector<const TypeInfo*> out;
    for (const TypeInfo* t : All())
        if (t->category == category) out.push_back(t);
    return out;
}

Component* TypeRegistry::AddComponent(SceneObject& object, std::string_view typeName) const {
    const TypeInfo* t = Find(typeName);
    // Null covers both an unknown name and a type that cannot be added to an object. The registry
    // lock was already released by Find, so addTo may itself use the registry; the mutex is not
    // recursive and would otherwise block.
    if (!t || !t->addTo) return nullptr;
    return &t->addTo(object);
}

std::unique_ptr<Object> TypeRegistry::CreateAsset(std::string_view typeName) const {
    const TypeInfo* t = Find(typeName);
    // The same rule as in AddComponent: an unknown name and a type without a create function both
    // give null. On success the caller owns the new object.
    if (!t || !t->create) return nullptr;
    return t->create();
}

namespace {
// Bind errors have a mutex and list of their own, apart from the registry's, so a bind function
// can report one without taking the registry lock. Both are local statics for the same
// initialisation-order reason as Instance.
std::mutex& BindErrorMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& BindErrors() {
    static std::vector<std::string> errors;
    return errors;
}
}  // namespace

// The two locks are taken one after the other and never held together, so they impose no lock
// order. The result is a snapshot: since fields are bound lazily, an error reported by a later
// binding is not in it.
std::vector<std::string> TypeRegistry::registrationErrors() const {
    std::vector<std::string> out;
    {
        std::lock_guard lock(mutex_);
        out = errors_;
    }
    std::lock_guard lock(BindErrorMutex());
    out.insert(out.end(), BindErrors().begin(), BindErrors().end());
    return out;
}

// ---------------------------------------------------------------------------
// Codec helpers

namespace detail {

bool IsReservedFieldName(std::string_view name) { return name == "type" || name == "enabled"; }

void ReportBindError(const std::type_info& type, const std::string& message) {
    const std::string line = ShortTypeName(type) + ": " + message;
    {
        std::lock_guard lock(BindErrorMutex());
        BindErrors().push_back(line);
    }
    // Logged after the lock is released, so the logger never runs while the error list is held.
    Log::Error("Type registry: " + line);
}

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates the text with malloc, so it must be released with free, after the
    // copy into out. When demangling fails the raw type name is used, and free accepts the null
    // pointer.
    std::free(demangled);
    return out;
}

std::string RegisteredNameOf(const std::type_info& type) {
    if (const TypeInfo* t = TypeRegistry::Instance().FindByType(type)) return t->name;
    // SceneObject and Transform get fixed names here for the case that the registry does not know
    // them; any other unregistered type falls back to its C++ name without the leading "eng::".
    if (type == typeid(SceneObject)) return "SceneObject";
    if (type == typeid(Transform)) return "Transform";
    std::string name = ShortTypeName(type);
    if (name.rfind("eng::", 0) == 0) name = name.substr(5);
    return name;
}

std::string Describe(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case Json::value_t::string: {
            std::string s = j.get<std::string>();
            // Keeps error messages short: a string of 41 bytes or more becomes its first 37 bytes
            // plus three dots, 40 in all.
            if (s.size() > 40) s = s.substr(0, 37) + "...";
            return "\"" + s + "\"";
        }
        case Json::value_t::array: return "a list of " + std::to_string(j.size());
        case Json::value_t::object: return "an object";
        default: return j.dump();
    }
}

// Always throws. Callers such as JsonToFloat rely on this and have no return statement or fallback
// after the call.
void ThrowKind(const char* expected, const Json& got) {
    throw FieldError(std::string("expected ") + expected + ", got " + Describe(got));
}

Json FloatToJson(double value, bool singlePrecision) {
    // JSON has no literals for values that are not finite, so they are written as strings;
    // JsonToFloat accepts the same three words.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    if (!singlePrecision) return value;
    // The shortest decimal text that reads back as the same float, so files
    // show 0.1 rather than 0.10000000149011612.
    char buf[64];
    const float f = static_cast<float>(value);
    // to_chars does not terminate its output, but strtod needs a terminated string, so the zero is
    // written at the end position it returns.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

double JsonToFloat(const Json& j, const char* kind) {
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s == "inf" || s == "+inf") return std::numeric_limits<double>::infinity();
        if (s == "-inf") return -std::numeric_limits<double>::infinity();
        if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
    }
    ThrowKind(kind, j);
}

namespace {
bool IntegralDouble(const Json& j, double& out) {
    if (!j.is_number_float()) return false;
    out = j.get<double>();
    return std::isfinite(out) && std::floor(out) == out;
}
}  // namespace

// Accepts any JSON number with a whole value and checks it against [min, max], both inclusive. The
// callers here all pass a max that is not negative, which the unsigned comparison below depends
// on.
long long JsonToInteger(const Json& j, long long min, long long max, const char* kind) {
    long long v = 0;
    // Must be tested before is_number_integer, which is also true for unsigned values.
    if (j.is_number_unsigned()) {
        const auto u = j.get<unsigned long long>();
        // Compared while still unsigned: 18446744073709551615 cast to long long would become -1
        // and could then pass the range check at the end.
        if (u > static_cast<unsigned long long>(max))
            throw FieldError(std::to_string(u) + " is out of range [" + std::to_string(min) + ", " +
                             std::to_string(max) + "]");
        v = static_cast<long long>(u);
    } else if (j.is_number_integer()) {
        v = j.get<long long>();
    } else {
        double d = 0;
        if (!IntegralDouble(j, d)) ThrowKind(kind, j);
        // The limits lie just inside the range of long long (about 9.223e18), because converting a
        // double outside that range is undefined behaviour.
        if (d < -9.2e18 || d > 9.2e18) throw FieldError(j.dump() + " is out of range");
        v = static_cast<long long>(d);
    }
    if (v < min || v > max)
        throw FieldError(std::to_string(v) + " is out of range [" + std::to_string(min) + ", " + std::to_string(max) +
                         "]");
    return v;
}

unsigned long long JsonToUnsigned(const Json& j, unsigned long long max, const char* kind) {
    unsigned long long v = 0;
    if (j.is_number_unsigned()) {
        v = j.get<unsigned long long>();
    } else if (j.is_number_integer()) {
        const long long s = j.get<long long>();
        // A negative value has to be refused before the cast, which would turn -1 into the largest
        // unsigned value.
        if (s < 0) throw FieldError(std::to_string(s) + " is negative, expected " + kind);
        v = static_cast<unsigned long long>(s);
    } else {
        double d = 0;
        if (!IntegralDouble(j, d)) ThrowKind(kind, j);
        if (d < 0) throw FieldError(j.dump() + " is negative, expected " + kind);
        // Just below 2^64 (about 1.845e19), so that the conversion on the next line is defined.
        if (d > 1.8e19) throw FieldError(j.dump() + " is out of range");
        v = static_cast<unsigned long long>(d);
    }
    if (v > max) throw FieldError(std::to_string(v) + " is out of range [0, " + std::to_string(max) + "]");
    return v;
}

// Needs exactly count elements. Those before a bad one are already written to out when the error
// leaves, so the Quaternion and Color codecs read into a local array and assign their result only
// after success.
void ReadFloats(const Json& j, float* out, int count, const char* kind) {
    if (!j.is_array() || static_cast<int>(j.size()) != count) ThrowKind(kind, j);
    for (int i = 0; i < count; ++i) {
        try {
            out[i] = static_cast<float>(JsonToFloat(j[i], "a number"));
        } catch (FieldError& e) {
            // The index is added on the way out and the same exception object is rethrown, so
            // outer levels can put their part in front: a bad third element of field "tint" ends
            // up located at ".tint[2]".
            e.PrependWhere("[" + std::to_string(i) + "]");
            throw;
        }
    }
}

void ReadInts(const Json& j, int* out, int count, const char* kind) {
    if (!j.is_array() || static_cast<int>(j.size()) != count) ThrowKind(kind, j);
    for (int i = 0; i < count; ++i) {
        try {
            out[i] = static_cast<int>(
                JsonToInteger(j[i], std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "an integer"));
        } catch (FieldError& e) {
            e.PrependWhere("[" + std::to_string(i) + "]");
            throw;
        }
    }
}

Json WriteFloats(const float* v, int count) {
    Json a = Json::array();
    for (int i = 0; i < count; ++i) a.push_back(FloatToJson(v[i], true));
    return a;
}

Json WriteInts(const int* v, int count) {
    Json a = Json::array();
    for (int i = 0; i < count; ++i) a.push_back(v[i]);
    return a;
}

namespace {
std::string MemberList(const EnumMember* members, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += ", ";
        out += members[i].name;
    }
    return out;
}

long long MemberValue(const std::string& name, const EnumMember* members, std::size_t count,
                      std::string_view typeName) {
    for (std::size_t i = 0; i < count; ++i)
        if (members[i].name == name) return members[i].value;
    throw FieldError("unknown member '" + name + "' of " + std::string(typeName) +
                     " (members: " + MemberList(members, count) + ")");
}
}  // namespace

// A string is one member, a list is the bitwise OR of its members, and an integer is taken as it
// is without a check against the members. With A = 1 and C = 4, ["A", "C"] gives 5; an empty list
// gives 0.
long long ReadEnumValue(const Json& j, const EnumMember* members, std::size_t count, std::string_view typeName) {
    if (j.is_string()) return MemberValue(j.get<std::string>(), members, count, typeName);
    if (j.is_array()) {
        long long v = 0;
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_string()) {
                FieldError e("expected a member name of " + std::string(typeName) + ", got " + Describe(j[i]));
                e.PrependWhere("[" + std::to_string(i) + "]");
                throw e;
            }
            v |= MemberValue(j[i].get<std::string>(), members, count, typeName);
        }
        return v;
    }
    if (j.is_number_integer() || j.is_number_unsigned())
        return JsonToInteger(j, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(),
                             "an integer");
    throw FieldError("expected a member name of " + std::string(typeName) + " (" + MemberList(members, count) +
                     "), got " + Describe(j));
}

// Tries an exact member, then a list of flags, then the plain number, so that each result reads
// back as the same value. With A = 1, B = 2 and C = 4, the value 6 becomes ["B", "C"], while 9
// leaves 8 uncovered and is written as 9.
Json WriteEnumValue(long long value, const EnumMember* members, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (members[i].value == value) return std::string(members[i].name);
    // A combination of flags: the members whose bits it holds, when they cover it.
    if (value > 0) {
        long long rest = value;
        Json names = Json::array();
        for (std::size_t i = 0; i < count; ++i) {
            const long long m = members[i].value;
            // A member is taken only if all its bits are still uncovered, in declaration order.
            // With A = 1, AB = 3 and C = 4, the value 7 takes A, skips AB as bit 1 is gone, takes
            // C, and ends up as the number 7 because 2 is left over.
            if (m > 0 && (rest & m) == m && (value & m) == m) {
                names.push_back(std::string(members[i].name));
                rest &= ~m;
            }
        }
        if (rest == 0) return names;
    }
    return value;
}

RefTarget ReadRefTarget(const Json& j, ReadContext& ctx) {
    RefTarget t;
    if (j.is_string()) {
        t.object = ctx.ResolveObject(j.get<std::string>());
        return t;
    }
    // The order of these tests matters: indexing a const JSON object with a key it lacks is
    // undefined, so contains must come before j["ref"].
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
        ThrowKind("a reference (\"Path/To/Object\", \"#id\" or {\"ref\": ...})", j);
    for (const auto& [key, value] : j.items()) {
        if (key == "ref") continue;
        if (key == "component") {
            if (!value.is_string()) {
                FieldError e("expected a component type name, got " + Describe(value));
                e.PrependWhere(".component");
                throw e;
            }
            t.component = TypeRegistry::Instance().Find(value.get<std::string>());
            // Asset types share the registry, so a known name is not enough: the category must be
            // Component as well.
            if (!t.component || t.component->category != TypeCategory::Component) {
                FieldError e("unknown component type '" + value.get<std::string>() + "'");
                e.PrependWhere(".component");
                throw e;
            }
        } else if (key == "index") {
            try {
                t.index = static_cast<int>(JsonToInteger(value, 0, 1 << 20, "a non-negative integer"));
            } catch (FieldError& e) {
                e.PrependWhere(".index");
                throw;
            }
        } else {
            throw FieldError("unknown key '" + key + "' in a reference (keys: ref, component, index)");
        }
    }
    // Resolved last, so a reference with a bad key, component or index is refused before the
    // context is asked for the object.
    t.object = ctx.ResolveObject(j["ref"].get<std::string>());
    return t;
}

Component* PickComponent(const RefTarget& t, const std::function<bool(Component&)>& matches,
                         const std::string& wanted) {
    int seen = 0;
    const Component* transform = &t.object->transform();
    for (const auto& c : t.object->components()) {
        // Transforms are referred to as Ref<Transform>, never picked as "a component".
        if (!c->alive() || c->destroyRequested() || c.get() == transform) continue;
        // A named type must match exactly; a component of a class derived from it is neither
        // picked nor counted.
        if (t.component && !t.component->IsExactly(*c)) continue;
        if (!matches(*c)) continue;
        if (seen++ == t.index) return c.get();
    }
    std::string what = t.component ? t.component->name : wanted;
    if (t.component && t.component->name != wanted) what += " (as " + wanted + ")";
    if (t.index > 0) what += " number " + std::to_string(t.index);
    throw FieldError("object '" + t.object->name() + "' has no component " + what);
}

// Writes the shortest reference that PickComponent resolves to the same component. If it is the
// first one the field accepts, the object reference alone will do; otherwise the type name is
// added, plus an index when earlier components share that type. For the second of two B components
// behind an A, in a field that accepts both, that is component "B" and index 1.
Json WriteComponentRef(const Component& component, const std::function<bool(Component&)>& matches, WriteContext& ctx) {
    Json base = ctx.ObjectRef(component.sceneObject());
    // A null object reference is passed on as it is, with no component or index around it.
    if (base.is_null()) return base;
    const SceneObject& owner = component.sceneObject();
    const Component* transform = &owner.transform();
    // The first component that the field type accepts needs no more than the object.
    for (const auto& c : owner.components()) {
        if (!c->alive() || c->destroyRequested() || c.get() == transform || !matches(*c)) continue;
        if (c.get() == &component) return base;
        break;
    }
    const TypeInfo* type = TypeRegistry::Instance().FindFor(component);
    int index = 0;
    for (const auto& c : owner.components()) {
        if (c.get() == &component) break;
        if (!c->alive() || c->destroyRequested() || c.get() == transform || !matches(*c)) continue;
        // With a registered type only components of exactly that type are counted. Without one no
        // type name is written, so all accepted components count, just as PickComponent does when
        // t.component is null.
        if (type && !type->IsExactly(*c)) continue;
        ++index;
    }
    Json out = Json::object();
    out["ref"] = base;
    if (type) out["component"] = type->name;
    // Index 0 is left out, as it is what the reader assumes when the key is missing.
    if (index > 0) out["index"] = index;
    return out;
}

Object* ReadAssetRef(const Json& j, ReadContext& ctx) {
    if (!j.is_string()) ThrowKind("a resource path", j);
    return ctx.ResolveAsset(j.get<std::string>());
}

// Changes only the fields that are present with a value: missing keys and nulls leave the owner's
// current value in place. Fields read before an error keep their new values, so a caller that
// needs all or nothing must read into a copy.
void ReadStruct(const Json& j, void* owner, const std::vector<FieldInfo>& fields, ReadContext& ctx) {
    if (!j.is_object()) ThrowKind("an object", j);
    for (const auto& [key, value] : j.items()) {
        if (key.rfind("//", 0) == 0) continue;  // a comment in a hand-written file
        const FieldInfo* field = nullptr;
        for (const FieldInfo& f : fields)
            if (f.IsNamed(key)) field = &f;
        if (!field) {
            std::string names;
            for (const FieldInfo& f : fields) names += (names.empty() ? "" : ", ") + f.name;
            throw FieldError("unknown field '" + key + "' (fields: " + names + ")");
        }
        // Comes after the name check, so an unknown key is an error even when its value is null.
        if (value.is_null()) continue;
        try {
            field->read(owner, value, ctx);
        } catch (FieldError& e) {
            e.PrependWhere("." + key);
            throw;
        }
    }
}

Json WriteStruct(const void* owner, const std::vector<FieldInfo>& fields, WriteContext& ctx) {
    Json out = Json::object();
    for (const FieldInfo& f : fields) out[f.name] = f.write(owner, ctx);
    return out;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Quaternion, Color, LayerMask

void FieldCodec<Quaternion>::Read(const Json& j, Quaternion& out, ReadContext&) {
    const char* kind = "[x, y, z, w], Euler angles [x, y, z] or {\"euler\": [x, y, z]}";
    // The list length decides the meaning: four numbers are the raw components, three are Euler
    // angles.
    if (j.is_array() && j.size() == 4) {
        float v[4];
        detail::ReadFloats(j, v, 4, kind);
        out = Quaternion(v[0], v[1], v[2], v[3]);
        return;
    }
    const Json* euler = nullptr;
    if (j.is_array() && j.size() == 3) euler = &j;
    else if (j.is_object() && j.size() == 1 && j.contains("euler")) euler = &j["euler"];
    if (!euler) detail::ThrowKind(kind, j);
    float e[3];
    detail::ReadFloats(*euler, e, 3, "Euler angles [x, y, z]");
    out = Quaternion::Euler(e[0], e[1], e[2]);
}

// Writes the four raw components, so a save and load involves no conversion through Euler angles.
Json FieldCodec<Quaternion>::Write(const Quaternion& q, WriteContext&) {
    const float v[4] = {q.x, q.y, q.z, q.w};
    return detail::WriteFloats(v, 4);
}

void FieldCodec<Color>::Read(const Json& j, Color& out, ReadContext&) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        Color c;
        if (!ColorUtility::TryParseHtmlString(s, c))
            throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + detail::Describe(j));
        out = c;
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        detail::ThrowKind("a colour \"#RRGGBB[AA]\" or [r, g, b(, a)]", j);
    // The alpha starts at 1 and only as many elements as the list holds are read, so [r, g, b]
    // gives an opaque colour.
    float v[4] = {0, 0, 0, 1};
    detail::ReadFloats(j, v, static_cast<int>(j.size()), "[r, g, b(, a)]");
    out = Color(v[0], v[1], v[2], v[3]);
}

Json FieldCodec<Color>::Write(const Color& c, WriteContext&) {
    const Color32 c32 = Color32::FromColor(c);
    const Color back = c32.ToColor();
    // The hex form is used only when the 8-bit colour converts back to exactly the same floats. A
    // channel of 0.3 would need step 76.5 of 255, so such a colour is written as a list of floats.
    // NaN never equals itself and takes that path too.
    if (back.r == c.r && back.g == c.g && back.b == c.b && back.a == c.a) {
        return "#" + (c32.a == 255 ? ColorUtility::ToHtmlStringRGB(c) : ColorUtility::ToHtmlStringRGBA(c));
    }
    const float v[4] = {c.r, c.g, c.b, c.a};
    return detail::WriteFloats(v, 4);
}

void FieldCodec<LayerMask>::Read(const Json& j, LayerMask& out, ReadContext&) {
    if (j.is_number()) {
        // The range spans both signed and unsigned 32-bit notation: -1 and 4294967295 both convert
        // to a mask with all 32 bits set.
        const long long v = detail::JsonToInteger(j, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<unsigned>::max(), "an integer");
        out = LayerMask(static_cast<unsigned>(v));
        return;
    }
    if (!j.is_array()) detail::ThrowKind("a layer mask (an integer or a list of layer names)", j);
    unsigned mask = 0;
    for (std::size_t i = 0; i < j.size(); ++i) {
        int layer = -1;
        if (j[i].is_string()) {
            layer = LayerMask::NameToLayer(j[i].get<std::string>());
            if (layer < 0) {
                FieldError e("unknown layer '" + j[i].get<std::string>() + "'");
                e.PrependWhere("[" + std::to_string(i) + "]");
                throw e;
            }
        } else {
            FieldError e("expected a layer name, got " + detail::Describe(j[i]));
            e.PrependWhere("[" + std::to_string(i) + "]");
            throw e;
        }
        // Each name sets the bit of its layer: layers 0 and 3 give 1 | 8 = 9. The negative result
        // for an unknown name was refused above, since shifting by it would be undefined. An empty
        // list gives an empty mask.
        mask |= 1u << layer;
    }
    out = LayerMask(mask);
}

Json FieldCodec<LayerMask>::Write(const LayerMask& m, WriteContext&) {
    if (m.value == 0) return 0;
    Json names = Json::array();
    for (int layer = 0; layer < 32; ++layer) {
        if (!m.Contains(layer)) continue;
        const std::string name = LayerMask::LayerToName(layer);
        // One set bit without a layer name makes the whole mask a number; a list of the named
        // layers alone would lose that bit on the next load.
        if (name.empty()) return m.value;
        names.push_back(name);
    }
    return names;
}

}  // namespace eng
