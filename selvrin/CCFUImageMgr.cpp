/*
 * Keeps the list of firmware images that updates draw from. Starting an add session empties the
 * list, an added pair of files is loaded whole before it joins, and stopping only ends the
 * session, so the images stay selectable until the next start. An update takes shared pointers to
 * the images of one bank. Reading an offer's version goes straight to the file and leaves the list
 * alone.
 */
#include "selvrin/CCFUImageMgr.h"

#include <cstring>

#include "common/CfuResult.h"
#include "selvrin/CImageFileReader.h"
#include "selvrin/CfuSettings.h"
#include "selvrin/FirmwareVersion.h"
#include "selvrin/LittleEndian.h"

int CCFUImageMgr::AddImageStart() {
    if (adding_) {
        return CFU_ERR_IMAGE_ADD_OPEN;
    }
    images_.clear();
    adding_ = true;
    return CFU_OK;
}

int CCFUImageMgr::AddImage(const std::u16string& offerPath, const std::u16string& payloadPath) {
    if (images_.size() >= kMaxImages) {
        return CFU_ERR_IMAGE_LIST_FULL;
    }
    auto image = std::make_shared<CCFUImage>();
    if (image->Load(offerPath, payloadPath) != CCFUImage::kOk) {
        return CFU_ERR_IMAGE_INVALID;
    }
    // Reached only after a full load, so a bad file leaves the list as it was.
    images_.push_back(std::move(image));
    return CFU_OK;
}

int CCFUImageMgr::AddImageStop() {
    if (!adding_) {
        return CFU_ERR_IMAGE_ADD_NOT_OPEN;
    }
    adding_ = false;
    return CFU_OK;
}

int CCFUImageMgr::SelectImagesForBank(int bank,
                                      std::vector<std::shared_ptr<const CCFUImage>>& images) const {
    if (bank != 0 && bank != 1) {
        return CFU_ERR_BANK_INVALID;
    }
    // Whatever the caller's vector held is dropped here, while a refused bank leaves it untouched.
    images.clear();
    for (const auto& image : images_) {
        if (image->GetBank() == bank) {
            images.push_back(image);
        }
    }
    return images.empty() ? CFU_ERR_NO_IMAGE_FOR_BANK : CFU_OK;
}

int CCFUImageMgr::GetImageVersion(const std::u16string& offerPath, int version[4]) {
    std::array<uint8_t, kCfuOfferBytes> offer{};
    if (const int result = ReadOfferFile(offerPath, offer); result != 0) {
        return result;
    }
    const FirmwareVersionFields fields = DecodeFirmwareVersion(ReadU32Le(&offer[4]), GetCfuMode());
    version[0] = fields.a;
    version[1] = fields.b;
    version[2] = fields.d;
    version[3] = fields.c;
    return 0;
}

int ReadOfferFile(const std::u16string& path, std::array<uint8_t, kCfuOfferBytes>& offer) {
    CImageFileReader reader;
    const int result = reader.Open(path);
    if (result == CImageFileReader::kEmpty) {
        return -2;
    }
    // The exact length is checked first because the copy below reads a full 16 bytes.
    if (result != CImageFileReader::kOk || reader.GetLength() != kCfuOfferBytes) {
        return -1;
    }
    std::memcpy(offer.data(), reader.GetBytes().data(), kCfuOfferBytes);
    return 0;
}
