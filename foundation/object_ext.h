// Stateless operations over the engine's own object kinds, grouped by the
// kind they serve; the first argument is the object worked on.
//
// Objects are passed by reference; the pointer forms raise
// NullReferenceException for a missing (null or torn-down) object. Raw
// pointers to engine objects are valid until the end of the frame. The
// rigid-body and collider operations are in physics_ext.h.
#pragma once

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/media/animator.h"
#include "engine/media/mesh.h"
#include "engine/media/texture.h"
#include "foundation/errors.h"

namespace tev {

namespace detail {
template <class T>
T& Need(T* object) {
    if (!object || !object->alive()) throw NullReferenceException();
    return *object;
}
}  // namespace detail

class TevComponentExt {
public:
    // Adds a new T to src's scene object and returns it.
    template <class T>
    static T& AddComponent(eng::Component& src) {
        return src.sceneObject().AddComponent<T>();
    }
    template <class T>
    static T& AddComponent(eng::Component* src) {
        return AddComponent<T>(detail::Need(src));
    }
    // The T on src's scene object; when there is none, or it has been
    // destroyed, a new T added to that object.
    template <class T>
    static T& GetOrAddComponent(eng::Component& src) {
        if (T* existing = src.sceneObject().GetComponent<T>()) return *existing;
        return AddComponent<T>(src);
    }
    template <class T>
    static T& GetOrAddComponent(eng::Component* src) {
        return GetOrAddComponent<T>(detail::Need(src));
    }
    // True when src's scene object has a T that has not been destroyed.
    template <class T>
    static bool HasComponent(const eng::Component& src) {
        return src.sceneObject().GetComponent<T>() != nullptr;
    }
    template <class T>
    static bool HasComponent(const eng::Component* src) {
        return HasComponent<T>(detail::Need(src));
    }

    // The element whose object is nearest toPoint (squared distance), the
    // first of equally near ones; missing and destroyed elements are skipped;
    // null for an empty array or one without live elements.
    template <class T>
    static T* GetClosest(std::span<T* const> collection, const eng::Vector3& toPoint) {
        T* best = nullptr;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (T* element : collection) {
            if (!eng::IsAlive(element)) continue;
            const float d = (element->transform().position() - toPoint).sqrMagnitude();
            if (d < bestDistance) {
                bestDistance = d;
                best = element;
            }
        }
        return best;
    }
    template <class T>
    static T* GetClosest(const std::vector<T*>& collection, const eng::Vector3& toPoint) {
        return GetClosest(std::span<T* const>(collection.data(), collection.size()), toPoint);
    }
    template <class T>
    static T* GetClosest(const std::vector<eng::Ref<T>>& collection, const eng::Vector3& toPoint) {
        std::vector<T*> live;
        live.reserve(collection.size());
        for (const auto& r : collection) live.push_back(r.get());
        return GetClosest(live, toPoint);
    }

    // The element of `list` nearest src (distance), the first of equally near
    // ones; src itself counts (at distance 0). A missing element raises
    // NullReferenceException; an empty list gives null.
    template <class Range>
    static auto GetSoClosest(const eng::Component& src, const Range& list)
        -> std::decay_t<decltype(*std::begin(list))> {
        using Element = std::decay_t<decltype(*std::begin(list))>;
        const eng::Vector3 position = src.transform().position();
        Element best{};
        float bestDistance = std::numeric_limits<float>::max();
        for (const auto& element : list) {
            if (!element || !eng::IsAlive(&*element)) throw NullReferenceException();
            const float d = eng::Vector3::Distance(position, element->transform().position());
            if (d < bestDistance) {
                bestDistance = d;
                best = element;
            }
        }
        return best;
    }
};

class TevSceneObjectExt {
public:
    template <class T>
    static T& GetOrAddComponent(eng::SceneObject& src) {
        if (T* existing = src.GetComponent<T>()) return *existing;
        return src.AddComponent<T>();
    }
    template <class T>
    static T& GetOrAddComponent(eng::SceneObject* src) {
        return GetOrAddComponent<T>(detail::Need(src));
    }
    template <class T>
    static bool HasComponent(const eng::SceneObject& src) {
        return src.GetComponent<T>() != nullptr;
    }
    template <class T>
    static bool HasComponent(const eng::SceneObject* src) {
        return HasComponent<T>(detail::Need(src));
    }
    // A T on src or below it (active objects, depth first), else on src or
    // above it (active objects, nearest first), else a new T added to src.
    template <class T>
    static T& GetComponentAtAnyCost(eng::SceneObject& src) {
        if (T* below = src.GetComponentInChildren<T>(false)) return *below;
        if (T* above = src.GetComponentInParent<T>(false)) return *above;
        return src.AddComponent<T>();
    }
    template <class T>
    static T& GetComponentAtAnyCost(eng::SceneObject* src) {
        return GetComponentAtAnyCost<T>(detail::Need(src));
    }
};

class TevMeshExt {
public:
    // The first vertex with the greatest y; (0, -inf, 0) without vertices.
    static eng::Vector3 GetTopVertex(const eng::Mesh& src);
    // The top vertex mirrored through the plane y = 0: (x, -y, z); (0, +inf, 0) without vertices.
    static eng::Vector3 GetBottomVertex(const eng::Mesh& src);
    // The first vertex with the greatest x; (-inf, 0, 0) without vertices.
    static eng::Vector3 GetRightVertex(const eng::Mesh& src);
    // The right vertex mirrored through the plane x = 0: (-x, y, z); (+inf, 0, 0) without vertices.
    static eng::Vector3 GetLeftVertex(const eng::Mesh& src);
};

class TevAnimatorExt {
public:
    // Resets every trigger parameter, in parameter order, by name.
    static void ResetTriggers(eng::Animator& animator);
};

class TevLayerMaskExt {
public:
    // True when bit (layer modulo 32) of the mask is set.
    static bool Contains(eng::LayerMask layerMask, int layer) {
        return (layerMask.value >> (static_cast<unsigned>(layer) & 31u)) & 1u;
    }
};

class TevTexture2DExt {
public:
    // A new sprite over the whole texture, pivot at the centre, 100 pixels per unit.
    static eng::Sprite* ConvertToSprite(eng::Texture2D& src);
};

// The immediate-mode GUI skin (no such GUI in this engine; an opaque kind).
struct GUISkin;

class TevGUISkinExt {
public:
    // Does nothing.
    static void DrawText(const GUISkin* src, const std::string& text, const eng::Vector3& position,
                         const eng::Color* color = nullptr, int fontSize = 0, float yOffset = 0.0f) {
        (void)src;
        (void)text;
        (void)position;
        (void)color;
        (void)fontSize;
        (void)yOffset;
    }
};

}  // namespace tev
