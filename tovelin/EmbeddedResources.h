#pragma once
// The files built into the updater, found by type and id as a program finds its own resources:
// the firmware image (offer and payload), the device filter file, the dialog layouts and the
// texts. The table is generated at build time (TovelinResourceTool embed).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tovelin {

struct EmbeddedResource {
    const char* type;
    int id;
    std::span<const unsigned char> bytes;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;

// Resource types and ids of the firmware image and the filter file.
inline constexpr const char* kOfferResourceType = "FIRE_WARE";
inline constexpr int kOfferResourceId = 139;
inline constexpr const char* kPayloadResourceType = "FIRE_WARE2";
inline constexpr int kPayloadResourceId = 140;
inline constexpr const char* kDeviceInfoResourceType = "FIRE_DEVICEINFO";
inline constexpr int kDeviceInfoResourceId = 141;

// Layouts of the three dialogs (by their dialog template numbers) and the text tables.
inline constexpr const char* kLayoutResourceType = "LAYOUT";
inline constexpr int kMainDialogLayoutId = 102;
inline constexpr int kAboutDialogLayoutId = 100;
inline constexpr int kPasswordDialogLayoutId = 130;
inline constexpr const char* kTextsResourceType = "TEXTS";
inline constexpr int kChineseTextsId = 1;
inline constexpr int kEnglishTextsId = 2;

// The resource, or null when the program carries none of that type and id.
const EmbeddedResource* FindEmbeddedResource(std::string_view type, int id);
// Its bytes as text (empty when missing).
std::string_view EmbeddedText(std::string_view type, int id);

}  // namespace tovelin
