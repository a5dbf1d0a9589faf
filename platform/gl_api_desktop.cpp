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

}  // namespace

// Set here, beside the table it copies, so that it is ready before any other
// file's static initialisers run.
Api api = kReal;

const Api& RealApi() { return kReal; }

}  // namespace gl
