// Cameras: which one is main, world <-> screen mapping and rays; the rig's
// live virtual camera and the brain that follows it.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/media/camera.h"
#include "engine/media/camera_rig.h"
#include "media_fixture.h"

namespace {

using eng::Camera;
using eng::CameraBrain;
using eng::Quaternion;
using eng::SceneObject;
using eng::Vector3;
using eng::VirtualCamera;
using media_test::MediaTest;

class CameraTest : public MediaTest {
protected:
    // Without a tag argument the camera can be main only as the fallback, when no enabled camera
    // carries the MainCamera tag.
    Camera& MakeCamera(const char* name, const char* tag = "Untagged") {
        SceneObject* o = SceneObject::Create(name);
        o->SetTag(tag);
        return o->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraElseTheFirstEnabled) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& plain = MakeCamera("Plain");
    EXPECT_EQ(Camera::main(), &plain);
    Camera& tagged = MakeCamera("Main", "MainCamera");
    EXPECT_EQ(Camera::main(), &tagged);
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &plain);
    // Deactivating the object rules its camera out just as disabling the component does. The
    // tagged camera is still disabled, so none is left.
    plain.sceneObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, WorldToScreenAndBackAndRaysThroughThePoint) {
    eng::Screen::SetSize(540, 960);
    struct Case {
        const char* name;
        bool orthographic;
        Vector3 position;
        Vector3 euler;
    };
    const Case cases[] = {
        {"perspective, looking down at the ground", false, {0, 10, -5}, {60, 0, 0}},
        {"perspective, turned", false, {3, 2, -6}, {10, -15, 5}},
        {"orthographic, top down", true, {1, 20, 2}, {90, 0, 0}},
    };
    const Vector3 points[] = {{0, 0, 0}, {1.5f, 0, 2}, {-2, 0.5f, 3}};
    // One camera is posed anew for each row, so every row sets projection, position and rotation.
    Camera& cam = MakeCamera("Cam", "MainCamera");
    // Matters only to the orthographic row.
    cam.orthographicSize = 8.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cam.orthographic = c.orthographic;
        cam.transform().SetPosition(c.position);
        cam.transform().SetRotation(Quaternion::Euler(c.euler));

        // The point straight ahead lands in the middle of the screen.
        const Vector3 ahead = c.position + cam.transform().forward() * 7.0f;
        const Vector3 mid = cam.WorldToScreenPoint(ahead);
        EXPECT_NEAR(mid.x, 270.0f, 1e-2f);
        EXPECT_NEAR(mid.y, 480.0f, 1e-2f);
        // The z of a screen point is the depth in front of the camera in world units, not a
        // normalised value, in both projections.
        EXPECT_NEAR(mid.z, 7.0f, 1e-4f);

        for (const Vector3& p : points) {
            const Vector3 s = cam.WorldToScreenPoint(p);
            EXPECT_GT(s.z, 0.0f);
            // The way back needs that z: x and y alone fix only a line of sight, not a point on
            // it.
            const Vector3 back = cam.ScreenToWorldPoint(s);
            EXPECT_NEAR((back - p).magnitude(), 0.0f, 1e-3f);
            // The ray through the screen point passes through the world point.
            const eng::Ray ray = cam.ScreenPointToRay(s);
            // Projects the point onto the ray. GetPoint(along) is then the nearest point of the
            // ray, and it matches p only if the ray really passes through it.
            const float along = Vector3::Dot(p - ray.origin, ray.direction);
            EXPECT_GT(along, 0.0f);
            EXPECT_NEAR((ray.GetPoint(along) - p).magnitude(), 0.0f, 1e-3f);
        }
    }
}

TEST_F(CameraTest, ScreenSizeSetsTheAspectAndTheMatricesAgreeWithTheMapping) {
    eng::Screen::SetSize(1080, 1920);
    Camera& cam = MakeCamera("Cam");
    EXPECT_FLOAT_EQ(cam.aspect(), 0.5625f);
    cam.transform().SetPosition({0, 10, -5});
    cam.transform().SetRotation(Quaternion::Euler(60, 0, 0));
    // Clip space from the renderer's matrices gives the same screen point.
    const Vector3 p(1, 0, 2);
    // Matrices apply from right to left, view before projection, with w = 1 marking a position.
    // After the division by w, -1 to 1 maps to 0 to the screen size, so 0 lands on pixel 540
    // across, and y needs no flip.
    const eng::Vector4 clip = cam.projectionMatrix() * cam.worldToCameraMatrix() * eng::Vector4(p, 1.0f);
    const Vector3 s = cam.WorldToScreenPoint(p);
    EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * 1080, s.x, 1e-2f);
    EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * 1920, s.y, 1e-2f);
    EXPECT_GT(clip.w, 0.0f);
}

class RigTest : public MediaTest {
protected:
    // The component is enabled when it is added, so creation order decides ties between equal
    // priorities. The different heights tell which camera's pose the brain shows.
    VirtualCamera& Virtual(const char* name, int priority, Vector3 position) {
        VirtualCamera& v = SceneObject::Create(name)->AddComponent<VirtualCamera>();
        v.priority = priority;
        v.transform().SetPosition(position);
        return v;
    }
};

TEST_F(RigTest, LiveCameraIsTheHighestPriorityTiesGoToTheLastEnabled) {
    CameraBrain& brain = SceneObject::Create("Main Camera")->AddComponent<CameraBrain>();
    ASSERT_NE(brain.GetComponent<Camera>(), nullptr) << "the brain brings its camera";
    EXPECT_EQ(brain.ActiveVirtualCamera(), nullptr);

    VirtualCamera& low = Virtual("Low", 5, {0, 1, 0});
    VirtualCamera& a = Virtual("A", 10, {0, 2, 0});
    VirtualCamera& b = Virtual("B", 10, {0, 3, 0});
    EXPECT_EQ(brain.ActiveVirtualCamera(), &b);  // enabled after A
    a.SetEnabled(false);
    // Enabling again makes A the latest, so ties follow the last enabling and not the creation
    // order.
    a.SetEnabled(true);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &a);  // now the most recent
    a.sceneObject().SetActive(false);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &b);
    // Priority is a plain field, and writing to it takes effect at the next query without a
    // further call.
    low.priority = 11;
    EXPECT_EQ(brain.ActiveVirtualCamera(), &low);

    // The brain shows the live camera's pose after each frame.
    low.transform().SetRotation(Quaternion::Euler(30, 0, 0));
    // ActiveVirtualCamera answers at once, but the brain's own transform changes only when a frame
    // runs.
    engine.Run(1);
    EXPECT_EQ(brain.transform().position(), Vector3(0, 1, 0));
    EXPECT_EQ(brain.transform().rotation(), Quaternion::Euler(30, 0, 0));
    low.priority = 0;
    engine.Run(1);
    // Low has dropped to 0 and A is still inactive, so B at height 3 takes over.
    EXPECT_EQ(brain.transform().position(), Vector3(0, 3, 0));
}

TEST_F(RigTest, FollowLookAtAndNoiseWithinItsAmplitude) {
    CameraBrain& brain = SceneObject::Create("Main Camera")->AddComponent<CameraBrain>();
    SceneObject* head = SceneObject::Create("Head");
    head->transform().SetPosition({4, 0, 4});
    VirtualCamera& v = Virtual("Follow", 10, {});
    v.follow.Reset(&head->transform());
    v.lookAt.Reset(&head->transform());
    v.followOffset = {0, 10, -5};
    v.fieldOfView = 40.0f;
    engine.Run(1);
    // The head at (4, 0, 4) plus the offset (0, 10, -5) gives (4, 10, -1). From there the head
    // lies along (0, -10, 5), the direction checked next.
    EXPECT_EQ(brain.transform().position(), Vector3(4, 10, -1));
    EXPECT_NEAR(Vector3::Angle(brain.transform().forward(), Vector3(0, -10, 5)), 0.0f, 1e-2f);
    EXPECT_FLOAT_EQ(brain.GetComponent<Camera>()->fieldOfView, 40.0f);

    // A shake moves the camera around the pose, never further than its amplitude.
    v.noise().amplitudeGain = 2.0f;
    v.noise().frequencyGain = 1.0f;
    float furthest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        engine.Run(1);
        furthest = std::max(furthest, (brain.transform().position() - Vector3(4, 10, -1)).magnitude());
    }
    // Without a lower bound, a shake that never moved the camera would pass.
    EXPECT_GT(furthest, 0.01f);
    // The amplitude times the gain limits each axis, so the furthest corner is sqrt(3) times as
    // far away.
    EXPECT_LE(furthest, v.noiseAmplitude * 2.0f * std::sqrt(3.0f) + 1e-4f);
    v.noise().amplitudeGain = 0.0f;
    engine.Run(1);
    // The exact pose returns once the gain is 0, so the shake is laid over the pose each frame and
    // does not build up.
    EXPECT_EQ(brain.transform().position(), Vector3(4, 10, -1));
}

}  // namespace
