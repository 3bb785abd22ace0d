// Pop-ups: views made from templates in the engine's resources and kept by the
// scene's pop-up manager.
//
// A pop-up type is a component deriving TevPopupBase, registered for scene
// files, on the root of a template under the manager's RootPath
// ("Prefabs/Presentation/View/Popup/…"). The manager
//   - creates copies of templates as children of its own object (keeping the
//     template's local placement); a copy starts hidden and unregistered;
//   - keeps the copies made under a key in its registry (insertion order);
//     the type and source forms never register;
//   - removes registered pop-ups by pop-up, key, type or source object
//     (destroying their objects at the end of the frame);
//   - moves itself, and so every pop-up still under it, between parents.
// Type tests match derived types: a registered Derived satisfies GetOrAdd<Base>.
//
// Show() on a pop-up goes through the manager of its scene (GetOrAdd with the
// pop-up; a copy that this makes is destroyed again, so shows never pile up
// copies and never take a key); Hide() removes it; a pop-up whose object is
// torn down hides itself, so the registry never keeps a key whose pop-up has
// gone.
//
// Errors: Create throws tev::TevException with "Couldn't find pop-up with
// '<type>' id" (no template of the type) or "Couldn't find ITevPopup comp in
// pop-up with '<type>' id"; a keyed form with a key already registered logs
// the warning "Couldn't create pop-up which already contains pop-up with
// '<key>' key" and returns null.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/data/prefab.h"
#include "engine/data/registry.h"
#include "foundation/contracts.h"
#include "foundation/singleton.h"
#include "foundation/type_name.h"

namespace tev {

class ITevPopup : public virtual ITevVisibility {
public:
    /// The engine object the pop-up belongs to (any kind), or none.
    virtual eng::Object* Source() const = 0;
    virtual void SetSource(eng::Object* value) = 0;
    /// The registry key; none for a pop-up not created under a key.
    virtual const std::optional<std::string>& Key() const = 0;
    virtual void SetKey(std::optional<std::string> value) = 0;
};

/// A pop-up type at run time: which pop-ups are of it (derived types
/// included) and its namespace-qualified name for messages.
class TevPopupType {
public:
    template <class T>
    static TevPopupType Of() {
        return TevPopupType(FullTypeName<T>(),
                            [](const ITevPopup& p) { return dynamic_cast<const T*>(&p) != nullptr; });
    }
    /// The run-time type of `popup` (matched through the component registry,
    /// so registered types derived from it match too).
    static TevPopupType OfPopup(const ITevPopup& popup);

    bool Matches(const ITevPopup& popup) const { return matches_(popup); }
    const std::string& FullName() const { return fullName_; }

private:
    TevPopupType(std::string fullName, std::function<bool(const ITevPopup&)> matches)
        : fullName_(std::move(fullName)), matches_(std::move(matches)) {}

    std::string fullName_;
    std::function<bool(const ITevPopup&)> matches_;
};

class ITevPopupManager : public virtual ITevRootPath {
public:
    /// The held parent transform (see TevPopupManager for the stack rules).
    virtual eng::Transform* Parent() = 0;
    virtual void SetParent(eng::Transform* value) = 0;

    virtual ITevPopup* GetOrAdd(ITevPopup& popup) = 0;
    virtual ITevPopup* GetOrAdd(ITevPopup& popup, eng::Transform* parent) = 0;
    virtual ITevPopup* GetOrAdd(const TevPopupType& type, eng::Object* source) = 0;
    virtual ITevPopup* GetOrAdd(const TevPopupType& type, eng::Object* source, eng::Transform* parent) = 0;
    virtual ITevPopup* GetOrAdd(const TevPopupType& type, const std::string& key) = 0;
    virtual ITevPopup* GetOrAdd(const TevPopupType& type, const std::string& key, eng::Transform* parent) = 0;
    virtual ITevPopup* GetOrAdd(const TevPopupType& type, const std::string& key, eng::Object* source) = 0;
    virtual ITevPopup* GetOrAdd(const TevPopupType& type, const std::string& key, eng::Object* source,
                                eng::Transform* parent) = 0;
    virtual void Remove(ITevPopup& popup) = 0;
    virtual void Remove(const std::string& key) = 0;
    virtual void Remove(const TevPopupType& type) = 0;
    /// `source` as a Ref, so that a source destroyed since reads as none.
    virtual void Remove(const TevPopupType& type, const eng::Ref<eng::Object>& source) = 0;
    virtual void RemoveAll() = 0;
    virtual void RevertParent() = 0;

    // The typed forms: thin wrappers passing T's run-time type on.
    template <class T>
    T* GetOrAdd(eng::Object* source) {
        return dynamic_cast<T*>(GetOrAdd(TevPopupType::Of<T>(), source));
    }
    template <class T>
    T* GetOrAdd(eng::Object* source, eng::Transform* parent) {
        return dynamic_cast<T*>(GetOrAdd(TevPopupType::Of<T>(), source, parent));
    }
    template <class T>
    T* GetOrAdd(const std::string& key) {
        return dynamic_cast<T*>(GetOrAdd(TevPopupType::Of<T>(), key));
    }
    template <class T>
    T* GetOrAdd(const std::string& key, eng::Transform* parent) {
        return dynamic_cast<T*>(GetOrAdd(TevPopupType::Of<T>(), key, parent));
    }
    template <class T>
    T* GetOrAdd(const std::string& key, eng::Object* source) {
        return dynamic_cast<T*>(GetOrAdd(TevPopupType::Of<T>(), key, source));
    }
    template <class T>
    T* GetOrAdd(const std::string& key, eng::Object* source, eng::Transform* parent) {
        return dynamic_cast<T*>(GetOrAdd(TevPopupType::Of<T>(), key, source, parent));
    }
    template <class T>
    void Remove() {
        Remove(TevPopupType::Of<T>());
    }
    template <class T>
    void Remove(const eng::Ref<eng::Object>& source) {
        Remove(TevPopupType::Of<T>(), source);
    }
};

class TevPopupManager;

/// The base of every pop-up type.
class TevPopupBase : public eng::Component, public virtual ITevPopup {
public:
    bool IsVisible() const override { return isVisible; }
    void SetIsVisible(bool value) override { isVisible = value; }
    eng::Object* Source() const override { return source.get(); }
    void SetSource(eng::Object* value) override { source.Reset(value); }
    const std::optional<std::string>& Key() const override { return key; }
    void SetKey(std::optional<std::string> value) override { key = std::move(value); }

    /// Removes the pop-up through its manager (destroying its object when it
    /// is registered), then marks it hidden.
    void Hide() override;
    /// The manager's GetOrAdd with this pop-up, then marks it visible; without
    /// a manager nothing changes. A new copy that GetOrAdd made (no pop-up of
    /// the type registered) is destroyed again at the end of the frame.
    void Show() override;

protected:
    /// Hides through the manager it holds (none looked up).
    void OnTeardown() override;
    /// The held manager; else the scene's TevPopupManager (found or made), then held.
    ITevPopupManager* Manager();

private:
    friend class TevPopupManager;  // a manager's copies hold it from creation
    eng::Ref<ITevPopupManager> manager;
    bool isVisible = false;
    eng::Ref<eng::Object> source;
    std::optional<std::string> key;
};

/// The scene's pop-up manager (one per scene; Instance() finds or makes it).
///
/// Parent stack (`parents`, last entry on top), kept exactly as this sequence
/// pins it: starting under R with nothing set, Parent = A leaves [R]; Parent =
/// B gives [R, A]; RevertParent moves back under A leaving [R, B]; a second
/// RevertParent moves under B leaving [R, A]. So RevertParent swaps between
/// the last two parents rather than walking back down a stack; with an empty
/// stack it moves the manager to the scene root.
class TevPopupManager : public TevSceneSingletonBase<ITevPopupManager, TevPopupManager>,
                        public virtual ITevPopupManager {
public:
    using ITevPopupManager::GetOrAdd;
    using ITevPopupManager::Remove;

    /// The resources folder of the templates; read once, at the first use.
    std::string RootPath() const override { return rootPath; }
    void SetRootPath(std::string value) override { rootPath = std::move(value); }

    /// The held parent while it lives; otherwise the manager's current parent
    /// (none at the scene root), which is then held and pushed on the stack.
    eng::Transform* Parent() override;
    /// Pushes the current parent (unless the stack holds it) when `value` is
    /// set, then moves the manager under `value` (none: the scene root),
    /// keeping its world placement.
    void SetParent(eng::Transform* value) override;

    /// Unregistered: the first registered pop-up of `popup`'s own run-time
    /// type; when there is none, a new copy of its template.
    ITevPopup* GetOrAdd(ITevPopup& popup) override;
    ITevPopup* GetOrAdd(ITevPopup& popup, eng::Transform* parent) override;
    /// Unregistered: the first registered pop-up of the type, else a new copy.
    ITevPopup* GetOrAdd(const TevPopupType& type, eng::Object* source) override;
    ITevPopup* GetOrAdd(const TevPopupType& type, eng::Object* source, eng::Transform* parent) override;
    /// A new copy registered under `key`; null (with the warning) when the key is taken.
    ITevPopup* GetOrAdd(const TevPopupType& type, const std::string& key) override;
    ITevPopup* GetOrAdd(const TevPopupType& type, const std::string& key, eng::Transform* parent) override;
    ITevPopup* GetOrAdd(const TevPopupType& type, const std::string& key, eng::Object* source) final;
    ITevPopup* GetOrAdd(const TevPopupType& type, const std::string& key, eng::Object* source,
                        eng::Transform* parent) final;

    /// Destroys the pop-up's object when it has a key that the registry holds;
    /// the registry entry goes only when it is this pop-up's own.
    void Remove(ITevPopup& popup) override;
    void Remove(const std::string& key) override;
    /// Every registered pop-up of the type (collected first, then removed).
    void Remove(const TevPopupType& type) override;
    /// Every registered pop-up of the type whose Source is `source` (a
    /// destroyed source counts as none).
    void Remove(const TevPopupType& type, const eng::Ref<eng::Object>& source) override;
    void RemoveAll() override;
    void RevertParent() override;

    /// The registry in insertion order.
    std::vector<std::pair<std::string, ITevPopup*>> Popups() const;

protected:
    /// The template models, loaded from RootPath on first use and never rebuilt.
    std::vector<ITevPopup*> PopupTemplateModels();

    /// A new, hidden, unregistered copy of the first template of the type.
    virtual ITevPopup* Create(const TevPopupType& type);
    template <class T>
    T* Create() {
        return dynamic_cast<T*>(Create(TevPopupType::Of<T>()));
    }
    virtual ITevPopup* GetOrAdd(const TevPopupType& type);
    virtual void RemoveInternal(ITevPopup& popup);

private:
    struct Entry {
        std::string key;
        eng::Ref<ITevPopup> popup;
    };
    struct Template {
        eng::Prefab* prefab = nullptr;
        eng::Ref<ITevPopup> model;  // a dormant copy, for the type tests
    };

    Entry* FindEntry(const std::string& key);
    void EnsureTemplates();
    static void MoveUnder(ITevPopup* popup, eng::Transform* parent);

    std::vector<Entry> popups;
    std::vector<eng::Ref<eng::Transform>> parents;
    std::optional<std::vector<Template>> templates;
    eng::Ref<eng::SceneObject> templateHolder;
    eng::Ref<eng::Transform> parent;
    std::string rootPath = "Prefabs/Presentation/View/Popup";
};

}  // namespace tev
