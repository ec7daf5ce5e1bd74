#pragma once
// Shows a device's battery level, charge state, link (cable or 2.4 GHz receiver) and, on the
// mouse pad, the kind of phone on its charger. It reads nothing itself: the device page hands it
// the 6-byte power record on each power poll. Built from "XML\CustomControlXML\MpDevicePower.xml",
// whose root element is this view. Child controls are looked up by name when first needed and
// kept; a missing one makes the operation that needs it do nothing. UI thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/CHorizontalLayoutUI.h"

// The bytes of the power record the view reads.
enum PowerStatusByte : int {
    POWER_STATUS_BATTERY_PERCENT = 0,
    POWER_STATUS_CHARGE_STATE = 1,  // 0 not charging, 1 charging, 2 full
    POWER_STATUS_UNUSED = 2,
    POWER_STATUS_WIRELESS = 3,    // non-zero: through the 2.4 GHz receiver
    POWER_STATUS_EXTRA = 4,       // not shown; the pages pass it on with their power message
    POWER_STATUS_PHONE_TYPE = 5,  // 1 iPhone, 2 Samsung, 3 other, anything else none
};
inline constexpr std::size_t kPowerStatusSize = 6;

class CMpDevicePowerUI : public platform::ui::CHorizontalLayoutUI {
public:
    static platform::ui::CControlUI* CreateInstance();

    std::wstring GetClass() const override { return L"MpDevicePower"; }
    // After the container's activation succeeds, reports "selectchanged" about itself.
    bool Activate() override;

    // class: DeviceKind (1 keyboard, 2 mouse, 3 mouse pad, 7 headset); 10, a mouse through its
    // receiver, is kept as 2. value is kept and not used by the view. Returns the view.
    CMpDevicePowerUI* SetDeviceClass(int deviceClass, int value);
    int GetDeviceClass() const { return m_nDeviceClass; }
    int GetDeviceClassValue() const { return m_nDeviceClassValue; }
    void ShowPowerLayout(bool show);
    // true: "device_powering_Pro" shown and "device_powering_Ultra" hidden; false the reverse;
    // nothing unless both exist.
    void ShowModelVariant(bool pro);
    // Shows a power record of `length` bytes; bytes past the end read as 0 (at most 64 are
    // read). Nothing changes unless every child control the view paints is present.
    void SetPowerStatus(const std::uint8_t* bytes, std::size_t length);

private:
    platform::ui::CControlUI* Child(std::wstring_view name);

    int m_nDeviceClass = 0;
    int m_nDeviceClassValue = 0;
    std::map<std::wstring, platform::ui::CControlUI*, std::less<>> m_children;
};

// The names the view looks up in its layout, for the layout checks.
const std::vector<std::wstring>& MpDevicePowerChildNames();
