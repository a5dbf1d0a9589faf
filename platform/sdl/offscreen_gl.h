#pragma once
// An OpenGL context that draws into a hidden surface of a fixed size with no
// display at all (SDL's offscreen driver over EGL), for rendering frames to
// files. Its pixels match what a window of the same size shows.

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace platform {

class OffscreenGLError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OffscreenGL {
 public:
  // Creates the surface and makes its compatibility context current; with
  // `samples` above 0 the surface is multisampled (its reads are resolved).
  // Throws OffscreenGLError with SDL's reason when that is not possible.
  OffscreenGL(int width, int height, int samples = 0);
  ~OffscreenGL();
  OffscreenGL(const OffscreenGL&) = delete;
  OffscreenGL& operator=(const OffscreenGL&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // The frame drawn so far, as RGB rows from top to bottom. Call before Swap.
  std::vector<std::uint8_t> ReadPixels() const;
  void Swap();

 private:
  int width_, height_;
  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
};

}  // namespace platform
