#pragma once
// The library's image list: up to eight images in the order added, behind ZTQCFUAddImageStart,
// ZTQCFUAddImage, ZTQCFUAddImageStop and ZTQCFUGetImageVersion. Used from the caller's thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "selvrin/CCFUImage.h"

class CCFUImageMgr {
public:
    static constexpr size_t kMaxImages = 8;

    // 0, or CFU_ERR_IMAGE_ADD_OPEN (12) while open for adding (nothing changes then).
    int AddImageStart();
    // 0, CFU_ERR_IMAGE_LIST_FULL (14) before either file is opened, or CFU_ERR_IMAGE_INVALID
    // (15) when a file is unreadable or malformed. Does not depend on the list being open.
    int AddImage(const std::u16string& offerPath, const std::u16string& payloadPath);
    // 0, or CFU_ERR_IMAGE_ADD_NOT_OPEN (13) when not open for adding.
    int AddImageStop();

    // The listed images built for `bank`, in list order. The list and the caller share them,
    // so an update keeps the images it selected even when its status callback empties the list.
    // 0, CFU_ERR_BANK_INVALID (16) for a bank other than 0 or 1, CFU_ERR_NO_IMAGE_FOR_BANK (17).
    int SelectImagesForBank(int bank, std::vector<std::shared_ptr<const CCFUImage>>& images) const;

    // Decodes the offer's version under the current CFU mode into A, B, D, C. 0; -1 when the file
    // is missing, not a regular file or not 16 bytes; -2 when it is empty.
    static int GetImageVersion(const std::u16string& offerPath, int version[4]);

    size_t GetCount() const { return images_.size(); }

private:
    std::vector<std::shared_ptr<const CCFUImage>> images_;
    bool adding_ = false;
};

// Reads an offer file into `offer`: 0; -1 when missing, not a regular file or not 16 bytes;
// -2 when empty.
int ReadOfferFile(const std::u16string& path, std::array<uint8_t, kCfuOfferBytes>& offer);
