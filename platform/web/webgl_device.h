#pragma once
// The few WebGL calls the show's GL comes down to: one shader that draws the
// batch's coloured 2-D vertices, the clear, blending and the viewport. Kept
// apart from gl_api.h, whose desktop GL header clashes with the GLES one.

#include <cstdint>
#include <vector>

#include "platform/web/immediate_batch.h"

namespace platform::web {

// Compiles the program and makes the buffer on the current context; false
// when WebGL refused (the reason is on the console).
bool InitWebGLDevice();

void DrawBatch(const ImmediateBatch& batch);
void DeviceClear(std::uint32_t mask, const float color[4]);
void DeviceEnable(std::uint32_t cap);
void DeviceBlendFunc(std::uint32_t source, std::uint32_t destination);
void DeviceViewport(int x, int y, int width, int height);

// The drawing buffer as RGBA rows from the top.
std::vector<std::uint8_t> DeviceReadPixels(int width, int height);

}  // namespace platform::web
