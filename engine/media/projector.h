// Projectors cast their material down their forward axis onto what lies
// below: orthographic ones a square of half-size orthographicSize (drawn by
// the window as a ring of that radius on the ground, in the material colour).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/media/material.h"

namespace eng {

template <class T>
class TypeBinder;

class Projector : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 1.0f;
    float fieldOfView = 60.0f;
    float aspectRatio = 1.0f;
    float nearClipPlane = 0.1f;
    float farClipPlane = 100.0f;

    Material* material() const { return material_.get(); }
    void SetMaterial(Material* material) { material_.Reset(material); }

    std::string TypeName() const override { return "eng::Projector"; }
    static void Bind(TypeBinder<Projector>& b);

private:
    Ref<Material> material_;
};

}  // namespace eng
