// Test-only driver of the real window system in fullscreen: the executable
// starts windowed until the setup dialog exists, so this runs the framework
// with a fullscreen request for the mode given on the command line and reports
// what the display did. Escape quits, F1 toggles, as in the show.
//
//   fullscreen_probe WIDTH HEIGHT REFRESH [SECONDS]

#include <cstdio>
#include <cstdlib>

#include "glwindow/gl_window.h"
#include "platform/clock.h"
#include "platform/gl_api.h"
#include "platform/sdl/sdl_window_system.h"

namespace {

std::uint64_t Deadline = 0;
int FramesOfWindow = 0;

bool Init(GLWindow&, KeyStates&) {
  FramesOfWindow = 0;
  return true;
}

void Frame(GLWindow& window) {
  gl::ClearColor(0.2f, 0.4f, 0.8f, 1.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (++FramesOfWindow == 2) {
    auto* sdl = dynamic_cast<platform::SdlWindowSystem*>(&platform::Windows());
    platform::DisplayMode mode;
    platform::Windows().CurrentDisplayMode(mode);
    std::printf("window %s %dx%d, display %dx%d@%d", window.FullScreen ? "fullscreen" : "windowed",
                window.Width, window.Height, mode.width, mode.height, mode.refresh);
    if (sdl != nullptr && sdl->LastFullScreen() && window.FullScreen) {
      const auto shown = *sdl->LastFullScreen();
      std::printf(", drawable %dx%d", shown.drawableWidth, shown.drawableHeight);
    }
    GLint depthBits = 0;
    GLboolean doubleBuffered = GL_FALSE;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    std::printf("\ngl %s, depth %d, double-buffered %d\n",
                reinterpret_cast<const char*>(glGetString(GL_VERSION)), depthBits,
                doubleBuffered == GL_TRUE ? 1 : 0);
    std::fflush(stdout);
  }
  if (platform::MonotonicNanos() > Deadline) RequestQuit(window);
}

void Shutdown() {}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT REFRESH [SECONDS]\n", argv[0]);
    return 2;
  }
  DemoSettings settings;
  settings.Width = std::atoi(argv[1]);
  settings.Height = std::atoi(argv[2]);
  settings.Refresh = std::atoi(argv[3]);
  settings.BitsPerPixel = 32;
  settings.Windowed = false;
  settings.Cancelled = false;
  const double seconds = argc > 4 ? std::atof(argv[4]) : 20.0;
  Deadline = platform::MonotonicNanos() + static_cast<std::uint64_t>(seconds * 1e9);
  static const DemoHooks hooks{Init, DemoUpdate, Frame, Shutdown};
  return RunGLWindow(&settings, hooks) == 0 ? 0 : 1;
}
