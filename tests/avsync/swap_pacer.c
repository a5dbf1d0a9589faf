/* Test-only LD_PRELOAD module: paces a program's buffer swaps at 60 a second, as
 * a display's vertical sync does, on a display that has none (Xvfb). Each swap
 * waits for the next tick of a 60 Hz grid on the monotonic clock and only then
 * puts the frame on the screen, as a swap at the vertical blank does: the frame
 * appears when the swap returns. */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <stdint.h>
#include <time.h>

static const int64_t kRefreshNs = 1000000000 / 60;

static int64_t Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*);
  if (real == NULL) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  const int64_t next = (Now() / kRefreshNs + 1) * kRefreshNs;
  const struct timespec at = {(time_t)(next / 1000000000), (long)(next % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) != 0) {
  }
  real(window);
}
