// Materials: a shader name and a bag of named properties.
//
// Every material has the colour "_Color" (white) and the texture "_MainTex"
// (none); color() and mainTexture() read them. Other properties exist once
// authored in the material's file or set in code: HasProperty tells. Reading
// a missing property gives 0 / none / white / scale (1, 1).
//
// Renderers share their materials; Renderer::material() makes a per-renderer
// copy on first use (see renderer.h). A copy is a new Material built with the
// copy constructor: same shader, render queue and properties.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/asset.h"
#include "engine/math/math.h"
#include "engine/media/texture.h"

namespace eng {

template <class T>
class TypeBinder;

// Named float and texture properties as authored in a material file.
struct MaterialFloat {
    std::string name;
    float value = 0.0f;
    static void Bind(TypeBinder<MaterialFloat>& b);
};
struct MaterialColor {
    std::string name;
    Color value = Color::White();
    static void Bind(TypeBinder<MaterialColor>& b);
};
struct MaterialTexture {
    std::string name;
    Ref<Texture2D> texture;
    Vector2 scale{1.0f, 1.0f};
    Vector2 offset{0.0f, 0.0f};
    static void Bind(TypeBinder<MaterialTexture>& b);
};

class Material : public Asset {
public:
    // Render queues: lower draws first; above 2500 counts as transparent.
    static constexpr int kGeometryQueue = 2000;
    static constexpr int kTransparentQueue = 3000;

    Material() = default;
    explicit Material(std::string shaderName) : shader_(std::move(shaderName)) {}
    // A new material with all of `source`'s settings (its name included).
    Material(const Material& source);
    Material& operator=(const Material&) = delete;

    const std::string& shader() const { return shader_; }
    void SetShader(std::string name) { shader_ = std::move(name); }
    int renderQueue() const { return renderQueue_; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

    Color color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    Texture2D* mainTexture() const { return mainTexture_.get(); }
    void SetMainTexture(Texture2D* texture) { mainTexture_.Reset(texture); }

    bool HasProperty(const std::string& name) const;

    float GetFloat(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, const Color& c);
    Texture2D* GetTexture(const std::string& name) const;
    void SetTexture(const std::string& name, Texture2D* texture);
    Vector2 GetTextureScale(const std::string& name) const;
    void SetTextureScale(const std::string& name, const Vector2& scale);
    Vector2 GetTextureOffset(const std::string& name) const;
    void SetTextureOffset(const std::string& name, const Vector2& offset);

    // For tweens: the alpha of the main colour.
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }

    std::string TypeName() const override { return "eng::Material"; }
    static void Bind(TypeBinder<Material>& b);

private:
    MaterialTexture* FindTexture(const std::string& name);
    const MaterialTexture* FindTexture(const std::string& name) const;

    std::string shader_ = "Standard";
    int renderQueue_ = kGeometryQueue;
    Color color_ = Color::White();
    Ref<Texture2D> mainTexture_;
    Vector2 mainScale_{1.0f, 1.0f};
    Vector2 mainOffset_{0.0f, 0.0f};
    // Further properties in the order first authored or set.
    std::vector<MaterialFloat> floats_;
    std::vector<MaterialColor> colors_;
    std::vector<MaterialTexture> textures_;
};

}  // namespace eng
