/*
 * Maps the parser statuses, transfer results and open failures to short fixed texts. The three
 * overloads work alike: a switch returns a string literal, so the view stays valid for the whole
 * run and the caller has nothing to free. A number that matches no enumerator leaves the switch
 * and gets an "unknown" text.
 */
#include "platform/hid/HidTypes.h"

namespace platform::hid {

std::string_view ToText(HidPStatus status) {
    switch (status) {
        case HidPStatus::Success:
            return "success";
        case HidPStatus::Null:
            return "null value";
        case HidPStatus::InvalidPreparsedData:
            return "invalid preparsed data";
        case HidPStatus::InvalidReportType:
            return "invalid report type";
        case HidPStatus::InvalidReportLength:
            return "invalid report length";
        case HidPStatus::UsageNotFound:
            return "usage not found";
        case HidPStatus::ValueOutOfRange:
            return "value out of range";
        case HidPStatus::BadLogPhyValues:
            return "bad logical or physical range";
        case HidPStatus::BufferTooSmall:
            return "buffer too small";
        case HidPStatus::IncompatibleReportId:
            return "incompatible report id";
    }
    // Reached for a value cast from a raw number, such as 0, which no enumerator has. Without a
    // default label, compilers can warn when a new enumerator has no text here.
    return "unknown status";
}

std::string_view ToText(HidTransferStatus status) {
    switch (status) {
        case HidTransferStatus::Success:
            return "success";
        case HidTransferStatus::TimedOut:
            return "timed out";
        case HidTransferStatus::Stopped:
            return "stopped";
        case HidTransferStatus::Closed:
            return "handle closed";
        case HidTransferStatus::Disconnected:
            return "device disconnected";
        case HidTransferStatus::InvalidArgument:
            return "invalid argument";
        case HidTransferStatus::Failed:
            return "failed";
    }
    return "unknown status";
}

std::string_view ToText(HidOpenFailure failure) {
    switch (failure) {
        // None is the state after a successful open, hence a text of success among the failures.
        case HidOpenFailure::None:
            return "opened";
        case HidOpenFailure::NotFound:
            return "not found";
        case HidOpenFailure::AccessDenied:
            return "permission denied";
        case HidOpenFailure::Failed:
            return "failed";
    }
    return "unknown failure";
}

}  // namespace platform::hid
