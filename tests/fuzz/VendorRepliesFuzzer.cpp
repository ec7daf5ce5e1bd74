// Vendor replies through every command builder, on the cable and through the receiver. The
// device answers each request from the input: per request one count byte (0: no answer, 1 or
// 2 replies) and 63 bytes per reply (the report id is always the vendor one). When the input
// runs out, the device answers every request properly. Time runs on a stepping clock, so the
// channel's pauses and time-outs cost nothing. The seeds are the answers of the emulated
// products (VendorReplySeeds.cpp writes them).
#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

#include "FuzzSupport.h"
#include "VendorRepliesBuilders.h"
#include "devsim/ReportDescriptors.h"
#include "devsim/ScopedInProcessHost.h"
#include "tests/ondrel/device_io/ChannelAttach.h"
#include "tests/ondrel/device_io/SteppingClock.h"

namespace {

class ScriptedDevice final : public devsim::DeviceModel {
public:
    devsim::ModelIdentity Identity() const override { return {0x320F, 0x2289, 0x0100}; }
    std::vector<devsim::ModelInterface> Interfaces() const override {
        return {{1, devsim::VendorCollectionDescriptor(4)}};
    }
    void Load(const uint8_t* data, size_t size) {
        std::lock_guard<std::mutex> guard(lock_);
        script_.assign(data, data + size);
        used_ = 0;
    }
    void OnOutputReport(int interfaceNumber, std::span<const uint8_t> request) override {
        std::vector<std::array<uint8_t, 64>> replies;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (used_ < script_.size()) {
                const int count = script_[used_++] % 3;
                for (int i = 0; i < count; ++i) {
                    std::array<uint8_t, 64> reply{};
                    const size_t take = std::min<size_t>(63, script_.size() - used_);
                    std::copy_n(script_.begin() + static_cast<ptrdiff_t>(used_), take,
                                reply.begin() + 1);
                    used_ += take;
                    replies.push_back(reply);
                }
            } else {
                std::array<uint8_t, 64> reply{};
                std::copy_n(request.begin(), std::min<size_t>(64, request.size()), reply.begin());
                reply[7] = 0;
                replies.push_back(reply);
            }
        }
        for (std::array<uint8_t, 64>& reply : replies) {
            reply[0] = 4;
            SendInputReport(interfaceNumber, reply);
        }
    }

private:
    std::mutex lock_;
    std::vector<uint8_t> script_;
    size_t used_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SteppingClock clock;
    static platform::ScopedClockOverride installed(clock);
    static devsim::ScopedInProcessHost host;
    static const auto device = [] {
        auto made = std::make_shared<ScriptedDevice>();
        host.Plug(made);
        return made;
    }();
    static const std::wstring path = FindCollectionPath(0x2289, 0);
    if (path.empty()) {
        fuzz::Fail("the scripted device is not listed");
    }
    for (const bool receiver : {false, true}) {
        device->Load(data, size);
        CHidCommandChannel channel;
        if (!AttachChannel(channel, path, receiver)) {
            fuzz::Fail("the scripted device does not open");
        }
        RunEveryBuilder(channel);
    }
    return 0;
}
