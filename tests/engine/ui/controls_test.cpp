/*
 * Exercises buttons, joysticks, snapping lists, rich text and filled images, mostly by feeding
 * simulated touches and mouse input to a small world. Input is queued on the shared input object
 * and takes effect when the world steps, so a press, a move and a release are each followed by a
 * step. Fixtures build their controls in member initialisers, so every test starts from the same
 * laid-out canvas. The last tests leave the fixture, create their own engine and check building
 * from JSON, text parsing and fill rectangles directly.
 */
#include "engine/data/prefab.h"
#include "engine/data/scene_file.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::test {
namespace {

class Buttons : public UiFixture {
protected:
    SceneObject* canvas = MakeCanvas("Canvas");
    // Members are initialised in declaration order, so the canvas has to come before the button
    // built on it. The button spans x 170 to 370 and y 430 to 530.
    Button& button = MakeButton("ok", canvas, {270, 480}, {200, 100});
    std::vector<std::string> calls;
};

TEST_F(Buttons, PointerClicksNeedPressAndReleaseOnTheButton) {
    button.onClick.AddListener([this] { calls.push_back("click"); });
    struct Case {
        std::string what;
        Vector2 from, to;
        int clicks;
    };
    // Press and release are judged by where they happen, not by how far the pointer moved: (200,
    // 450) to (340, 500) stays inside the button and still clicks.
    const std::vector<Case> cases = {
        {"tap on it", {270, 480}, {270, 480}, 1},
        {"slide within it", {200, 450}, {340, 500}, 1},
        {"press on it, release outside", {270, 480}, {270, 700}, 0},
        {"press outside, release on it", {270, 700}, {270, 480}, 0},
        {"tap outside", {10, 10}, {10, 10}, 0},
    };
    for (const Case& c : cases) {
        calls.clear();
        Tap(c.from, c.to);
        EXPECT_EQ(static_cast<int>(calls.size()), c.clicks) << c.what;
    }
    // The mouse clicks as pointer -1 when there are no touches.
    calls.clear();
    input->MouseMove({270, 480});
    input->MouseButtonDown(0);
    Step();
    // Checked between press and release, because the pressed state and its tint last just as long
    // as the button is held.
    EXPECT_TRUE(button.pressed());
    EXPECT_EQ(button.targetGraphic()->tint(), button.pressedColor());
    input->MouseButtonUp(0);
    Step();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(button.pressed());
    EXPECT_EQ(button.targetGraphic()->tint(), button.normalColor());
}

TEST_F(Buttons, ListenersByTokenPersistentFirstAndDirectClicks) {
    // The token is kept because it is the handle for removing this one listener. A second removal
    // with the same token returns false and changes nothing.
    const EventToken a = button.onClick.AddListener([this] { calls.push_back("a"); });
    button.onClick.AddPersistentListener([this] { calls.push_back("editor"); });
    button.onClick.AddListener([this] { calls.push_back("b"); });
    EXPECT_TRUE(button.Click());
    // The persistent listener was added second but runs first; run-time listeners follow in the
    // order they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"editor", "a", "b"}));

    calls.clear();
    EXPECT_TRUE(button.onClick.RemoveListener(a));
    EXPECT_FALSE(button.onClick.RemoveListener(a));
    button.onClick.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"editor", "b"}));

    calls.clear();
    button.onClick.RemoveAllListeners();  // run-time listeners only
    button.onClick.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"editor"}));

    // Not interactable: pointer clicks and Click() do nothing; Invoke still runs.
    calls.clear();
    button.SetInteractable(false);
    Tap({270, 480});
    EXPECT_FALSE(button.Click());
    EXPECT_TRUE(calls.empty());
    button.onClick.Invoke();
    // The single call comes from the persistent listener, which survived RemoveAllListeners.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(button.targetGraphic()->tint(), button.disabledColor());

    // Disabled or inactive buttons do not click either.
    calls.clear();
    // Interactable is set back first, so that the refusals below can only come from the disabled
    // component and then from the inactive object.
    button.SetInteractable(true);
    button.SetEnabled(false);
    EXPECT_FALSE(button.Click());
    button.SetEnabled(true);
    button.sceneObject().SetActive(false);
    EXPECT_FALSE(button.Click());
    EXPECT_TRUE(calls.empty());
}

TEST_F(Buttons, ALabelInsideTheButtonPassesTheClickUp) {
    button.onClick.AddListener([this] { calls.push_back("click"); });
    SceneObject* text = MakeFull("text", &button.sceneObject());
    // Being a raycast target makes the label the topmost hit over the button, so the click has to
    // travel up to the parent to count.
    text->AddComponent<Label>().SetRaycastTarget(true);
    EXPECT_EQ(HitName({270, 480}), "text");
    Tap({270, 480});
    EXPECT_EQ(calls.size(), 1u);
}

// A 200 x 200 joystick centred at (270, 480) with a knob.
class Joysticks : public UiFixture {
protected:
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* stickObject = MakeRect("stick", canvas, {0.5f, 0.5f}, {200, 200});
    Joystick& stick = stickObject->AddComponent<Joystick>();
    UiRect& knob = *MakeRect("knob", stickObject, {0.5f, 0.5f}, {60, 60})->GetComponent<UiRect>();
    static constexpr Vector2 kCentre{270, 480};

    // Runs after all member initialisers, so both the stick and its knob exist when they are
    // joined.
    Joysticks() { stick.SetHandle(&knob); }
};

TEST_F(Joysticks, DragMapsToClampedAxes) {
    struct Case {
        Vector2 offset;
        float range;
        Vector2 want;
    };
    const float d = std::sqrt(0.5f);
    // An axis is offset / (100 * range), with the resulting vector cut to length 1. An offset of
    // (50, 0) gives 0.5 at range 1 but 1 at range 0.5, and (100, 100) has length 1.41 and is
    // scaled back to about (0.707, 0.707).
    const std::vector<Case> cases = {
        {{0, 0}, 1, {0, 0}},
        {{50, 0}, 1, {0.5f, 0}},
        {{100, 0}, 1, {1, 0}},
        {{300, 0}, 1, {1, 0}},
        {{0, -250}, 1, {0, -1}},
        {{100, 100}, 1, {d, d}},
        {{-50, -25}, 1, {-0.5f, -0.25f}},
        {{50, 0}, 0.5f, {1, 0}},
        {{-60, 80}, 1, {-0.6f, 0.8f}},
    };
    for (const Case& c : cases) {
        stick.SetHandleRange(c.range);
        // The press is off centre so that the result shows what is measured: the finger's distance
        // from the stick's centre, not from the press point. For (50, 0) that is 0.5 rather than
        // 0.45.
        input->TouchDown(0, kCentre + Vector2(5, 5));  // pressed inside, then dragged
        Step();
        input->TouchMove(0, kCentre + c.offset);
        Step();
        const Vector2 dir = stick.Direction();
        EXPECT_NEAR(dir.x, c.want.x, 1e-4f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(dir.y, c.want.y, 1e-4f) << c.offset.x << "," << c.offset.y;
        EXPECT_EQ(stick.Horizontal(), dir.x);
        EXPECT_EQ(stick.Vertical(), dir.y);
        EXPECT_LE(dir.magnitude(), 1.0f + 1e-5f);
        // The knob moves by the direction times the reachable radius, so at range 0.5 a full push
        // shifts it by 50 units, not 100.
        EXPECT_NEAR(knob.anchoredPosition().x, c.want.x * 100 * c.range, 1e-3f);
        input->TouchUp(0, kCentre + c.offset);
        Step();
        EXPECT_EQ(stick.Direction(), Vector2::Zero()) << "after release";
        EXPECT_EQ(knob.anchoredPosition(), Vector2::Zero());
    }
}

TEST_F(Joysticks, ReadsZeroWhenDisabledOrPressedOutside) {
    input->TouchDown(0, kCentre);
    Step();
    input->TouchMove(0, kCentre + Vector2(100, 0));
    Step();
    // An assertion, because the zero readings below prove nothing unless the stick was really
    // deflected first.
    ASSERT_EQ(stick.Horizontal(), 1.0f);

    stick.SetEnabled(false);  // mid-drag
    // Read without a step: disabling clears the direction at once.
    EXPECT_EQ(stick.Direction(), Vector2::Zero());
    input->TouchMove(0, kCentre + Vector2(100, 50));
    Step();
    stick.SetEnabled(true);  // the finger still held: stays zero until pressed again
    input->TouchMove(0, kCentre + Vector2(-100, 0));
    Step();
    EXPECT_EQ(stick.Direction(), Vector2::Zero());
    input->TouchUp(0, kCentre);
    Step();

    stick.SetEnabled(false);  // a disabled stick ignores presses
    input->TouchDown(0, kCentre);
    Step();
    input->TouchMove(0, kCentre + Vector2(100, 0));
    Step();
    // Enabling the stick while the finger is down does not adopt a press that it ignored while
    // disabled.
    stick.SetEnabled(true);
    EXPECT_EQ(stick.Direction(), Vector2::Zero());
    input->TouchUp(0, kCentre);
    Step();

    input->TouchDown(0, {10, 10});  // pressed outside, dragged in
    Step();
    input->TouchMove(0, kCentre + Vector2(50, 0));
    Step();
    EXPECT_EQ(stick.Direction(), Vector2::Zero());
    input->TouchUp(0, kCentre);
    Step();

    // A second finger does not take the stick from the first.
    input->TouchDown(0, kCentre);
    Step();
    input->TouchMove(0, kCentre + Vector2(50, 0));
    // Finger 1 lands on the opposite side, so if it took over, the reading would turn to -0.5.
    // Lifting it must not release the stick from finger 0 either.
    input->TouchDown(1, kCentre + Vector2(-50, 0));
    Step();
    EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-5f);
    input->TouchUp(1, kCentre);
    Step();
    EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-5f);

    // Finger 0 is still down here, so the zero comes from the deactivation and not from a release.
    stick.sceneObject().SetActive(false);
    stick.sceneObject().SetActive(true);
    EXPECT_EQ(stick.Direction(), Vector2::Zero());
}

TEST_F(Joysticks, SetDirectionForTestAndGroups) {
    // Values set from code obey the same limit as a drag: (2, 0) is cut to (1, 0), while (0.3,
    // -0.4) has length 0.5 and passes unchanged.
    stick.SetDirectionForTest({2, 0});
    EXPECT_EQ(stick.Direction(), Vector2(1, 0));
    stick.SetInput({0.3f, -0.4f});
    EXPECT_EQ(stick.Direction(), Vector2(0.3f, -0.4f));
    stick.SetEnabled(false);
    EXPECT_EQ(stick.Direction(), Vector2::Zero());
    stick.SetEnabled(true);

    // A group that is not interactable blocks the stick just as it blocks a button, although the
    // stick itself is enabled.
    stickObject->AddComponent<CanvasGroup>().SetInteractable(false);
    input->TouchDown(0, kCentre);
    Step();
    input->TouchMove(0, kCentre + Vector2(100, 0));
    Step();
    EXPECT_EQ(stick.Direction(), Vector2::Zero());
}

// A 540-wide list whose panels are built in place or from a template.
class Lists : public UiFixture {
protected:
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* listObject = MakeRect("list", canvas, {0.5f, 0.5f}, {540, 300});
    ScrollSnap& list = listObject->AddComponent<ScrollSnap>();

    // The data module goes into the engine before a test body runs, so templates can be parsed and
    // copied there.
    Lists() { InstallDataModule(engine); }

    SceneObject* Panel(int i) {
        // A panel is 400 high while the list is 300 high, so it sticks out above and below. The
        // clipping checks depend on that.
        SceneObject* p = MakeRect("panel" + std::to_string(i), listObject, {0.5f, 0.5f}, {400, 400});
        p->AddComponent<Image>();
        return p;
    }
    // Sixty frames give the scroll animation time to come to rest before positions are compared.
    void Settle() { Step(60); }
};

TEST_F(Lists, GoToPanelClampsAndAnimates) {
    for (int i = 0; i < 4; ++i) Panel(i);
    Step();
    EXPECT_EQ(list.PanelCount(), 4);
    EXPECT_EQ(list.CurrentPanel(), 0);
    struct Case {
        int go, current;
    };
    // Out-of-range requests are clamped to the four panels: 9 becomes 3 and -1 becomes 0.
    for (const Case c : std::vector<Case>{{2, 2}, {9, 3}, {-1, 0}, {1, 1}}) {
        list.GoToPanel(c.go);
        // The current panel changes with the call, while scrollPosition, counted in panels,
        // catches up over the following frames.
        EXPECT_EQ(list.CurrentPanel(), c.current);
        Settle();
        EXPECT_NEAR(list.scrollPosition(), static_cast<float>(c.current), 1e-3f);
        // The current panel is centred on the list.
        const Rect r = list.PanelAt(c.current)->GetComponent<UiRect>()->screenRect();
        EXPECT_NEAR(r.center().x, 270.0f, 0.5f);
    }
    EXPECT_EQ(HitName({270, 480}), "panel1");
    // SnapToPanel jumps without animation, so the hits are checked with no step in between. Panel
    // 0 then covers x 70 to 470, which leaves x 500 to the list.
    list.SnapToPanel(0);
    EXPECT_EQ(HitName({270, 480}), "panel0");
    EXPECT_EQ(HitName({500, 480}), "list");  // between panels: the list itself
    // Panels are clipped to the list's rectangle (y 330 to 630), for the
    // pointer and in the draw list.
    EXPECT_EQ(HitName({270, 650}), "-");
    const auto items = UiPointer::CollectDrawList();
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(items.front().clipped);
    EXPECT_EQ(items.front().clipRect, Rect(0, 330, 540, 300));
}

TEST_F(Lists, SwipesMoveOnePanelAndShortDragsSnapBack) {
    for (int i = 0; i < 3; ++i) Panel(i);
    Step();
    struct Case {
        float dx;
        int current;
    };
    // The cases build on each other, since each drag starts from the panel the last one reached.
    // Dragging left moves on: -200 goes from 0 to 1, -60 is too short and stays at 1, -300 reaches
    // 2, and the next -300 stays there because 2 is the last panel.
    const std::vector<Case> cases = {{-200, 1}, {-60, 1}, {-300, 2}, {-300, 2}, {150, 1}, {40, 1}, {400, 0}};
    for (const Case& c : cases) {
        const Vector2 from{300, 480};
        input->TouchDown(0, from);
        Step();
        // The drag is spread over four frames, as a real finger would move: -200 becomes four
        // moves of -50.
        for (int k = 1; k <= 4; ++k) {
            input->TouchMove(0, from + Vector2(c.dx * k / 4, 0));
            Step();
        }
        input->TouchUp(0, from + Vector2(c.dx, 0));
        Step();
        EXPECT_EQ(list.CurrentPanel(), c.current) << c.dx;
        Settle();
    }
}

TEST_F(Lists, PanelsFromTemplatesAndAButtonInAPanel) {
    // A template authored in the file format.
    const Json tmpl = Json::parse(R"({
        "name": "Entry",
        "components": [
            {"type": "UiRect", "sizeDelta": [400, 300]},
            {"type": "Image", "color": "#FF8000"},
            {"type": "Button"}
        ],
        "children": [
            {"name": "Text", "components": [
                {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Label", "text": "<b>1</b>", "fontSize": 40, "alignment": "MiddleCenter"}
            ]}
        ]
    })");
    std::string error;
    // A null result means that the template was refused, and the error text then says why.
    Prefab* prefab = Prefab::FromJson(tmpl, "Entry.json", &error);
    ASSERT_TRUE(prefab) << error;
    int clicks = 0;
    for (int i = 0; i < 3; ++i) {
        SceneObject* p = list.AddPanel(*prefab);
        ASSERT_TRUE(p);
        // AddPanel appends, so the new copy is the last panel straight away, without a step.
        ASSERT_EQ(list.LastPanel(), p);
        p->GetComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
    }
    EXPECT_EQ(list.PanelCount(), 3);
    const Label* label = list.PanelAt(2)->GetComponentInChildren<Label>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->PlainText(), "1");
    // The hex pair 80 is 128, so green is 128 / 255 and not exactly one half.
    EXPECT_EQ(list.PanelAt(0)->GetComponent<Image>()->color(), Color(1, 128 / 255.0f, 0));
    Step();

    Tap({270, 480});  // a tap clicks the panel's button
    EXPECT_EQ(clicks, 1);
    input->TouchDown(0, {300, 480});  // a swipe scrolls and does not click
    Step();
    // The press lands on the panel's button, but the move turns it into a drag for the list, so
    // the release must not count as a click.
    input->TouchMove(0, {100, 480});
    Step();
    input->TouchUp(0, {100, 480});
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.CurrentPanel(), 1);

    // The copies are independent objects: destroying one leaves two panels.
    Object::Destroy(list.PanelAt(0));
    // The count drops at once, without waiting for a step.
    EXPECT_EQ(list.PanelCount(), 2);
}

TEST(UiRegistry, AllComponentsBuildFromTheFileFormat) {
    Engine engine;
    InstallDataModule(engine);
    const Json tree = Json::parse(R"({
        "name": "Hud",
        "components": [
            {"type": "Canvas", "sortingOrder": 3, "scaleMode": "ConstantPixelSize", "scaleFactor": 2},
            {"type": "CanvasGroup", "alpha": 0.5, "interactable": false, "blocksRaycasts": true}
        ],
        "children": [
            {"name": "Stick", "components": [
                {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                 "anchoredPosition": [20, 20], "sizeDelta": [100, 100]},
                {"type": "Image", "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 3},
                {"type": "Joystick", "handleRange": 0.5, "handle": "#knob"}
            ], "children": [{"name": "Knob", "id": "knob", "components": [{"type": "UiRect"}]}]},
            {"name": "List", "components": [{"type": "ScrollSnap", "spacing": 250, "startingPanel": 1}]},
            {"name": "Restart", "components": [
                {"type": "Button", "interactable": false, "transition": "None", "pressedColor": "#808080"}
            ]}
        ]
    })");
    std::string error;
    Prefab* prefab = Prefab::FromJson(tree, "Hud.json", &error);
    ASSERT_TRUE(prefab) << error;
    // Parsing yields a reusable template; the live objects come from instantiating it.
    SceneObject* hud = Instantiate(*prefab);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->GetComponent<Canvas>()->sortingOrder(), 3);
    EXPECT_FLOAT_EQ(hud->GetComponent<Canvas>()->EffectiveScaleFactor(), 2.0f);
    EXPECT_FLOAT_EQ(hud->GetComponent<CanvasGroup>()->alpha(), 0.5f);
    SceneObject* stick = &hud->transform().Find("Stick")->sceneObject();
    EXPECT_EQ(stick->GetComponents<UiRect>().size(), 1u);  // the required rect is the listed one
    // The canvas has a constant scale of 2, so position 20 and size 100 in the file become 40 and
    // 200 on the screen.
    EXPECT_EQ(stick->GetComponent<UiRect>()->screenRect(), Rect(40, 40, 200, 200));
    EXPECT_FLOAT_EQ(stick->GetComponent<Image>()->fillAmount(), 1.0f);  // clamped
    EXPECT_EQ(stick->GetComponent<Image>()->fillMethod(), FillMethod::Radial360);
    // The "#knob" text refers to the object with the id "knob" and ends up as that object's
    // UiRect, even though the child is listed after the component that names it.
    EXPECT_EQ(stick->GetComponent<Joystick>()->handle(),
              hud->transform().Find("Stick/Knob")->sceneObject().GetComponent<UiRect>());
    EXPECT_FLOAT_EQ(hud->transform().Find("List")->sceneObject().GetComponent<ScrollSnap>()->spacing(), 250.0f);
    const Button* restart = hud->transform().Find("Restart")->sceneObject().GetComponent<Button>();
    EXPECT_FALSE(restart->interactable());
    EXPECT_EQ(restart->transition(), ButtonTransition::None);

    // A wrong field is refused with the file, object and field named.
    const Json bad = Json::parse(R"({"name": "X", "components": [{"type": "Label", "fontSize": "big"}]})");
    EXPECT_EQ(Prefab::FromJson(bad, "Bad.json", &error), nullptr);
    EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("fontSize"), std::string::npos) << error;
}

TEST(RichText, RunsAndStrippedText) {
    struct Case {
        std::string text;
        std::string plain;
        std::size_t runs;
    };
    // A run is a stretch of text with one style. In the second case "bold", " and " and "it" make
    // three, while the nested bold case makes two, because x and y share a style. Text that is not
    // a valid tag, such as an unknown name, a bad colour or a closing tag with nothing open, stays
    // visible as typed.
    const std::vector<Case> cases = {
        {"plain", "plain", 1},
        {"<b>bold</b> and <i>it</i>", "bold and it", 3},
        {"<color=#FF0000>red</color>", "red", 1},
        {"<color=\"blue\">x</color>", "x", 1},
        {"<size=+10>big</size><size=50%>small</size>", "bigsmall", 2},
        {"a < b > c", "a < b > c", 1},
        {"<unknown>x</unknown>", "<unknown>x</unknown>", 1},
        {"<color=nonsense>x</color>", "<color=nonsense>x</color>", 1},
        {"</b>x", "</b>x", 1},
        {"<b>open to the end", "open to the end", 1},
        {"<b><b>x</b>y</b>z", "xyz", 2},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RichText::Strip(c.text), c.plain) << c.text;
        EXPECT_EQ(RichText::Parse(c.text, Color::Black(), 20).size(), c.runs) << c.text;
    }

    // The base size is 20, so size=-5 is relative and gives 15 for c, which also keeps the bold
    // and green of the tags around it. Once all are closed, d is back at 20 and carries the
    // position 30.
    const auto runs = RichText::Parse("a<b><color=#00FF00>b<size=-5>c</size></color></b><pos=30>d", Color::White(), 20);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_FALSE(runs[0].bold);
    EXPECT_EQ(runs[0].color, Color::White());
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[1].color, Color::Green());
    EXPECT_FLOAT_EQ(runs[2].fontSize, 15.0f);
    EXPECT_TRUE(runs[2].bold);
    EXPECT_FLOAT_EQ(runs[3].fontSize, 20.0f);
    // The position is optional and must be present before it is dereferenced below.
    ASSERT_TRUE(runs[3].position);
    EXPECT_FLOAT_EQ(*runs[3].position, 30.0f);

    Engine engine;
    SceneObject* o = SceneObject::Create("label");
    Label& label = o->AddComponent<Label>();
    label.SetText("<b>lvl 1</b>");
    EXPECT_EQ(label.PlainText(), "lvl 1");
    // With rich text off the tags are ordinary characters, so the whole text is one run.
    label.SetRichText(false);
    EXPECT_EQ(label.PlainText(), "<b>lvl 1</b>");
    ASSERT_EQ(label.Runs().size(), 1u);
    EXPECT_EQ(label.Runs()[0].text, "<b>lvl 1</b>");
}

TEST(Images, FillAmountAndFilledRect) {
    Engine engine;
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* o = SceneObject::Create("bar", &canvas->transform());
    o->AddComponent<UiRect>().Place({0, 0}, {200, 20}, {10, 10});
    Image& img = o->AddComponent<Image>();
    img.SetFillAmount(0.25f);
    EXPECT_EQ(img.FilledScreenRect(), Rect(10, 10, 200, 20));  // Simple draws it all
    img.SetType(ImageType::Filled);
    struct Case {
        FillMethod method;
        int origin;
        Rect want;
    };
    // A quarter of 200 x 20 is 50 wide or 5 high. Origin 1 fills from the far edge: 10 + 200 - 50
    // = 160 across, and 10 + 20 - 5 = 25 up. A radial fill has no smaller rectangle and reports
    // the full one.
    const std::vector<Case> cases = {
        {FillMethod::Horizontal, 0, {10, 10, 50, 20}}, {FillMethod::Horizontal, 1, {160, 10, 50, 20}},
        {FillMethod::Vertical, 0, {10, 10, 200, 5}},   {FillMethod::Vertical, 1, {10, 25, 200, 5}},
        {FillMethod::Radial360, 0, {10, 10, 200, 20}},
    };
    for (const Case& c : cases) {
        img.SetFillMethod(c.method);
        img.SetFillOrigin(c.origin);
        EXPECT_EQ(img.FilledScreenRect(), c.want);
    }
    // Amounts are clamped to 0 to 1. NaN becomes 0, which an ordinary pair of comparisons would
    // not ensure.
    for (const auto& [in, out] : std::vector<std::pair<float, float>>{{-1, 0}, {0.999f, 0.999f}, {2, 1}, {NAN, 0}}) {
        img.SetFillAmount(in);
        EXPECT_FLOAT_EQ(img.fillAmount(), out);
    }
}

}  // namespace
}  // namespace eng::test
