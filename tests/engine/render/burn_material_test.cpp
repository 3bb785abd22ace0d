// The burn material in the window: "_BurnAmount" darkens and chars the
// surface; without the property a material draws as before.
#include <optional>

#include "tests/engine/render/render_fixture.h"

namespace render_test {
namespace {

class BurnMaterial : public WindowTest {
protected:
    // The mean brightness (0..255) and the share of near-black pixels of a
    // wide orange plane seen from above, burnt by `amount` (none: no burn
    // property at all).
    struct Look {
        double brightness = 0;
        double charcoal = 0;
    };
    Look PlaneBurnt(std::optional<float> amount) {
        SceneObject* plane = MakeMesh("Plane", PrimitiveType::Plane, Vector3::Zero(), Color(0.9f, 0.6f, 0.3f, 1.0f));
        Material* m = plane->GetComponent<MeshRenderer>()->sharedMaterial();
        if (amount) m->SetFloat("_BurnAmount", *amount);
        Step(2);
        const Picture shot = Frame();
        plane->SetActive(false);
        Look look;
        int n = 0;
        for (int y = 300; y < 700; y += 4) {
            for (int x = 100; x < 440; x += 4) {
                const Rgb p = PixelAt(shot, x, y);
                look.brightness += (p.r + p.g + p.b) / 3.0;
                look.charcoal += (p.r < 40 && p.g < 40 && p.b < 40) ? 1 : 0;
                ++n;
            }
        }
        look.brightness /= n;
        look.charcoal /= n;
        return look;
    }
};

TEST_F(BurnMaterial, BurnAmountDarkensAndCharsTheSurface) {
    MakeCameraAndLight();
    const Look plain = PlaneBurnt(std::nullopt);
    const Look unburnt = PlaneBurnt(0.0f);
    const Look half = PlaneBurnt(0.5f);
    const Look burnt = PlaneBurnt(1.0f);
    EXPECT_NEAR(unburnt.brightness, plain.brightness, 1.0) << "burn 0 looks like the plain material";
    EXPECT_EQ(unburnt.charcoal, 0.0);
    EXPECT_LT(half.brightness, unburnt.brightness * 0.8);
    EXPECT_GT(half.charcoal, 0.05) << "half burnt shows charred patches";
    EXPECT_LT(half.charcoal, 0.95) << "half burnt is not charred all over";
    EXPECT_GT(burnt.charcoal, 0.95) << "fully burnt is charcoal all over";
}

}  // namespace
}  // namespace render_test
