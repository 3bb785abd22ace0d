#include "components/wedge_sensor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/debug_draw.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/media/renderer.h"

namespace tev {

namespace {

// The forward axis turned by `degrees` about the up axis.
eng::Vector3 Dir(float degrees) {
    return eng::Quaternion::AngleAxis(degrees, eng::Vector3::Up()) * eng::Vector3::Forward();
}

}  // namespace

WedgeSensor::WedgeSensor() { objects_.reserve(kMaxColliders); }
WedgeSensor::~WedgeSensor() = default;

void WedgeSensor::Bind(eng::TypeBinder<WedgeSensor>& b) {
    b.Field("scanLayers", &WedgeSensor::scanLayers)
        .Field("occlusionLayers", &WedgeSensor::occlusionLayers)
        .Field("scanFrequency", &WedgeSensor::scanFrequency)
        .Field("distance", &WedgeSensor::distance)
        .Field("angle", &WedgeSensor::angle)
        .Field("height", &WedgeSensor::height);
}

void WedgeSensor::OnCreated() {
    scanInterval_ = 1.0f / scanFrequency;
    mesh_ = CreateWedgeMesh();
    if (auto* filter = GetComponent<eng::MeshFilter>()) filter->SetSharedMesh(mesh_.get());
}

void WedgeSensor::OnEditorValidate() {
    scanInterval_ = 1.0f / scanFrequency;
    // A filter that shows the current mesh keeps showing it.
    auto* filter = GetComponent<eng::MeshFilter>();
    if (filter && mesh_ && filter->sharedMesh() == mesh_.get()) shownMesh_ = std::move(mesh_);
    mesh_ = CreateWedgeMesh();
}

namespace {

// Frame counts at which the remainder of frame count / interval is exactly 0
// recur every `period` frames: an interval of m / 2^k (m odd) is met by the
// multiples of m, a whole interval by its own multiples (2.5 every 5th frame,
// 1.5 every 3rd, 0.25 every frame). 0 when the interval is no positive finite
// number.
double RemainderPeriod(float interval) {
    double period = std::fabs(static_cast<double>(interval));
    if (!(period > 0.0) || !std::isfinite(period)) return 0.0;
    while (period != std::floor(period)) period *= 2.0;  // exact: at most 149 doublings
    return period;
}

}  // namespace

bool WedgeSensor::ScansInFrame(long long frameCount) const {
    // The remainder rule wherever it recurs within kLongestScanPeriod frames.
    // An interval that only approximates a fraction (1 / 30 as a float is
    // 8947849 / 2^28) would scan at frame 0 and then practically never; such an
    // interval scans every max(1, round(interval)) frames instead.
    double frames = RemainderPeriod(scanInterval_);
    if (!(frames > 0.0) || frames > kLongestScanPeriod) {
        frames = std::max(1.0, std::round(static_cast<double>(scanInterval_)));
        // An interval beyond any frame count (a frequency of 0) scans only at frame 0.
        if (!(frames < 1e15)) return frameCount == 0;
    }
    return frameCount % static_cast<long long>(frames) == 0;
}

void WedgeSensor::OnFrame() {
    if (ScansInFrame(eng::Time::frameCount())) Scan();
}

void WedgeSensor::Scan() {
    const int found = eng::Physics::OverlapSphereNonAlloc(transform().position(), distance,
                                                          std::span<eng::Collider*>(queryBuffer_), scanLayers);
    count_ = found;
    for (int i = 0; i < kMaxColliders; ++i) {
        colliders_[static_cast<std::size_t>(i)].Reset(i < found ? queryBuffer_[static_cast<std::size_t>(i)] : nullptr);
    }
    objects_.clear();
    for (int i = 0; i < found; ++i) {
        eng::Collider* collider = queryBuffer_[static_cast<std::size_t>(i)];
        if (!collider) continue;
        eng::SceneObject& object = collider->sceneObject();
        // Several colliders of one object count once.
        const bool listed = std::any_of(objects_.begin(), objects_.end(),
                                        [&object](const eng::Ref<eng::SceneObject>& o) { return o.get() == &object; });
        if (listed || !IsInSight(object)) continue;
        objects_.emplace_back(&object);
        OnObjectDetected.Invoke(object);
    }
}

bool WedgeSensor::IsInSight(const eng::SceneObject& target) const {
    const eng::Vector3 p = transform().position();
    const eng::Vector3 t = target.transform().position();
    if ((t - p).magnitude() > distance) return false;

    const eng::Vector3 flat(t.x - p.x, 0.0f, t.z - p.z);
    const eng::Vector3 forward = transform().forward();
    const float lengths = flat.magnitude() * forward.magnitude();
    float degrees = 0.0f;
    if (!(lengths < 1e-15f)) {
        const float cosine = eng::Mathf::Clamp(eng::Vector3::Dot(flat, forward) / lengths, -1.0f, 1.0f);
        degrees = std::acos(cosine) * eng::Mathf::Rad2Deg;
    }
    if (degrees > angle) return false;

    // The line of sight runs half the wedge's height above both ends.
    const eng::Vector3 start(p.x, p.y + height / 2.0f, p.z);
    const eng::Vector3 end(t.x, t.y + height / 2.0f, t.z);
    return !eng::Physics::Linecast(start, end, occlusionLayers);
}

int WedgeSensor::Filter(std::span<eng::SceneObject*> buffer, const std::string& layerName) const {
    if (buffer.empty()) return 0;
    const int layer = eng::LayerMask::NameToLayer(layerName);
    if (layer < 0) return 0;
    std::size_t n = 0;
    for (const auto& ref : objects_) {
        eng::SceneObject* object = ref.get();
        if (!object || object->layer() != layer) continue;
        buffer[n++] = object;
        if (n == buffer.size()) break;
    }
    return static_cast<int>(n);
}

std::unique_ptr<eng::Mesh> WedgeSensor::CreateWedgeMesh() const {
    auto mesh = std::make_unique<eng::Mesh>();
    mesh->SetName("Wedge");
    const float D = distance, H = height, a = angle;
    const eng::Vector3 up = eng::Vector3::Up() * H;
    const eng::Vector3 C = eng::Vector3::Zero();
    const eng::Vector3 BL = Dir(-a) * D, BR = Dir(a) * D;
    const eng::Vector3 TC = C + up, TL = BL + up, TR = BR + up;

    std::vector<eng::Vector3> v;
    v.reserve(132);
    const auto tri = [&v](const eng::Vector3& x, const eng::Vector3& y, const eng::Vector3& z) {
        v.push_back(x);
        v.push_back(y);
        v.push_back(z);
    };
    tri(C, BL, TL);
    tri(TL, TC, C);
    tri(C, TC, TR);
    tri(TR, BR, C);
    constexpr int kSegments = 10;
    const float step = (a + a) / kSegments;
    float theta = -a;
    for (int s = 0; s < kSegments; ++s) {
        const eng::Vector3 L = Dir(theta) * D, R = Dir(theta + step) * D;
        const eng::Vector3 L2 = L + up, R2 = R + up;
        tri(L, R, R2);
        tri(R2, L2, L);
        tri(TC, L2, R2);
        tri(C, R, L);
        theta += step;
    }
    std::vector<int> triangles(v.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) triangles[i] = static_cast<int>(i);
    mesh->SetVertices(std::move(v));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    return mesh;
}

void WedgeSensor::OnDrawDebug() {
    const eng::Vector3 p = transform().position();
    eng::DebugDraw::WireSphere(p, distance);  // in the pass's default colour
    for (int i = 0; i < count_; ++i) {
        if (eng::Collider* c = colliders_[static_cast<std::size_t>(i)].get())
            eng::DebugDraw::Sphere(c->transform().position(), 0.2f);
    }
    eng::DebugDraw::SetColor(eng::Color::Green());
    for (const auto& ref : objects_) {
        if (eng::SceneObject* o = ref.get()) eng::DebugDraw::Sphere(o->transform().position(), 0.2f);
    }
    if (mesh_) {
        eng::DebugDraw::SetColor(eng::Color::Red());
        eng::DebugDraw::Mesh(mesh_->vertices(), mesh_->triangles(),
                             eng::Matrix4x4::TRS(p, transform().rotation(), transform().lossyScale()));
    }
}

}  // namespace tev

ENG_REGISTER_COMPONENT(tev::WedgeSensor, "WedgeSensor");
