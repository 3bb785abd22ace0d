/*
 * Combines colour, tint and group fade on a copy at draw time, so the stored colour stays intact.
 */
#include "engine/ui/graphic.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_pointer.h"

namespace eng {

Color UiGraphic::DrawColor() const {
    Color c = color_ * tint_;
    c.a *= UiGroupState::Of(sceneObject()).alpha;
    return c;
}

void UiGraphic::OnCreated() { UiPointer::EnsureDispatch(); }

}  // namespace eng
