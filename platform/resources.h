#pragma once
// Named blobs of type "DATA" built into the executable: the drawings, the music,
// the sound effect, the dialog picture and the icon.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace platform {

struct EmbeddedResource {
  const char* name;
  const std::uint8_t* data;
  std::size_t size;
};

// The table linked into this executable: the build generates it
// (cmake/Resources.cmake); tests link a table of fixtures instead.
std::span<const EmbeddedResource> EmbeddedResources();

class ResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The exact bytes of the named resource, readable in place for the life of the
// process. Throws ResourceError "Resource NAME not found".
std::span<const std::uint8_t> FindResource(std::string_view name);

}  // namespace platform
