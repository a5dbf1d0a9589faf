/*
 * Replaces gl::api with a table whose every entry appends the call's name and arguments, widened
 * to double, to the one live Recorder, so a test can read the call sequence back through Calls,
 * Named and Count. The constructor saves the table it finds and the destructor puts it back, so
 * recorders must not overlap. Add is static, because a plain function pointer carries no object,
 * and so it reaches the recorder through a file-level pointer.
 */
#include "platform/fake/gl_recorder.h"

#include <cassert>

#include "platform/gl_api.h"

namespace gl {

namespace {
// The recorder between its constructor and destructor, or null when none is.
Recorder* active = nullptr;

void RColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Recorder::Add("Color4f", {r, g, b, a}); }
void RBegin(GLenum mode) { Recorder::Add("Begin", {double(mode)}); }
void RVertex3f(GLfloat x, GLfloat y, GLfloat z) { Recorder::Add("Vertex3f", {x, y, z}); }
void REnd() { Recorder::Add("End", {}); }
void RLoadIdentity() { Recorder::Add("LoadIdentity", {}); }
void RTranslatef(GLfloat x, GLfloat y, GLfloat z) { Recorder::Add("Translatef", {x, y, z}); }
void RRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { Recorder::Add("Rotatef", {angle, x, y, z}); }
void RLineWidth(GLfloat width) { Recorder::Add("LineWidth", {width}); }
void RFlush() { Recorder::Add("Flush", {}); }
void RClear(GLbitfield mask) { Recorder::Add("Clear", {double(mask)}); }
void RClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) { Recorder::Add("ClearColor", {r, g, b, a}); }
void RClearDepth(GLclampd depth) { Recorder::Add("ClearDepth", {depth}); }
void RBlendFunc(GLenum s, GLenum d) { Recorder::Add("BlendFunc", {double(s), double(d)}); }
void REnable(GLenum cap) { Recorder::Add("Enable", {double(cap)}); }
void RShadeModel(GLenum mode) { Recorder::Add("ShadeModel", {double(mode)}); }
void RHint(GLenum target, GLenum mode) { Recorder::Add("Hint", {double(target), double(mode)}); }
void RViewport(GLint x, GLint y, GLsizei w, GLsizei h) { Recorder::Add("Viewport", {double(x), double(y), double(w), double(h)}); }
void RMatrixMode(GLenum mode) { Recorder::Add("MatrixMode", {double(mode)}); }
void RFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
  Recorder::Add("Frustum", {l, r, b, t, n, f});
}

// Aggregate initialisation fills gl::Api by position, so this order must match the struct's fields
// one for one. A shifted entry would log a call under another field's name.
const Api kRecording = {
    RColor4f,   RBegin,  RVertex3f, REnd,        RLoadIdentity, RTranslatef, RRotatef,
    RLineWidth, RFlush,  RClear,    RClearColor, RClearDepth,   RBlendFunc,  REnable,
    RShadeModel, RHint,  RViewport, RMatrixMode, RFrustum,
};
}  // namespace

// saved_ copies whatever table is installed, the real one or NullApi, before it is overwritten,
// and the destructor restores exactly that.
Recorder::Recorder() : saved_(api) {
  assert(active == nullptr && "one gl::Recorder at a time");
  active = this;
  api = kRecording;
}

Recorder::~Recorder() {
  api = saved_;
  active = nullptr;
}

void Recorder::Add(std::string_view name, std::initializer_list<double> args) {
  // A recording function reached while no recorder is active drops the call instead of
  // dereferencing null.
  if (active != nullptr) active->calls_.push_back({std::string(name), std::vector<double>(args)});
}

std::vector<RecordedCall> Recorder::Named(std::string_view name) const {
  std::vector<RecordedCall> out;
  for (const RecordedCall& call : calls_) {
    if (call.name == name) out.push_back(call);
  }
  return out;
}

std::size_t Recorder::Count(std::string_view name) const {
  std::size_t n = 0;
  // Counts in place; Named copies each matching call with its argument vector.
  for (const RecordedCall& call : calls_) n += call.name == name ? 1 : 0;
  return n;
}

}  // namespace gl
