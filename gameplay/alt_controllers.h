// Other ways of driving a snake, for scenes that hold them: two chain snakes
// (joystick and keyboard), a snake whose body is a chain of segment objects
// led by its first segment, and a debug follower of the head.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/data/prefab.h"
#include "engine/data/registry.h"
#include "engine/math/math.h"
#include "engine/media/material.h"
#include "engine/media/renderer.h"
#include "engine/physics/physics.h"
#include "engine/rope/rope.h"
#include "engine/ui/joystick.h"

namespace game {

class UIManager;

// The angle between two rotations (2 acos(min(|dot|, 1)) in degrees, 0 when
// the dot product exceeds 0.999999) and the turn by at most `maxDegrees`
// from one towards the other that the chain snakes use.
float RotationAngle(const eng::Quaternion& a, const eng::Quaternion& b);
eng::Quaternion RotateTowardsLimited(const eng::Quaternion& from, const eng::Quaternion& to, float maxDegrees);
// Spherical interpolation of two points as vectors from the origin: the
// direction turns by the share t of the angle between them, the length is
// interpolated linearly.
eng::Vector3 SlerpPoint(const eng::Vector3& a, const eng::Vector3& b, float t);

// A joystick snake whose body is a chain of part objects trailing the first.
// Moves only while the game status is InPlay.
class PlayerController : public eng::Component {
public:
    // Element 0 is the leading part; added parts go after the last.
    std::vector<eng::Ref<eng::Transform>> TailParts;
    float mindistance = 1.0f;
    eng::Ref<eng::SkinnedMeshRenderer> matPlayerHead;
    std::vector<eng::Ref<eng::Material>> skinMaterials;
    std::vector<eng::Color> deadSkinColors;
    eng::Ref<eng::Joystick> moveJoystick;
    eng::Ref<eng::SceneObject> snakeHeadObj;
    eng::Ref<eng::SceneObject> Confetti;
    float speed = 1.0f;
    float rotationSpeed = 180.0f;
    std::int32_t beginSize = 1;
    eng::Ref<eng::Prefab> TailTemplate;
    float eatTimeOut = 0.1f;
    bool IsPlayerDead = false;

    static void Bind(eng::TypeBinder<PlayerController>& b);

    // Appends one part, skinned with skinMaterials[count mod 2].
    void AddTail();
    // Counts an eaten human first when `tag` is "Human", then appends `count`
    // parts and runs the eat wave.
    void AddTail(int count, const std::string& tag);
    // Tints the head and the parts with the dead colours; status Poisoned.
    void KillPlayer();
    // Appends one part without setting its material (it lengthens the chain).
    void RemoveTail();

    void OnReady() override;
    void OnFrame() override;
    void OnContactBegin(const eng::Collision& collision) override;
    void OnContactEnd(const eng::Collision& collision) override;
    std::string TypeName() const override { return "game::PlayerController"; }

    bool canMove() const { return CanMove; }

private:
    void TailingSystem();
    void ScalingSystem();
    eng::Routine ScaleUnScale();
    eng::Transform* AppendPart();

    float dist = 0.0f;
    eng::Ref<eng::Transform> curBodyPart;
    eng::Ref<eng::Transform> prevBodypart;
    bool CanMove = true;
    eng::Ref<UIManager> uiManager;
};

// A keyboard snake of the same kind: W doubles the speed, the axis
// "Horizontal" turns, every frame with Q held adds a part.
class Snake_Movement : public eng::Component {
public:
    std::vector<eng::Ref<eng::Transform>> Body;
    float mindistance = 1.0f;
    float speed = 1.0f;
    float rotationspeed = 50.0f;
    std::int32_t beginsize = 1;
    eng::Ref<eng::Prefab> bodyPartTemplate;

    static void Bind(eng::TypeBinder<Snake_Movement>& b);

    void AddBody();
    void Move();

    void OnReady() override;
    void OnFrame() override;
    std::string TypeName() const override { return "game::Snake_Movement"; }

private:
    float dist = 0.0f;
    eng::Ref<eng::Transform> curBodyPart;
    eng::Ref<eng::Transform> prevBodypart;
};

// Marks the first segment of a segment chain.
class Rope_First_Segment : public eng::Component {
public:
    std::string TypeName() const override { return "game::Rope_First_Segment"; }
};

// The segment chain that Player_RopeController drives: `segmentCount`
// segment objects (copies of `segmentTemplate`, or empty objects) built at
// OnReady as children of this object, `segmentLength` apart along
// `direction` from this object's position. The first segment carries
// Rope_First_Segment and is the movable one; after every frame each later
// segment is pulled to within `segmentLength` of the one ahead of it.
class SegmentRope : public eng::Component {
public:
    eng::Ref<eng::Prefab> segmentTemplate;
    std::int32_t segmentCount = 8;
    float segmentLength = 0.5f;
    eng::Vector3 direction{0.0f, 0.0f, -1.0f};

    static void Bind(eng::TypeBinder<SegmentRope>& b);

    // The first segment's object (null before OnReady or once it is gone).
    eng::SceneObject* movableSegment() const;
    const std::vector<eng::Ref<eng::Transform>>& segments() const { return segments_; }

    void OnReady() override;
    void OnLateFrame() override;
    std::string TypeName() const override { return "game::SegmentRope"; }

private:
    std::vector<eng::Ref<eng::Transform>> segments_;
};

// A joystick snake whose body is the segment chain on its object.
class Player_RopeController : public eng::Component {
public:
    using RequiredComponents = eng::Requires<SegmentRope>;

    float moveSpeed = 1.0f;
    float rotationSpeed = 180.0f;
    eng::Ref<eng::SceneObject> headObj;
    eng::Vector3 offSetVector;

    static void Bind(eng::TypeBinder<Player_RopeController>& b);

    void OnReady() override;
    void OnFrame() override;
    std::string TypeName() const override { return "game::Player_RopeController"; }

private:
    eng::Ref<eng::Joystick> moveJoystick;
    eng::Ref<SegmentRope> ropeBuilder;
};

// A debug follower: logs the head's position every frame and places itself
// ahead of the head by a distance that grows every frame.
class SnakeSystem : public eng::Component {
public:
    eng::Ref<eng::SceneObject> headGameObj;
    eng::Ref<eng::Rope> rope;
    float frontOffset = 0.0f;

    static void Bind(eng::TypeBinder<SnakeSystem>& b);

    void OnFrame() override;
    std::string TypeName() const override { return "game::SnakeSystem"; }

    const eng::Vector3& frontVectorValue() const { return frontVector; }

private:
    eng::Vector3 frontVector;
};

}  // namespace game
