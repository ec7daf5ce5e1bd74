/*
 * Puts an emulated device on the in-process host and opens channel_ on it, so that a test body
 * only exchanges commands and looks at the frames the model got. A test first calls one of the
 * attach helpers, since model_ is null until then and both the fault rules and the sent frames go
 * through it. They all meet in Attach, which plugs the model before it looks up the path.
 */
#pragma once
// A command channel on an emulated vendor device, in-process: a mouse (0x2289) on its cable or
// behind its 0x228A receiver, the keyboard, on a SteppingClock.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ChannelAttach.h"
#include "SteppingClock.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "ondrel/device_io/HidCommandChannel.h"
#include "platform/base/Clock.h"

class ChannelFixture : public ::testing::Test {
protected:
    // Plugs the model and opens the channel on its vendor collection.
    void Attach(std::shared_ptr<devsim::VendorProtocolModel> model, uint16_t pid, bool receiver) {
        // A failed assertion below ends only Attach, not the test that called it.
        model_ = std::move(model);
        ASSERT_NE(host_.Plug(model_), 0u);
        const std::wstring path = FindCollectionPath(pid);
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(AttachChannel(channel_, path, receiver));
    }
    void AttachWiredMouse() { Attach(devsim::MakeWiredMouseModel(mouse_), 0x2289, false); }
    void AttachReceiver() {
        // The path is looked up by the receiver's product id, while the mouse behind it stays
        // 0x2289.
        Attach(devsim::MakeReceiverModel(0x228A, 0x0110, mouse_), 0x228A, true);
    }
    void AttachKeyboard(bool receiver) {
        keyboard_ = std::make_shared<devsim::VendorDevice>(devsim::KeyboardSetup(0x320F, 0x5001));
        if (receiver) {
            Attach(devsim::MakeReceiverModel(0x225B, 0x0110, keyboard_), 0x225B, true);
        } else {
            Attach(devsim::MakeKeyboardModel(keyboard_), 0x5001, false);
        }
    }
    void AddFault(const devsim::VendorFaultRule& rule) {
        model_->WithFaultPlan([&](devsim::VendorFaultPlan& plan) { plan.Add(rule); });
    }
    std::vector<devsim::VendorFrame> Sent() { return model_->Requests(); }

    SteppingClock clock_;
    // Declared before the host and the channel, so they are made and destroyed under the stepping
    // clock.
    platform::ScopedClockOverride clockOverride_{clock_};
    devsim::ScopedInProcessHost host_;
    std::shared_ptr<devsim::VendorDevice> mouse_ =
        std::make_shared<devsim::VendorDevice>(devsim::MouseSetup(0x2289, 0x209, 4, 0x3950));
    std::shared_ptr<devsim::VendorDevice> keyboard_;
    std::shared_ptr<devsim::VendorProtocolModel> model_;
    CHidCommandChannel channel_;
};
