/*
 * Scans the linked resource table in order and returns the first entry whose name matches exactly,
 * else throws.
 */
#include "platform/resources.h"

#include <string>

namespace platform {

std::span<const std::uint8_t> FindResource(std::string_view name) {
  for (const EmbeddedResource& resource : EmbeddedResources()) {
    // An entry with a null name is skipped, never compared.
    if (resource.name != nullptr && name == resource.name) return {resource.data, resource.size};
  }
  throw ResourceError("Resource " + std::string(name) + " not found");
}

}  // namespace platform
