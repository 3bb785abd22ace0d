// Draws one frame of the current engine into the bound framebuffer: the
// loaded scenes from the main camera, then the canvases. Needs a current GL
// 3.3 core context for its whole life (the Window owns one).
//
// What is drawn, in order:
//   1. clear to the main camera's background colour (black without a camera);
//   2. opaque mesh renderers and skinned mesh renderers (render queue up to
//      2500), lit by one directional light: the first enabled directional
//      Light on an active object in hook order, else a white light shining
//      down and forward (from above the viewer). Colour = material colour
//      (x its main texture, when the mesh has texture coordinates) x
//      (ambient 0.4 + 0.6 x the light's colour x intensity x N.L);
//   3. projectors: a ring of radius orthographicSize in the material colour,
//      on the first static collider (one without a rigid body) below the
//      projector along its forward axis, else around the projector itself;
//   4. line renderers (camera-facing ribbons of their widths and colours);
//   5. transparent meshes (queue above 2500), farthest first, blended;
//   6. playing particle systems: round camera-facing quads of each
//      particle's size and colour;
//   7. with debug drawing on (SetDebugDraw): a debug-drawing pass
//      (eng::DebugDraw::RunPass) and its shapes, unlit and without depth
//      test, so they show over the whole world (see debug_overlay.h);
//   8. the canvases: UiPointer::CollectDrawList(), bottom first.
// Disabled renderers and components of inactive objects are skipped.
// Meshes and textures are uploaded on first use and again whenever their
// revision() changes; uploads of destroyed assets are freed.
#pragma once

#include <memory>
#include <string>

namespace eng {

class FrameRenderer {
public:
    FrameRenderer();
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Compiles the shaders and opens the font; false with `error` set when
    // the GL context cannot run them. A missing font is not an error: the
    // labels are then left out (with one warning).
    bool Init(const std::string& fontFile, std::string& error);

    // Draws the current engine's frame into a width x height framebuffer.
    void Draw(int width, int height);

    // Debug drawing (off by default): each Draw runs a drawing pass and
    // draws its shapes over the world.
    void SetDebugDraw(bool on);
    bool debugDraw() const;

    // Number of meshes, textures and text images held on the GPU.
    int cachedMeshes() const;
    int cachedTextures() const;
    int cachedTexts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
