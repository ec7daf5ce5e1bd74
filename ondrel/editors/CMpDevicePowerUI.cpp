/*
 * Paints a power record into the named child controls of the view. The class set by SetDeviceClass
 * decides which parts apply: logo images change for classes 1 and 2, the phone picture for class
 * 3, so it has to be set before SetPowerStatus is called. Each call of SetPowerStatus works from
 * its own record, which is not kept. Child supplies the controls and fills m_children, the cache
 * shared by the methods that change them.
 */
#include "ondrel/editors/CMpDevicePowerUI.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CProgressUI.h"

using namespace platform::ui;

namespace {

constexpr const wchar_t* kPowerLayout = L"device_power_Layout";
constexpr const wchar_t* kPowerValue = L"device_power_value";
constexpr const wchar_t* kWirelessLogo = L"device_wuxian_logo";
constexpr const wchar_t* kWirelessText = L"device_wuxian_logo_text";
constexpr const wchar_t* kWiredText = L"device_youxian_logo_text";
constexpr const wchar_t* kPowerStatus = L"device_power_status";
constexpr const wchar_t* kPoweringStatus = L"device_powering_status";
constexpr const wchar_t* kPoweringText = L"device_powering_status_text";
constexpr const wchar_t* kPowerProgress = L"device_Power_progress";
constexpr const wchar_t* kPhoneType = L"device_phone_type";
// The two variant names are left out of MpDevicePowerChildNames; ShowModelVariant does nothing
// when either is missing.
constexpr const wchar_t* kVariantPro = L"device_powering_Pro";
constexpr const wchar_t* kVariantUltra = L"device_powering_Ultra";

// Larger than kPowerStatusSize, so each POWER_STATUS_ index lies inside the local copy.
constexpr std::size_t kMaxRecordLength = 64;

constexpr const wchar_t* kImageWirelessLink = L"file='power/WIFI_down.png'";
constexpr const wchar_t* kImageCableLink = L"file='power/WIFI_normal.png'";
constexpr const wchar_t* kImageWirelessPowering = L"file='power/powering.png'";
constexpr const wchar_t* kImageBattery = L"file='power/power.png'";
constexpr const wchar_t* kImageBatteryLight = L"file='power/light.png'";
constexpr const wchar_t* kImageCharging = L"file='power/powering_down.png'";

struct PhoneLook {
    const wchar_t* tooltip;
    const wchar_t* image;
};

// Values outside 1 to 3 give the no-device look, including the 0 that stands in when a record is
// too short to reach the phone byte.
PhoneLook PhoneLookOf(std::uint8_t type) {
    switch (type) {
        case 1:
            return {L"Phone_type_iphone", L"file='power/Phone_type_iphone.png'"};
        case 2:
            return {L"Phone_type_samsung", L"file='power/Phone_type_samsung.png'"};
        case 3:
            return {L"Phone_type_other", L"file='power/Phone_type_other.png'"};
        default:
            return {L"Phone_type_no_device", L"file='power/Phone_type_no_device.png'"};
    }
}

}  // namespace

const std::vector<std::wstring>& MpDevicePowerChildNames() {
    static const std::vector<std::wstring> names = {
        kPowerLayout, kPowerValue,    kWirelessLogo, kWirelessText,  kWiredText,   kPowerStatus,
        kPoweringStatus, kPoweringText, kPowerProgress, kPhoneType,
    };
    return names;
}

CControlUI* CMpDevicePowerUI::CreateInstance() {
    return new CMpDevicePowerUI();
}

// Nothing is reported when the base class refuses the activation. Without a manager the report is
// left out, but the result is still true.
bool CMpDevicePowerUI::Activate() {
    if (!CHorizontalLayoutUI::Activate()) {
        return false;
    }
    if (m_pManager) {
        m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
    }
    return true;
}

// Only a control that was found is served from the cache. A stored null counts as not cached, so
// the search is repeated and a child added later is still found. The pointers are not owned and
// not refreshed, so a child must not be deleted while the view is in use.
CControlUI* CMpDevicePowerUI::Child(std::wstring_view name) {
    auto it = m_children.find(name);
    if (it != m_children.end() && it->second) {
        return it->second;
    }
    CControlUI* control = FindSubControl(name);
    m_children.insert_or_assign(std::wstring(name), control);
    return control;
}

// Paints nothing itself; the new class takes effect with the next SetPowerStatus.
CMpDevicePowerUI* CMpDevicePowerUI::SetDeviceClass(int deviceClass, int value) {
    // A mouse behind its receiver looks like a wired mouse to the view.
    m_nDeviceClass = deviceClass == 10 ? 2 : deviceClass;
    m_nDeviceClassValue = value;
    return this;
}

void CMpDevicePowerUI::ShowPowerLayout(bool show) {
    if (CControlUI* layout = Child(kPowerLayout)) {
        layout->SetVisible(show);
    }
}

void CMpDevicePowerUI::ShowModelVariant(bool pro) {
    CControlUI* proVariant = Child(kVariantPro);
    CControlUI* ultraVariant = Child(kVariantUltra);
    if (!proVariant || !ultraVariant) {
        return;
    }
    proVariant->SetVisible(pro);
    ultraVariant->SetVisible(!pro);
}

// Copies the record into a zero-filled buffer, so a null or short one is still painted: null shows
// 0%, the cable link and charge state 0. With the bytes 85, 1, 0, 1 the text becomes 85% but is
// hidden because state 1 means charging, and the wireless text is shown.
void CMpDevicePowerUI::SetPowerStatus(const std::uint8_t* bytes, std::size_t length) {
    std::array<std::uint8_t, kMaxRecordLength> record{};
    if (bytes) {
        std::memcpy(record.data(), bytes, std::min(length, kMaxRecordLength));
    }
    CControlUI* value = Child(kPowerValue);
    CControlUI* logo = Child(kWirelessLogo);
    CControlUI* wirelessText = Child(kWirelessText);
    CControlUI* wiredText = Child(kWiredText);
    CControlUI* progressControl = Child(kPowerProgress);
    CControlUI* powerStatus = Child(kPowerStatus);
    CControlUI* poweringStatus = Child(kPoweringStatus);
    CControlUI* poweringText = Child(kPoweringText);
    CControlUI* phone = Child(kPhoneType);
    auto* progress = progressControl
                         ? static_cast<CProgressUI*>(progressControl->GetInterface(DUI_CTR_PROGRESS))
                         : nullptr;
    // Tested before the first change, so the view is not left half painted.
    if (!value || !logo || !wirelessText || !wiredText || !progress || !powerStatus ||
        !poweringStatus || !poweringText || !phone) {
        return;
    }

    // Set even while charging hides both controls, so they are current when state 0 or 2 shows
    // them again.
    const int percent = record[POWER_STATUS_BATTERY_PERCENT];
    progress->SetValue(percent);
    value->SetText(std::to_wstring(percent) + L"%");

    const bool classWithLogo = m_nDeviceClass == 1 || m_nDeviceClass == 2;
    if (record[POWER_STATUS_WIRELESS] != 0) {
        if (classWithLogo) {
            logo->SetBkImage(kImageWirelessLink);
            poweringStatus->SetBkImage(kImageWirelessPowering);
        }
        wirelessText->SetVisible(true);
        wiredText->SetVisible(false);
    } else {
        if (classWithLogo) {
            logo->SetBkImage(kImageCableLink);
        }
        wirelessText->SetVisible(false);
        wiredText->SetVisible(true);
    }

    // Has to stay after the link block: states 0 to 2 each set the image of poweringStatus and so
    // replace the one chosen for a wireless link. Each of them also sets the visibility of the
    // same three controls, so the result does not depend on the state shown before. Another state
    // leaves visibility and images as they are.
    switch (record[POWER_STATUS_CHARGE_STATE]) {
        case 0:
            poweringText->SetVisible(false);
            value->SetVisible(true);
            progress->SetVisible(true);
            powerStatus->SetBkImage(kImageBattery);
            poweringStatus->SetBkImage(kImageBatteryLight);
            break;
        case 1:
            poweringText->SetVisible(true);
            value->SetVisible(false);
            progress->SetVisible(false);
            powerStatus->SetBkImage(kImageCharging);
            poweringStatus->SetBkImage(kImageCharging);
            break;
        case 2:
            poweringText->SetVisible(false);
            value->SetVisible(true);
            progress->SetVisible(true);
            powerStatus->SetBkImage(kImageBattery);
            poweringStatus->SetBkImage(kImageBattery);
            break;
        default:
            break;
    }

    // For other classes the phone control keeps its present picture and tooltip.
    if (m_nDeviceClass == 3) {
        const PhoneLook look = PhoneLookOf(record[POWER_STATUS_PHONE_TYPE]);
        phone->SetToolTip(look.tooltip);
        phone->SetBkImage(look.image);
    }
}
