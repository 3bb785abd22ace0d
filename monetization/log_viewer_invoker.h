// Removes an on-device log viewer from a scene: when the component is
// created (invokeOnAwake) or becomes ready (invokeOnStart, the default), it
// destroys the log viewer's object and then its own object. Both go at the end
// of that frame, the engine's usual point.
//
// `logViewerObject` may be any engine object: a scene object is destroyed
// with its children, a component takes its whole scene object with it, an
// asset is destroyed itself. With none set (or one already gone) Execute
// destroys nothing, its own object included.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/data/registry.h"

namespace tev {

class TevLogViewerInvoker : public eng::Component {
public:
    // Destroys logViewerObject's object, then this component's own object.
    void Execute();

    bool invokeOnAwake = false;
    bool invokeOnStart = true;
    eng::Ref<eng::Object> logViewerObject;

    std::string TypeName() const override { return "tev::TevLogViewerInvoker"; }
    static void Bind(eng::TypeBinder<TevLogViewerInvoker>& b);

protected:
    void OnCreated() override;
    void OnReady() override;
};

}  // namespace tev
