/*
 * Draws one frame with OpenGL: the main camera's world, then the debug shapes, then the UI. Draw
 * clears the window and runs these passes in that order, and each pass sets the depth and blend
 * state it needs. Meshes and textures live in caches keyed by object address, which upload again
 * when an object's revision changes and are swept by age. Unlit geometry is gathered on the CPU as
 * coloured vertices and streamed through DrawFlat. Init must have succeeded, with a GL context
 * current, before the first Draw.
 */
#include "engine/render/frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/core.h"
#include "engine/media/media.h"
#include "engine/physics/physics.h"
#include "engine/render/debug_overlay.h"
#include "engine/render/gl.h"
#include "engine/render/text.h"
#include "engine/ui/ui.h"

namespace eng {

using namespace render_detail;

namespace {

// ---- shaders --------------------------------------------------------------

constexpr const char* kMeshVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMatrix;
uniform vec4 u_uvTransform;  // scale xy, offset zw
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_world;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    gl_Position = u_viewProj * world;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv * u_uvTransform.xy + u_uvTransform.zw;
    v_world = world.xyz;
}
)";

// Burn (materials with "_BurnAmount", 0 unburnt to 1 burnt through): the
// surface darkens as a whole and chars in patches. A patch chars where a
// value noise over the world position (raised where the "_BumpMap" is high)
// lies below the burn amount, so charring starts in spots and spreads until
// everything is charcoal; a thin glowing rim of embers runs along the edge
// of each charred patch while the burn goes on.
constexpr const char* kMeshFragmentShader = R"(#version 330 core
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_world;
uniform vec4 u_color;
uniform vec3 u_toLight;     // unit, towards the light
uniform vec3 u_lightColor;  // colour x intensity
uniform float u_ambient;
uniform sampler2D u_texture;
uniform sampler2D u_bumpMap;
uniform float u_burn;       // below 0: no burn material
out vec4 o_color;
float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i + vec3(0, 0, 0)), hash(i + vec3(1, 0, 0)), f.x),
                   mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x),
                   mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
void main() {
    vec3 n = v_normal;
    float len = length(n);
    // Lit from both sides: a face seen from behind turns its normal round.
    n = len > 1e-6 ? n / len : u_toLight;
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, u_toLight), 0.0);
    vec4 base = u_color * texture(u_texture, v_uv);
    vec3 light = vec3(u_ambient) + (1.0 - u_ambient) * diffuse * u_lightColor;
    vec3 rgb = base.rgb * light;
    if (u_burn > 0.0) {
        float burn = clamp(u_burn, 0.0, 1.0);
        float pattern = 0.65 * noise(v_world * 1.7) + 0.35 * noise(v_world * 5.3);
        pattern = mix(pattern, pattern * 0.7 + 0.3 * texture(u_bumpMap, v_uv).r, 0.3);
        float threshold = burn * 1.25;
        float charred = smoothstep(pattern - 0.04, pattern + 0.04, threshold);
        vec3 charcoal = vec3(0.045, 0.035, 0.03) * (0.6 + 0.4 * light);
        rgb *= 1.0 - 0.55 * burn;
        rgb = mix(rgb, charcoal, charred);
        float rim = (1.0 - smoothstep(0.0, 0.08, abs(threshold - pattern - 0.06))) * (1.0 - burn * burn);
        rgb += vec3(1.0, 0.35, 0.05) * rim * 0.9;
    }
    o_color = vec4(rgb, base.a);
}
)";

// Positions arrive in world or screen space already, so there is no model matrix. DrawUi passes
// its pixel projection as u_viewProj and so shares the plain program with the world passes.
constexpr const char* kFlatVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = u_viewProj * vec4(a_position, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
)";

// The unlit pass's fragments: colour x texture. Compiled once plain and once
// per particle sprite (SPRITE = ParticleSprite + 1), so that no draw pays for
// another's shape.
constexpr const char* kFlatFragmentShader = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
    vec4 c = v_color * texture(u_texture, v_uv);
#if SPRITE > 0
    vec2 d = v_uv * 2.0 - 1.0;  // -1..1 across the quad, y up
#endif
#if SPRITE == 1
    // A disc, solid to r^2 = 0.55, then soft out to the rim.
    float r = dot(d, d);
    if (r > 1.0) discard;
    c.a *= 1.0 - smoothstep(0.55, 1.0, r);
#elif SPRITE == 2
    // A puff: alpha falling off from the centre to the rim.
    float e = 1.0 - dot(d, d);
    if (e <= 0.0) discard;
    c.a *= e * e;
#elif SPRITE == 3
    // A flame: round below its widest point (0.3 below the middle, 0.86 wide
    // each way), drawn out to a tip above: the squared half width shrinks as
    // (1 - h)(1 - h/4)^2 with the height h, slowly at first, then fast.
    float up = step(-0.3, d.y);
    float ny = mix((-0.3 - d.y) * 1.5152, (d.y + 0.3) * 0.78125, up);
    float q = 1.0 - 0.25 * ny;
    float w2 = 0.7396 * mix(1.0, max(1.0 - ny, 0.0) * q * q, up);
    float e = 1.0 - d.x * d.x / max(w2, 1e-6) - ny * ny;  // 1 in the core, 0 at the edge
    if (e <= 0.0) discard;
    float core = e * e;
    c.rgb *= vec3(1.0, 0.6 + 0.4 * core, 0.3 + 0.6 * core);
    c.a *= e * e * (2.0 - e);
#endif
    o_color = c;
}
)";

constexpr int kSpriteCount = 3;  // ParticleSprite's members
// Ties the size of the program array to the enum: Flame must have the value 2. A sprite numbered
// past the count would be drawn by DrawFlat with the plain program.
static_assert(static_cast<int>(ParticleSprite::Flame) + 1 == kSpriteCount);

// GLSL wants #version ahead of all other code, so it is put in front here together with SPRITE.
// Sprite 0 takes none of the #if branches and leaves colour times texture.
std::string FlatFragmentSource(int sprite) {
    return "#version 330 core\n#define SPRITE " + std::to_string(sprite) + "\n" + kFlatFragmentShader;
}

// The light that reaches faces turned away from the sun. The mesh shader gives the other 0.6 to
// the diffuse term, so a face square to a white light of intensity 1 comes to 1.0.
constexpr float kAmbient = 0.4f;
constexpr int kSweepEveryFrames = 120;
// Counted in drawn frames, not seconds. With a sweep every 120 frames, an entry goes between 601
// and 720 frames after its last use.
constexpr long long kUnusedFramesBeforeFree = 600;

// ---- GPU copies of meshes and textures --------------------------------------

struct MeshVertex {
    // The interleaved layout of one vertex in the buffer. UploadMesh describes it to GL as
    // attributes 0 to 2, so a change here needs the same change there and in the mesh vertex
    // shader.
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

// The GL objects of one mesh and the revision they were filled from. There is no destructor, so
// Free must run before an entry leaves the map, or the buffers leak.
struct GpuMesh {
    // Checked against the map key in MeshFor and for null in Sweep, because the key is a bare
    // address that cannot tell whether its mesh still exists.
    Ref<Mesh> mesh;
    std::uint64_t revision = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    // False when the uv count differs from the vertex count. The uploaded coordinates are then all
    // zero, and drawMesh leaves the material's textures out.
    bool hasUv = false;
    long long lastUsed = 0;

    // Needs the GL context current. Setting the names back to zero makes a second call harmless
    // and lets UploadMesh create new objects.
    void Free() {
        if (ibo) glDeleteBuffers(1, &ibo);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
        vao = vbo = ibo = 0;
    }
};

struct GpuTexture {
    Ref<Texture2D> texture;
    std::uint64_t revision = 0;
    GLuint id = 0;
    long long lastUsed = 0;

    void Free() {
        if (id) glDeleteTextures(1, &id);
        id = 0;
    }
};

// Per-vertex normals for a mesh without its own: the area-weighted face
// normals summed per vertex (left-handed: Cross(b - a, c - a) faces out).
std::vector<Vector3> ComputeNormals(const std::vector<Vector3>& v, const std::vector<int>& tris) {
    std::vector<Vector3> n(v.size(), Vector3::Zero());
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        const auto a = static_cast<std::size_t>(tris[i]), b = static_cast<std::size_t>(tris[i + 1]),
                   c = static_cast<std::size_t>(tris[i + 2]);
        // A negative index turns into a huge std::size_t in the cast, so these comparisons catch
        // both ends of the range.
        if (a >= v.size() || b >= v.size() || c >= v.size()) continue;
        // The cross product is twice the triangle's area long, so larger faces weigh more without
        // an explicit factor.
        const Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        n[a] = n[a] + face;
        n[b] = n[b] + face;
        n[c] = n[c] + face;
    }
    for (Vector3& x : n) x = x.normalized();
    return n;
}

// Builds the vertices and the checked index list, then fills the buffers, which are created on the
// first call only. Later calls for a changed mesh refill the same buffers, so the vertex array
// stays usable.
void UploadMesh(const Mesh& mesh, GpuMesh& gpu) {
    const auto& vertices = mesh.vertices();
    const auto& tris = mesh.triangles();
    // Normals are read by vertex index below, so a list of a different length cannot be used and
    // is replaced by computed normals.
    const bool ownNormals = mesh.normals().size() == vertices.size();
    const std::vector<Vector3> normals = ownNormals ? mesh.normals() : ComputeNormals(vertices, tris);
    gpu.hasUv = mesh.uv().size() == vertices.size();

    std::vector<MeshVertex> data(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vector2 uv = gpu.hasUv ? mesh.uv()[i] : Vector2::Zero();
        data[i] = {vertices[i].x, vertices[i].y, vertices[i].z, normals[i].x, normals[i].y, normals[i].z, uv.x, uv.y};
    }
    // Triangles that point outside the vertices (left by a later
    // SetVertices) are dropped rather than read out of bounds.
    std::vector<GLuint> indices;
    indices.reserve(tris.size());
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            ok = ok && tris[i + k] >= 0 && static_cast<std::size_t>(tris[i + k]) < vertices.size();
        if (!ok) continue;
        for (int k = 0; k < 3; ++k) indices.push_back(static_cast<GLuint>(tris[i + k]));
    }

    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(MeshVertex)), data.data(),
                 GL_STATIC_DRAW);
    // The element buffer binding is stored in the vertex array, so the array has to be bound at
    // this point. In return drawMesh needs to bind nothing but the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, u)));
    // With the array unbound, later element buffer bindings cannot alter this mesh's state.
    glBindVertexArray(0);
    // Can be zero when no triangle was valid. MeshFor then returns null but keeps the entry, so
    // the mesh is not uploaded again until its revision changes.
    gpu.indexCount = static_cast<GLsizei>(indices.size());
    gpu.revision = mesh.revision();
}

// Replaces the whole image each time, which also covers a changed size. The pixel array must hold
// width x height x 4 bytes, because GL reads that many from the pointer; TextureFor checks this
// before calling.
void UploadTexture(const Texture2D& texture, GpuTexture& gpu) {
    if (!gpu.id) glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    // Unpack alignment belongs to the context, not to the texture, so it is set before the upload
    // instead of relying on what earlier code left.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Texture2D keeps its bottom row first, as GL expects.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.pixels().data());
    // glTexImage2D replaced level 0 only. The minifying filter below also reads the smaller
    // levels, so they have to be rebuilt after each upload.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gpu.revision = texture.revision();
}

// ---- geometry helpers -------------------------------------------------------

void AddQuad(std::vector<FlatVertex>& out, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
             const Vector2& uvA, const Vector2& uvC, const Color& color) {
    // a bottom-left, b bottom-right, c top-right, d top-left.
    const Vector2 uvB{uvC.x, uvA.y}, uvD{uvA.x, uvC.y};
    // The two triangles a, b, c and a, c, d share the diagonal a-c. The other two texture corners
    // are put together from uvA and uvC, so the texture area is always an upright rectangle.
    out.push_back(MakeVertex(a, uvA, color));
    out.push_back(MakeVertex(b, uvB, color));
    out.push_back(MakeVertex(c, uvC, color));
    out.push_back(MakeVertex(a, uvA, color));
    out.push_back(MakeVertex(c, uvC, color));
    out.push_back(MakeVertex(d, uvD, color));
}

// A screen rectangle with the texture coordinates of its bottom-left and
// top-right corners.
void AddScreenRect(std::vector<FlatVertex>& out, const Rect& r, const Vector2& uvMin, const Vector2& uvMax,
                   const Color& color) {
    AddQuad(out, {r.xMin(), r.yMin(), 0}, {r.xMax(), r.yMin(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMin(), r.yMax(), 0},
            uvMin, uvMax, color);
}

// Expects a unit vector. Crossing it with a nearly parallel axis would give almost zero, so up
// serves only while |n.y| is below 0.9; a floor normal of (0, 1, 0) takes right instead.
Vector3 AnyPerpendicular(const Vector3& n) {
    const Vector3 axis = std::fabs(n.y) < 0.9f ? Vector3::Up() : Vector3::Right();
    return Vector3::Cross(n, axis).normalized();
}

// The point where a ray from the rectangle's centre at `angle` (radians,
// 0 = right, counter-clockwise) leaves the rectangle.
Vector2 RectEdgePoint(const Rect& r, float angle) {
    const Vector2 c = r.center();
    const float dx = std::cos(angle), dy = std::sin(angle);
    const float hx = r.width * 0.5f, hy = r.height * 0.5f;
    // The distances along the ray to the vertical and to the horizontal sides; the ray leaves at
    // the nearer. A ray parallel to one pair gets infinity there, so the other decides. In a 200 x
    // 100 rectangle at 45 degrees, tx is about 141 and ty about 71, so the point lies on the top
    // edge, 50 right of and 50 above the centre.
    const float tx = std::fabs(dx) > 1e-6f ? hx / std::fabs(dx) : Mathf::Infinity;
    const float ty = std::fabs(dy) > 1e-6f ? hy / std::fabs(dy) : Mathf::Infinity;
    const float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

// ---- the renderer -------------------------------------------------------------

struct FrameRenderer::Impl {
    GLuint meshProgram = 0;
    GLuint flatProgram = 0;
    GLuint spritePrograms[kSpriteCount] = {};  // the flat pass drawing each particle sprite
    GLuint whiteTexture = 0;
    StreamBuffer stream;
    TextRenderer text;
    bool warnedNoFont = false;
    // Counts Draw calls and serves as the clock for the lastUsed fields of both caches.
    long long frame = 0;
    // unordered_map does not move its elements when others are added, so the pointers that MeshFor
    // returns stay valid while DrawWorld collects more meshes. Only erasing an entry ends them.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture2D*, GpuTexture> textures;
    // Shared by DrawWorld and DrawUi so that its memory is reused. Each batch has to clear it
    // before adding vertices.
    std::vector<FlatVertex> scratch;
    bool debugDraw = false;
    std::vector<FlatVertex> debugTriangles, debugLines;

    // The GL context must still be current here, because the GL objects are deleted through it.
    ~Impl() {
        for (auto& [k, m] : meshes) m.Free();
        for (auto& [k, t] : textures) t.Free();
        if (whiteTexture) glDeleteTextures(1, &whiteTexture);
        if (meshProgram) glDeleteProgram(meshProgram);
        if (flatProgram) glDeleteProgram(flatProgram);
        for (GLuint p : spritePrograms)
            if (p) glDeleteProgram(p);
    }

    // Gives the GPU copy of a mesh, uploading it when the entry is new, belonged to another object
    // or is out of date, and marks it as used in this frame. Null means there is nothing to draw:
    // no mesh, no vertices or triangles, or no triangle with valid indices.
    GpuMesh* MeshFor(const Mesh* mesh) {
        if (!mesh || mesh->vertices().empty() || mesh->triangles().empty()) return nullptr;
        GpuMesh& gpu = meshes[mesh];
        if (gpu.mesh.get() != mesh) {
            // New, or a destroyed mesh's address taken by another one.
            gpu.mesh.Reset(const_cast<Mesh*>(mesh));
            // If the entry held buffers for an earlier mesh at this address, they are refilled, so
            // nothing has to be freed first.
            UploadMesh(*mesh, gpu);
            // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): mesh is not null past the first line
        } else if (gpu.revision != mesh->revision()) {
            UploadMesh(*mesh, gpu);
        }
        gpu.lastUsed = frame;
        return gpu.indexCount > 0 ? &gpu : nullptr;
    }

    // The GL texture of a Texture2D, or the white one when there is none.
    GLuint TextureFor(const Texture2D* texture) {
        // The size check keeps GL from reading past the end of the pixel array. The cast comes
        // before the multiplication, so the product is formed in std::size_t and not in int.
        if (!texture || texture->width() <= 0 || texture->height() <= 0 ||
            texture->pixels().size() != static_cast<std::size_t>(texture->width()) * texture->height() * 4)
            return whiteTexture;
        GpuTexture& gpu = textures[texture];
        if (gpu.texture.get() != texture) {
            gpu.texture.Reset(const_cast<Texture2D*>(texture));
            UploadTexture(*texture, gpu);
            // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): texture is not null past the first line
        } else if (gpu.revision != texture->revision()) {
            UploadTexture(*texture, gpu);
        }
        gpu.lastUsed = frame;
        return gpu.id;
    }

    // Frees entries whose object is gone or that have gone unused for too long. It invalidates
    // pointers handed out by MeshFor, so Draw calls it only after the passes are done. erase
    // returns the next iterator, hence the step forward in the else branch only.
    void Sweep() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (!it->second.mesh || frame - it->second.lastUsed > kUnusedFramesBeforeFree) {
                it->second.Free();
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (!it->second.texture || frame - it->second.lastUsed > kUnusedFramesBeforeFree) {
                it->second.Free();
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // `sprite`: 0 plain, else the particle sprite drawn on each quad
    // (ParticleSprite + 1).
    void DrawFlat(const Matrix4x4& viewProj, GLenum mode, const std::vector<FlatVertex>& vertices, GLuint texture,
                  int sprite = 0) {
        if (vertices.empty()) return;
        // Callers count sprites from 1, so sprite 1 uses spritePrograms[0]. Zero and values out of
        // range get the plain program.
        const GLuint program = sprite > 0 && sprite <= kSpriteCount ? spritePrograms[sprite - 1] : flatProgram;
        glUseProgram(program);
        SetMatrix(program, "u_viewProj", viewProj);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        stream.Draw(mode, vertices);
    }

    void Draw(int width, int height);
    void DrawWorld(const Camera& camera);
    void DrawDebug(const Camera* camera);
    void DrawUi(int width, int height);
};

FrameRenderer::FrameRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
FrameRenderer::~FrameRenderer() = default;

int FrameRenderer::cachedMeshes() const { return static_cast<int>(impl_->meshes.size()); }
int FrameRenderer::cachedTextures() const { return static_cast<int>(impl_->textures.size()); }
int FrameRenderer::cachedTexts() const { return impl_->text.cachedImages(); }

// Needs a current GL context. A program that fails to build ends it with false, and what was
// created until then is released by Impl's destructor. A font that cannot be opened only logs a
// warning, since everything but the labels can still be drawn.
bool FrameRenderer::Init(const std::string& fontFile, std::string& error) {
    Impl& s = *impl_;
    s.meshProgram = BuildProgram(kMeshVertexShader, kMeshFragmentShader, error);
    if (!s.meshProgram) return false;
    s.flatProgram = BuildProgram(kFlatVertexShader, FlatFragmentSource(0).c_str(), error);
    if (!s.flatProgram) return false;
    for (int i = 0; i < kSpriteCount; ++i) {
        s.spritePrograms[i] = BuildProgram(kFlatVertexShader, FlatFragmentSource(i + 1).c_str(), error);
        if (!s.spritePrograms[i]) return false;
    }
    s.stream.Create();

    // A white texel leaves a colour unchanged when multiplied, so untextured shapes can go through
    // the same shaders as textured ones.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &s.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, s.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps, and without them this single-level texture
    // would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Sampler units are kept in the program, so setting them once is enough. Uniforms are written
    // to the program in use, hence the glUseProgram before each group.
    glUseProgram(s.meshProgram);
    SetInt(s.meshProgram, "u_texture", 0);
    SetInt(s.meshProgram, "u_bumpMap", 1);
    glUseProgram(s.flatProgram);
    SetInt(s.flatProgram, "u_texture", 0);
    for (GLuint program : s.spritePrograms) {
        glUseProgram(program);
        SetInt(program, "u_texture", 0);
    }
    glUseProgram(0);

    std::string fontError;
    const FontFiles files = FindFontFiles(fontFile);
    if (!s.text.Open(files, fontError)) {
        Log::Warning("labels will not be drawn: " + fontError);
        s.warnedNoFont = true;
    }
    return true;
}

void FrameRenderer::Draw(int width, int height) { impl_->Draw(width, height); }

void FrameRenderer::SetDebugDraw(bool on) { impl_->debugDraw = on; }
bool FrameRenderer::debugDraw() const { return impl_->debugDraw; }

void FrameRenderer::Impl::Draw(int width, int height) {
    ++frame;
    glViewport(0, 0, width, height);
    // glClear obeys both the scissor box and the depth mask, so they are reset before it.
    // DrawDebug leaves depth writes off, and DrawUi does not turn them on again when it has no
    // items; the depth buffer would then keep the last frame's values.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    Camera* camera = Camera::main();
    // Without a main camera the window is cleared to black and the world is left out, but the UI
    // is still drawn.
    const Color background = camera ? camera->backgroundColor : Color::Black();
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera) DrawWorld(*camera);
    if (debugDraw) DrawDebug(camera);
    DrawUi(width, height);
    text.EndFrame();
    if (frame % kSweepEveryFrames == 0) Sweep();
    glUseProgram(0);
}

// Sorts the enabled components into lists by kind, then draws opaque meshes with depth writes,
// followed by rings, lines, transparent meshes and particles, which test depth without writing it.
// The order shows on screen, because each blended layer mixes with what is already in the colour
// buffer.
void FrameRenderer::Impl::DrawWorld(const Camera& camera) {
    const Matrix4x4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
    const Transform& eye = camera.transform();
    const Vector3 eyePos = eye.position(), eyeForward = eye.forward(), eyeRight = eye.right(), eyeUp = eye.up();

    struct MeshItem {
        GpuMesh* gpu;
        const Material* material;
        Matrix4x4 model;
        float depth;
        int queue;
    };
    std::vector<MeshItem> opaque, transparent;
    std::vector<const LineRenderer*> lines;
    std::vector<const ParticleSystem*> particles;
    std::vector<const Projector*> projectors;
    const Light* sun = nullptr;

    for (Component* c : Engine::Current().CollectComponents(false)) {
        if (!c->enabled()) continue;
        const Mesh* mesh = nullptr;
        const Renderer* renderer = nullptr;
        if (auto* mr = dynamic_cast<const MeshRenderer*>(c)) {
            mesh = mr->mesh();
            renderer = mr;
        } else if (auto* sr = dynamic_cast<const SkinnedMeshRenderer*>(c)) {
            mesh = sr->sharedMesh();
            renderer = sr;
        } else if (auto* lr = dynamic_cast<const LineRenderer*>(c)) {
            if (lr->positionCount() >= 2) lines.push_back(lr);
            continue;
        } else if (auto* ps = dynamic_cast<const ParticleSystem*>(c)) {
            if (ps->particleCount() > 0) particles.push_back(ps);
            continue;
        } else if (auto* pr = dynamic_cast<const Projector*>(c)) {
            if (pr->material() && pr->orthographicSize > 0) projectors.push_back(pr);
            continue;
        } else if (auto* light = dynamic_cast<const Light*>(c)) {
            if (!sun && light->type == LightType::Directional) sun = light;
            continue;
        } else {
            continue;
        }
        GpuMesh* gpu = MeshFor(mesh);
        if (!gpu) continue;
        const Material* material = nullptr;
        // The whole mesh is drawn with the first material that is set; empty slots are passed
        // over. If none is set, drawMesh falls back to a light grey.
        for (const Ref<Material>& m : renderer->sharedMaterials()) {
            if (m) {
                material = m.get();
                break;
            }
        }
        const Matrix4x4 model = c->transform().localToWorldMatrix();
        const int queue = material ? material->renderQueue() : Material::kGeometryQueue;
        const Vector3 centre = renderer->bounds().center;
        // Depth is the distance of the bounds' centre along the view direction, not the straight
        // distance to the eye, and is negative behind the viewer. Queues above 2500 go to the
        // blended list; 2500 itself still counts as opaque.
        MeshItem item{gpu, material, model, Vector3::Dot(centre - eyePos, eyeForward), queue};
        (queue > 2500 ? transparent : opaque).push_back(item);
    }

    // Light: the scene's first directional light, else one from above the viewer.
    Vector3 toLight = Vector3(-0.25f, 1.0f, -0.45f).normalized();
    Color lightColor = Color::White();
    if (sun) {
        // The light's direction is the way the light travels, while the shader wants the vector
        // towards the light, so it is turned round.
        toLight = (sun->direction() * -1.0f).normalized();
        lightColor = sun->color * sun->intensity;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides of a triangle are drawn, so the winding set in drawMesh does not hide anything.
    // It decides gl_FrontFacing, by which the fragment shader flips the normal for lighting.
    glDisable(GL_CULL_FACE);
    glUseProgram(meshProgram);
    SetMatrix(meshProgram, "u_viewProj", viewProj);
    SetVector3(meshProgram, "u_toLight", toLight);
    SetVector3(meshProgram, "u_lightColor", {lightColor.r, lightColor.g, lightColor.b});
    SetFloat(meshProgram, "u_ambient", kAmbient);
    glActiveTexture(GL_TEXTURE0);

    // Serves the opaque and the transparent list alike. It expects meshProgram to be in use with
    // the uniforms for view and light already set; blending and depth writes are up to the caller.
    auto drawMesh = [&](const MeshItem& item) {
        const Material* m = item.material;
        Color color = m ? m->color() : Color(0.8f, 0.8f, 0.8f, 1.0f);
        GLuint texture = whiteTexture;
        Vector2 scale{1, 1}, offset{0, 0};
        // Without texture coordinates a mesh would take its colour from a single spot of the
        // texture, so it gets the white one.
        if (m && m->mainTexture() && item.gpu->hasUv) {
            texture = TextureFor(m->mainTexture());
            scale = m->GetTextureScale("_MainTex");
            offset = m->GetTextureOffset("_MainTex");
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        // The burn material's amount and height map (unit 1).
        float burn = -1.0f;
        GLuint bump = whiteTexture;
        if (m && m->HasProperty("_BurnAmount")) {
            // Passed on as it is: the shader treats zero and below as unburnt and clamps values
            // above 1.
            burn = m->GetFloat("_BurnAmount");
            if (m->GetTexture("_BumpMap") && item.gpu->hasUv) bump = TextureFor(m->GetTexture("_BumpMap"));
        }
        SetFloat(meshProgram, "u_burn", burn);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, bump);
        glActiveTexture(GL_TEXTURE0);
        SetMatrix(meshProgram, "u_model", item.model);
        // The inverse transpose keeps normals perpendicular to their surface under uneven scaling:
        // a scale of (2, 1, 1) multiplies them by (0.5, 1, 1). The length changes with it, and the
        // fragment shader normalises it.
        const Matrix4x4 normal = item.model.inverse().transpose();
        // The upper left 3 x 3 part, written column by column, which is the order GL reads when
        // its transpose argument is GL_FALSE.
        const float n3[9] = {normal(0, 0), normal(1, 0), normal(2, 0), normal(0, 1), normal(1, 1),
                             normal(2, 1), normal(0, 2), normal(1, 2), normal(2, 2)};
        glUniformMatrix3fv(glGetUniformLocation(meshProgram, "u_normalMatrix"), 1, GL_FALSE, n3);
        glUniform4f(glGetUniformLocation(meshProgram, "u_uvTransform"), scale.x, scale.y, offset.x, offset.y);
        SetColor(meshProgram, "u_color", color);
        // Triangles run clockwise from the front; a mirroring transform turns that round.
        glFrontFace(item.model.determinant() < 0 ? GL_CCW : GL_CW);
        glBindVertexArray(item.gpu->vao);
        glDrawElements(GL_TRIANGLES, item.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    };

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // A stable sort keeps meshes of the same queue in the order in which they were collected.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const MeshItem& a, const MeshItem& b) { return a.queue < b.queue; });
    for (const MeshItem& item : opaque) drawMesh(item);
    glBindVertexArray(0);
    // drawMesh leaves the winding that its last item needed, so GL's default is restored.
    glFrontFace(GL_CCW);

    // Everything from here blends and leaves the depth buffer as it is.
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage. Alpha 0.5 over a stored 1.0 gives
    // 0.5 + 0.5 = 1.0; with the colour factors it would be 0.25 + 0.5 = 0.75, leaving the window's
    // image partly transparent.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still hidden by opaque ones in front of them, but do not hide each
    // other.
    glDepthMask(GL_FALSE);

    // Projector rings on the ground.
    std::vector<FlatVertex>& v = scratch;
    v.clear();
    for (const Projector* p : projectors) {
        const Transform& t = p->transform();
        const Vector3 forward = t.forward();
        Vector3 centre = t.position();
        // This and the position above are the fallback when the ray meets no static surface: the
        // ring then lies at the projector itself, facing back along its direction.
        Vector3 normal = forward * -1.0f;
        for (const RaycastHit& hit :
             Physics::RaycastAll(Ray(t.position(), forward), p->farClipPlane, Physics::kDefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore)) {
            if (hit.rigidbody()) continue;  // the ground is static
            centre = hit.point;
            normal = hit.normal;
            break;
        }
        // Lifts the ring slightly off the surface, as at equal depth the two would flicker through
        // each other.
        centre = centre + normal * 0.02f;
        const float radius = p->orthographicSize;
        // Half the width of the ring's band, 4 percent of the radius within limits. Radius 2 gives
        // 0.08, a band from 1.92 to 2.08; radius 10 would give 0.4 and is held at 0.15.
        const float half = std::clamp(radius * 0.04f, 0.015f, 0.15f);
        // a and b span the plane of the ring. b needs no normalising, since normal and a are
        // perpendicular unit vectors.
        const Vector3 a = AnyPerpendicular(normal), b = Vector3::Cross(normal, a);
        const Color color = p->material()->color();
        constexpr int kSegments = 64;
        for (int i = 0; i < kSegments; ++i) {
            const float t0 = 2.0f * Mathf::PI * static_cast<float>(i) / kSegments;
            const float t1 = 2.0f * Mathf::PI * static_cast<float>(i + 1) / kSegments;
            const Vector3 d0 = a * std::cos(t0) + b * std::sin(t0), d1 = a * std::cos(t1) + b * std::sin(t1);
            AddQuad(v, centre + d0 * (radius - half), centre + d1 * (radius - half), centre + d1 * (radius + half),
                    centre + d0 * (radius + half), {0, 0}, {1, 1}, color);
        }
    }
    DrawFlat(viewProj, GL_TRIANGLES, v, whiteTexture);

    // Line renderers: ribbons that face the camera.
    v.clear();
    for (const LineRenderer* lr : lines) {
        std::vector<Vector3> pts = lr->WorldPositions();
        // Closing the loop takes a repeated first point. With only two points that would just run
        // back over the same segment.
        if (lr->loop && pts.size() >= 3) pts.push_back(pts.front());
        float total = 0;
        std::vector<float> along(pts.size(), 0.0f);
        // Holds the length of the line up to each point, so that width and colour follow distance,
        // not point count. Points at 0, 1 and 4 along a line get the fractions 0, 0.25 and 1.
        for (std::size_t i = 1; i < pts.size(); ++i) along[i] = total += Vector3::Distance(pts[i], pts[i - 1]);
        const Material* m = lr->sharedMaterial();
        const Color tint = m ? m->color() : Color::White();
        std::vector<Vector3> left(pts.size()), right(pts.size());
        std::vector<Color> colors(pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i) {
            // An inner point takes its direction from both neighbours and an end point from its
            // only one. Each point thus has one pair of edge points, shared by the segments on
            // both sides, and the ribbon has no gaps at bends.
            const Vector3 prev = pts[i == 0 ? 0 : i - 1], next = pts[std::min(i + 1, pts.size() - 1)];
            Vector3 tangent = (next - prev).normalized();
            // An orthographic camera looks along parallel rays, so the direction to the viewer is
            // the same for all points.
            const Vector3 toEye = camera.orthographic ? eyeForward * -1.0f : (eyePos - pts[i]).normalized();
            Vector3 side = Vector3::Cross(tangent, toEye).normalized();
            // There is no sideways direction when the line points straight at the viewer or the
            // neighbouring points coincide. The camera's right then stands in, so the ribbon keeps
            // its width.
            if (side.magnitude() < 0.5f) side = eyeRight;
            const float f = total > 0 ? along[i] / total : 0.0f;
            const float w = Mathf::Lerp(lr->startWidth, lr->endWidth, f) * 0.5f;
            left[i] = pts[i] - side * w;
            right[i] = pts[i] + side * w;
            const Color c = Color::Lerp(lr->startColor, lr->endColor, f);
            colors[i] = Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
        }
        // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an
        // empty list.
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            v.push_back(MakeVertex(left[i], {0, 0}, colors[i]));
            v.push_back(MakeVertex(right[i], {1, 0}, colors[i]));
            v.push_back(MakeVertex(right[i + 1], {1, 1}, colors[i + 1]));
            v.push_back(MakeVertex(left[i], {0, 0}, colors[i]));
            v.push_back(MakeVertex(right[i + 1], {1, 1}, colors[i + 1]));
            v.push_back(MakeVertex(left[i + 1], {0, 1}, colors[i + 1]));
        }
    }
    DrawFlat(viewProj, GL_TRIANGLES, v, whiteTexture);

    // Transparent meshes, farthest first.
    if (!transparent.empty()) {
        // The queue counts before the depth, so a higher queue is drawn later even when it is
        // farther away. Within a queue the larger depth goes first and nearer surfaces blend over
        // it.
        std::stable_sort(transparent.begin(), transparent.end(), [](const MeshItem& a, const MeshItem& b) {
            return a.queue != b.queue ? a.queue < b.queue : a.depth > b.depth;
        });
        // DrawFlat may have switched programs since the opaque pass. The uniforms set earlier are
        // still there, because each program keeps its own.
        glUseProgram(meshProgram);
        for (const MeshItem& item : transparent) drawMesh(item);
        glBindVertexArray(0);
        glFrontFace(GL_CCW);
    }

    // Particles: their sprites on quads facing the camera, upright on the
    // screen; blended systems first, then the additive ones (which add their
    // light over everything behind them); one draw per blend and sprite.
    std::stable_sort(particles.begin(), particles.end(), [](const ParticleSystem* a, const ParticleSystem* b) {
        return a->additive != b->additive ? !a->additive : a->sprite < b->sprite;
    });
    // Each turn handles one run of neighbours with equal blend and sprite, which the sort above
    // has brought together. The element at first always matches itself, so end moves on by at
    // least one and the loop finishes.
    for (std::size_t first = 0, end = 0; first < particles.size(); first = end) {
        const bool additive = particles[first]->additive;
        const ParticleSprite sprite = particles[first]->sprite;
        v.clear();
        for (end = first;
             end < particles.size() && particles[end]->additive == additive && particles[end]->sprite == sprite;
             ++end) {
            for (const Particle& p : particles[end]->particles()) {
                const float h = p.size * 0.5f;
                // Written as a negation so that a NaN size is skipped along with zero and negative
                // ones.
                if (!(h > 0)) continue;
                const Vector3 r = eyeRight * h, u = eyeUp * h;
                AddQuad(v, p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, {0, 0},
                        {1, 1}, p.color);
            }
        }
        // Adds the colour, weighted by its alpha, and leaves the stored alpha alone. No switch
        // back is needed inside the loop, because the sort puts the additive systems last.
        if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        DrawFlat(viewProj, GL_TRIANGLES, v, whiteTexture, static_cast<int>(sprite) + 1);
    }
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

// The shapes of a fresh debug-drawing pass, unlit and over the whole world
// (no depth test), blended by their colours' alpha: triangles, then lines.
void FrameRenderer::Impl::DrawDebug(const Camera* camera) {
    // Runs before the camera check, so a pass takes place in each frame with debug drawing on,
    // even when nothing can be shown.
    const std::vector<DebugShape>& shapes = DebugDraw::RunPass();
    if (!camera || shapes.empty()) return;
    // The lists are members so that their memory is reused. BuildDebugOverlay appends, so the last
    // frame's shapes must be removed first.
    debugTriangles.clear();
    debugLines.clear();
    BuildDebugOverlay(shapes, debugTriangles, debugLines);
    const Matrix4x4 viewProj = camera->projectionMatrix() * camera->worldToCameraMatrix();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawFlat(viewProj, GL_TRIANGLES, debugTriangles, whiteTexture);
    DrawFlat(viewProj, GL_LINES, debugLines, whiteTexture);
}

// Draws the items in list order without a depth test, so later ones cover earlier ones.
// Coordinates are pixels with the origin at the bottom left, which glScissor uses as well, so clip
// rectangles need no flipping.
void FrameRenderer::Impl::DrawUi(int width, int height) {
    const std::vector<UiDrawItem> items = UiPointer::CollectDrawList();
    if (items.empty()) return;
    const Matrix4x4 screen = Matrix4x4::Ortho(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    std::vector<FlatVertex>& v = scratch;

    for (const UiDrawItem& item : items) {
        if (item.clipped) {
            const Rect& c = item.clipRect;
            glEnable(GL_SCISSOR_TEST);
            // Rounded outwards so that partly covered pixels stay visible: 10.4 to 20.2 becomes 10
            // to 21, a width of 11. An inverted rectangle is held at size zero below, as glScissor
            // rejects negative sizes.
            const int x0 = static_cast<int>(std::floor(c.xMin())), y0 = static_cast<int>(std::floor(c.yMin()));
            const int x1 = static_cast<int>(std::ceil(c.xMax())), y1 = static_cast<int>(std::ceil(c.yMax()));
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        v.clear();
        if (auto* image = dynamic_cast<const Image*>(item.graphic)) {
            const Sprite* sprite = image->sprite<Sprite>();
            const GLuint texture = sprite ? TextureFor(sprite->texture()) : whiteTexture;
            const Rect uv = sprite && sprite->texture() ? sprite->textureRect() : Rect(0, 0, 1, 1);
            const Rect& full = item.screenRect;
            // Maps a screen point to the sprite's part of the texture, measured against the full
            // rectangle. A partly filled image therefore shows a cut-off picture, not a squeezed
            // one. A rectangle without width or height maps to its lower edge instead of dividing
            // by zero.
            auto uvAt = [&](float x, float y) {
                const float fx = full.width != 0 ? (x - full.xMin()) / full.width : 0.0f;
                const float fy = full.height != 0 ? (y - full.yMin()) / full.height : 0.0f;
                return Vector2{uv.xMin() + fx * uv.width, uv.yMin() + fy * uv.height};
            };
            if (image->type() == ImageType::Filled && image->fillMethod() == FillMethod::Radial360) {
                const float amount = image->fillAmount();
                if (amount <= 0) continue;
                // A pie from the origin side, clockwise unless asked otherwise,
                // with the rectangle's corners among its edge points.
                const float startDeg[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
                // Origins 0 to 3 stand for bottom, right, top and left, as angles
                // counter-clockwise from the right. The clamp keeps other values inside the array.
                const float start = Mathf::Deg2Rad * startDeg[std::clamp(image->fillOrigin(), 0, 3)];
                // With y up, angles grow counter-clockwise, so clockwise is negative. The steps
                // below are kept as positive angles from the start, and the sign is applied only
                // when a point is computed.
                const float sign = image->fillClockwise() ? -1.0f : 1.0f;
                const float sweep = amount * 2.0f * Mathf::PI;
                std::vector<float> steps;
                // 72 equal slices whatever the amount: 5 degrees each for a full circle, 1.25 for
                // a quarter.
                for (int i = 0; i <= 72; ++i) steps.push_back(sweep * static_cast<float>(i) / 72.0f);
                const Vector2 c = full.center();
                // Neighbouring edge points are joined by straight lines, so a slice that spans a
                // corner would cut it off. Adding the corner's own angle puts a point exactly
                // there.
                for (const Vector2 corner :
                     {full.min(), full.max(), Vector2{full.xMin(), full.yMax()}, Vector2{full.xMax(), full.yMin()}}) {
                    float a = std::atan2(corner.y - c.y, corner.x - c.x);
                    float rel = (a - start) * sign;
                    // The corner's angle past the start in the filling direction, brought into 0
                    // to 2 pi. fmod keeps the sign of its input, so 4 pi is added first. Clockwise
                    // from the top, a corner at 45 degrees gives 45, while one at 135 gives -45
                    // and so 315.
                    rel = std::fmod(rel + 4.0f * Mathf::PI, 2.0f * Mathf::PI);
                    if (rel < sweep) steps.push_back(rel);
                }
                // The corner angles were appended at the end; in sorted order each pair of
                // neighbours bounds one slice.
                std::sort(steps.begin(), steps.end());
                const Vector2 uc = uvAt(c.x, c.y);
                for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
                    const Vector2 p0 = RectEdgePoint(full, start + sign * steps[i]);
                    const Vector2 p1 = RectEdgePoint(full, start + sign * steps[i + 1]);
                    v.push_back(MakeVertex({c.x, c.y, 0}, uc, item.color));
                    v.push_back(MakeVertex({p0.x, p0.y, 0}, uvAt(p0.x, p0.y), item.color));
                    v.push_back(MakeVertex({p1.x, p1.y, 0}, uvAt(p1.x, p1.y), item.color));
                }
            } else {
                const Rect r = image->FilledScreenRect();
                if (r.width <= 0 || r.height <= 0) continue;
                // Images without a radial fill are one rectangle. Taking the texture corners from
                // the filled part, a fill of half the width shows half of the sprite.
                const Vector2 a = uvAt(r.xMin(), r.yMin()), b = uvAt(r.xMax(), r.yMax());
                AddScreenRect(v, r, a, b, item.color);
            }
            DrawFlat(screen, GL_TRIANGLES, v, texture);
        } else if (auto* label = dynamic_cast<const Label*>(item.graphic)) {
            // Without a font the labels are skipped, while the images around them are still drawn.
            if (!text.available()) continue;
            // The runs carry their own colours; the label's tint and its
            // groups' fade come from the item.
            const Color tint = label->tint();
            // Dividing the item's alpha by the label's own leaves the groups' share: 0.25 over 0.5
            // gives a fade of 0.5. For an own alpha near zero the division has no meaning, and 1
            // is used.
            const float own = label->color().a * tint.a;
            const float groupAlpha = own > 1e-6f ? std::clamp(item.color.a / own, 0.0f, 1.0f) : 1.0f;
            for (const TextPiece& piece :
                 text.Layout(label->Runs(), item.screenRect, label->alignment(), item.pixelScale)) {
                const TextImage image = text.Texture(piece);
                if (!image.texture) continue;
                const Color c(piece.color.r * tint.r, piece.color.g * tint.g, piece.color.b * tint.b,
                              piece.color.a * tint.a * groupAlpha);
                if (c.a <= 0) continue;
                v.clear();
                // y runs upwards, so the bottom edge is the top less the image's height. The size
                // is taken straight from the image, one texel to a pixel.
                const Rect r(piece.x, piece.top - static_cast<float>(image.height), static_cast<float>(image.width),
                             static_cast<float>(image.height));
                // The image's row 0 is its top.
                AddScreenRect(v, r, {0, 1}, {1, 0}, c);
                // Each piece has its own texture, so it is drawn at once instead of being
                // collected with the others.
                DrawFlat(screen, GL_TRIANGLES, v, image.texture);
            }
        }
    }
    // The last item may have been a clipped one and left the scissor test on.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
}

}  // namespace eng
