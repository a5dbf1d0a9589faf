#pragma once
// The show's GL over WebGL: gl::RealApi() in the browser batches the frame's
// immediate-mode drawing (immediate_batch.h) and draws it in one upload.

#include <cstdint>
#include <vector>

namespace platform::web {

// After a WebGL context was made current for the first time.
bool InitWebGL();

// After the browser gave back a lost context: the program, the buffer and the
// state the show had set, made again on it.
bool RestoreWebGL();

// Draws what is batched; the swap calls it at the end of every frame.
void FlushWebGL();

// The drawn frame, RGBA rows from the top (for the test hook).
std::vector<std::uint8_t> ReadWebGLPixels(int width, int height);

}  // namespace platform::web
