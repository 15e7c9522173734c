/* A host in a few dozen lines: loads the helper and a source plug-in from
 * the installed library folder, tunes from the command line, and writes
 * the delivered packets to a file.
 *   zarvelon-minimal-host PLUGIN OUT.ts SECONDS [plug-in arguments]
 * e.g. zarvelon-minimal-host Zarvelon_TestSource out.ts 2 rate=8000000 */
#define _POSIX_C_SOURCE 200809L /* clock_gettime, nanosleep */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "zarvelon/plugin.h"
#include "zarvelon/sourcehelper.h"

#define BUFFER_SIZE 65536 /* at least the synchroniser's 32806 bytes */

static void* Load(const char* name) {
  char path[1024];
  snprintf(path, sizeof path, "%s/lib%s.so", ZARVELON_LIBRARY_DIR, name);
  void* module = dlopen(path, RTLD_NOW);
  if (module == NULL) fprintf(stderr, "%s\n", dlerror());
  return module;
}

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int Ready(SourceContext* src) { /* the ready count, under its lock */
  zv_lock_enter(&src->csBufferCount);
  int ready = src->nBuffersReady;
  zv_lock_leave(&src->csBufferCount);
  return ready;
}

int main(int argc, char** argv) {
  if (argc < 4) return fprintf(stderr, "usage: %s PLUGIN OUT.ts SECONDS [args]\n", argv[0]), 1;
  void* helper = Load("Zarvelon_SourceHelper");
  void* plugin = Load(argv[1]);
  FILE* out = fopen(argv[2], "wb");
  if (helper == NULL || plugin == NULL || out == NULL) return 2;

  HostContext* ctx = calloc(1, sizeof *ctx);
  SourceContext* src = &ctx->SourceContext;
  char* memory = malloc((size_t)ZV_BUFFER_COUNT * BUFFER_SIZE);
  for (int i = 0; i < ZV_BUFFER_COUNT; ++i) src->aBuffers[i].pData = memory + (size_t)i * BUFFER_SIZE;
  zv_lock_init(&src->csBufferCount);
  zv_lock_init(&src->csByteCount);
  snprintf(src->szDataFolder, sizeof src->szDataFolder, "."); /* lists and satellites here */
  ((HostContext * (*)(HostContext*)) dlsym(helper, "SourceHelper_Init"))(ctx);

  char args[512] = "";
  for (int i = 4; i < argc; ++i) {
    strncat(args, argv[i], sizeof args - strlen(args) - 2);
    strcat(args, " ");
  }
  if (!((Zarvelon_Init_t)dlsym(plugin, "Zarvelon_Init"))(src)) return 3;
  if (!((Zarvelon_ParseCommandLine_t)dlsym(plugin, "Zarvelon_ParseCommandLine"))(src, args, 1)) return 4;
  printf("tune: %d\n", ((Zarvelon_Tune_t)dlsym(plugin, "Zarvelon_Tune"))());
  if (!((Zarvelon_Start_t)dlsym(plugin, "Zarvelon_Start"))()) return 5;

  long long bytes = 0;
  int next = 0, taken = 0;
  const double end = Now() + atof(argv[3]);
  while (Now() < end) {
    int ready = Ready(src);
    if (ready < 0) break; /* the stream ended */
    if (ready - taken > ZV_BUFFER_COUNT) { /* overwritten before we came */
      fprintf(stderr, "fell behind by %d buffers\n", ready - taken - ZV_BUFFER_COUNT);
      next = (next + ready - taken - ZV_BUFFER_COUNT) % ZV_BUFFER_COUNT;
      taken = ready - ZV_BUFFER_COUNT;
    }
    for (; taken < ready; ++taken, next = (next + 1) % ZV_BUFFER_COUNT) {
      fwrite(src->aBuffers[next].pData, 1, (size_t)src->aBuffers[next].nFill, out);
      bytes += src->aBuffers[next].nFill;
    }
    struct timespec pause = {0, 2000000};
    nanosleep(&pause, NULL);
  }
  ((Zarvelon_Stop_t)dlsym(plugin, "Zarvelon_Stop"))();
  ((Zarvelon_DeInit_t)dlsym(plugin, "Zarvelon_DeInit"))();
  fclose(out);
  printf("wrote %lld bytes (%lld packets)\n", bytes, bytes / 188);
  return bytes > 0 ? 0 : 6;
}
