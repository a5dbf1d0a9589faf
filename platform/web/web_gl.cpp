#include "platform/web/web_gl.h"

#include <algorithm>
#include <vector>

#include "platform/gl_api.h"
#include "platform/web/immediate_batch.h"
#include "platform/web/webgl_device.h"

namespace platform::web {

namespace {

ImmediateBatch Batch;
float ClearRgba[4] = {0, 0, 0, 0};

// What the show set on the context, for a restored one: the show sets it once
// per window, not every frame.
struct DeviceState {
  std::vector<GLenum> enabled;
  GLenum blendSource = GL_ONE, blendDestination = GL_ZERO;
  GLint viewport[4] = {0, 0, 0, 0};
  bool viewportSet = false;
} State;

// State changes apply to what is drawn after them: draw what came before.
void Flush() {
  DrawBatch(Batch);
  Batch.Clear();
}

const gl::Api kWebGL = {
    [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Batch.Color(r, g, b, a); },
    [](GLenum mode) { Batch.Begin(mode); },
    [](GLfloat x, GLfloat y, GLfloat z) { Batch.Vertex(x, y, z); },
    [] { Batch.End(); },
    [] { Batch.LoadIdentity(); },
    [](GLfloat x, GLfloat y, GLfloat z) { Batch.Translate(x, y, z); },
    [](GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { Batch.Rotate(angle, x, y, z); },
    [](GLfloat width) { Batch.LineWidth(width); },
    [] { Flush(); },
    [](GLbitfield mask) {
      Flush();
      DeviceClear(mask, ClearRgba);
    },
    [](GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
      ClearRgba[0] = r;
      ClearRgba[1] = g;
      ClearRgba[2] = b;
      ClearRgba[3] = a;
    },
    [](GLclampd) {},  // no depth buffer: the show draws in order, without a depth test
    [](GLenum source, GLenum destination) {
      Flush();
      State.blendSource = source;
      State.blendDestination = destination;
      DeviceBlendFunc(source, destination);
    },
    [](GLenum cap) {
      Flush();
      if (std::find(State.enabled.begin(), State.enabled.end(), cap) == State.enabled.end()) {
        State.enabled.push_back(cap);
      }
      DeviceEnable(cap);
    },
    [](GLenum) {},          // one colour a line: flat and smooth shading look the same
    [](GLenum, GLenum) {},  // hints
    [](GLint x, GLint y, GLsizei width, GLsizei height) {
      Flush();
      Batch.Viewport(x, y, width, height);
      State.viewport[0] = x;
      State.viewport[1] = y;
      State.viewport[2] = width;
      State.viewport[3] = height;
      State.viewportSet = true;
      DeviceViewport(x, y, width, height);
    },
    [](GLenum mode) { Batch.MatrixMode(mode); },
    [](GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
       GLdouble zFar) { Batch.Frustum(left, right, bottom, top, zNear, zFar); },
};

}  // namespace

bool InitWebGL() {
  State = {};
  return InitWebGLDevice();
}

bool RestoreWebGL() {
  Batch.Clear();  // drawn for the lost context
  if (!InitWebGLDevice()) return false;
  for (GLenum cap : State.enabled) DeviceEnable(cap);
  DeviceBlendFunc(State.blendSource, State.blendDestination);
  if (State.viewportSet) {
    DeviceViewport(State.viewport[0], State.viewport[1], State.viewport[2], State.viewport[3]);
  }
  return true;
}

void FlushWebGL() { Flush(); }

std::vector<std::uint8_t> ReadWebGLPixels(int width, int height) {
  Flush();
  return DeviceReadPixels(width, height);
}

}  // namespace platform::web

namespace gl {

Api api = platform::web::kWebGL;

const Api& RealApi() { return platform::web::kWebGL; }

}  // namespace gl
