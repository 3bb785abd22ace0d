/*
 * Chooses where an agent should head and answers whether it has arrived. The random controller
 * draws from a list of scene markers, and the sequential one reuses its GoToNext, replacing just
 * the draw. The detour controller runs two routines in turn: the first waits for a target, then
 * starts the second, which alternates detour and target positions. That loop measures no distance
 * itself, so its caller has to keep calling IsReachedToTargetPosition, whose stored answer ends
 * it.
 */
#include "components/ai_targets.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/registry.h"

namespace tev {

// ---------------------------------------------------------------------------
// Base

float TevAITargetControllerBase::HorizontalDistance(const eng::Vector3& a, const eng::Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

eng::Transform* TevAITargetControllerBase::OwnerOrWarn() {
    eng::Transform* owner = Owner();
    // warned_ is not cleared by a later Initialize, so a reach test run every frame logs once in
    // the controller's lifetime.
    if (!owner && !warned_) {
        warned_ = true;
        eng::Log::Warning(TypeName() + ": no owner (Initialize was not called or the owner is gone)", this);
    }
    return owner;
}

bool TevAITargetControllerBase::IsReachedToTargetPosition(float stoppingDistance) {
    eng::Transform* owner = OwnerOrWarn();
    if (!owner) return false;
    // This measures to the stored position: when the target moves, the answer refers to the old
    // place until GoToLast copies its position again.
    return HorizontalDistance(owner->position(), TargetPosition()) < stoppingDistance;
}

// ---------------------------------------------------------------------------
// Random

std::vector<eng::Ref<TevAITargetPoint>> TevRandomAITargetController::SceneTargets() {
    std::vector<eng::Ref<TevAITargetPoint>> out;
    for (TevAITargetPoint* point : eng::Object::FindObjectsOfType<TevAITargetPoint>(false)) out.emplace_back(point);
    return out;
}

void TevRandomAITargetController::DropDestroyedTargets() {
    std::erase_if(randomTargets_, [](const eng::Ref<TevAITargetPoint>& p) { return !p; });
}

void TevRandomAITargetController::Initialize(eng::Transform* owner) {
    SetOwner(owner);
    SetRandomTargets(SceneTargets());
}

eng::Transform* TevRandomAITargetController::WhenSetNewRandomTarget() {
    DropDestroyedTargets();
    if (randomTargets_.empty()) return nullptr;
    const int index = eng::Random::Range(0, static_cast<int>(randomTargets_.size()));
    return &randomTargets_[static_cast<std::size_t>(index)]->transform();
}

eng::Transform* TevRandomAITargetController::GoToNext() {
    eng::Transform* t = WhenSetNewRandomTarget();
    if (!t) return nullptr;
    SetTarget(t);
    SetTargetPosition(t->position());
    return t;
}

eng::Transform* TevRandomAITargetController::GoToLast() {
    eng::Transform* t = Target();
    if (!t) return nullptr;
    SetTargetPosition(t->position());
    return t;
}

// ---------------------------------------------------------------------------
// Sequential

eng::Transform* TevSequentialRandomAITargetController::WhenSetNewRandomTarget() {
    DropDestroyedTargets();
    auto& targets = RandomTargets();
    // targets refers to the inherited list, so this refills the member itself. A refill can
    // include the point drawn last, which may therefore come up again at once.
    if (targets.empty()) targets = SceneTargets();
    if (targets.empty()) return nullptr;
    const int index = eng::Random::Range(0, static_cast<int>(targets.size()));
    // The transform is taken before the erase, which shifts or removes the element that led to it.
    eng::Transform* picked = &targets[static_cast<std::size_t>(index)]->transform();
    targets.erase(targets.begin() + index);
    return picked;
}

// ---------------------------------------------------------------------------
// Detours

bool TevMoveTargetWithoutNoticeAITargetControllerBase::IsReachedToTargetPosition(float stoppingDistance) {
    eng::Transform* target = Target();
    if (!target) return false;
    eng::Transform* owner = OwnerOrWarn();
    if (!owner) return false;
    // The loop routine reads just the latest answer, so a later failed test overwrites an earlier
    // success.
    isReachedToTargetPosition_ = HorizontalDistance(owner->position(), target->position()) < stoppingDistance;
    return isReachedToTargetPosition_;
}

eng::Transform* TevMoveTargetWithoutNoticeAITargetControllerBase::GoToLast() {
    eng::Transform* t = Target();
    if (!t) return nullptr;
    SetTargetPosition(t->position());
    return t;
}

void TevMoveTargetWithoutNoticeAITargetControllerBase::StopRunningRoutines() {
    if (goToNextRoutine_ != 0) StopRoutine(goToNextRoutine_);
    if (loopRoutine_ != 0) StopRoutine(loopRoutine_);
    goToNextRoutine_ = 0;
    loopRoutine_ = 0;
}

eng::Transform* TevMoveTargetWithoutNoticeAITargetControllerBase::GoToNext() {
    // One approach at a time: an older wait or loop would keep issuing
    // positions beside the new one.
    StopRunningRoutines();
    goToNextRoutine_ = StartRoutine(GoToNextRoutine());
    return nullptr;
}

eng::Routine TevMoveTargetWithoutNoticeAITargetControllerBase::GoToNextRoutine() {
    isReachedToTargetPosition_ = true;
    eng::Transform* target = nullptr;
    co_await eng::WaitUntil{[this, &target] {
        target = GetCurrentTarget();
        return target != nullptr;
    }};
    // The target may be destroyed between the wait ending and this line, hence the second lookup.
    // If that finds none, the approach ends until the next GoToNext.
    if (!eng::IsAlive(target)) target = GetCurrentTarget();
    if (!target) co_return;
    SetTarget(target);
    SetTargetPosition(target->position());
    loopRoutine_ = StartRoutine(MoveTargetWithoutNoticeRoutine());
}

eng::Routine TevMoveTargetWithoutNoticeAITargetControllerBase::MoveTargetWithoutNoticeRoutine() {
    isReachedToTargetPosition_ = false;
    constexpr int kCount = static_cast<int>(randomMinMaxList.size());
    while (!isReachedToTargetPosition_) {
        // The flag is tested only between cycles: when it is set after 1 s, the detour at 2 s and
        // the return at 4 s still happen.
        co_await eng::WaitSeconds{deflectionDuration};
        if (eng::Transform* owner = OwnerOrWarn()) {
            // The list has no value between -5 and 5, so a detour is at least about 7.07 units
            // away: an owner at (3, 0, 1) drawing -7 and 5 is sent to (-4, 0, 6).
            const int x = randomMinMaxList[static_cast<std::size_t>(eng::Random::Range(0, kCount))];
            const int z = randomMinMaxList[static_cast<std::size_t>(eng::Random::Range(0, kCount))];
            GoToPosition(owner->position() + eng::Vector3(static_cast<float>(x), 0.0f, static_cast<float>(z)));
        }
        co_await eng::WaitSeconds{goingCollectableItemDuration};
        // Without a current target the last one (or its last position) stays.
        if (eng::Transform* current = GetCurrentTarget()) SetTarget(current);
        if (eng::Transform* t = Target()) SetTargetPosition(t->position());
        GoToPosition(TargetPosition());
    }
}

}  // namespace tev

// The detour base is not registered: GetCurrentTarget is pure, so only a derived class can be
// created.
ENG_REGISTER_COMPONENT(tev::TevAITargetPoint, "TevAITargetPoint");
ENG_REGISTER_COMPONENT(tev::TevRandomAITargetController, "TevRandomAITargetController");
ENG_REGISTER_COMPONENT(tev::TevSequentialRandomAITargetController, "TevSequentialRandomAITargetController");
