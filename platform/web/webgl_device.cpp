/*
 * Holds the one shader program, vertex buffer and attribute slots that every drawing call here
 * uses. InitWebGLDevice builds them on the current context and must run before DrawBatch.
 * DrawBatch uploads a batch's whole vertex list once, then draws each of its runs as a slice of
 * that list. Clear, enable, blend and viewport pass straight to GLES, and the pixel read turns
 * GL's bottom-up rows into top-down ones.
 */
#include "platform/web/webgl_device.h"

#include <GLES2/gl2.h>

#include <cstdio>

namespace platform::web {

namespace {

// Points are one pixel, as desktop GL draws them without a point size.
constexpr const char* kVertexShader = R"(
attribute vec2 aPosition;
attribute vec4 aColor;
varying vec4 vColor;
void main() {
  gl_Position = vec4(aPosition, 0.0, 1.0);
  gl_PointSize = 1.0;
  vColor = aColor;
})";

// GLSL ES fragment shaders have no default float precision, so one must be declared.
constexpr const char* kFragmentShader = R"(
precision mediump float;
varying vec4 vColor;
void main() { gl_FragColor = vColor; })";

// Set by InitWebGLDevice; the slots stay -1 until then.
GLuint Program = 0;
GLuint Buffer = 0;
GLint PositionSlot = -1;
GLint ColorSlot = -1;

// The shader is returned even when it fails to compile; only the log is printed, and the link
// status in InitWebGLDevice decides success.
GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "vostrel: shader: %s\n", log);
  }
  return shader;
}

// Triangles, and any mode not listed, draw as GL_TRIANGLES.
GLenum Primitive(BatchMode mode) {
  switch (mode) {
    case BatchMode::Points:
      return GL_POINTS;
    case BatchMode::Lines:
      return GL_LINES;
    case BatchMode::Triangles:
      break;
  }
  return GL_TRIANGLES;
}

}  // namespace

bool InitWebGLDevice() {
  Program = glCreateProgram();
  glAttachShader(Program, Compile(GL_VERTEX_SHADER, kVertexShader));
  glAttachShader(Program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
  glLinkProgram(Program);
  GLint linked = 0;
  glGetProgramiv(Program, GL_LINK_STATUS, &linked);
  if (!linked) return false;
  glUseProgram(Program);
  PositionSlot = glGetAttribLocation(Program, "aPosition");
  ColorSlot = glGetAttribLocation(Program, "aColor");
  glGenBuffers(1, &Buffer);
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  // Left enabled, with the buffer bound, for every later DrawBatch.
  glEnableVertexAttribArray(PositionSlot);
  glEnableVertexAttribArray(ColorSlot);
  return true;
}

void DrawBatch(const ImmediateBatch& batch) {
  if (batch.Empty()) return;
  const auto& vertices = batch.Vertices();
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(BatchVertex)),
               vertices.data(), GL_STREAM_DRAW);
  // Each BatchVertex is two position floats, then four colour floats starting 8 bytes in.
  glVertexAttribPointer(PositionSlot, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), nullptr);
  glVertexAttribPointer(ColorSlot, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  for (const BatchRun& run : batch.Runs()) {
    glDrawArrays(Primitive(run.mode), static_cast<GLint>(run.first),
                 static_cast<GLsizei>(run.count));
  }
}

void DeviceClear(std::uint32_t mask, const float color[4]) {
  glClearColor(color[0], color[1], color[2], color[3]);
  // Only the colour bit passes on, as the context has no depth or stencil buffer.
  glClear(mask & GL_COLOR_BUFFER_BIT);
}

void DeviceEnable(std::uint32_t cap) { glEnable(cap); }

void DeviceBlendFunc(std::uint32_t source, std::uint32_t destination) {
  glBlendFunc(source, destination);
}

void DeviceViewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }

std::vector<std::uint8_t> DeviceReadPixels(int width, int height) {
  std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * height * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<std::uint8_t> rows(bottomUp.size());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // GL returns the bottom row first: for height 3 and width 2 (stride 8), output row 0 copies from
  // byte 16.
  for (int y = 0; y < height; ++y) {
    std::copy_n(bottomUp.data() + (height - 1 - y) * stride, stride, rows.data() + y * stride);
  }
  return rows;
}

}  // namespace platform::web
