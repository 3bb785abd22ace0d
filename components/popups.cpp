/*
 * Creates, registers and removes pop-ups, and lets a pop-up show or hide itself through its
 * manager. Showing asks the manager for a pop-up of the same type; hiding asks it to remove this
 * one. The manager searches its keyed entries first and otherwise copies the first template whose
 * dormant model matches the type; only the overloads that take a new key add an entry. Entries
 * hold references that go empty when a pop-up is destroyed elsewhere, so a pop-up is tested before
 * it is used. A separate list of earlier parents lets the manager move back after SetParent.
 */
#include "components/popups.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/resources.h"
#include "foundation/errors.h"
#include "foundation/text.h"

ENG_REGISTER_COMPONENT(tev::TevPopupManager, "TevPopupManager");

namespace tev {

namespace {

eng::Object* AsObject(const ITevPopup& popup) { return dynamic_cast<eng::Object*>(const_cast<ITevPopup*>(&popup)); }

// Gives null for a pop-up that is not a component or is no longer alive, so callers can skip it
// with one test.
eng::SceneObject* ObjectOf(ITevPopup& popup) {
    auto* component = dynamic_cast<eng::Component*>(&popup);
    return component && component->alive() ? &component->sceneObject() : nullptr;
}

}  // namespace

// ---- the pop-up type ---------------------------------------------------------

TevPopupType TevPopupType::OfPopup(const ITevPopup& popup) {
    const eng::Object* object = AsObject(popup);
    const std::type_info& type = object ? typeid(*object) : typeid(popup);
    const eng::TypeInfo* info = object ? eng::TypeRegistry::Instance().FindByType(type) : nullptr;
    const std::type_info* exact = &type;
    // The test captures the type information and not the pop-up, so it stays usable after the
    // pop-up is gone. For a registered type the registry's cast decides what matches.
    return TevPopupType(DemangledName(type), [info, exact](const ITevPopup& p) {
        eng::Object* o = AsObject(p);
        if (!o) return false;
        if (info) return info->cast(*o) != nullptr;
        return typeid(*o) == *exact;  // an unregistered type matches itself only
    });
}

// ---- pop-ups -------------------------------------------------------------------

ITevPopupManager* TevPopupBase::Manager() {
    // Looked up on first use, and again once the held manager is gone.
    if (!manager) manager.Reset(TevSceneSingletonBase<ITevPopupManager, TevPopupManager>::Instance());
    return manager.get();
}

void TevPopupBase::Show() {
    ITevPopupManager* m = Manager();
    if (!m) return;
    // Without a registered pop-up of this type the manager hands back a new,
    // hidden, unregistered copy (a registered pop-up always holds its key).
    // Nobody is given that copy, so it is destroyed again: showing over and
    // over never piles copies up, and no registry key is taken for it.
    ITevPopup* got = m->GetOrAdd(*this);
    if (got && got != this && !got->Key()) {
        if (auto* copy = dynamic_cast<eng::Component*>(got); copy && copy->alive()) {
            eng::Object::Destroy(&copy->sceneObject());
        }
    }
    SetIsVisible(true);
}

void TevPopupBase::Hide() {
    if (ITevPopupManager* m = Manager()) m->Remove(*this);
    SetIsVisible(false);
}

// Hide through the held manager only: a teardown (a scene unloading) must not
// look up, or make, a manager. Copies made by a manager hold it from the start.
void TevPopupBase::OnTeardown() {
    if (ITevPopupManager* m = manager.get()) m->Remove(*this);
    SetIsVisible(false);
}

// ---- the manager: lookups and creation ------------------------------------------

std::vector<std::pair<std::string, ITevPopup*>> TevPopupManager::Popups() const {
    std::vector<std::pair<std::string, ITevPopup*>> out;
    // An entry whose pop-up was destroyed is still listed, with a null pointer.
    for (const Entry& e : popups) out.emplace_back(e.key, e.popup.get());
    return out;
}

// Compares keys only, so the entry found may hold no live pop-up. The pointer leads into the
// vector and is good only until an entry is added or erased.
TevPopupManager::Entry* TevPopupManager::FindEntry(const std::string& key) {
    for (Entry& e : popups) {
        if (e.key == key) return &e;
    }
    return nullptr;
}

void TevPopupManager::EnsureTemplates() {
    if (templates) return;
    // Filled before anything is loaded, so a path without usable templates leaves an empty list
    // and is not loaded again on the next call.
    templates.emplace();
    // Each template is copied once, dormant, under an inactive holder: its
    // components exist for the type tests but never run a hook.
    eng::SceneObject* holder = eng::SceneObject::Create("Popup Templates", &transform());
    // Has to come before the models are copied in, since a copy made under an active holder could
    // run its hooks.
    holder->SetActive(false);
    templateHolder.Reset(holder);
    for (eng::Prefab* prefab : eng::Resources::LoadAll<eng::Prefab>(rootPath)) {
        eng::SceneObject* model = eng::Instantiate(*prefab, &holder->transform());
        if (!model) continue;
        auto* popup = model->GetComponent<ITevPopup>();
        if (!popup) {
            eng::Object::Destroy(model);
            continue;
        }
        templates->push_back({prefab, eng::Ref<ITevPopup>(popup)});
    }
}

std::vector<ITevPopup*> TevPopupManager::PopupTemplateModels() {
    EnsureTemplates();
    std::vector<ITevPopup*> out;
    for (const Template& t : *templates) {
        if (ITevPopup* model = t.model.get()) out.push_back(model);
    }
    return out;
}

ITevPopup* TevPopupManager::Create(const TevPopupType& type) {
    EnsureTemplates();
    const Template* found = nullptr;
    for (const Template& t : *templates) {
        // The first match wins, so when two templates fit a type, the order in which LoadAll
        // returned them decides.
        if (t.model && type.Matches(*t.model)) {
            found = &t;
            break;
        }
    }
    if (!found) throw TevException(Format("Couldn't find pop-up with '{0}' id", type.FullName()));
    // The copy is made from the prefab, not from the dormant model, and goes under the manager
    // itself, outside the inactive holder.
    eng::SceneObject* copy = eng::Instantiate(*found->prefab, &transform());
    auto* popup = copy ? copy->GetComponent<ITevPopup>() : nullptr;
    if (!popup)
        throw TevException(Format("Couldn't find {0} comp in pop-up with '{1}' id", "ITevPopup", type.FullName()));
    if (auto* base = dynamic_cast<TevPopupBase*>(popup)) base->manager.Reset(this);
    return popup;
}

ITevPopup* TevPopupManager::GetOrAdd(const TevPopupType& type) {
    // Only registered pop-ups are searched. One that comes from Create below gets no entry, so
    // asking twice for an unregistered type makes two copies.
    for (const Entry& e : popups) {
        if (ITevPopup* p = e.popup.get(); p && type.Matches(*p)) return p;
    }
    return Create(type);
}

void TevPopupManager::MoveUnder(ITevPopup* popup, eng::Transform* newParent) {
    if (eng::SceneObject* o = popup ? ObjectOf(*popup) : nullptr) o->transform().SetParent(newParent, true);
}

ITevPopup* TevPopupManager::GetOrAdd(ITevPopup& popup) { return GetOrAdd(TevPopupType::OfPopup(popup)); }

ITevPopup* TevPopupManager::GetOrAdd(ITevPopup& popup, eng::Transform* newParent) {
    ITevPopup* p = GetOrAdd(popup);
    MoveUnder(p, newParent);
    return p;
}

ITevPopup* TevPopupManager::GetOrAdd(const TevPopupType& type, eng::Object* newSource) {
    ITevPopup* p = GetOrAdd(type);
    // No null test is needed: the lookup by type returns a live match or a new copy, and Create
    // throws when it can make none. The keyed overloads can return null and do test.
    p->SetSource(newSource);
    return p;
}

ITevPopup* TevPopupManager::GetOrAdd(const TevPopupType& type, eng::Object* newSource, eng::Transform* newParent) {
    ITevPopup* p = GetOrAdd(type, newSource);
    MoveUnder(p, newParent);
    return p;
}

ITevPopup* TevPopupManager::GetOrAdd(const TevPopupType& type, const std::string& newKey) {
    // A live pop-up under this key, whatever its type, is refused with null and not handed back.
    // The key of a destroyed one can be taken again.
    if (Entry* e = FindEntry(newKey); e && e->popup) {
        eng::Log::Warning("Couldn't create pop-up which already contains pop-up with '" + newKey + "' key");
        return nullptr;
    }
    ITevPopup* p = Create(type);
    p->SetKey(newKey);
    // Refilling a stale entry keeps one entry per key: if the list holds only "a" with a destroyed
    // pop-up, adding "a" leaves one entry, while adding "b" makes two.
    if (Entry* stale = FindEntry(newKey)) stale->popup.Reset(p);
    else popups.push_back({newKey, eng::Ref<ITevPopup>(p)});
    return p;
}

ITevPopup* TevPopupManager::GetOrAdd(const TevPopupType& type, const std::string& newKey, eng::Transform* newParent) {
    ITevPopup* p = GetOrAdd(type, newKey);
    if (p) MoveUnder(p, newParent);
    return p;
}

ITevPopup* TevPopupManager::GetOrAdd(const TevPopupType& type, const std::string& newKey, eng::Object* newSource) {
    ITevPopup* p = GetOrAdd(type, newKey);
    if (p) p->SetSource(newSource);
    return p;
}

ITevPopup* TevPopupManager::GetOrAdd(const TevPopupType& type, const std::string& newKey, eng::Object* newSource,
                                     eng::Transform* newParent) {
    ITevPopup* p = GetOrAdd(type, newKey, newSource);
    if (p) MoveUnder(p, newParent);
    return p;
}

// ---- removal -----------------------------------------------------------------------

void TevPopupManager::RemoveInternal(ITevPopup& popup) {
    // Destruction takes effect at the end of the frame, so the pop-up can still be asked for its
    // key below.
    if (eng::SceneObject* o = ObjectOf(popup)) eng::Object::Destroy(o);
    // Only the pop-up's own entry: the key may already name a newer pop-up.
    if (const auto& k = popup.Key()) {
        std::erase_if(popups, [&](const Entry& e) { return e.key == *k && (!e.popup || e.popup.get() == &popup); });
    }
}

void TevPopupManager::Remove(ITevPopup& popup) {
    const auto& k = popup.Key();
    // A pop-up without a key, or whose key has no entry, is left alone: it is not destroyed here.
    if (!k || !FindEntry(*k)) return;
    RemoveInternal(popup);
}

void TevPopupManager::Remove(const std::string& k) {
    Entry* e = FindEntry(k);
    if (!e) return;
    if (ITevPopup* p = e->popup.get()) {
        RemoveInternal(*p);
    } else {
        // The pop-up is already gone, so only its leftover entry is dropped, which frees the key.
        std::erase_if(popups, [&](const Entry& x) { return x.key == k; });
    }
}

void TevPopupManager::Remove(const TevPopupType& type) {
    // Matches are collected first because RemoveInternal erases from popups, which would
    // invalidate a loop running over it.
    std::vector<ITevPopup*> matches;
    for (const Entry& e : popups) {
        if (ITevPopup* p = e.popup.get(); p && type.Matches(*p)) matches.push_back(p);
    }
    for (ITevPopup* p : matches) RemoveInternal(*p);
}

void TevPopupManager::Remove(const TevPopupType& type, const eng::Ref<eng::Object>& wanted) {
    // A destroyed object counts as none, on both sides.
    eng::Object* want = wanted.get();
    std::vector<ITevPopup*> matches;
    for (const Entry& e : popups) {
        ITevPopup* p = e.popup.get();
        // With no wanted object this picks the matching pop-ups that have no source, not those
        // with any source.
        if (p && p->Source() == want && type.Matches(*p)) matches.push_back(p);
    }
    for (ITevPopup* p : matches) RemoveInternal(*p);
}

void TevPopupManager::RemoveAll() {
    // Does not go through RemoveInternal, whose erasing would break this loop; the entries are
    // dropped together afterwards. Copies that were never registered are not in the list and stay.
    for (const Entry& e : popups) {
        if (ITevPopup* p = e.popup.get()) {
            if (eng::SceneObject* o = ObjectOf(*p)) eng::Object::Destroy(o);
        }
    }
    popups.clear();
}

// ---- the parent stack ----------------------------------------------------------------

eng::Transform* TevPopupManager::Parent() {
    // While no parent is held, the transform's actual parent is adopted and recorded, so that the
    // first SetParent has something to go back to.
    if (eng::Transform* held = parent.get()) return held;
    eng::Transform* current = transform().parent();
    parent.Reset(current);
    parents.emplace_back(current);
    return current;
}

void TevPopupManager::SetParent(eng::Transform* value) {
    if (value) {
        // The parent being left is recorded unless it is already in the list. Starting under A,
        // SetParent(B) records A, and SetParent(C) then records B, giving A, B. A null value
        // detaches the manager and records nothing.
        eng::Transform* current = Parent();
        const bool held = std::any_of(parents.begin(), parents.end(),
                                      [&](const eng::Ref<eng::Transform>& r) { return r.get() == current; });
        if (!held) parents.emplace_back(current);
    }
    parent.Reset(value);
    transform().SetParent(value, true);
}

void TevPopupManager::RevertParent() {
    if (parents.empty()) {
        SetParent(nullptr);
        return;
    }
    // Taken out before SetParent, which can append the parent being left and so change what is
    // last. That is also why the entry is searched for afterwards and not popped from the back:
    // with A recorded and B current, A becomes the parent and the list ends up holding B.
    eng::Transform* last = parents.back().get();
    SetParent(last);
    const auto first = std::find_if(parents.begin(), parents.end(),
                                    [&](const eng::Ref<eng::Transform>& r) { return r.get() == last; });
    if (first != parents.end()) parents.erase(first);
}

}  // namespace tev
