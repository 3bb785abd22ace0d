// AI target controllers: where an agent (the owner) should go next. A
// controller keeps a target transform and a target position and answers
// whether the owner has reached it (horizontal distance, x and z only,
// strictly below the stopping distance); moving the owner is the caller's.
//
// - TevRandomAITargetController picks uniformly among the scene's
//   TevAITargetPoint markers (collected by Initialize, on active objects).
// - TevSequentialRandomAITargetController draws each point once, in random
//   order, before any is drawn again (refilling from the scene when empty).
// - TevMoveTargetWithoutNoticeAITargetControllerBase approaches a target
//   indirectly: GoToNext returns none at once, waits until GetCurrentTarget()
//   yields a target, then loops in 4 s cycles: 2 s later a detour point 5 to
//   10 units from the owner on both x and z (either sign), 2 s later the
//   target again; the loop ends at the start of the cycle after a reach test
//   succeeded. A new GoToNext stops the running routines first, so one
//   controller never runs two loops. A cycle whose target is gone keeps the
//   last target position.
// Destroyed target points are skipped. Without an owner (Initialize not
// called, or it is gone) the reach tests answer false and detours are
// skipped, with one warning per controller.
#pragma once

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/data/enum_names.h"
#include "engine/math/math.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tev {

enum class TevAITargetMode : int { MoveTargetWithoutNotice = 0, RandomTarget = 1, SequentialRandomTarget = 2 };

// A target point marker.
class TevAITargetPoint : public eng::Component {
public:
    bool IsEmpty() const { return isEmpty_; }
    void SetIsEmpty(bool value) { isEmpty_ = value; }

    std::string TypeName() const override { return "tev::TevAITargetPoint"; }

private:
    bool isEmpty_ = true;
};

class ITevAITargetController {
public:
    virtual ~ITevAITargetController() = default;
    virtual eng::Transform* Owner() const = 0;
    virtual eng::Transform* Target() const = 0;
    virtual eng::Vector3 TargetPosition() const = 0;
    virtual void Initialize(eng::Transform* owner) = 0;
    virtual eng::Transform* GoToLast() = 0;
    virtual eng::Transform* GoToNext() = 0;
    virtual void GoToPosition(const eng::Vector3& position) = 0;
    virtual bool IsReachedToTargetPosition(float stoppingDistance) = 0;
};

class TevAITargetControllerBase : public eng::Component, public ITevAITargetController {
public:
    eng::Transform* Owner() const override { return owner_.get(); }
    eng::Transform* Target() const override { return target_.get(); }
    eng::Vector3 TargetPosition() const override { return targetPosition_; }

    void Initialize(eng::Transform* owner) override { SetOwner(owner); }
    eng::Transform* GoToLast() override = 0;
    eng::Transform* GoToNext() override = 0;
    // Whether the owner is horizontally nearer to TargetPosition than the distance.
    bool IsReachedToTargetPosition(float stoppingDistance) override;
    void GoToPosition(const eng::Vector3& position) override { SetTargetPosition(position); }

protected:
    TevAITargetControllerBase() = default;

    void SetOwner(eng::Transform* value) { owner_.Reset(value); }
    void SetTarget(eng::Transform* value) { target_.Reset(value); }
    void SetTargetPosition(const eng::Vector3& value) { targetPosition_ = value; }
    // The owner, or null with one warning per controller.
    eng::Transform* OwnerOrWarn();
    // The horizontal (x, z) distance between two points.
    static float HorizontalDistance(const eng::Vector3& a, const eng::Vector3& b);

private:
    eng::Ref<eng::Transform> owner_;
    eng::Ref<eng::Transform> target_;
    eng::Vector3 targetPosition_;
    bool warned_ = false;
};

class TevRandomAITargetController : public TevAITargetControllerBase {
public:
    TevRandomAITargetController() = default;

    // Owner, and every TevAITargetPoint on an active object of the loaded scenes.
    void Initialize(eng::Transform* owner) override;
    // A random point: Target and TargetPosition set, returned; none (nothing
    // changed) when there is no point.
    eng::Transform* GoToNext() override;
    // TargetPosition refreshed from Target; none (nothing changed) without one.
    eng::Transform* GoToLast() override;

    std::string TypeName() const override { return "tev::TevRandomAITargetController"; }

protected:
    std::vector<eng::Ref<TevAITargetPoint>>& RandomTargets() { return randomTargets_; }
    void SetRandomTargets(std::vector<eng::Ref<TevAITargetPoint>> value) { randomTargets_ = std::move(value); }
    // The transform of a uniformly random point, or none.
    virtual eng::Transform* WhenSetNewRandomTarget();
    // Removes the points that have been destroyed.
    void DropDestroyedTargets();
    static std::vector<eng::Ref<TevAITargetPoint>> SceneTargets();

private:
    std::vector<eng::Ref<TevAITargetPoint>> randomTargets_;
};

class TevSequentialRandomAITargetController : public TevRandomAITargetController {
public:
    TevSequentialRandomAITargetController() = default;

    std::string TypeName() const override { return "tev::TevSequentialRandomAITargetController"; }

protected:
    // Draws a random point and removes it; refills from the scene when empty.
    eng::Transform* WhenSetNewRandomTarget() override;
};

class TevMoveTargetWithoutNoticeAITargetControllerBase : public TevAITargetControllerBase {
public:
    static constexpr float deflectionDuration = 2.0f;
    static constexpr float goingCollectableItemDuration = 2.0f;
    static constexpr std::array<int, 12> randomMinMaxList{-10, -9, -8, -7, -6, -5, 5, 6, 7, 8, 9, 10};

    // Whether the owner is horizontally nearer to the current position of
    // Target than the distance; stored in the flag. False (flag unchanged)
    // without a Target.
    bool IsReachedToTargetPosition(float stoppingDistance) override;
    eng::Transform* GoToLast() override;
    // Starts the approach (stopping a running one) and returns none at once.
    eng::Transform* GoToNext() override;

    bool isReachedToTargetPosition() const { return isReachedToTargetPosition_; }

protected:
    TevMoveTargetWithoutNoticeAITargetControllerBase() = default;

    // The target a concrete controller wants to reach now, or none.
    virtual eng::Transform* GetCurrentTarget() = 0;

private:
    eng::Routine GoToNextRoutine();
    eng::Routine MoveTargetWithoutNoticeRoutine();
    void StopRunningRoutines();

    bool isReachedToTargetPosition_ = false;
    eng::RoutineId goToNextRoutine_ = 0;
    eng::RoutineId loopRoutine_ = 0;
};

}  // namespace tev

ENG_ENUM_NAMES(tev::TevAITargetMode, "MoveTargetWithoutNotice", "RandomTarget", "SequentialRandomTarget")
