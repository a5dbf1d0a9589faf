// libFuzzer target: any bytes as an animation file, through the loader and
// every Draw path. A bad file must end in "Stream read error", never in a
// crash, a hang or a read outside the data.
#include <cstdlib>

#include "fuzz/ani_drive.h"
#include "platform/resources.h"

// The fuzzer loads from bytes only; the resource form has nothing to find.
std::span<const platform::EmbeddedResource> platform::EmbeddedResources() { return {}; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  anifuzz::InstallNullGl();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const anifuzz::Outcome outcome = anifuzz::LoadAndDraw({data, size});
  if (outcome.loaded && !outcome.indexInData) std::abort();
  // Every strip and every trail that was begun was ended.
  if (outcome.begins != outcome.ends) std::abort();
  return 0;
}
