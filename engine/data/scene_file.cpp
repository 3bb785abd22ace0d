/*
 * Builds scene objects from JSON and writes them back. Builder works in two passes: BuildNode
 * creates the tree and queues each component's field values, then ApplyFields reads them once
 * every object exists, so references may point forward. Each file or template instance has its own
 * FileContext, in which references are resolved. TreeWriter does the reverse, and CloneObject
 * joins the two by writing an object to JSON and building it again. A build error is thrown up to
 * the entry point, which calls Discard to remove what was made and reports the message.
 */
#include "engine/data/scene_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/core/data_file.h"
#include "engine/core/log.h"
#include "engine/data/data_internal.h"
#include "engine/data/preferences.h"
#include "engine/data/resources.h"

namespace eng {
namespace detail {
namespace {

// The keys allowed on an ordinary object. Others are refused rather than ignored, so a typo is
// reported; a new key must be added here and handled by the builder.
const std::set<std::string>& PlainKeys() {
    static const std::set<std::string> keys = {"name",     "id",       "tag",   "layer",      "active",
                                               "position", "rotation", "scale", "components", "children"};
    return keys;
}

// The plain keys plus "template" and "fields", which mean something only on an instance.
const std::set<std::string>& InstanceKeys() {
    static const std::set<std::string> keys = {"template", "name",     "id",    "tag",    "layer",      "active",
                                               "position", "rotation", "scale", "fields", "components", "children"};
    return keys;
}

std::string KeyList(const std::set<std::string>& keys) {
    std::string out;
    for (const auto& k : keys) out += (out.empty() ? "" : ", ") + k;
    return out;
}

std::string FieldList(const TypeInfo& type) {
    std::string out;
    for (const FieldInfo& f : type.fields()) out += (out.empty() ? "" : ", ") + f.name;
    return out.empty() ? "none" : out;
}

std::string Join(const std::string& prefix, const std::string& name) {
    return prefix.empty() ? name : prefix + "/" + name;
}

}  // namespace

// ---------------------------------------------------------------------------
// References of one file

SceneObject* FileContext::ResolveObject(const std::string& ref) {
    if (ref.empty()) throw FieldError("empty reference");
    if (ref[0] == '@' && externals) {
        std::size_t n = 0;
        try {
            n = std::stoul(ref.substr(1));
        } catch (...) {
            throw FieldError("bad reference '" + ref + "'");
        }
        if (n >= externals->size()) throw FieldError("bad reference '" + ref + "'");
        Object* target = (*externals)[n]->object;
        // The external target may be gone by now; the reference then reads as null instead of
        // failing the build.
        if (!target) return nullptr;
        if (auto* so = dynamic_cast<SceneObject*>(target)) return so;
        throw FieldError("reference '" + ref + "' is not an object");
    }
    if (ref[0] == '#') {
        auto it = byId.find(ref.substr(1));
        if (it == byId.end()) throw FieldError("no object with id '" + ref.substr(1) + "'");
        return it->second;
    }
    auto it = byPath.find(ref);
    if (it == byPath.end() || it->second.empty()) throw FieldError("no object at path '" + ref + "'");
    // Equal paths are allowed while building and become an error only when something refers to
    // them, since there is no telling which object is meant.
    if (it->second.size() > 1)
        throw FieldError("path '" + ref + "' names " + std::to_string(it->second.size()) +
                         " objects; give the one meant an \"id\" and refer to \"#id\"");
    return it->second.front();
}

Object* FileContext::ResolveAsset(const std::string& path) {
    if (!path.empty() && path[0] == '@' && externals) {
        std::size_t n = 0;
        try {
            n = std::stoul(path.substr(1));
        } catch (...) {
            throw FieldError("bad asset reference '" + path + "'");
        }
        if (n >= externals->size()) throw FieldError("bad asset reference '" + path + "'");
        // Unlike a failed path lookup, an external asset that no longer exists gives null and no
        // error.
        return (*externals)[n]->object;
    }
    Object* asset = Resources::LoadObject(path);
    if (asset) return asset;
    // LoadObject returns null for a broken file and for a missing one; the stored error tells them
    // apart, so the message can say which it was.
    const std::string error = Resources::LastErrorFor(path);
    if (!error.empty()) throw FieldError("asset '" + path + "' could not be loaded: " + error);
    throw FieldError("no asset at '" + path + "' (looked in " + Resources::root().string() + ")");
}

// ---------------------------------------------------------------------------
// Builder

FileContext& Builder::NewFile(std::string source, const std::vector<std::shared_ptr<detail::Liveness>>* externals) {
    auto f = std::make_unique<FileContext>();
    f->source = std::move(source);
    f->externals = externals;
    files_.push_back(std::move(f));
    return *files_.back();
}

// Always throws. Callers rely on that and use the checked value right after the call without a
// return.
void Builder::Fail(const FileContext& file, const std::string& path, const std::string& what) const {
    if (path.empty()) throw LoadError(file.source + ": " + what);
    throw LoadError(file.source + ": object '" + path + "': " + what);
}

Builder::Builder(Engine& engine) : engine_(engine), data_(engine.Module<DataModule>()) {
    // A build inside another (a template checked while a scene loads) counts
    // against the outer one's limit.
    if (data_.openBuilds++ == 0) data_.builtThisLoad = 0;
}

// Pairs with the increment in the constructor, so the count starts from zero again only once the
// outermost builder is gone.
Builder::~Builder() { --data_.openBuilds; }

// Counts over all nested builds, so a small file that repeats large templates is stopped as well.
// Reaching the limit exactly is still allowed. An object with one listed component that brings in
// one more counts as 1 + 2 = 3.
void Builder::CountBuilt(const FileContext& file, const std::string& path, std::size_t count) {
    data_.builtThisLoad += count;
    if (data_.builtThisLoad > kMaxObjectsPerLoad)
        Fail(file, path,
             "more than " + std::to_string(kMaxObjectsPerLoad) +
                 " objects and components in one load (template instances counted with all their objects)");
}

SceneObject* Builder::NewObject(FileContext& file, const std::string& path, const std::string& name, Transform* parent,
                                SceneData* scene) {
    // Counted before the object is made, so the limit is checked before more memory is used.
    CountBuilt(file, path, 1);
    // The scene is passed only for an object without a parent.
    SceneObject* o = engine_.NewSceneObject(name, parent, parent ? nullptr : scene);
    // Just the topmost objects are noted, at once, so that Discard can remove a tree that failed
    // halfway; whatever hangs below goes with it.
    if (parent == topParent) tops.push_back(o);
    return o;
}

// The one entry for nodes of either kind, used for roots, children and template roots. A template
// instance takes two levels of depth, one for the instance node and one for the template's root.
SceneObject* Builder::BuildNode(FileContext& file, const Json& node, Transform* parent, SceneData* scene,
                                const std::string& prefix) {
    if (!node.is_object()) Fail(file, prefix, "expected an object description, got " + Describe(node));
    // Each level of the tree is a few frames of this recursion; the bound
    // keeps a hostile file from running out of stack.
    if (depth_ >= kMaxObjectDepth)
        Fail(file, prefix, "objects nested more than " + std::to_string(kMaxObjectDepth) + " levels deep");
    // A guard rather than a plain decrement, so that the depth is also restored when a deeper
    // level throws.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(depth_);
    if (node.contains("template")) return BuildInstance(file, node, parent, scene, prefix);
    return BuildPlain(file, node, parent, scene, prefix);
}

// Paths may repeat, ids may not. Ids belong to the file's own context, so two instances of one
// template can hold the same ids without clashing, and the outer file cannot refer to them.
void Builder::Register(FileContext& file, SceneObject& object, const std::string& path, const Json& node) {
    file.byPath[path].push_back(&object);
    if (!node.contains("id")) return;
    const Json& id = node["id"];
    if (!id.is_string() || id.get<std::string>().empty())
        Fail(file, path, "\"id\" must be a non-empty string, got " + Describe(id));
    if (!file.byId.emplace(id.get<std::string>(), &object).second)
        Fail(file, path, "id '" + id.get<std::string>() + "' is used twice");
}

// Makes the objects inside a template instance reachable from the outer file by path, such as
// "Car/Wheel". It must run before the instance's extra children are built: those register
// themselves, and a second entry would make their paths ambiguous.
void Builder::RegisterSubtree(FileContext& file, SceneObject& object, const std::string& path) {
    for (Transform* child : object.transform().children()) {
        const std::string childPath = path + "/" + child->sceneObject().name();
        file.byPath[childPath].push_back(&child->sceneObject());
        RegisterSubtree(file, child->sceneObject(), childPath);
    }
}

// Sets only the keys that are present. A plain object otherwise keeps its defaults, and a template
// instance keeps what the template gave it.
void Builder::ApplyObjectKeys(FileContext& file, const Json& node, SceneObject& object, const std::string& path) {
    // Looks the key up directly, so each use has to be behind a contains check. It turns a
    // FieldError, which knows only the place within the value, into an error naming file, object
    // and key.
    auto read = [&](const char* key, auto& value) {
        try {
            using V = std::decay_t<decltype(value)>;
            FieldCodec<V>::Read(node[key], value, file);
        } catch (FieldError& e) {
            Fail(file, path, std::string("\"") + key + e.where() + "\": " + e.what());
        }
    };
    if (node.contains("tag")) {
        std::string tag;
        read("tag", tag);
        object.SetTag(tag);
    }
    if (node.contains("layer")) {
        const Json& l = node["layer"];
        int layer = -1;
        if (l.is_string()) {
            layer = LayerMask::NameToLayer(l.get<std::string>());
            if (layer < 0) Fail(file, path, "\"layer\": unknown layer '" + l.get<std::string>() + "'");
        } else {
            try {
                layer = static_cast<int>(JsonToInteger(l, 0, 31, "a layer number (0 to 31) or name"));
            } catch (FieldError& e) {
                Fail(file, path, std::string("\"layer\": ") + e.what());
            }
        }
        object.SetLayer(layer);
    }
    Transform& t = object.transform();
    if (node.contains("position")) {
        Vector3 p;
        read("position", p);
        t.SetLocalPosition(p);
    }
    if (node.contains("rotation")) {
        Quaternion q;
        read("rotation", q);
        t.SetLocalRotation(q);
    }
    if (node.contains("scale")) {
        Vector3 s = Vector3::One();
        // A single number scales evenly: 2 becomes (2, 2, 2).
        if (node["scale"].is_number()) {
            float u = 1.0f;
            read("scale", u);
            s = Vector3(u, u, u);
        } else {
            read("scale", s);
        }
        t.SetLocalScale(s);
    }
    if (node.contains("active")) {
        bool active = true;
        read("active", active);
        object.SetActive(active);
    }
}

// Name and keys are checked before the object is made, so that errors can give its path. Children
// are built last, with this object's path as their prefix.
SceneObject* Builder::BuildPlain(FileContext& file, const Json& node, Transform* parent, SceneData* scene,
                                 const std::string& prefix) {
    // Used when no name is given; several unnamed siblings then share one path and need ids to be
    // referred to.
    std::string name = "New Object";
    if (node.contains("name")) {
        if (!node["name"].is_string()) Fail(file, prefix, "\"name\" must be a string, got " + Describe(node["name"]));
        name = node["name"].get<std::string>();
    }
    const std::string path = Join(prefix, name);
    for (const auto& [key, value] : node.items()) {
        if (!PlainKeys().count(key) && !IsComment(key))
            Fail(file, path, "unknown key '" + key + "' (keys: " + KeyList(PlainKeys()) + ")");
    }
    SceneObject* object = NewObject(file, path, name, parent, scene);
    Register(file, *object, path, node);
    ApplyObjectKeys(file, node, *object, path);
    if (node.contains("components")) AddComponents(file, node["components"], *object, path);
    if (node.contains("children")) {
        const Json& children = node["children"];
        if (!children.is_array()) Fail(file, path, "\"children\" must be a list, got " + Describe(children));
        for (const Json& child : children) BuildNode(file, child, &object->transform(), scene, path);
    }
    return object;
}

// Builds the template's own tree first, then lays the instance's keys over it: name, object keys,
// field overrides, extra components and extra children. An empty or absent name keeps the name of
// the template's root.
SceneObject* Builder::BuildInstance(FileContext& file, const Json& node, Transform* parent, SceneData* scene,
                                    const std::string& prefix) {
    const Json& templ = node["template"];
    if (!templ.is_string()) Fail(file, prefix, "\"template\" must be a resource path, got " + Describe(templ));
    const std::string templatePath = templ.get<std::string>();
    std::string name;
    if (node.contains("name")) {
        if (!node["name"].is_string()) Fail(file, prefix, "\"name\" must be a string, got " + Describe(node["name"]));
        name = node["name"].get<std::string>();
    }
    std::string path = Join(prefix, name.empty() ? templatePath : name);
    for (const auto& [key, value] : node.items()) {
        if (!InstanceKeys().count(key) && !IsComment(key))
            Fail(file, path,
                 "unknown key '" + key + "' (keys of a template instance: " + KeyList(InstanceKeys()) + ")");
    }

    DataModule& data = Data();
    // Templates that use templates load (and check) each other recursively.
    if (data.templateStack.size() >= static_cast<std::size_t>(kMaxTemplateDepth))
        Fail(file, path,
             "templates nested more than " + std::to_string(kMaxTemplateDepth) + " deep (at '" + templatePath + "')");
    auto* prefab = Resources::Load<Prefab>(templatePath);
    if (!prefab) {
        const std::string error = Resources::LastErrorFor(templatePath);
        if (!error.empty()) Fail(file, path, "template '" + templatePath + "' could not be loaded: " + error);
        Fail(file, path, "no template at '" + templatePath + "' (looked in " + Resources::root().string() + ")");
    }
    // Compares the cached asset's own path and not the text in the file, so "a//b" and "a/b" count
    // as the same template.
    const std::string key = prefab->resourcePath();
    for (const std::string& open : data.templateStack) {
        if (open == key) {
            std::string chain;
            for (const std::string& t : data.templateStack) chain += t + " -> ";
            Fail(file, path, "template '" + key + "' contains itself (" + chain + key + ")");
        }
    }

    // The stack lives in the module and outlasts this builder. The entry must come off when the
    // build throws too, or later loads would report a cycle that is not there.
    data.templateStack.push_back(key);
    SceneObject* root = nullptr;
    try {
        // The template gets a context of its own, and the empty prefix makes its paths start at
        // its own root. Its references thus resolve the same way wherever it is placed.
        FileContext& inner = NewFile(prefab->sourceName(), &prefab->externalsInternal());
        root = BuildNode(inner, prefab->root(), parent, scene, "");
    } catch (...) {
        data.templateStack.pop_back();
        throw;
    }
    data.templateStack.pop_back();

    // Renamed before being registered in the outer file, so outer paths use the new name. The
    // inner context keeps the old one, so references inside the template still work.
    if (!name.empty()) root->SetName(name);
    path = Join(prefix, root->name());
    Register(file, *root, path, node);
    RegisterSubtree(file, *root, path);
    ApplyObjectKeys(file, node, *root, path);

    if (node.contains("fields")) {
        const Json& fields = node["fields"];
        if (!fields.is_object())
            Fail(file, path,
                 "\"fields\" must map \"[Child/Path/]ComponentType\" to field values, got " + Describe(fields));
        for (const auto& [key, values] : fields.items()) {
            if (IsComment(key)) continue;
            // Splits at the last slash: "Body/Wheel/Motor" means component Motor on child
            // "Body/Wheel", and plain "Motor" means the one on the root.
            const auto slash = key.rfind('/');
            const std::string childPath = slash == std::string::npos ? "" : key.substr(0, slash);
            const std::string typeName = slash == std::string::npos ? key : key.substr(slash + 1);
            SceneObject* target = root;
            if (!childPath.empty()) {
                Transform* t = root->transform().Find(childPath);
                if (!t) Fail(file, path, "\"fields\": no child '" + childPath + "' in template '" + templatePath + "'");
                target = &t->sceneObject();
            }
            const std::string targetPath = childPath.empty() ? path : path + "/" + childPath;
            const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
            if (!type || type->category != TypeCategory::Component)
                Fail(file, targetPath, "\"fields\": unknown component type '" + typeName + "'");
            // Takes the first live component of exactly this type; a derived type does not match.
            // The instance's own "components" are added further down, so an override reaches only
            // what the template brought.
            Component* component = nullptr;
            for (const auto& c : target->components()) {
                if (c->alive() && type->IsExactly(*c)) {
                    component = c.get();
                    break;
                }
            }
            if (!component) Fail(file, targetPath, "\"fields\": the object has no component '" + typeName + "'");
            if (!values.is_object())
                Fail(file, targetPath,
                     "\"fields\": '" + key + "' must be an object of field values, got " + Describe(values));
            // Queued after the values the template queued while it was built, so the override is
            // applied later and wins. With nested templates the outermost instance is applied last
            // for the same reason. The entry points into the JSON, which must stay alive until
            // ApplyFields.
            pending_.push_back({&file, targetPath, target, component, type, &values, true});
        }
    }
    if (node.contains("components")) AddComponents(file, node["components"], *root, path);
    if (node.contains("children")) {
        const Json& children = node["children"];
        if (!children.is_array()) Fail(file, path, "\"children\" must be a list, got " + Describe(children));
        for (const Json& child : children) BuildNode(file, child, &root->transform(), scene, path);
    }
    return root;
}

// Creates the components in list order and queues their fields. If A requires B, the list A, B
// gives one of each: adding A brings in B, and the entry for B then claims it.
void Builder::AddComponents(FileContext& file, const Json& list, SceneObject& object, const std::string& path) {
    if (!list.is_array()) Fail(file, path, "\"components\" must be a list, got " + Describe(list));
    // Components that AddComponent brought in as requirements; a later entry of
    // the same type sets their fields instead of adding a second one.
    std::vector<Component*> unclaimed;
    for (const Json& entry : list) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            Fail(file, path, "a component must be {\"type\": \"Name\", fields...}, got " + Describe(entry));
        const std::string typeName = entry["type"].get<std::string>();
        if (typeName == "Transform")
            Fail(file, path, "the transform is not a listed component; use \"position\", \"rotation\", \"scale\"");
        const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
        if (!type) Fail(file, path, "unknown component type '" + typeName + "'");
        if (type->category != TypeCategory::Component)
            Fail(file, path, "'" + typeName + "' is an asset type, not a component");

        Component* component = nullptr;
        for (auto it = unclaimed.begin(); it != unclaimed.end(); ++it) {
            if (type->IsExactly(**it)) {
                component = *it;
                // Claimed once only, so a further entry of the same type adds another component.
                unclaimed.erase(it);
                break;
            }
        }
        if (!component) {
            const std::size_t before = object.components().size();
            try {
                component = &type->addTo(object);
            } catch (const std::exception& e) {
                Fail(file, path, "component '" + typeName + "' could not be added: " + e.what());
            }
            // New components are at the end of the list, so everything from the old size on was
            // added by this call; all but the requested one are requirements.
            for (std::size_t i = before; i < object.components().size(); ++i) {
                Component* c = object.components()[i].get();
                if (c != component) unclaimed.push_back(c);
            }
            CountBuilt(file, path, object.components().size() - before);
        }
        if (entry.contains("enabled")) {
            if (!entry["enabled"].is_boolean())
                Fail(file, path,
                     "component '" + typeName + "': \"enabled\" must be true or false, got " +
                         Describe(entry["enabled"]));
            // Set right away rather than with the fields, which is why ApplyFields skips "enabled"
            // for these entries.
            component->SetEnabled(entry["enabled"].get<bool>());
        }
        pending_.push_back({&file, path, &object, component, type, &entry, false});
    }
}

// The second pass, to be called once after all nodes are built. It goes through the queue in
// order, so the last value queued for a field is the one that stays.
void Builder::ApplyFields() {
    for (const Pending& p : pending_) {
        for (const auto& [key, value] : p.values->items()) {
            if (IsComment(key)) continue;
            // In a component entry these two keys were handled by AddComponents. In an override
            // "enabled" is dealt with just below, and "type" is looked up like any field name.
            if (!p.isOverride && (key == "type" || key == "enabled")) continue;
            if (p.isOverride && key == "enabled") {
                if (!value.is_boolean())
                    Fail(*p.file, p.path, "component '" + p.type->name + "': \"enabled\" must be true or false");
                p.component->SetEnabled(value.get<bool>());
                continue;
            }
            const FieldInfo* field = p.type->FindField(key);
            if (!field)
                Fail(*p.file, p.path,
                     "component '" + p.type->name + "': unknown field '" + key + "' (fields: " + FieldList(*p.type) +
                         ")");
            // Null leaves the field as it is: the default for a new component, the template's
            // value in an override. The field name is checked first, so a misspelled one is
            // reported even with null.
            if (value.is_null()) continue;
            try {
                p.type->ReadField(*field, *p.component, value, *p.file);
            } catch (FieldError& e) {
                Fail(*p.file, p.path, "component '" + p.type->name + "': field '" + key + e.where() + "': " + e.what());
            } catch (const LoadError&) {
                // This message already names its file and object, so it passes on unchanged
                // instead of being wrapped a second time by the handler below.
                throw;
            } catch (const std::exception& e) {
                Fail(*p.file, p.path, "component '" + p.type->name + "': field '" + key + "': " + e.what());
            }
        }
    }
    pending_.clear();
}

// Undoes a failed build. The queue goes first because it points at components about to disappear,
// then the topmost objects are removed, newest first.
void Builder::Discard() {
    pending_.clear();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        SceneObject* top = *it;
        if (!top->alive()) continue;
        // The engine unroots objects of the scenes it knows; a scene of the
        // caller's (or the template check's) is cleaned here.
        if (SceneData* scene = top->transform().parent() ? nullptr : top->scene()) {
            auto& roots = scene->mutableRoots();
            roots.erase(std::remove(roots.begin(), roots.end(), top), roots.end());
        }
        engine_.DiscardUnstarted(*top);
    }
    tops.clear();
}

// ---------------------------------------------------------------------------
// Writer

TreeWriter::TreeWriter(Mode mode, const std::vector<const SceneObject*>& roots) : mode_(mode) {
    for (const SceneObject* root : roots) Index(*root, root->name());
}

// Numbers parents before children: a root is 0, its first child 1, that child's child 2, the
// root's second child 3. The number is also the position in paths_.
void TreeWriter::Index(const SceneObject& object, const std::string& path) {
    index_[&object] = static_cast<int>(paths_.size());
    paths_.push_back(path);
    ++pathCount_[path];
    for (Transform* child : object.transform().children())
        Index(child->sceneObject(), path + "/" + child->sceneObject().name());
}

// Gives a target outside the written trees a number, the same one each time it is met. It stores
// the liveness record and not a bare pointer, so that the reader can see whether the target still
// exists.
int TreeWriter::External(const Object& target) {
    for (std::size_t i = 0; i < externals.size(); ++i)
        if (externals[i]->object == &target) return static_cast<int>(i);
    externals.push_back(target.liveness());
    return static_cast<int>(externals.size() - 1);
}

Json TreeWriter::ObjectRef(const SceneObject& target) {
    auto it = index_.find(&target);
    if (it != index_.end()) {
        const std::string& path = paths_[static_cast<std::size_t>(it->second)];
        // A readable path is used only in files and only when unique; otherwise the id form, "#o3"
        // for object 3. WriteObject must write an "id" in exactly the other cases, so change both
        // conditions together.
        if (mode_ == Mode::File && pathCount_[path] == 1) return path;
        return "#o" + std::to_string(it->second);
    }
    if (mode_ == Mode::Copy) return "@" + std::to_string(External(target));
    Log::Warning("Writing objects: a reference to '" + target.name() +
                 "', which is not among the written objects, is written as null");
    return nullptr;
}

Json TreeWriter::AssetRef(const Object& asset) {
    const std::string path = Resources::PathOf(asset);
    // A path is preferred in both modes, so a copy finds the same cached asset again. Only an
    // asset made in code needs an external entry.
    if (!path.empty()) return path;
    if (mode_ == Mode::Copy) return "@" + std::to_string(External(asset));
    Log::Warning("Writing objects: asset '" + asset.name() + "' was not loaded from a resource path; written as null");
    return nullptr;
}

// Leaves out what equals the default, as the builder leaves absent keys alone. The object must
// belong to the trees given to the constructor, since at() throws for one without a number.
Json TreeWriter::WriteObject(const SceneObject& object) {
    Json out = Json::object();
    const int idx = index_.at(&object);
    out["name"] = object.name();
    // Written without '#': "o3" here is what a reference "#o3" looks up.
    if (mode_ == Mode::Copy || pathCount_[paths_[static_cast<std::size_t>(idx)]] > 1)
        out["id"] = "o" + std::to_string(idx);
    if (object.tag() != "Untagged") out["tag"] = object.tag();
    if (object.layer() != 0) {
        // The name is preferred, and a layer without one falls back to its number; the builder
        // reads both.
        const std::string layerName = LayerMask::LayerToName(object.layer());
        if (!layerName.empty()) out["layer"] = layerName;
        else out["layer"] = object.layer();
    }
    if (!object.activeSelf()) out["active"] = false;
    const Transform& t = object.transform();
    const Vector3 p = t.localPosition();
    const Quaternion q = t.localRotation();
    const Vector3 s = t.localScale();
    if (p.x != 0 || p.y != 0 || p.z != 0) out["position"] = FieldCodec<Vector3>::Write(p, *this);
    if (q.x != 0 || q.y != 0 || q.z != 0 || q.w != 1) out["rotation"] = FieldCodec<Quaternion>::Write(q, *this);
    if (s.x != 1 || s.y != 1 || s.z != 1) out["scale"] = FieldCodec<Vector3>::Write(s, *this);

    Json components = Json::array();
    for (const auto& c : object.components()) {
        // The transform is skipped because its values are written as keys of the object, and
        // AddComponents refuses it as a list entry.
        if (!c->alive() || c->destroyRequested() || c.get() == &t) continue;
        const TypeInfo* type = TypeRegistry::Instance().FindFor(*c);
        if (!type) {
            Log::Warning("Writing objects: component " + ShortTypeName(typeid(*c)) + " of '" + object.name() +
                         "' is not a registered type and is left out");
            continue;
        }
        Json entry = Json::object();
        entry["type"] = type->name;
        if (!c->enabled()) entry["enabled"] = false;
        // Fields are written even when they hold their default, unlike the object's own keys.
        for (const FieldInfo& f : type->fields()) entry[f.name] = type->WriteField(f, *c, *this);
        components.push_back(std::move(entry));
    }
    if (!components.empty()) out["components"] = std::move(components);

    Json children = Json::array();
    for (Transform* child : t.children()) {
        if (child->sceneObject().alive() && !child->sceneObject().destroyRequested())
            children.push_back(WriteObject(child->sceneObject()));
    }
    if (!children.empty()) out["children"] = std::move(children);
    return out;
}

// ---------------------------------------------------------------------------

bool ReadJsonFile(const std::filesystem::path& file, Json& out, std::string& error) {
    std::string text, why;
    if (!ReadDataFile(file, text, why)) {
        error = file.string() + ": " + why;
        return false;
    }
    // Every parse failure (bad syntax, a number out of range, nesting too
    // deep) is the same one line naming the file; the text read where it
    // failed is left out, as it may be part of a secret held by a settings asset.
    if (!ParseJsonText(text, out, why)) {
        error = file.string() + ": " + why;
        return false;
    }
    return true;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Public entry points

bool LoadSceneJson(const Json& document, const std::string& sourceName, SceneData& scene, std::string& error) {
    Engine& engine = Engine::Current();
    // The batch and the builder last for the whole function, so building, reading fields and a
    // possible Discard all happen inside one batch.
    Engine::HookBatch batch(engine);
    detail::Builder builder(engine);
    try {
        if (!document.is_object()) throw detail::LoadError(sourceName + ": expected {\"objects\": [...]}");
        for (const auto& [key, value] : document.items()) {
            if (key != "objects" && !detail::IsComment(key))
                throw detail::LoadError(sourceName + ": unknown key '" + key + "' (a scene file has \"objects\")");
        }
        if (!document.contains("objects") || !document["objects"].is_array())
            throw detail::LoadError(sourceName + ": expected {\"objects\": [...]}");
        // All roots share one context, so an object may refer to any other in the document,
        // whichever root it is under.
        detail::FileContext& file = builder.NewFile(sourceName);
        for (const Json& node : document["objects"]) builder.BuildNode(file, node, nullptr, &scene, "");
        builder.ApplyFields();
    } catch (const std::exception& e) {
        // All or nothing: objects already placed in the scene are taken out again before the error
        // is returned.
        builder.Discard();
        error = e.what();
        return false;
    }
    return true;
}

bool LoadSceneFile(const std::string& file, SceneData& scene, std::string& error) {
    Json document;
    if (!detail::ReadJsonFile(file, document, error)) return false;
    return LoadSceneJson(document, file, scene, error);
}

namespace {
// The installed loader: scene files are named by the build settings and must
// stay inside the assets folder.
bool LoadBuildScene(const std::string& file, SceneData& scene, std::string& error) {
    Engine& e = Engine::Current();
    if (!e.config().assetsDir.empty()) {
        std::error_code ec;
        const auto root = std::filesystem::weakly_canonical(e.config().assetsDir, ec);
        const auto target = std::filesystem::weakly_canonical(file, ec);
        // Compares whole path parts, so a sibling folder with a longer name does not pass as a
        // prefix. From /game/assets to /game/assets2/a.json the relative path is
        // "../assets2/a.json", which begins with ".." and is refused. An empty result means no
        // relative path exists.
        const auto rel = target.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..") {
            error = file + ": scene file is outside the assets folder " + e.config().assetsDir.string();
            ++detail::Data().failedSceneLoads;
            return false;
        }
    }
    if (LoadSceneFile(file, scene, error)) return true;
    ++detail::Data().failedSceneLoads;
    return false;
}
}  // namespace

// Counts only failures of the installed loader; direct calls to LoadSceneFile or LoadSceneJson do
// not add to it. Without an engine or module it is 0.
int FailedSceneLoads() {
    Engine* engine = Engine::CurrentOrNull();
    const detail::DataModule* data = engine ? engine->FindModule<detail::DataModule>() : nullptr;
    return data ? data->failedSceneLoads : 0;
}

Json SerializeObjects(const std::vector<const SceneObject*>& roots) {
    // One writer for all roots, so that references between them are kept and a path shared by two
    // roots is noticed.
    detail::TreeWriter writer(detail::TreeWriter::Mode::File, roots);
    Json objects = Json::array();
    for (const SceneObject* root : roots) objects.push_back(writer.WriteObject(*root));
    Json doc = Json::object();
    doc["objects"] = std::move(objects);
    return doc;
}

Json SerializeScene(const SceneData& scene) {
    std::vector<const SceneObject*> roots;
    for (SceneObject* r : scene.roots())
        if (r->alive() && !r->destroyRequested()) roots.push_back(r);
    return SerializeObjects(roots);
}

// Writes a temporary file in full and then renames it over the target, so a failed write leaves
// the old scene in place. The temporary file is removed on each failure after it was opened.
bool WriteSceneFile(const std::string& file, const SceneData& scene, std::string& error) {
    const std::string text = SerializeScene(scene).dump(2) + "\n";
    // A name of its own, so that two writers of one file never share it.
    std::filesystem::path tmp;
    const int fd = OpenUniqueTemporary(file, tmp);
    if (fd < 0) {
        error = file + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    bool written = true;
    // write may take only part of the text, so done moves on by what was accepted: 100 bytes with
    // 60 taken leaves 40 for the next turn. An interrupted call is repeated; a result of 0 counts
    // as failure, or the loop might never end.
    for (std::size_t done = 0; done < text.size() && written;) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) written = false;
        else done += static_cast<std::size_t>(n);
    }
    // close can report a write error that came up late, so its result decides as well before the
    // old file is replaced.
    if (::close(fd) != 0) written = false;
    std::error_code ec;
    if (!written) {
        error = file + ": cannot be written";
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        // The message is built before the removal, which overwrites ec.
        error = file + ": cannot be written (" + ec.message() + ")";
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// The original is written out in full before building starts, so a parent inside the original does
// not make the copy contain itself. References within the tree lead to the copied objects, those
// leading out of it to the same targets as before.
SceneObject* CloneObject(const SceneObject& original, Transform* parent) {
    Engine& engine = Engine::Current();
    detail::TreeWriter writer(detail::TreeWriter::Mode::Copy, {&original});
    const Json node = writer.WriteObject(original);
    // Taken after WriteObject, which fills the list, and declared before the builder, whose
    // context points at it.
    const std::vector<std::shared_ptr<detail::Liveness>> externals = writer.externals;

    Engine::HookBatch batch(engine);
    detail::Builder builder(engine);
    // Makes NewObject note the copy itself as the topmost object, so Discard removes the copy and
    // leaves the parent alone.
    builder.topParent = parent;
    SceneObject* copy = nullptr;
    try {
        detail::FileContext& file = builder.NewFile("copy of '" + original.name() + "'", &externals);
        copy = builder.BuildNode(file, node, parent, nullptr, "");
        builder.ApplyFields();
    } catch (const std::exception& e) {
        builder.Discard();
        Log::Error(std::string("Instantiate: ") + e.what(), &original);
        return nullptr;
    }
    // The JSON holds the local pose. Without a parent that would lose the old parent's share, so
    // the world pose is set: an original at local x = 1 under an unrotated, unscaled parent at x =
    // 5 gives a copy at 6. With a parent given, the local pose is kept under it.
    if (!parent)
        copy->transform().SetPositionAndRotation(original.transform().position(), original.transform().rotation());
    return copy;
}

void InstallDataModule(Engine& engine) {
    detail::DataModule& data = engine.Module<detail::DataModule>();
    // Calling this again for the same engine does nothing, so the callbacks are added once.
    if (data.installed) return;
    data.installed = true;
    engine.SetSceneFileLoader(&LoadBuildScene);
    engine.SetObjectCloner(
        [](const SceneObject& original, Transform* parent) { return CloneObject(original, parent); });
    engine.AddPhaseCallback(Phase::EndOfFrame, 100, [] { detail::FlushPreferencesAtEndOfFrame(); });
    engine.quitting.Add([] { Preferences::Save(); });
    // A backend picked earlier is kept, and without a data folder no file is chosen here.
    if (!Preferences::backendChosen() && !engine.config().dataDir.empty())
        Preferences::UseFileBackend(engine.config().dataDir / "prefs.json");
    // Two types under one name: said once per process (field binding problems
    // are reported when a type's fields are first used).
    static std::once_flag reported;
    std::call_once(reported, [] {
        for (const std::string& problem : TypeRegistry::Instance().registrationErrors())
            Log::Error("Type registry: " + problem);
    });
}

}  // namespace eng
