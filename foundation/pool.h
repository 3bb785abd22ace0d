// An object pool: inactive copies of a template scene object in a
// first-in, first-out queue, handed out on request; a new copy is made when
// the queue is empty.
//
//   tev::TevPool bullets(*bulletTemplate, 10);      // 10 copies under "Bullet Pool"
//   eng::SceneObject* b = bullets.GetFromPool();   // active, out of the queue
//   bullets.AddToPool(b);                          // inactive, at the back again
//
// Copies are made with Object::Instantiate (the data module's cloner must be
// installed) and placed under Parent, keeping their world pose. The pool
// never destroys copies and never shrinks. A copy already queued is not
// queued again, so one copy is never handed out twice, and copies that have
// been destroyed meanwhile (a scene change destroys the pool's own parent
// object with every copy under it) are skipped. Main thread only.
#pragma once

#include <deque>
#include <string>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace tev {

class TevPool {
public:
    // Makes a new empty object named after the template followed by " Pool"
    // as Parent, then `size` copies.
    TevPool(eng::SceneObject& templateModel, int size);
    // The same, with `parent` (may be null: copies stay at the top level).
    TevPool(eng::SceneObject& templateModel, int size, eng::SceneObject* parent);
    virtual ~TevPool() = default;

    // The inactive copies waiting to be handed out, front first.
    const std::deque<eng::Ref<eng::SceneObject>>& ObjectPool() const { return objectPool_; }

    // The copy at the front of the queue (a new one when none is left),
    // activated.
    eng::SceneObject* GetFromPool();
    // Deactivates `obj` and puts it at the back of the queue; nothing for
    // null, a destroyed object or one that is queued already.
    void AddToPool(eng::SceneObject* obj);

protected:
    void SetObjectPool(std::deque<eng::Ref<eng::SceneObject>> pool) { objectPool_ = std::move(pool); }
    eng::SceneObject* TemplateModel() const { return templateModel_.get(); }
    eng::SceneObject* Parent() const { return parent_.get(); }
    int Size() const { return size_; }

private:
    // Grows the pool Size times.
    void FillPool();
    // One more copy of the template, queued (inactive) and placed under Parent.
    void GrowPool();

    std::deque<eng::Ref<eng::SceneObject>> objectPool_;
    eng::Ref<eng::SceneObject> templateModel_;
    eng::Ref<eng::SceneObject> parent_;
    int size_ = 0;
};

}  // namespace tev
