#pragma once
// The thin seam through which the framework, the renderer and the scenes reach
// OpenGL. It is a table of plain function pointers, set to the real entry points
// by default; tests swap in a recorder so that they can read the exact call
// sequence. One indirect call per GL call costs nothing next to the driver.

#if defined(_WIN32) && !defined(APIENTRY)
// Windows' GL header would pull in all of <windows.h>, whose macros clash with
// the window system's names, just for these two.
#define APIENTRY __stdcall
#define WINGDIAPI __declspec(dllimport)
#include <GL/gl.h>
#undef APIENTRY
#undef WINGDIAPI
#else
#include <GL/gl.h>
#endif

namespace gl {

struct Api {
  void (*Color4f)(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
  void (*Begin)(GLenum mode);
  void (*Vertex3f)(GLfloat x, GLfloat y, GLfloat z);
  void (*End)();
  void (*LoadIdentity)();
  void (*Translatef)(GLfloat x, GLfloat y, GLfloat z);
  void (*Rotatef)(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
  void (*LineWidth)(GLfloat width);
  void (*Flush)();
  void (*Clear)(GLbitfield mask);
  void (*ClearColor)(GLclampf r, GLclampf g, GLclampf b, GLclampf a);
  void (*ClearDepth)(GLclampd depth);
  void (*BlendFunc)(GLenum sfactor, GLenum dfactor);
  void (*Enable)(GLenum cap);
  void (*ShadeModel)(GLenum mode);
  void (*Hint)(GLenum target, GLenum mode);
  void (*Viewport)(GLint x, GLint y, GLsizei width, GLsizei height);
  void (*MatrixMode)(GLenum mode);
  void (*Frustum)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                  GLdouble zFar);
};

// The table every call goes through.
extern Api api;

// The real OpenGL entry points.
const Api& RealApi();

// Every entry a no-op: for running the show's logic without drawing.
const Api& NullApi();

inline void Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { api.Color4f(r, g, b, a); }
inline void Begin(GLenum mode) { api.Begin(mode); }
inline void Vertex3f(GLfloat x, GLfloat y, GLfloat z) { api.Vertex3f(x, y, z); }
inline void End() { api.End(); }
inline void LoadIdentity() { api.LoadIdentity(); }
inline void Translatef(GLfloat x, GLfloat y, GLfloat z) { api.Translatef(x, y, z); }
inline void Rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { api.Rotatef(angle, x, y, z); }
inline void LineWidth(GLfloat width) { api.LineWidth(width); }
inline void Flush() { api.Flush(); }
inline void Clear(GLbitfield mask) { api.Clear(mask); }
inline void ClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
  api.ClearColor(r, g, b, a);
}
inline void ClearDepth(GLclampd depth) { api.ClearDepth(depth); }
inline void BlendFunc(GLenum sfactor, GLenum dfactor) { api.BlendFunc(sfactor, dfactor); }
inline void Enable(GLenum cap) { api.Enable(cap); }
inline void ShadeModel(GLenum mode) { api.ShadeModel(mode); }
inline void Hint(GLenum target, GLenum mode) { api.Hint(target, mode); }
inline void Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  api.Viewport(x, y, width, height);
}
inline void MatrixMode(GLenum mode) { api.MatrixMode(mode); }
inline void Frustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                    GLdouble zFar) {
  api.Frustum(left, right, bottom, top, zNear, zFar);
}

}  // namespace gl
