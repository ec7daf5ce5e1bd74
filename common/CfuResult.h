#pragma once
// The integer results of the update library's functions, also carried as the status of
// CfuUpdateStatus. 0 is success; 1 to 18 name the failures.

enum CfuResult : int {
    CFU_OK = 0,
    CFU_ERR_FAILED = 1,  // opening, resolving a CFU report, reading the version, sending an offer
    CFU_ERR_OFFER_REJECTED = 2,  // also: the version report is shorter than 61 bytes
    CFU_ERR_OFFER_BUSY = 3,      // also: the version report has no version for component 0
    CFU_ERR_OFFER_TIMEOUT = 4,
    CFU_ERR_OFFER_NOT_SUPPORTED = 5,
    CFU_ERR_CONTENT_TIMEOUT = 6,
    CFU_ERR_CONTENT_SEND = 7,
    CFU_ERR_CONTENT_STATUS = 8,
    CFU_ERR_CONTENT_SEQUENCE = 9,
    CFU_ERR_CONTENT_WRITE = 10,
    CFU_ERR_ABORTED = 11,  // reserved: an update has no way to be aborted
    CFU_ERR_IMAGE_ADD_OPEN = 12,
    CFU_ERR_IMAGE_ADD_NOT_OPEN = 13,
    CFU_ERR_IMAGE_LIST_FULL = 14,
    CFU_ERR_IMAGE_INVALID = 15,
    CFU_ERR_BANK_INVALID = 16,
    CFU_ERR_NO_IMAGE_FOR_BANK = 17,
    CFU_ERR_OFFER_STATUS_UNKNOWN = 18,
};

// The result's name for debug texts ("CFU_ERR_OFFER_BUSY"); "CFU_RESULT_UNKNOWN" for any value
// outside the table.
const char* CfuResultName(int result);
