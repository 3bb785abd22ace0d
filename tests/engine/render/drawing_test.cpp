// What the window draws, read back from its frames: a tiny scene built in
// code, drawn under Xvfb with Mesa's software GL.
#include <unistd.h>
#include <filesystem>

#include "engine/physics/physics.h"
#include "tests/engine/render/render_fixture.h"

namespace render_test {
namespace {

namespace fs = std::filesystem;

// World colours are compared through ShowsColor after rendering, while the canvas colours further
// down are compared with Near at a tight tolerance.
constexpr Color kGround{0.15f, 0.7f, 0.2f, 1.0f};
constexpr Color kCube{0.85f, 0.15f, 0.1f, 1.0f};
constexpr Color kPanel{1.0f, 0.85f, 0.0f, 1.0f};
// Magenta keeps the text apart from the other three colours: it alone is high in both red and blue
// with no green, which is what IsTextPixel looks for.
constexpr Color kText{1.0f, 0.0f, 1.0f, 1.0f};

// Rounds to the nearest level and drops alpha, so 0.5 becomes 127.5 and then 128. Nothing is
// clamped: components must lie in 0 to 1.
Rgb Bytes(const Color& c) {
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

// The bounds lie well inside full magenta (255, 0, 255), so edge pixels that are only partly
// covered by a glyph can still count. The yellow panel fails on its zero blue.
bool IsTextPixel(const Rgb& p) { return p.r > 150 && p.g < 100 && p.b > 150; }

// The three pointers stay null until a test sets them. Tests that need the whole scene call
// MakeWorld; those that want only the sky assign camera alone and must leave ground and cube
// untouched.
class Drawing : public WindowTest {
protected:
    Camera* camera = nullptr;
    SceneObject* ground = nullptr;
    SceneObject* cube = nullptr;

    // Ground (20 x 20) and a cube on it, seen from above and behind.
    void MakeWorld() {
        camera = &MakeCameraAndLight();
        ground = MakeMesh("Ground", PrimitiveType::Plane, Vector3::Zero(), kGround, {2, 1, 2});
        // A unit cube centred at height 0.5 stands on the ground at y = 0 with its top at y = 1.
        cube = MakeMesh("Cube", PrimitiveType::Cube, {0, 0.5f, 0}, kCube);
    }
    // Needs camera to be set. The result has y counted upwards from the bottom, as ScreenPixel
    // expects, whereas PixelAt counts rows from the top. The depth is dropped, so the caller must
    // pick points in front of the camera that nothing else hides.
    Vector2 Project(const Vector3& world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
};

TEST_F(Drawing, TheScreenshotShowsTheSceneInItsColoursAndTheCanvasOverIt) {
    MakeWorld();
    SceneObject* canvas = MakeCanvas();
    MakeElement("Panel", canvas, {20, 20}, {200, 100})->AddComponent<Image>().SetColor(kPanel);
    Label& label = MakeElement("Score", canvas, {20, 820}, {500, 100})->AddComponent<Label>();
    label.SetText("Score <b>42</b>");
    label.SetFontSize(48);
    label.SetColor(kText);
    label.SetAlignment(TextAlignment::MiddleLeft);
    Step(3);

    // The process id keeps test processes that run at the same time from writing the same file.
    const fs::path file = fs::temp_directory_path() / ("render-shot-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(window->SaveScreenshot(file.string(), error)) << error;
    Picture shot;
    ASSERT_TRUE(ReadPng(file.string(), shot, error)) << error;
    // Deleted as soon as it is decoded, so that a failing check below leaves no file behind.
    fs::remove(file);
    EXPECT_EQ(shot.width, 540);
    EXPECT_EQ(shot.height, 960);
    // PNG is lossless, so the bytes must match exactly. This holds only while no further Step
    // comes between the screenshot and Frame().
    EXPECT_EQ(shot.rgba, Frame().rgba) << "the file holds the last drawn frame";

    // The world in its material colours, where the camera puts it.
    EXPECT_TRUE(ShowsColor(ScreenPixel(shot, Project({0, 0.5f, 0})), kCube)) << "cube";
    // Just below the top face at y = 1, so the point belongs to the cube and not to whatever lies
    // behind its upper edge.
    EXPECT_TRUE(ShowsColor(ScreenPixel(shot, Project({0, 0.999f, 0})), kCube)) << "cube's top";
    for (const Vector3 p : {Vector3{2, 0, 2}, Vector3{-1.5f, 0, -3}, Vector3{1, 0, 7}})
        EXPECT_TRUE(ShowsColor(ScreenPixel(shot, Project(p)), kGround)) << "ground at " << p.x << "," << p.z;
    // PixelAt counts from the top, so row 5 is near the upper edge of the picture, at screen
    // height 954.
    EXPECT_TRUE(Near(PixelAt(shot, 270, 5), Bytes(kSky), 2)) << "background above the horizon";

    // The panel fills its rectangle exactly.
    for (int x = 21; x < 219; x += 9)
        for (int y = 21; y < 119; y += 7) ASSERT_TRUE(Near(ScreenPixel(shot, {float(x), float(y)}), Bytes(kPanel), 2));
    // The panel spans x 20 to 220 and y 20 to 120, so this point and the next lie 5 pixels beyond
    // its right and upper edges.
    EXPECT_FALSE(Near(ScreenPixel(shot, {225, 70}), Bytes(kPanel), 40)) << "right of the panel";
    EXPECT_FALSE(Near(ScreenPixel(shot, {120, 125}), Bytes(kPanel), 40)) << "above the panel";

    // The label's text is inside its rectangle, at its left and middle.
    int inside = 0, outside = 0, minX = 9999, minY = 9999, maxY = -1;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (!IsTextPixel(PixelAt(shot, x, y))) continue;
            // Turns a row from the top into a height from the bottom: in a 960 pixel tall picture
            // row 90 becomes 869. Without this the label's rectangle would be looked for at the
            // wrong end of the screen.
            const float sy = float(shot.height - 1 - y);
            if (Rect(20, 820, 500, 100).Contains({float(x), sy})) {
                ++inside;
                minX = std::min(minX, x);
                minY = std::min(minY, int(sy));
                maxY = std::max(maxY, int(sy));
            } else {
                ++outside;
            }
        }
    }
    // Also guards the position checks: with no text pixel found, minX would still be 9999 and maxY
    // -1.
    EXPECT_GT(inside, 300);
    EXPECT_EQ(outside, 0);
    EXPECT_LE(minX, 30) << "aligned left";
    // The rectangle runs from 820 to 920, so its middle is 870. The slack allows for glyphs that
    // do not fill their line evenly above and below.
    EXPECT_NEAR((minY + maxY) / 2.0, 870, 12) << "centred vertically";
}

TEST_F(Drawing, DisabledRenderersAndInactiveObjectsAreLeftOut) {
    MakeWorld();
    const Color blue{0.1f, 0.2f, 0.9f, 1.0f};
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* box = MakeMesh("Box", PrimitiveType::Cube, {1.5f, 0.5f, -2}, blue);
    box->transform().SetParent(&parent->transform());
    auto& renderer = *box->GetComponent<MeshRenderer>();
    // Computed once, since neither the camera nor the box moves during the test; only the switches
    // change.
    const Vector2 at = Project({1.5f, 0.5f, -2});

    struct Case {
        const char* what;
        bool rendererOn, objectOn, parentOn;
    };
    // Every case sets all three switches, exactly one of them off, so nothing carries over from
    // the case before.
    for (const Case& c : {Case{"disabled renderer", false, true, true}, Case{"inactive object", true, false, true},
                          Case{"inactive parent", true, true, false}}) {
        renderer.SetEnabled(c.rendererOn);
        box->SetActive(c.objectOn);
        parent->SetActive(c.parentOn);
        Step();
        // With the box gone, the line of sight through its centre goes on to the ground behind it.
        EXPECT_TRUE(ShowsColor(ScreenPixel(Frame(), at), kGround)) << c.what;
    }
    // Switching everything back on shows that the box really covers this pixel; otherwise the
    // ground colour seen above would prove nothing.
    renderer.SetEnabled(true);
    box->SetActive(true);
    parent->SetActive(true);
    Step();
    EXPECT_TRUE(ShowsColor(ScreenPixel(Frame(), at), blue)) << "all on";
}

TEST_F(Drawing, AnOrthographicCameraMapsUnitsToPixels) {
    // Straight down from above: half the screen's height is orthographicSize
    // units, so 1 unit is 96 pixels on the 960 pixel tall screen.
    SceneObject* cam = SceneObject::Create("Top");
    cam->transform().SetPosition({0, 10, 0});
    // A quarter turn about x points the camera's forward axis straight down, which leaves its up
    // axis along world +z.
    cam->transform().SetRotation(Quaternion::Euler(90, 0, 0));
    // This camera is not stored in the fixture's pointer, so Project cannot be used here. The
    // checks work with pixel offsets from the screen's centre instead.
    Camera& top = cam->AddComponent<Camera>();
    top.orthographic = true;
    top.orthographicSize = 5;
    MakeMesh("Ground", PrimitiveType::Plane, Vector3::Zero(), kGround, {2, 1, 2});
    MakeMesh("Block", PrimitiveType::Cube, {0, 0.5f, 0}, kCube, {2, 1, 2});  // 2 x 2 units seen from above
    Step();
    const Picture f = Frame();
    const Vector2 centre{270, 480};
    // The block reaches 1 unit, or 96 pixels, from the centre. Offsets of 90 fall 6 pixels inside
    // its edge and the 102 used next fall 6 outside, so a scale wrong by more than about 6 percent
    // fails.
    for (const Vector2 d : {Vector2{90, 0}, Vector2{-90, 0}, Vector2{0, 90}, Vector2{0, -90}, Vector2{0, 0}})
        EXPECT_TRUE(ShowsColor(ScreenPixel(f, centre + d), kCube)) << d.x << "," << d.y;
    for (const Vector2 d : {Vector2{102, 0}, Vector2{-102, 0}, Vector2{0, 102}, Vector2{0, -102}})
        EXPECT_TRUE(ShowsColor(ScreenPixel(f, centre + d), kGround)) << d.x << "," << d.y;
    // The camera's top is world +z: a block moved there shows higher up.
    MakeMesh("North", PrimitiveType::Cube, {0, 0.5f, 3}, {0.1f, 0.2f, 0.9f, 1});
    Step();
    // Three units north are 3 x 96 = 288 pixels up. The unit cube there covers 240 to 336, so the
    // sample hits its middle.
    EXPECT_TRUE(ShowsColor(ScreenPixel(Frame(), centre + Vector2{0, 288}), {0.1f, 0.2f, 0.9f, 1}));
}

TEST_F(Drawing, EditedMeshesAndTexturesAreUploadedAgain) {
    camera = &MakeCameraAndLight();
    MakeMesh("Ground", PrimitiveType::Plane, Vector3::Zero(), kGround, {2, 1, 2});
    // A mesh of the test's own, made from the primitive, so that moving its vertices below does
    // not touch the cube that Mesh::Primitive hands out.
    Mesh* mesh = engine.CreateAsset<Mesh>(*Mesh::Primitive(PrimitiveType::Cube));
    SceneObject* o = MakeMesh("Moving", PrimitiveType::Cube, Vector3::Zero(), kCube);
    o->GetComponent<MeshFilter>()->SetSharedMesh(mesh);

    Texture2D* texture = engine.CreateAsset<Texture2D>(2, 2);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) texture->SetPixel(x, y, Color::White());
    Sprite* sprite = Sprite::Create(texture, Rect(0, 0, 2, 2));
    ASSERT_NE(sprite, nullptr);
    SceneObject* canvas = MakeCanvas();
    Image& image = MakeElement("Icon", canvas, {400, 40}, {100, 100})->AddComponent<Image>();
    image.SetSprite(sprite);
    image.SetColor({0, 1, 1, 1});
    // This frame must come before the edits: it makes the renderer use the mesh and texture once,
    // so the later checks are about a second upload and not the first.
    Step();
    EXPECT_TRUE(ShowsColor(ScreenPixel(Frame(), Project({0, 0.3f, 0})), kCube));
    EXPECT_TRUE(Near(ScreenPixel(Frame(), {450, 90}), {0, 255, 255}, 2)) << "white texture x cyan";

    std::vector<Vector3> moved = mesh->vertices();
    // Only the vertex data moves. The object's transform stays at the origin, so the cube can show
    // up at x = 2.5 only if the new vertices reach the renderer.
    for (Vector3& v : moved) v = v + Vector3(2.5f, 0, 0);
    mesh->SetVertices(moved);
    // The texture is changed in place, and neither the sprite nor the image is told about it.
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) texture->SetPixel(x, y, {1, 0, 0, 1});
    Step();
    EXPECT_TRUE(ShowsColor(ScreenPixel(Frame(), Project({0, 0.3f, 0})), kGround)) << "the mesh moved away";
    EXPECT_TRUE(ShowsColor(ScreenPixel(Frame(), Project({2.5f, 0.3f, 0})), kCube)) << "to its new place";
    // The tint multiplies each channel: red (1, 0, 0) times cyan (0, 1, 1) leaves black, where
    // white gave cyan before.
    EXPECT_TRUE(Near(ScreenPixel(Frame(), {450, 90}), {0, 0, 0}, 2)) << "red texture x cyan";
}

TEST_F(Drawing, CanvasGroupsFadeAndImagesFill) {
    camera = &MakeCameraAndLight();  // an empty world: the sky everywhere
    SceneObject* canvas = MakeCanvas();
    SceneObject* faded = MakeElement("Faded", canvas, {0, 0}, {540, 960});
    // The alpha sits on the parent, which has no image of its own, so the check on its child shows
    // that the group's alpha is passed down.
    faded->AddComponent<CanvasGroup>().SetAlpha(0.5f);
    MakeElement("Half", faded, {20, 20}, {100, 100})->AddComponent<Image>().SetColor({1, 1, 1, 1});
    // A child of the canvas and not of the faded group, so it keeps full alpha and can be compared
    // with pure yellow.
    Image& fill = MakeElement("Fill", canvas, {200, 200}, {200, 200})->AddComponent<Image>();
    fill.SetColor({1, 1, 0, 1});
    fill.SetType(ImageType::Filled);

    Step();
    const Rgb sky = Bytes(kSky);
    // Half of white plus half of the sky. The integer division rounds down, which the tolerance of
    // 3 absorbs.
    const Rgb half{(255 + sky.r) / 2, (255 + sky.g) / 2, (255 + sky.b) / 2};
    EXPECT_TRUE(Near(ScreenPixel(Frame(), {70, 70}), half, 3)) << "white at half alpha over the sky";

    // Quarters of the fill rectangle: lower-left, lower-right, upper-left, upper-right.
    const Vector2 quarters[4] = {{250, 250}, {350, 250}, {250, 350}, {350, 350}};
    // The meaning of origin depends on the method: 0 and 1 are left and right, or bottom and top,
    // for the straight fills, while the radial ones use 0 for the bottom and 2 for the top. The
    // filled flags follow the order of quarters.
    struct Case {
        const char* what;
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        std::array<bool, 4> filled;
    };
    // Three quarters clockwise from the bottom, for example, sweep lower-left, upper-left and
    // upper-right and leave only lower-right empty. The last two cases pin the ends of the range,
    // 1 and 0.
    const std::vector<Case> cases = {
        {"horizontal from the left", FillMethod::Horizontal, 0, true, 0.5f, {true, false, true, false}},
        {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.5f, {false, true, false, true}},
        {"vertical from the bottom", FillMethod::Vertical, 0, true, 0.5f, {true, true, false, false}},
        {"vertical from the top", FillMethod::Vertical, 1, true, 0.5f, {false, false, true, true}},
        {"radial from the top, clockwise", FillMethod::Radial360, 2, true, 0.25f, {false, false, false, true}},
        {"radial from the top, anticlockwise", FillMethod::Radial360, 2, false, 0.25f, {false, false, true, false}},
        {"radial from the bottom, three quarters", FillMethod::Radial360, 0, true, 0.75f, {true, false, true, true}},
        {"radial, full", FillMethod::Radial360, 0, true, 1.0f, {true, true, true, true}},
        {"radial, empty", FillMethod::Radial360, 0, true, 0.0f, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        fill.SetFillMethod(c.method);
        fill.SetFillOrigin(c.origin);
        fill.SetFillClockwise(c.clockwise);
        fill.SetFillAmount(c.amount);
        Step();
        const Picture f = Frame();
        // The rectangle spans 200 to 400 both ways, so each sample is the middle of its quarter,
        // 50 pixels from the lines where a half or quarter fill ends.
        for (int q = 0; q < 4; ++q) {
            const bool yellow = Near(ScreenPixel(f, quarters[q]), {255, 255, 0}, 2);
            EXPECT_EQ(yellow, c.filled[q]) << c.what << ", quarter " << q;
        }
    }
}

TEST_F(Drawing, LinesParticlesAndProjectorRings) {
    MakeWorld();
    // Scaled, the box is 20 x 0.02 x 20 and centred on the plane, which puts its top at 0.01, the
    // height the ring check below counts from.
    ground->AddComponent<BoxCollider>().size = {10, 0.02f, 10};  // scaled by the plane's 2 x 1 x 2

    // A thick white line across the ground in front of the cube.
    SceneObject* lineObject = SceneObject::Create("Line");
    LineRenderer& line = lineObject->AddComponent<LineRenderer>();
    line.SetPositions({{-4, 0.1f, -3}, {4, 0.1f, -3}});
    // Half a width of 0.2 to each side of z = -3 leaves the later sample at z = -2 well clear of
    // the line.
    line.startWidth = line.endWidth = 0.4f;
    line.startColor = line.endColor = {1, 1, 1, 1};

    // One big cyan particle, frozen in place.
    SceneObject* fx = SceneObject::Create("Sparkle");
    fx->transform().SetPosition({-1.5f, 2, 2});
    ParticleSystem& ps = fx->AddComponent<ParticleSystem>();
    // With autoplay off and no emission, the particle emitted by hand is the only one.
    ps.playOnAwake = false;
    ps.emissionRate = 0;
    EmitParams one;
    one.position = Vector3{-1.5f, 2, 2};
    one.velocity = Vector3::Zero();
    one.startColor = Color{0, 1, 1, 1};
    one.startSize = 1.0f;
    // Far longer than the few frames of the test, so the particle cannot expire before it is read.
    one.startLifetime = 100.0f;
    ps.Emit(one, 1);

    // A ring projected from 2 units above the ground onto it.
    SceneObject* eye = SceneObject::Create("Sight");
    eye->transform().SetPosition({1.5f, 2, 3});
    eye->transform().SetRotation(Quaternion::Euler(90, 0, 0));
    Projector& projector = eye->AddComponent<Projector>();
    // The projector looks straight down from (1.5, 2, 3), so a size of 1 puts the ring's rightmost
    // point at x = 2.5.
    projector.orthographicSize = 1.0f;
    projector.SetMaterial(MakeMaterial({1, 0.5f, 0, 1}, "Ring"));
    Step(2);

    const Picture f = Frame();
    EXPECT_TRUE(Near(ScreenPixel(f, Project({-1, 0.1f, -3})), {255, 255, 255}, 3)) << "line";
    EXPECT_TRUE(ShowsColor(ScreenPixel(f, Project({-1, 0, -2})), kGround)) << "beside the line";
    EXPECT_TRUE(Near(ScreenPixel(f, Project({-1.5f, 2, 2})), {0, 255, 255}, 10)) << "particle";
    // On the ground collider's top (0.01) and lifted off it by 0.02.
    EXPECT_TRUE(Near(ScreenPixel(f, Project({2.5f, 0.03f, 3})), {255, 128, 0}, 4)) << "ring on the ground";
    EXPECT_TRUE(ShowsColor(ScreenPixel(f, Project({1.5f, 0, 3})), kGround)) << "inside the ring";
    // Same x and z as the ring sample but at the projector's own height, which tells a ring laid
    // on the ground from one drawn around the projector.
    EXPECT_FALSE(Near(ScreenPixel(f, Project({2.5f, 2, 3})), {255, 128, 0}, 40)) << "not at the projector's height";

    // Without particles (cleared) nothing is left of the system.
    ps.Clear();
    Step();
    EXPECT_FALSE(Near(ScreenPixel(Frame(), Project({-1.5f, 2, 2})), {0, 255, 255}, 40));
}

// The particle sprites over the ground, each a frozen particle: a disc is
// solid well out towards its rim, a puff fades from its centre, a flame is
// wide below and narrow above, and an additive flame adds its colour to what
// is behind it instead of covering it.
TEST_F(Drawing, ParticleSpritesShowTheirShapesAndAdditiveOnesAddTheirLight) {
    MakeWorld();
    // Builds a system holding a single motionless particle. The returned reference is to the
    // component in the scene, so its address can be kept and used for Clear later.
    auto system = [&](const char* name, ParticleSprite sprite, bool additive, const Vector3& at, const Color& color,
                      float size) -> ParticleSystem& {
        ParticleSystem& ps = SceneObject::Create(name)->AddComponent<ParticleSystem>();
        ps.playOnAwake = false;
        ps.emissionRate = 0;
        ps.sprite = sprite;
        ps.additive = additive;
        EmitParams one;
        one.position = at;
        one.velocity = Vector3::Zero();
        one.startColor = color;
        one.startSize = size;
        one.startLifetime = 100.0f;
        ps.Emit(one, 1);
        return ps;
    };
    const Vector3 disc{-1.2f, 0.8f, -3}, puff{1.2f, 0.8f, -3}, flame{0, 0.8f, -4.5f};
    ParticleSystem* systems[] = {&system("Disc", ParticleSprite::Disc, false, disc, {1, 1, 1, 1}, 1.0f),
                                 &system("Puff", ParticleSprite::Puff, false, puff, {1, 1, 1, 1}, 1.0f),
                                 &system("Flame", ParticleSprite::Flame, true, flame, {0, 0, 1, 1}, 1.2f)};
    Step(2);
    const Picture f = Frame();
    // Clearing the particles and drawing again gives the same view without them, so a difference
    // between the two pictures at one pixel comes from a particle.
    for (ParticleSystem* ps : systems) ps->Clear();
    Step();
    // From here on this picture hides the fixture's ground pointer of the same name.
    const Picture ground = Frame();

    const Vector3 right = camera->transform().right(), up = camera->transform().up();
    // Reads a point of a sprite in its own coordinates, where -1 to 1 spans its width and height
    // and h is half its size. The offsets follow the camera's axes because the sprites face it.
    // For the disc, h = 0.5 and x = 0.8 land 0.4 units right of its centre.
    auto at = [&](const Picture& p, const Vector3& centre, float h, float x, float y) {
        return ScreenPixel(p, Project(centre + right * (x * h) + up * (y * h)));
    };
    const auto white = [](const Rgb& p, int least) { return p.r >= least && p.g >= least && p.b >= least; };
    // Without the green ground behind these points, a solid rim could not be told from a faded
    // one.
    for (const Vector3& centre : {disc, puff})
        ASSERT_TRUE(ShowsColor(at(ground, centre, 0.5f, 0.8f, 0), kGround)) << "the ground behind the particles";
    EXPECT_TRUE(white(at(f, disc, 0.5f, 0, 0), 240)) << "the disc's centre";
    EXPECT_TRUE(white(at(f, disc, 0.5f, 0.8f, 0), 200)) << "the disc is solid out at 0.8 of its radius";
    EXPECT_TRUE(white(at(f, puff, 0.5f, 0, 0), 230)) << "the puff's centre";
    // The ground has little red, so a low red value means that it shows through the white puff.
    EXPECT_LT(at(f, puff, 0.5f, 0.8f, 0).r, 120) << "the puff has faded at 0.8 of its radius";

    struct Point {
        const char* what;
        float x, y;
        int bluer;  // at least this much bluer than the ground; -1: the ground as it is
    };
    // The flame's size is 1.2, so h is 0.6, and y = -0.3 means 0.18 units below its centre.
    for (const Point& p : {Point{"the flame's core", 0, -0.3f, 150}, Point{"its widest point", 0.6f, -0.3f, 20},
                           Point{"beside its tip", 0.6f, 0.6f, -1}, Point{"below its round bottom", 0, -0.98f, -1}}) {
        const Rgb lit = at(f, flame, 0.6f, p.x, p.y), bare = at(ground, flame, 0.6f, p.x, p.y);
        ASSERT_TRUE(ShowsColor(bare, kGround)) << p.what << ": the ground behind the flame";
        if (p.bluer < 0) {
            EXPECT_TRUE(Near(lit, bare, 3)) << p.what << ": nothing drawn";
        } else {
            EXPECT_GE(lit.b - bare.b, p.bluer) << p.what << ": the flame's light";
            // The flame has no red, so a sprite that covered the ground would pull the red towards
            // 0; adding leaves it as it was.
            EXPECT_NEAR(lit.r, bare.r, 3) << p.what << ": added to the ground, not covering it";
        }
    }
}

// The box (screen pixels) around every pixel of the given colour.
Rect InkBox(const Picture& f, const Rgb& ink) {
    // The limits start inverted so that the first match sets all four. Any match makes x1 at least
    // 1, so a negative x1 at the end means that none was found, and an empty Rect is returned.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1, y1 = -1;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (Near(PixelAt(f, x, y), ink, 60)) {
                const float sy = float(f.height - 1 - y);
                x0 = std::min(x0, float(x));
                // A pixel fills the span from x to x + 1, so a single matching pixel gives a box 1
                // wide and not 0.
                x1 = std::max(x1, float(x + 1));
                y0 = std::min(y0, sy);
                y1 = std::max(y1, sy + 1);
            }
    return x1 < 0 ? Rect() : Rect::MinMaxRect(x0, y0, x1, y1);
}

TEST_F(Drawing, LabelsAlignInTheirRectanglesAndWrapAtTheirWidth) {
    camera = &MakeCameraAndLight();  // the sky everywhere
    SceneObject* canvas = MakeCanvas();
    // Spans x 100 to 440 and y 300 to 600, with y upwards, so upper alignments are measured from
    // yMax.
    const Rect box(100, 300, 340, 300);
    Label& label = MakeElement("Text", canvas, box.position(), box.size())->AddComponent<Label>();
    label.SetColor(Color::White());
    label.SetFontSize(40);
    label.SetText("Hello");
    const Rgb white{255, 255, 255};

    struct Case {
        TextAlignment alignment;
        int column, row;  // 0 left / top, 1 centre / middle, 2 right / bottom
    };
    for (const Case& c : {Case{TextAlignment::UpperLeft, 0, 0}, Case{TextAlignment::MiddleCenter, 1, 1},
                          Case{TextAlignment::LowerRight, 2, 2}, Case{TextAlignment::UpperRight, 2, 0},
                          Case{TextAlignment::LowerLeft, 0, 2}}) {
        label.SetAlignment(c.alignment);
        Step();
        const Rect ink = InkBox(Frame(), white);
        // Stops here if the text is missing, since the distances of an empty box would mean
        // nothing.
        ASSERT_GT(ink.width, 60) << int(c.alignment);
        // The gap between the ink and the side it is aligned to, or between the two centres;
        // positive means inside the rectangle for the left and right cases.
        const float x = c.column == 0   ? ink.xMin() - box.xMin()
                        : c.column == 1 ? ink.center().x - box.center().x
                                        : box.xMax() - ink.xMax();
        EXPECT_NEAR(x, 0, 8) << "horizontally, alignment " << int(c.alignment);
        // The font's line box is a little taller than its ink.
        const float y = c.row == 0   ? box.yMax() - ink.yMax()
                        : c.row == 1 ? ink.center().y - box.center().y
                                     : ink.yMin() - box.yMin();
        // Against the top or bottom edge the gap may be -2 to 18 pixels, in the middle -10 to 10.
        EXPECT_NEAR(y, c.row == 1 ? 0 : 8, 10) << "vertically, alignment " << int(c.alignment);
    }

    // Too long for one line: it wraps at the rectangle's width.
    label.SetAlignment(TextAlignment::UpperLeft);
    label.SetText("one two three four five six seven");
    Step();
    const Rect ink = InkBox(Frame(), white);
    EXPECT_GE(ink.xMin(), box.xMin());
    EXPECT_LE(ink.xMax(), box.xMax());
    // At font size 40 the bound is 100 pixels of ink.
    EXPECT_GT(ink.height, 2.5f * 40) << "three lines or more";

    // A line break in the text starts a new line.
    label.SetText("A\nB");
    Step();
    // The bound comes to 42 pixels, more than the font size of 40, so a single line of capitals
    // should not reach it.
    EXPECT_GT(InkBox(Frame(), white).height, 1.5f * 40 * 0.7f);
}

TEST_F(Drawing, TheScreenFollowsTheWindowSize) {
    camera = &MakeCameraAndLight();
    SceneObject* canvas = MakeCanvas();
    // A panel in the top-right corner.
    SceneObject* corner = SceneObject::Create("Corner", &canvas->transform());
    UiRect& r = corner->AddComponent<UiRect>();
    // Anchors and pivot all at the top-right corner make the panel hang from it: 50 x 50 pixels
    // covering x 550 to 600 and y 650 to 700 once the window is 600 x 700.
    r.SetAnchors({1, 1}, {1, 1});
    r.SetPivot({1, 1});
    r.SetSizeDelta({50, 50});
    corner->AddComponent<Image>().SetColor({1, 0, 0, 1});
    Step();

    SDL_SetWindowSize(window->sdlWindow(), 600, 700);
    // The window system may apply a new size some frames after the request, so frames are drawn
    // until one has it, at most 20. The assertions below catch a resize that never arrives.
    for (int i = 0; i < 20 && (Frame().width != 600 || Frame().height != 700); ++i) Step();
    const Picture f = Frame();
    ASSERT_EQ(f.width, 600);
    ASSERT_EQ(f.height, 700);
    EXPECT_EQ(Screen::width(), 600);
    EXPECT_EQ(Screen::height(), 700);
    EXPECT_TRUE(Near(ScreenPixel(f, {590, 690}), {255, 0, 0}, 2)) << "the corner panel moved with the corner";
    // 20 pixels left of the panel's edge at 550, so the panel has kept its size and not stretched
    // with the window.
    EXPECT_TRUE(Near(ScreenPixel(f, {530, 690}), Bytes(kSky), 2));
}

TEST_F(Drawing, ImagesWithTheCircleSpriteDrawRoundDiscsTintedAndBlended) {
    camera = &MakeCameraAndLight();  // an empty world: the sky everywhere
    SceneObject* canvas = MakeCanvas();
    // A joystick-like pair: a large faint base and a smaller solid knob on it,
    // both of the built-in circle, and a second, opaque disc elsewhere.
    Image& base = MakeElement("Base", canvas, {140, 100}, {260, 260})->AddComponent<Image>();
    base.SetSprite(Sprite::Circle());
    base.SetColor({1, 1, 1, 0.25f});
    // Knob and base share the centre (270, 230): 215 + 55 and 140 + 130 across, 175 + 55 and 100 +
    // 130 up. The knob is created second and is expected on top.
    Image& knob = MakeElement("Knob", canvas, {215, 175}, {110, 110})->AddComponent<Image>();
    knob.SetSprite(Sprite::Circle());
    knob.SetColor({1, 0, 0, 1});
    Image& disc = MakeElement("Disc", canvas, {100, 500}, {300, 300})->AddComponent<Image>();
    disc.SetSprite(Sprite::Circle());
    disc.SetColor({0, 1, 1, 1});
    Step();
    const Picture f = Frame();
    const Rgb sky = Bytes(kSky);

    // The disc of (250, 650), radius 150: inside, the tint; in the corners of
    // its square (outside the circle), the sky.
    const Vector2 c{250, 650};
    // A step of s along both axes is s times the square root of 2 from the centre. Dividing by it
    // puts the diagonal samples at 135 and 165 pixels, just inside and just outside the radius of
    // 150.
    const float inside = 150 * 0.9f / std::sqrt(2.0f), outside = 150 * 1.1f / std::sqrt(2.0f);
    for (const Vector2 d : {Vector2{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) {
        EXPECT_TRUE(Near(ScreenPixel(f, c + d * inside), {0, 255, 255}, 3)) << "inside along " << d.x << ", " << d.y;
        EXPECT_TRUE(Near(ScreenPixel(f, c + d * outside), sky, 3)) << "outside along " << d.x << ", " << d.y;
        // Still inside the image's square, 2 pixels from its corner, but about 209 from the
        // centre.
        EXPECT_TRUE(Near(ScreenPixel(f, c + d * 148), sky, 3)) << "the square's corner " << d.x << ", " << d.y;
    }
    for (const Vector2 d : {Vector2{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        EXPECT_TRUE(Near(ScreenPixel(f, c + d * 140), {0, 255, 255}, 3)) << "near the edge " << d.x << ", " << d.y;
    // The edge is smooth: crossing it, some pixel mixes the tint and the sky.
    bool mixed = false;
    // Walks along the disc's middle row up to its right edge at 250 + 150 = 400.
    for (int x = 380; x < 400; ++x) {
        const Rgb p = ScreenPixel(f, {x + 0.5f, c.y});
        // Green rises from the sky's level to 255 in the tint. The margin of 20 at each end keeps
        // a plain sky or plain tint pixel from counting as a mix.
        mixed = mixed || (p.g > sky.g + 20 && p.g < 255 - 20);
    }
    EXPECT_TRUE(mixed) << "no pixel between the tint and the sky at the disc's edge";

    // The faint base blends over the sky as a round shape; the knob on top of
    // it is solid.
    const Vector2 b{270, 230};
    // Alpha 0.25 of white over the sky: a quarter of 255 plus three quarters of the sky.
    const Rgb faint{(255 + 3 * sky.r) / 4, (255 + 3 * sky.g) / 4, (255 + 3 * sky.b) / 4};
    // 100 pixels from the centre is beyond the knob's radius of 55 and within the base's 130.
    EXPECT_TRUE(Near(ScreenPixel(f, b + Vector2{100, 0}), faint, 4)) << "a quarter of white over the sky";
    EXPECT_TRUE(Near(ScreenPixel(f, b + Vector2{125, 125}), sky, 3)) << "the base's square corner is clear";
    EXPECT_TRUE(Near(ScreenPixel(f, b), {255, 0, 0}, 3)) << "the knob covers the base";
    // Inside the knob's square, which reaches 55 each way, but about 74 from the centre and so
    // outside its circle.
    EXPECT_TRUE(Near(ScreenPixel(f, b + Vector2{52, 52}), faint, 4)) << "the knob's corner shows the base";
}

}  // namespace
}  // namespace render_test
