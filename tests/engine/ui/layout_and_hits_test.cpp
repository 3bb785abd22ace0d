/*
 * Checks where rectangles land on the screen and which element a pointer hits there. The layout
 * tests work out screen rectangles by hand from anchors, pivots, scales and canvas settings, with
 * y pointing up on a 540 x 960 screen. The hit tests share a scene of two overlapping canvases and
 * vary one property at a time to see what takes the pointer, the click or a place in the draw
 * list. Rectangles are read straight after a change, while clicks, tints and pointer state need a
 * step.
 */
#include "tests/engine/ui/ui_fixture.h"

namespace eng::test {
namespace {

// Allows a small rounding error on each side, and the label tells which case of a table failed.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

using Layout = UiFixture;

TEST_F(Layout, RectanglesOnTheScreen) {
    SceneObject* canvas = MakeCanvas("Canvas");
    struct Case {
        std::string name;
        Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Rect want;
    };
    // The size is the anchor span plus sizeDelta, and the pivot sits at the anchor plus the
    // position. The stretched bar is 540 - 40 = 500 wide and starts at 270 - 250 = 20. The
    // top-left label has its upper left corner at (20, 940), so its lower edge is at 940 - 40 =
    // 900.
    const std::vector<Case> cases = {
        {"full screen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 540, 960}},
        {"centred button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {170, 430, 200, 100}},
        {"top-left label", {0, 1}, {0, 1}, {0, 1}, {20, -20}, {100, 40}, {20, 900, 100, 40}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {80, 80}, {450, 10, 80, 80}},
        {"stretched bar", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-40, 50}, {20, 455, 500, 50}},
        {"inset panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}, {50, 100, 440, 760}},
    };
    for (const Case& c : cases) {
        SceneObject* o = SceneObject::Create(c.name, &canvas->transform());
        UiRect& r = o->AddComponent<UiRect>();
        r.SetAnchors(c.anchorMin, c.anchorMax);
        r.SetPivot(c.pivot);
        r.SetAnchoredPosition(c.position);
        r.SetSizeDelta(c.sizeDelta);
        ExpectRect(r.screenRect(), c.want, c.name);
    }
}

TEST_F(Layout, NestingScaleAndPlacementHelpers) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* panel = MakeRect("panel", canvas, {0.5f, 0.5f}, {200, 100});
    // A plain object between two elements passes the rectangle through.
    SceneObject* group = SceneObject::Create("group", &panel->transform());
    SceneObject* corner = MakeRect("corner", group, {1, 1}, {20, 20});
    // The rectangle's own upper right corner meets the panel's at (370, 530), so it starts at
    // (350, 510).
    ExpectRect(corner->GetComponent<UiRect>()->screenRect(), {350, 510, 20, 20}, "child in a corner");

    // The panel doubles about its centre (270, 480), which moves its upper right corner to (470,
    // 580). The child doubles to 40 x 40 and stays attached to that corner.
    panel->transform().SetLocalScale({2, 2, 1});
    ExpectRect(panel->GetComponent<UiRect>()->screenRect(), {70, 380, 400, 200}, "scaled about its pivot");
    ExpectRect(corner->GetComponent<UiRect>()->screenRect(), {430, 540, 40, 40}, "children scale along");
    // The scale has to go back to 1, or the sizes and points below would be doubled.
    panel->transform().SetLocalScale({1, 1, 1});

    UiRect& c = *corner->GetComponent<UiRect>();
    // The pivot is the upper right corner, so placing it at (100, 200) puts the lower left one at
    // (80, 180).
    c.SetScreenPosition({100, 200});
    EXPECT_EQ(c.screenPosition(), Vector2(100, 200));
    ExpectRect(c.screenRect(), {80, 180, 20, 20}, "pivot moved to a screen point");
    c.SetLocalPosition({0, 0});  // onto the parent's pivot (its centre)
    EXPECT_EQ(c.screenPosition(), Vector2(270, 480));
    EXPECT_EQ(c.localPosition(), Vector2(0, 0));
    EXPECT_TRUE(c.ContainsScreenPoint({261, 471}));
    // The rectangle now covers x 250 to 270 and y 460 to 480. This point lies exactly on its upper
    // edge, which does not count as inside.
    EXPECT_FALSE(c.ContainsScreenPoint({250, 480}));
}

TEST_F(Layout, CanvasScalesWithTheScreen) {
    SceneObject* canvas = MakeCanvas("Canvas");
    Canvas& cv = *canvas->GetComponent<Canvas>();
    UiRect& button = *MakeRect("button", canvas, {0.5f, 0.5f}, {200, 100})->GetComponent<UiRect>();
    UiRect& label = *MakeRect("label", canvas, {0, 1}, {100, 40}, {20, -20})->GetComponent<UiRect>();
    struct Case {
        int w, h;
        float match;
        float scale;
    };
    // Match blends the width and height ratios: 1080 x 960 against 540 x 960 has ratios 2 and 1.
    // Match 0 takes the width, 1 takes the height, and 0.5 gives their geometric mean, the square
    // root of 2.
    const std::vector<Case> cases = {
        {540, 960, 0.5f, 1.0f},  {1080, 1920, 0.5f, 2.0f},           {1080, 960, 0.0f, 2.0f},
        {1080, 960, 1.0f, 1.0f}, {1080, 960, 0.5f, std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        cv.SetMatchWidthOrHeight(c.match);
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match);
        EXPECT_NEAR(cv.EffectiveScaleFactor(), c.scale, 1e-4f) << at;
        // The canvas size is in its own units: 1080 pixels at scale 2 are 540 units.
        EXPECT_NEAR(cv.size().x, c.w / c.scale, 1e-2f) << at;
        const float s = c.scale;
        ExpectRect(button.screenRect(), {c.w / 2.0f - 100 * s, c.h / 2.0f - 50 * s, 200 * s, 100 * s}, at);
        // The label's upper edge is 20 units below the top and it is 40 units high, hence the 60 *
        // s.
        ExpectRect(label.screenRect(), {20 * s, c.h - 60 * s, 100 * s, 40 * s}, at);
    }
    // In this mode the factor is taken as given, and neither the screen size nor the match value
    // matters.
    cv.SetScaleMode(CanvasScaleMode::ConstantPixelSize);
    cv.SetScaleFactor(1.5f);
    EXPECT_FLOAT_EQ(cv.EffectiveScaleFactor(), 1.5f);
}

// Canvas A (order 0): full-screen "back" button, then a centred "front"
// button (later, so on top). Canvas B (order 1): a full-screen "overlay"
// image inside a canvas group.
struct HitScene : UiWorld {
    SceneObject* canvasA = MakeCanvas("A", 0);
    SceneObject* canvasB = MakeCanvas("B", 1);
    Button& back = MakeButton("back", canvasA, {270, 480}, {540, 960});
    Button& front = MakeButton("front", canvasA, {270, 480}, {200, 100});
    SceneObject* groupObject = MakeFull("group", canvasB);
    CanvasGroup& group = groupObject->AddComponent<CanvasGroup>();
    SceneObject* overlay = MakeFull("overlay", groupObject);
    Image& overlayImage = overlay->AddComponent<Image>();
    int backClicks = 0, frontClicks = 0;

    // The listeners capture this, so a scene must stay where it was built; the test cases get it
    // by reference.
    HitScene() {
        back.onClick.AddListener([this] { ++backClicks; });
        front.onClick.AddListener([this] { ++frontClicks; });
    }
};

class Hits : public ::testing::Test, public HitScene {};

TEST(HitTests, TopMostTargetThroughGroupsAndSortingOrder) {
    struct Case {
        std::string what;
        std::function<void(HitScene&)> setup;
        Vector2 point;
        std::string hit;
    };
    // Each setup changes the default scene, in which the overlay covers everything. Alpha and
    // interactable do not affect what is hit; blocksRaycasts, the raycast target flag, the active
    // state and the sorting order do.
    const std::vector<Case> cases = {
        {"overlay canvas on top", [](HitScene&) {}, {270, 480}, "overlay"},
        {"group lets rays through", [](HitScene& h) { h.group.SetBlocksRaycasts(false); }, {270, 480}, "front"},
        {"group transparent, outside front", [](HitScene& h) { h.group.SetBlocksRaycasts(false); }, {10, 10}, "back"},
        {"overlay sorted below",
         [](HitScene& h) { h.canvasB->GetComponent<Canvas>()->SetSortingOrder(-1); },
         {270, 480},
         "front"},
        {"image not a ray target", [](HitScene& h) { h.overlayImage.SetRaycastTarget(false); }, {270, 480}, "front"},
        {"alpha 0 still blocks", [](HitScene& h) { h.group.SetAlpha(0); }, {270, 480}, "overlay"},
        {"not interactable still blocks", [](HitScene& h) { h.group.SetInteractable(false); }, {270, 480}, "overlay"},
        {"disabled group counts for nothing",
         [](HitScene& h) {
             h.group.SetBlocksRaycasts(false);
             h.group.SetEnabled(false);
         },
         {270, 480},
         "overlay"},
        {"inactive overlay", [](HitScene& h) { h.groupObject->SetActive(false); }, {270, 480}, "front"},
        {"child group ignoring its parent blocks again",
         [](HitScene& h) {
             h.group.SetBlocksRaycasts(false);
             h.overlay->AddComponent<CanvasGroup>().SetIgnoreParentGroups(true);
         },
         {270, 480},
         "overlay"},
        {"off the screen", [](HitScene&) {}, {600, 10}, "-"},
    };
    for (const Case& c : cases) {
        HitScene h;  // a fresh world per case
        c.setup(h);
        // The point is tested without a step, so the hit reflects the setup at once.
        EXPECT_EQ(UiWorld::HitName(c.point), c.hit) << c.what;
    }
}

TEST_F(Hits, ClicksFollowTheHitAndInteractableGroups) {
    group.SetBlocksRaycasts(false);
    Tap({270, 480});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);  // front is on top and takes the click

    group.SetBlocksRaycasts(true);
    Tap({270, 480});
    EXPECT_EQ(frontClicks, 1);  // the overlay swallows it
    EXPECT_EQ(backClicks, 0);

    // A group that is not interactable above a button: the button is hit but
    // does not click, and nothing under it does either.
    group.SetBlocksRaycasts(false);
    SceneObject* frontObject = &front.sceneObject();
    // The group sits on the button's own object, so it makes that button alone unresponsive and
    // leaves "back" as it was.
    frontObject->AddComponent<CanvasGroup>().SetInteractable(false);
    Tap({270, 480});
    EXPECT_EQ(HitName({270, 480}), "front");
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);
    EXPECT_FALSE(front.IsInteractable());
    EXPECT_FALSE(front.Click());
    // The disabled tint is looked at after a step, once the button has had a frame to update its
    // graphic.
    Step();
    EXPECT_EQ(front.targetGraphic()->tint(), front.disabledColor());
}

TEST_F(Hits, PointerOverUi) {
    // Removes everything but the centred "front" button, so (10, 10) is over nothing and (270,
    // 480) is over the UI.
    group.SetBlocksRaycasts(false);
    groupObject->SetActive(false);
    back.sceneObject().SetActive(false);
    input->MouseMove({10, 10});
    Step();
    EXPECT_FALSE(UiPointer::IsPointerOverUi());
    input->MouseMove({270, 480});
    Step();
    EXPECT_TRUE(UiPointer::IsPointerOverUi());
    EXPECT_TRUE(UiPointer::IsPointerOverUi(-1));

    // Touches are asked for by finger id, and each finger gets its own answer: 3 is on the button
    // and 5 is beside it.
    input->TouchDown(3, {270, 480});
    input->TouchDown(5, {10, 10});
    Step();
    EXPECT_TRUE(UiPointer::IsPointerOverUi(3));
    EXPECT_FALSE(UiPointer::IsPointerOverUi(5));
    EXPECT_FALSE(UiPointer::IsPointerOverUi(0));  // no finger 0 is down
}

TEST_F(Hits, DrawListIsInDrawOrderWithGroupAlpha) {
    group.SetAlpha(0.5f);
    overlayImage.SetColor({1, 0, 0, 0.8f});
    SceneObject* label = MakeRect("label", canvasA, {0, 1}, {100, 40}, {20, -20});
    label->AddComponent<Label>().SetText("hi");
    // Canvas A comes first with its elements in creation order, then canvas B with the higher
    // sorting order, so the overlay is the last item.
    const auto items = UiPointer::CollectDrawList();
    std::vector<std::string> names;
    for (const UiDrawItem& d : items) names.push_back(d.graphic->sceneObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"back", "front", "label", "overlay"}));
    // The group's alpha multiplies the graphic's own: 0.5 * 0.8 = 0.4.
    EXPECT_NEAR(items.back().color.a, 0.4f, 1e-6f);
    EXPECT_EQ(items.back().sortingOrder, 1);
    ExpectRect(items[2].screenRect, {20, 900, 100, 40}, "label");

    // Alpha 0 takes the overlay out of the draw list although, as the hit cases show, it would
    // still block the pointer.
    group.SetAlpha(0.0f);
    EXPECT_EQ(UiPointer::CollectDrawList().size(), 3u);  // invisible items are left out
}

}  // namespace
}  // namespace eng::test
