// Internal: the GL 3.3 core declarations and the small helpers the passes
// share (shader programs, a streamed vertex buffer).
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <string>
#include <vector>

#include "engine/math/math.h"

namespace eng::render_detail {

// A linked shader program; 0 on failure with `error` set.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// Uploads a column-major matrix.
void SetMatrix(GLuint program, const char* name, const Matrix4x4& m);
void SetColor(GLuint program, const char* name, const Color& c);
void SetVector3(GLuint program, const char* name, const Vector3& v);
void SetFloat(GLuint program, const char* name, float v);
void SetInt(GLuint program, const char* name, int v);

// Vertex of the unlit pass (lines, particles, rings, the UI).
struct FlatVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

// A vertex array with one buffer, refilled for every batch.
class StreamBuffer {
public:
    StreamBuffer() = default;
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    void Create();
    // Draws `vertices` as `mode` (GL_TRIANGLES...).
    void Draw(GLenum mode, const std::vector<FlatVertex>& vertices);

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
};

inline FlatVertex MakeVertex(const Vector3& p, const Vector2& uv, const Color& c) {
    return {p.x, p.y, p.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
}

}  // namespace eng::render_detail
