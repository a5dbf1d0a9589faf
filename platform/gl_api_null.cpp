// The GL that draws nothing. The real entry points, and the table every call
// goes through, are each backend's own (gl_api_desktop.cpp, web/web_gl.cpp).
#include "platform/gl_api.h"

namespace gl {

namespace {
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

const Api& NullApi() { return kNull; }

}  // namespace gl
