/*
 * Finds embedded files by a linear search of the resource table.
 */
#include "tovelin/EmbeddedResources.h"

namespace tovelin {

const EmbeddedResource* FindEmbeddedResource(std::string_view type, int id) {
    for (size_t i = 0; i < kEmbeddedResourceCount; ++i) {
        // The type is compared by content, not by pointer; the first match wins.
        if (kEmbeddedResources[i].id == id && type == kEmbeddedResources[i].type) {
            return &kEmbeddedResources[i];
        }
    }
    return nullptr;
}

std::string_view EmbeddedText(std::string_view type, int id) {
    const EmbeddedResource* resource = FindEmbeddedResource(type, id);
    if (!resource) {
        return {};
    }
    // The view refers to the resource's own bytes; nothing is copied.
    return {reinterpret_cast<const char*>(resource->bytes.data()), resource->bytes.size()};
}

}  // namespace tovelin
