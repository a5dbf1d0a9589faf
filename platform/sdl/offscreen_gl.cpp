#include "platform/sdl/offscreen_gl.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstring>
#include <string>

namespace platform {

OffscreenGL::OffscreenGL(int width, int height, int samples) : width_(width), height_(height) {
  // The driver is chosen when video starts, so the hint must come first; it
  // overrides SDL_VIDEODRIVER, which would otherwise open a window on the desktop.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw OffscreenGLError(std::string("Cannot start offscreen video: ") + SDL_GetError());
  }
  // The show's own pixel format: double-buffered RGBA, 16-bit depth, immediate mode.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  // SDL keeps attributes from one context to the next: set both either way.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);

  SDL_Window* window =
      SDL_CreateWindow("offscreen", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw OffscreenGLError("Cannot create offscreen surface: " + reason);
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    std::string reason = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw OffscreenGLError("Cannot create offscreen GL context: " + reason);
  }
  window_ = window;
  context_ = context;
  SDL_GL_MakeCurrent(window, context);
}

OffscreenGL::~OffscreenGL() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::vector<std::uint8_t> OffscreenGL::ReadPixels() const {
  const std::size_t row = static_cast<std::size_t>(width_) * 3;
  std::vector<std::uint8_t> bottomUp(row * height_);
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL counts rows from the bottom; images from the top.
  std::vector<std::uint8_t> topDown(bottomUp.size());
  for (int y = 0; y < height_; ++y) {
    std::memcpy(&topDown[y * row], &bottomUp[(height_ - 1 - y) * row], row);
  }
  return topDown;
}

void OffscreenGL::Swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

}  // namespace platform
