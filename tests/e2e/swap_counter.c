/* Test-only LD_PRELOAD module: counts the buffer swaps of a program that draws
 * with SDL, so a test can tell whether frames are being drawn. The count is kept
 * in a file (VOSTREL_TEST_SWAP_FILE) mapped into memory: 8 bytes, host order. */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

static volatile uint64_t* count;

static void Open(void) {
  const char* path = getenv("VOSTREL_TEST_SWAP_FILE");
  if (path == NULL) return;
  int fd = open(path, O_RDWR | O_CREAT, 0644);
  if (fd < 0 || ftruncate(fd, sizeof(uint64_t)) != 0) return;
  void* mapped = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (mapped != MAP_FAILED) count = mapped;
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*);
  if (real == NULL) {
    real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    Open();
  }
  real(window);
  if (count != NULL) ++*count;
}
