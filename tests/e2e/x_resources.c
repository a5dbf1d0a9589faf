/* Prints the X resources held by the client that owns a window, one
 * "TYPE=COUNT" line per type of resource (WINDOW, GC, PIXMAP, GLXContext, ...),
 * sorted by type: what a test compares between two moments of one program.
 *
 *   x_resources WINDOW-ID */
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int ByName(const void* a, const void* b) { return strcmp(*(char* const*)a, *(char* const*)b); }

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s WINDOW-ID\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "%s: no X display\n", argv[0]);
    return 1;
  }
  /* A client's resource ids share the base that the server gave it. */
  const XID window = strtoul(argv[1], NULL, 0);
  int major, minor;
  if (!XResQueryVersion(display, &major, &minor)) {
    fprintf(stderr, "%s: the server has no X-Resource extension\n", argv[0]);
    return 1;
  }
  int clientCount = 0;
  XResClient* clients = NULL;
  XResQueryClients(display, &clientCount, &clients);
  int owner = -1;
  for (int i = 0; i < clientCount; ++i) {
    if ((window & ~clients[i].resource_mask) == clients[i].resource_base) owner = i;
  }
  if (owner < 0) {
    fprintf(stderr, "%s: no client owns window %s\n", argv[0], argv[1]);
    return 1;
  }
  int typeCount = 0;
  XResType* types = NULL;
  XResQueryClientResources(display, clients[owner].resource_base, &typeCount, &types);
  char** lines = calloc((size_t)typeCount + 1, sizeof *lines);
  for (int i = 0; i < typeCount; ++i) {
    char* name = XGetAtomName(display, types[i].resource_type);
    size_t size = strlen(name) + 16;
    lines[i] = malloc(size);
    snprintf(lines[i], size, "%s=%u", name, types[i].count);
    XFree(name);
  }
  qsort(lines, (size_t)typeCount, sizeof *lines, ByName);
  for (int i = 0; i < typeCount; ++i) puts(lines[i]);
  XCloseDisplay(display);
  return 0;
}
