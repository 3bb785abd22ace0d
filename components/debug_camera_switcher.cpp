#include "components/debug_camera_switcher.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/input/input.h"

namespace tev {

void TevDebugCameraSwitcher::CameraMap::Bind(eng::TypeBinder<CameraMap>& b) {
    b.Field("keyCode", &CameraMap::keyCode).Field("camera", &CameraMap::camera);
}

void TevDebugCameraSwitcher::Bind(eng::TypeBinder<TevDebugCameraSwitcher>& b) {
    b.Field("cameraMaps", &TevDebugCameraSwitcher::cameraMaps);
}

void TevDebugCameraSwitcher::OnFrame() {
    // A copy: a switch may run hooks that edit the list.
    const std::vector<CameraMap> maps = cameraMaps;
    for (const CameraMap& map : maps) CheckMap(map);
}

void TevDebugCameraSwitcher::CheckMap(const CameraMap& map) {
    if (!eng::Input::GetKeyDown(map.KeyCode())) return;
    if (TevCameraManager* manager = TevCameraManager::Instance()) manager->SetCamera(map.Camera());
}

void TevDebugCameraSwitcher::OnEditorValidate() { HandleOnCameraMapValueChanged(); }

void TevDebugCameraSwitcher::HandleOnCameraMapValueChanged() {
    // Keys in the order of their first occurrence; every later map of a key
    // is removed by its position (maps equal in value are still told apart).
    std::vector<eng::KeyCode> seen;
    std::vector<CameraMap> kept;
    for (const CameraMap& map : cameraMaps) {
        if (std::find(seen.begin(), seen.end(), map.keyCode) == seen.end()) {
            seen.push_back(map.keyCode);
            kept.push_back(map);
        }
    }
    if (kept.size() == cameraMaps.size()) return;
    for (eng::KeyCode key : seen) {
        int occurrences = 0;
        for (const CameraMap& map : cameraMaps) {
            if (map.keyCode != key) continue;
            if (occurrences++ > 0) eng::Log::Info(std::string(eng::KeyCodeName(key)) + " already exist!");
        }
    }
    cameraMaps = std::move(kept);
}

}  // namespace tev

ENG_REGISTER_COMPONENT(tev::TevDebugCameraSwitcher, "TevDebugCameraSwitcher");
