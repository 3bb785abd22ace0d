#include "monetization/log_viewer_invoker.h"

ENG_REGISTER_COMPONENT(tev::TevLogViewerInvoker, "TevLogViewerInvoker");

namespace tev {

namespace {

// The object whose destruction removes `target` whole: a component's or a
// transform's scene object, else the object itself.
eng::Object* WholeObjectOf(eng::Object* target) {
    if (auto* component = dynamic_cast<eng::Component*>(target)) return &component->sceneObject();
    return target;
}

}  // namespace

void TevLogViewerInvoker::Bind(eng::TypeBinder<TevLogViewerInvoker>& b) {
    // In scene files the viewer is named as a scene object.
    b.Field("invokeOnAwake", &TevLogViewerInvoker::invokeOnAwake)
        .Field("invokeOnStart", &TevLogViewerInvoker::invokeOnStart)
        .Property(
            "logViewerObject",
            [](const TevLogViewerInvoker& self) {
                eng::Object* whole = WholeObjectOf(self.logViewerObject.get());
                return eng::Ref<eng::SceneObject>(dynamic_cast<eng::SceneObject*>(whole));
            },
            [](TevLogViewerInvoker& self, const eng::Ref<eng::SceneObject>& value) {
                self.logViewerObject.Reset(value.get());
            });
}

void TevLogViewerInvoker::OnCreated() {
    if (invokeOnAwake) Execute();
}

void TevLogViewerInvoker::OnReady() {
    if (invokeOnStart) Execute();
}

void TevLogViewerInvoker::Execute() {
    eng::Object* viewer = logViewerObject.get();
    if (!viewer) return;
    eng::Object::Destroy(WholeObjectOf(viewer));
    eng::Object::Destroy(&sceneObject());
}

}  // namespace tev
