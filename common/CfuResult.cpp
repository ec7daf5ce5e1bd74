/*
 * Maps a result number to its name through a table whose order must follow the enum values, 0 to
 * 18; adding a code means extending both.
 */
#include "common/CfuResult.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::array<const char*, 19> kNames = {
    "CFU_OK",
    "CFU_ERR_FAILED",
    "CFU_ERR_OFFER_REJECTED",
    "CFU_ERR_OFFER_BUSY",
    "CFU_ERR_OFFER_TIMEOUT",
    "CFU_ERR_OFFER_NOT_SUPPORTED",
    "CFU_ERR_CONTENT_TIMEOUT",
    "CFU_ERR_CONTENT_SEND",
    "CFU_ERR_CONTENT_STATUS",
    "CFU_ERR_CONTENT_SEQUENCE",
    "CFU_ERR_CONTENT_WRITE",
    "CFU_ERR_ABORTED",
    "CFU_ERR_IMAGE_ADD_OPEN",
    "CFU_ERR_IMAGE_ADD_NOT_OPEN",
    "CFU_ERR_IMAGE_LIST_FULL",
    "CFU_ERR_IMAGE_INVALID",
    "CFU_ERR_BANK_INVALID",
    "CFU_ERR_NO_IMAGE_FOR_BANK",
    "CFU_ERR_OFFER_STATUS_UNKNOWN",
};

}  // namespace

const char* CfuResultName(int result) {
    // Checked before the cast, since a negative value would become a huge index; 18 passes, 19
    // does not.
    if (result < 0 || result >= static_cast<int>(kNames.size())) {
        return "CFU_RESULT_UNKNOWN";
    }
    return kNames[static_cast<size_t>(result)];
}
