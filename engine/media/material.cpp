/*
 * Keeps a material's parameters by name. "_Color" and "_MainTex" have members of their own, while
 * other names live in three lists, for floats, colors and textures, searched from the front. The
 * color and texture accessors test the reserved name first and then their list. Getters answer an
 * unknown name with a default and add nothing; setters create the entry. A texture's scale and
 * offset share its entry.
 */
#include "engine/media/material.h"

#include <algorithm>

#include "engine/data/registry.h"

namespace eng {

namespace {
const std::string kColor = "_Color";
const std::string kMainTex = "_MainTex";

// Returns a pointer into the list itself, or null when the name is absent; use it before the list
// grows. If a name occurs twice, the first entry wins.
template <class List>
auto* FindIn(List& list, const std::string& name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.name == name; });
    return it == list.end() ? nullptr : &*it;
}
}  // namespace

// The Asset base is built afresh rather than copied, so the name is carried over by hand in the
// body. A new member must be added to this list too, or copies will silently lack its value.
Material::Material(const Material& source)
    : Asset(),
      shader_(source.shader_),
      renderQueue_(source.renderQueue_),
      color_(source.color_),
      mainTexture_(source.mainTexture_),
      mainScale_(source.mainScale_),
      mainOffset_(source.mainOffset_),
      floats_(source.floats_),
      colors_(source.colors_),
      textures_(source.textures_) {
    SetName(source.name());
}

// True for the two reserved names even if nothing was ever set. For other names it does not tell
// which of the three lists holds them.
bool Material::HasProperty(const std::string& name) const {
    return name == kColor || name == kMainTex || FindIn(floats_, name) || FindIn(colors_, name) ||
           FindIn(textures_, name);
}

float Material::GetFloat(const std::string& name) const {
    const MaterialFloat* f = FindIn(floats_, name);
    // A missing float reads the same as a stored 0; HasProperty can tell them apart, unless
    // another list holds the name.
    return f ? f->value : 0.0f;
}

void Material::SetFloat(const std::string& name, float value) {
    if (MaterialFloat* f = FindIn(floats_, name)) f->value = value;
    else floats_.push_back({name, value});
}

Color Material::GetColor(const std::string& name) const {
    if (name == kColor) return color_;
    const MaterialColor* c = FindIn(colors_, name);
    return c ? c->value : Color::White();
}

void Material::SetColor(const std::string& name, const Color& c) {
    if (name == kColor) color_ = c;
    else if (MaterialColor* existing = FindIn(colors_, name)) existing->value = c;
    else colors_.push_back({name, c});
}

MaterialTexture* Material::FindTexture(const std::string& name) { return FindIn(textures_, name); }
const MaterialTexture* Material::FindTexture(const std::string& name) const { return FindIn(textures_, name); }

Texture2D* Material::GetTexture(const std::string& name) const {
    if (name == kMainTex) return mainTexture_.get();
    const MaterialTexture* t = FindTexture(name);
    // Null means either that the name is unknown or that its entry holds no texture.
    return t ? t->texture.get() : nullptr;
}

void Material::SetTexture(const std::string& name, Texture2D* texture) {
    if (name == kMainTex) {
        mainTexture_.Reset(texture);
    } else if (MaterialTexture* t = FindTexture(name)) {
        // Only the texture is replaced; the entry keeps its scale and offset.
        t->texture.Reset(texture);
    } else {
        MaterialTexture slot;
        slot.name = name;
        slot.texture.Reset(texture);
        textures_.push_back(std::move(slot));
    }
}

Vector2 Material::GetTextureScale(const std::string& name) const {
    if (name == kMainTex) return mainScale_;
    const MaterialTexture* t = FindTexture(name);
    return t ? t->scale : Vector2::One();
}

void Material::SetTextureScale(const std::string& name, const Vector2& scale) {
    if (name == kMainTex) {
        mainScale_ = scale;
        return;
    }
    // Adding an empty entry first guarantees that the lookup below finds one. Setting the scale of
    // an unknown "_Detail" therefore makes HasProperty("_Detail") true while GetTexture still
    // returns null.
    if (!FindTexture(name)) SetTexture(name, nullptr);
    FindTexture(name)->scale = scale;
}

Vector2 Material::GetTextureOffset(const std::string& name) const {
    if (name == kMainTex) return mainOffset_;
    const MaterialTexture* t = FindTexture(name);
    return t ? t->offset : Vector2::Zero();
}

void Material::SetTextureOffset(const std::string& name, const Vector2& offset) {
    if (name == kMainTex) {
        mainOffset_ = offset;
        return;
    }
    // As with the scale, an entry is made if needed, so scale, offset and texture can be set in
    // any order.
    if (!FindTexture(name)) SetTexture(name, nullptr);
    FindTexture(name)->offset = offset;
}

void MaterialFloat::Bind(TypeBinder<MaterialFloat>& b) {
    b.Field("name", &MaterialFloat::name).Field("value", &MaterialFloat::value);
}

void MaterialColor::Bind(TypeBinder<MaterialColor>& b) {
    b.Field("name", &MaterialColor::name).Field("value", &MaterialColor::value);
}

void MaterialTexture::Bind(TypeBinder<MaterialTexture>& b) {
    b.Field("name", &MaterialTexture::name)
        .Field("texture", &MaterialTexture::texture)
        .Field("scale", &MaterialTexture::scale)
        .Field("offset", &MaterialTexture::offset);
}

// Binds the members directly, without going through the setters. The reserved properties are
// separate fields here: an entry named "_Color" inside the colors list would never be seen by
// GetColor.
void Material::Bind(TypeBinder<Material>& b) {
    b.Field("shader", &Material::shader_)
        .Field("renderQueue", &Material::renderQueue_)
        .Field("color", &Material::color_)
        .Field("mainTexture", &Material::mainTexture_)
        .Field("mainTextureScale", &Material::mainScale_)
        .Field("mainTextureOffset", &Material::mainOffset_)
        .Field("floats", &Material::floats_)
        .Field("colors", &Material::colors_)
        .Field("textures", &Material::textures_);
}

}  // namespace eng

ENG_REGISTER_ASSET(eng::Material, "Material");
