// A developer component that switches the live camera from the keyboard:
// each map of a key to a managed camera makes the camera registry
// (TevCameraManager) switch to that camera on the frame the key goes down.
// Every map is tested each frame, in list order, so two keys pressed in one
// frame both switch and the later map's camera ends up live.
//
// OnEditorValidate (run by the editor after a change; tests call it) keeps
// the first map per key and removes the later ones, logging
// "<KeyName> already exist!" at info level for each removed map.
#pragma once

#include <vector>

#include "components/cameras.h"
#include "engine/core/component.h"
#include "engine/input/key_code.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tev {

class TevDebugCameraSwitcher : public eng::Component {
public:
    struct CameraMap {
        eng::KeyCode keyCode = eng::KeyCode::None;
        eng::Ref<TevCameraBase> camera;  // may be none

        eng::KeyCode KeyCode() const { return keyCode; }
        TevCameraBase* Camera() const { return camera.get(); }

        static void Bind(eng::TypeBinder<CameraMap>& b);
    };

    std::vector<CameraMap> cameraMaps;

    void OnFrame() override;
    void OnEditorValidate() override;

    std::string TypeName() const override { return "tev::TevDebugCameraSwitcher"; }
    static void Bind(eng::TypeBinder<TevDebugCameraSwitcher>& b);

private:
    void CheckMap(const CameraMap& map);
    void HandleOnCameraMapValueChanged();
};

}  // namespace tev
