// Draws a fixture through the real OpenGL in an offscreen SDL context and reads
// the pixels back: the lines must be where the mapping puts them, and nowhere else.

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "anim/punkt_rita_ani.h"
#include "platform/random.h"

namespace {

constexpr int kSize = 200;

class OffscreenGL : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("anim", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_GL_MakeCurrent(window_, context_), 0) << SDL_GetError();

    // The canvas square of edge 2 fills the viewport exactly.
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLineWidth(3);
  }

  void TearDown() override {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void Clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  // Rows from the bottom, as GL counts them; RGB.
  std::vector<unsigned char> ReadBack() {
    glFinish();
    std::vector<unsigned char> pixels(kSize * kSize * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  // Set ANIM_GL_DUMP to a folder to keep the images for a look.
  static void Dump(const std::vector<unsigned char>& pixels, const char* name) {
    const char* folder = std::getenv("ANIM_GL_DUMP");
    if (folder == nullptr) return;
    const std::string path = std::string(folder) + "/" + name + ".ppm";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
      std::fprintf(file, "P6 %d %d 255\n", kSize, kSize);
      for (int row = kSize - 1; row >= 0; --row)
        std::fwrite(&pixels[row * kSize * 3], 1, kSize * 3, file);
      std::fclose(file);
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

// Brightest red in a 3 x 3 block around canvas point (x, y) of the 100 x 100 fixture.
int Lit(const std::vector<unsigned char>& pixels, int x, int y) {
  const int col = x * kSize / 100, row = kSize - y * kSize / 100;
  int best = 0;
  for (int r = row - 1; r <= row + 1; ++r) {
    for (int c = col - 1; c <= col + 1; ++c)
      best = std::max(best, int(pixels[(r * kSize + c) * 3]));
  }
  return best;
}

}  // namespace

TEST_F(OffscreenGL, DrawsTheStrokesWhereTheMappingPutsThem) {
  PunktRitaAni cross("ANIMS_CROSS",
                     true);  // horizontal at y 25 from x 10 to 90, vertical at x 75 from y 40 to 90
  const struct {
    const char* name;
    double progress;
    bool verticalShows;
  } cases[] = {{"all", 2, true}, {"first stroke only", 0.4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    cross.Draw(0, 2, {1, 1, 1, 1}, 0, 40, 16, false, nullptr, c.progress);
    const auto pixels = ReadBack();
    Dump(pixels, c.name[0] == 'a' ? "cross_all" : "cross_first");
    for (int x : {12, 30, 50, 88}) EXPECT_GT(Lit(pixels, x, 25), 200) << "horizontal at x " << x;
    for (int y : {42, 60, 88})
      EXPECT_EQ(Lit(pixels, 75, y) > 200, c.verticalShows) << "vertical at y " << y;
    // Black off the strokes: beyond their ends, the centre, and the mirror images
    // a missing y flip would give.
    for (auto [x, y] :
         {std::pair{5, 25}, {95, 25}, {75, 95}, {75, 33}, {50, 50}, {50, 75}, {25, 60}}) {
      EXPECT_EQ(Lit(pixels, x, y), 0) << "at " << x << ", " << y;
    }
  }
}

// A re-roll on every draw (interval 0) moves the lines: two draws of the same
// circle light different pixels. With ANIM_GL_DUMP set the two shots are kept as
// images, to look at what the jitter does to a line.
TEST_F(OffscreenGL, JitteredCircleBoilsBetweenReRolls) {
  std::vector<std::int32_t> body;
  for (int i = 0; i <= 64; ++i) {
    const double angle = i * 2 * 3.14159265358979 / 64;
    body.push_back(std::int32_t(256 + 180 * std::cos(angle)));
    body.push_back(std::int32_t(256 + 120 * std::sin(angle)));
  }
  body.insert(body.end(), {-2, 200, 256, 312, 256, -1, -1});
  std::vector<std::uint8_t> bytes;
  auto put = [&bytes](std::int32_t v) {
    for (int s = 0; s < 32; s += 8) bytes.push_back(std::uint8_t(std::uint32_t(v) >> s));
  };
  for (std::int32_t v : {32, 512, 512, 0, 0, 0, 0, 0}) put(v);
  for (std::int32_t v : body) put(v);
  PunktRitaAni circle = PunktRitaAni::FromBytes(bytes);
  glLineWidth(2);
  std::vector<decltype(ReadBack())> shots;
  for (int shot = 0; shot < 2; ++shot) {
    Clear();
    circle.Draw(0, 2, {0.2, 1, 0.4, 1}, 6, 0, 16, false, nullptr, 2);
    shots.push_back(ReadBack());
    Dump(shots.back(), shot == 0 ? "circle_a" : "circle_b");
  }
  const auto lit = [](const auto& pixels) {
    return std::count_if(pixels.begin(), pixels.end(), [](auto v) { return v != 0; });
  };
  EXPECT_GT(lit(shots[0]), 1000);
  EXPECT_GT(lit(shots[1]), 1000);
  EXPECT_NE(shots[0], shots[1]);
}
