// Writes the seed corpus of fuzz_vendor_replies: the fuzz target's builders run against the
// emulated products (mouse, keyboard, mouse pad on their cables, the mouse behind its
// receiver), and each product's answers are written in the target's script format (per
// request a count byte, then bytes 1-63 of each reply). Run by hand when the builders or the
// products change:
//   cmake --build build/fuzz --target fuzz_vendor_reply_seeds
//   build/fuzz/tests/fuzz/fuzz_vendor_reply_seeds tests/fuzz/corpus/fuzz_vendor_replies
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "VendorRepliesBuilders.h"
#include "devsim/ReportDescriptors.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorReceiver.h"
#include "tests/ondrel/device_io/ChannelAttach.h"
#include "tests/ondrel/device_io/SteppingClock.h"

namespace {

// Lists as the fuzz target's scripted device does; answers through a product's responder and
// keeps its answers as a script.
class RecordingDevice final : public devsim::DeviceModel {
public:
    devsim::ModelIdentity Identity() const override { return {0x320F, 0x2289, 0x0100}; }
    std::vector<devsim::ModelInterface> Interfaces() const override {
        return {{1, devsim::VendorCollectionDescriptor(4)}};
    }
    void Record(devsim::IVendorResponder* responder) {
        std::lock_guard<std::mutex> guard(lock_);
        responder_ = responder;
        script_.clear();
    }
    std::vector<uint8_t> Script() {
        std::lock_guard<std::mutex> guard(lock_);
        return script_;
    }
    void OnOutputReport(int interfaceNumber, std::span<const uint8_t> request) override {
        std::optional<devsim::VendorFrame> reply;
        {
            std::lock_guard<std::mutex> guard(lock_);
            reply = responder_ ? responder_->Answer(request) : std::nullopt;
            script_.push_back(reply ? 1 : 0);
            if (reply) {
                script_.insert(script_.end(), reply->begin() + 1, reply->end());
            }
        }
        if (reply) {
            SendInputReport(interfaceNumber, *reply);
        }
    }

private:
    std::mutex lock_;
    devsim::IVendorResponder* responder_ = nullptr;
    std::vector<uint8_t> script_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_vendor_reply_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    SteppingClock clock;
    platform::ScopedClockOverride installed(clock);
    devsim::ScopedInProcessHost host;
    auto device = std::make_shared<RecordingDevice>();
    host.Plug(device);
    const std::wstring path = FindCollectionPath(0x2289, 0);
    if (path.empty()) {
        std::fprintf(stderr, "the recording device is not listed\n");
        return 1;
    }

    devsim::VendorDevice mouse(devsim::MouseSetup(0x2289, 0x209, 4, 0x3950));
    devsim::VendorDevice keyboard(devsim::KeyboardSetup(0x320F, 0x5001));
    devsim::VendorDevice pad(devsim::MousePadSetup());
    devsim::VendorReceiver receiver(0x320F, 0x228A);
    receiver.Pair(&mouse);
    struct Product {
        const char* name;
        devsim::IVendorResponder* responder;
        bool throughReceiver;
    };
    const Product products[] = {{"mouse-cable", &mouse, false},
                                {"keyboard-cable", &keyboard, false},
                                {"mousepad-cable", &pad, false},
                                {"mouse-receiver", &receiver, true}};
    for (const Product& product : products) {
        device->Record(product.responder);
        CHidCommandChannel channel;
        if (!AttachChannel(channel, path, product.throughReceiver)) {
            std::fprintf(stderr, "the recording device does not open\n");
            return 1;
        }
        RunEveryBuilder(channel);
        const std::vector<uint8_t> script = device->Script();
        std::ofstream out(folder / product.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(script.data()),
                  static_cast<std::streamsize>(script.size()));
        std::printf("%s: %zu bytes\n", product.name, script.size());
    }
    device->Record(nullptr);
    return 0;
}
