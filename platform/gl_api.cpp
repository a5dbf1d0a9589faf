#include "platform/gl_api.h"

namespace gl {

namespace {
// Legacy 1.1 entry points are exported by libGL itself, whatever context
// (GLX or EGL) is current: no loader is needed.
const Api kReal = {
    glColor4f,    glBegin, glVertex3f, glEnd,        glLoadIdentity, glTranslatef, glRotatef,
    glLineWidth,  glFlush, glClear,    glClearColor, glClearDepth,   glBlendFunc,  glEnable,
    glShadeModel, glHint,  glViewport, glMatrixMode, glFrustum,
};

const Api kNull = {
    [](GLfloat, GLfloat, GLfloat, GLfloat) {},
    [](GLenum) {},
    [](GLfloat, GLfloat, GLfloat) {},
    [] {},
    [] {},
    [](GLfloat, GLfloat, GLfloat) {},
    [](GLfloat, GLfloat, GLfloat, GLfloat) {},
    [](GLfloat) {},
    [] {},
    [](GLbitfield) {},
    [](GLclampf, GLclampf, GLclampf, GLclampf) {},
    [](GLclampd) {},
    [](GLenum, GLenum) {},
    [](GLenum) {},
    [](GLenum) {},
    [](GLenum, GLenum) {},
    [](GLint, GLint, GLsizei, GLsizei) {},
    [](GLenum) {},
    [](GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {},
};

}  // namespace

Api api = kReal;

const Api& RealApi() { return kReal; }

const Api& NullApi() { return kNull; }

}  // namespace gl
