/*
 * Lends out copies of a template object and takes them back, keeping idle ones inactive in a
 * first-in, first-out queue. GetFromPool takes from the front, making a copy when none is left,
 * and AddToPool queues at the back. The pool does not track an object while it is lent out.
 */
#include "foundation/pool.h"

#include <algorithm>

#include "foundation/errors.h"

namespace tev {

namespace {
bool Usable(const eng::SceneObject* object) { return eng::IsAlive(object) && !object->destroyRequested(); }
}  // namespace

TevPool::TevPool(eng::SceneObject& templateModel, int size)
    : TevPool(templateModel, size, eng::SceneObject::Create(templateModel.name() + " Pool")) {}

TevPool::TevPool(eng::SceneObject& templateModel, int size, eng::SceneObject* parent)
    : templateModel_(&templateModel), parent_(parent), size_(size) {
    for (int i = 0; i < size_; ++i) GrowPool();
}

eng::SceneObject* TevPool::GetFromPool() {
    while (!objectPool_.empty() && !Usable(objectPool_.front().get())) objectPool_.pop_front();
    if (objectPool_.empty()) GrowPool();
    eng::SceneObject* copy = objectPool_.front().get();
    objectPool_.pop_front();
    copy->SetActive(true);
    return copy;
}

void TevPool::AddToPool(eng::SceneObject* obj) {
    if (!Usable(obj)) return;
    // A second entry for the same object would let two callers receive it.
    const bool queued = std::any_of(objectPool_.begin(), objectPool_.end(),
                                    [obj](const eng::Ref<eng::SceneObject>& q) { return q.get() == obj; });
    if (queued) return;
    obj->SetActive(false);
    objectPool_.emplace_back(obj);
}

// Adds size_ copies whatever is already queued: with size_ 5 and 3 idle, 8 are queued afterwards.
void TevPool::FillPool() {
    for (int i = 0; i < size_; ++i) GrowPool();
}

void TevPool::GrowPool() {
    eng::SceneObject* model = templateModel_.get();
    if (!model) throw NullReferenceException("TevPool: the template object has been destroyed");
    eng::SceneObject* copy = eng::Object::Instantiate(*model);
    if (!copy)
        throw InvalidOperationException("TevPool: the template could not be copied (is the data module installed?)");
    AddToPool(copy);
    // Once the parent is destroyed, new copies are still made but not reparented.
    if (eng::SceneObject* parent = parent_.get()) copy->transform().SetParent(&parent->transform(), true);
}

}  // namespace tev
