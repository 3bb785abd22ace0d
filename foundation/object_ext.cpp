/*
 * Finds extreme mesh points by linear scan, clears an animator's triggers and wraps a texture in a
 * sprite.
 */
#include "foundation/object_ext.h"

namespace tev {

eng::Vector3 TevMeshExt::GetTopVertex(const eng::Mesh& src) {
    // Minus infinity lets a finite y win even when all are negative; for 2, 5, 5 the strict
    // comparison keeps the second vertex.
    eng::Vector3 best(0.0f, -std::numeric_limits<float>::infinity(), 0.0f);
    for (const eng::Vector3& v : src.vertices())
        if (v.y > best.y) best = v;
    return best;
}

eng::Vector3 TevMeshExt::GetBottomVertex(const eng::Mesh& src) {
    // Derived from the top vertex, not searched for: a top of (1, 3, 2) gives (1, -3, 2), which
    // need not be a vertex of the mesh.
    const eng::Vector3 top = GetTopVertex(src);
    return eng::Vector3(top.x, -top.y, top.z);
}

eng::Vector3 TevMeshExt::GetRightVertex(const eng::Mesh& src) {
    eng::Vector3 best(-std::numeric_limits<float>::infinity(), 0.0f, 0.0f);
    for (const eng::Vector3& v : src.vertices())
        if (v.x > best.x) best = v;
    return best;
}

eng::Vector3 TevMeshExt::GetLeftVertex(const eng::Mesh& src) {
    const eng::Vector3 right = GetRightVertex(src);
    return eng::Vector3(-right.x, right.y, right.z);
}

void TevAnimatorExt::ResetTriggers(eng::Animator& animator) {
    // The loop walks a local copy of the list, apart from the animator being changed.
    const std::vector<eng::AnimatorParameter> parameters = animator.parameters();
    for (const eng::AnimatorParameter& p : parameters)
        if (p.type == eng::AnimatorParameterType::Trigger) animator.ResetTrigger(p.name);
}

eng::Sprite* TevTexture2DExt::ConvertToSprite(eng::Texture2D& src) {
    return eng::Sprite::Create(&src,
                               eng::Rect(0.0f, 0.0f, static_cast<float>(src.width()), static_cast<float>(src.height())),
                               eng::Vector2(0.5f, 0.5f), 100.0f);
}

}  // namespace tev
