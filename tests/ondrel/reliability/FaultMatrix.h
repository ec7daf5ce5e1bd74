#pragma once
// The fault matrix: every vendor command a device page sends, met by every fault the emulated
// devices inject. A cell runs one page operation while the device answers one of its commands
// (every exchange of that command during the operation) with one fault, and checks what a user
// would meet:
//   - the operation ends within the time-outs of the exchanges it made (virtual clock);
//   - its result is the one its command's failure gives, and never success for a failure: a
//     reported success means the data really arrived (on the device, or on the page);
//   - a write the device did not take is shown on the page's tip, where the page has one;
//   - no stored file changed, except the profile that a successful settings read saves;
//   - with the fault gone (and the device plugged in again after an unplug), the same
//     operation goes through and its data arrives: nothing stale answers it.
// Each cell also prints one line of the matrix's table (operation, command, fault: result,
// tip, files).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "devsim/models/vendor/VendorFaultPlan.h"
#include "devsim/models/vendor/VendorProtocolModel.h"
#include "ondrel/device_io/HidCommandChannel.h"
#include "ondrel/device_io/VendorCommand.h"
#include "platform/base/RecursiveLock.h"
#include "tests/ondrel/device_io/ChannelAttach.h"
#include "tests/ondrel/device_model/DevicePageFixture.h"

namespace fault_matrix {

using devsim::VendorFault;

// Longer than both reads of an exchange on either link (2 x 1000 ms wired, 2 x 500 ms through
// the receiver): the reply comes after the channel gave up.
constexpr uint32_t kLateReplyMs = 3000;
// Another command's replies before the real one: both reads of the exchange meet a stranger.
constexpr int kForeignReplies = 2;

inline const std::vector<VendorFault>& AllFaults() {
    static const std::vector<VendorFault> faults = {
        VendorFault::NoReply,  VendorFault::LateReply,  VendorFault::ForeignReply,
        VendorFault::BadIntegrity, VendorFault::StatusFF, VendorFault::StatusFE,
        VendorFault::ShortReply, VendorFault::UnplugBeforeReply};
    return faults;
}

inline std::string FaultName(VendorFault fault) {
    switch (fault) {
        case VendorFault::NoReply: return "NoReply";
        case VendorFault::LateReply: return "LateReply";
        case VendorFault::ForeignReply: return "ForeignReply";
        case VendorFault::BadIntegrity: return "BadChecksum";
        case VendorFault::StatusFF: return "StatusFF";
        case VendorFault::StatusFE: return "StatusFE";
        case VendorFault::ShortReply: return "ShortReport";
        case VendorFault::UnplugBeforeReply: return "UnplugBeforeReply";
    }
    return "?";
}

// Every exchange of `command` meets the fault, until the plan is cleared.
inline devsim::VendorFaultRule RuleFor(VendorFault fault, uint8_t command) {
    devsim::VendorFaultRule rule;
    rule.fault = fault;
    rule.command = command;
    rule.count = fault == VendorFault::UnplugBeforeReply ? 1 : -1;
    rule.delayMs = kLateReplyMs;
    rule.foreignReplies = kForeignReplies;
    rule.shortBytes = 8;  // up to the status byte: the payload is cut away
    return rule;
}

// Commands whose reply carries data the page takes.
inline bool IsRead(uint8_t command) {
    switch (command) {
        case CMD_READ_DEVICE_INFO:
        case CMD_READ_PROFILE:
        case CMD_READ_DEFAULT_KEYS:
        case CMD_READ_KEYS:
        case CMD_READ_KEY_COLORS:
        case CMD_READ_POWER:
        case CMD_READ_KEY_CODES:
        case CMD_READ_ACTIVE_STAGE:
        case CMD_RECEIVER_STATUS:
            return true;
        default:
            return false;
    }
}

enum class Expect { Success, Failure, Either };

inline const char* ExpectName(Expect e) {
    return e == Expect::Success ? "success" : e == Expect::Failure ? "failure" : "either";
}

// One thing a page does with its device, as the main window or a timer makes it do it.
struct Operation {
    Operation(std::string name, std::set<uint8_t> essential, bool hasResult, bool showsTip, bool savesOnSuccess,
              std::function<void(int)> prepare, std::function<bool()> run, std::function<bool(int)> landed,
              std::function<bool()> told = nullptr)
        : name(std::move(name)),
          essential(std::move(essential)),
          hasResult(hasResult),
          showsTip(showsTip),
          savesOnSuccess(savesOnSuccess),
          prepare(std::move(prepare)),
          run(std::move(run)),
          landed(std::move(landed)),
          told(std::move(told)) {}

    std::string name;
    // A failed reply to one of these fails the operation; the others' results are not looked
    // at (session brackets, reads whose result the page does not test).
    std::set<uint8_t> essential;
    // False: the operation gives no result and shows nothing; the cell checks the rest.
    bool hasResult;
    // A failed write is told: the page's tip ("device_tishi_info"), or `told` where set.
    bool showsTip;
    // A successful read saves the profile it read.
    bool savesOnSuccess;
    // Before each run, with a number new for every run: the change to send (the user's, saved
    // as the main window saves it) or to read (made on the device).
    std::function<void(int round)> prepare;
    // Runs the operation; true when it reported success.
    std::function<bool()> run;
    // The data of the round arrived where the operation puts it.
    std::function<bool(int round)> landed;
    // The user was told of the failure in a way of the operation's own (the main window's
    // notice for a result it reports); null: the page's tip.
    std::function<bool()> told;
};

// What the operation reports when every exchange of `command` meets `fault`. `order` is the
// commands a clean run sends, in order.
inline Expect Expected(const Operation& op, uint8_t command, VendorFault fault,
                       const std::vector<uint8_t>& order) {
    const bool essential = op.essential.count(command) != 0;
    if (fault == VendorFault::UnplugBeforeReply) {
        // Whatever still has to be sent after the unplug fails.
        const auto first = std::find(order.begin(), order.end(), command);
        const bool essentialFollows = std::any_of(first, order.end(), [&](uint8_t c) { return op.essential.count(c) != 0; });
        return essentialFollows ? Expect::Failure : Expect::Success;
    }
    if (!essential) {
        return Expect::Success;
    }
    switch (fault) {
        case VendorFault::NoReply:
        case VendorFault::LateReply:
        case VendorFault::BadIntegrity:
            return Expect::Failure;
        case VendorFault::StatusFF:
        case VendorFault::StatusFE:
            // The power record counts whatever its status says.
            return command == CMD_READ_POWER ? Expect::Success : Expect::Failure;
        case VendorFault::ForeignReply:
            // A write goes by the status of the reply it met; a read takes only its own reply.
            return IsRead(command) ? Expect::Failure : Expect::Success;
        case VendorFault::ShortReply:
            // A cut write reply still carries its status. A cut read is wrong unless what was cut
            // away was zeros, which padding gives back: then it is right and may succeed.
            return IsRead(command) ? Expect::Either : Expect::Success;
        case VendorFault::UnplugBeforeReply:
            break;
    }
    return Expect::Either;
}

using FileSnapshot = std::map<std::string, std::string>;

// Every regular file below `root`, by relative path, with its bytes.
inline FileSnapshot Snapshot(const std::filesystem::path& root) {
    FileSnapshot files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file()) {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        files[std::filesystem::relative(it->path(), root).generic_string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The longest one exchange may take: the write's time-out, the pause after it and two reads.
inline uint64_t ExchangeBoundMs(bool receiver) { return receiver ? 5000 + 20 + 2 * 500 : 1000 + 20 + 2 * 1000; }
// Pauses of the operations themselves: the end of a session, a failed light write's retry pause.
constexpr uint64_t kOperationPausesMs = 250;

// A device page on an emulated device with its command channel open, and the matrix's cells,
// over a page fixture (DevicePageFixture or one made from it).
template <typename PageFixture>
class FaultMatrixOn : public PageFixture {
protected:
    // Where the channel is opened: the plugged model, its product id and vendor collection.
    void UseDevice(std::shared_ptr<devsim::VendorProtocolModel> model, uint16_t pid, uint16_t collection,
                   bool receiver) {
        matrixModel_ = std::move(model);
        pid_ = pid;
        collection_ = collection;
        receiver_ = receiver;
        if (!matrixModel_->IsPlugged()) {
            this->host_.Plug(matrixModel_);
        }
    }
    bool Attach(CHidCommandChannel& channel) {
        return AttachChannel(channel, FindCollectionPath(pid_, collection_), receiver_);
    }

    // Runs every operation clean once, then every (operation, command it sent) with `fault`.
    // `coverage`: the commands the operations must send between them on this link.
    void RunMatrix(const std::string& pageName, CTessaronUSBDevice& page, const std::vector<Operation>& ops,
                   VendorFault fault, const std::set<uint8_t>& coverage) {
        page_ = &page;
        std::set<uint8_t> sentByAll;
        for (const Operation& op : ops) {
            SCOPED_TRACE(op.name);
            const std::vector<uint8_t> order = CleanRun(op);
            sentByAll.insert(order.begin(), order.end());
            std::vector<uint8_t> distinct;
            for (uint8_t command : order) {
                if (std::find(distinct.begin(), distinct.end(), command) == distinct.end()) {
                    distinct.push_back(command);
                }
            }
            for (uint8_t command : distinct) {
                RunCell(pageName, op, command, fault, order);
            }
        }
        EXPECT_EQ(sentByAll, coverage) << "the operations no longer send the commands the matrix covers";
    }

    bool TipShown() {
        platform::ui::CControlUI* tip = page_->GetManager()->FindSubControlByName(page_, L"device_tishi_info");
        return tip != nullptr && tip->IsVisible();
    }
    void HideTip() {
        if (platform::ui::CControlUI* tip = page_->GetManager()->FindSubControlByName(page_, L"device_tishi_info")) {
            tip->SetVisible(false);
        }
    }

    std::shared_ptr<devsim::VendorProtocolModel> matrixModel_;

private:
    std::vector<uint8_t> Commands() {
        std::vector<uint8_t> commands;
        for (const devsim::VendorFrame& frame : matrixModel_->Requests()) {
            commands.push_back(frame[3]);
        }
        return commands;
    }

    // The operation as it runs on a device that answers well: it succeeds and its data arrives.
    std::vector<uint8_t> CleanRun(const Operation& op) {
        Clear();
        HideTip();
        const int round = ++round_;
        if (op.prepare) {
            op.prepare(round);
        }
        matrixModel_->ClearRequests();
        const bool ok = op.run();
        if (op.hasResult) {
            EXPECT_TRUE(ok) << "clean run";
        }
        if (op.landed) {
            EXPECT_TRUE(op.landed(round)) << "clean run";
        }
        if (op.showsTip) {
            EXPECT_FALSE(op.told ? op.told() : TipShown()) << "clean run";
        }
        return Commands();
    }

    void RunCell(const std::string& pageName, const Operation& op, uint8_t command, VendorFault fault,
                 const std::vector<uint8_t>& order) {
        char commandText[8];
        std::snprintf(commandText, sizeof commandText, "0x%02X", command);
        SCOPED_TRACE(std::string(commandText) + " " + FaultName(fault));
        Clear();
        HideTip();
        const int round = ++round_;
        if (op.prepare) {
            op.prepare(round);
        }
        const FileSnapshot before = Snapshot(this->folder_.Root() / "data");
        matrixModel_->ClearRequests();
        matrixModel_->WithFaultPlan([&](devsim::VendorFaultPlan& plan) { plan.Add(RuleFor(fault, command)); });
        const uint64_t startMs = this->clock_.NowMs();
        const bool ok = op.run();
        const uint64_t elapsedMs = this->clock_.NowMs() - startMs;
        const size_t exchanges = matrixModel_->Requests().size();
        const bool tip = op.told ? op.told() : TipShown();
        const bool filesKept = Snapshot(this->folder_.Root() / "data") == before;

        const Expect expected = op.hasResult ? Expected(op, command, fault, order) : Expect::Either;
        if (expected != Expect::Either) {
            EXPECT_EQ(ok, expected == Expect::Success) << "expected " << ExpectName(expected);
        }
        if (op.hasResult && ok && op.landed) {
            EXPECT_TRUE(op.landed(round)) << "a success whose data did not arrive";
        }
        if (op.showsTip) {
            EXPECT_EQ(tip, !ok) << "the user is told of a failed write, and only of one";
        }
        if (!(op.savesOnSuccess && ok)) {
            EXPECT_TRUE(filesKept) << "a stored file changed";
        }
        EXPECT_LE(elapsedMs, exchanges * ExchangeBoundMs(receiver_) + kOperationPausesMs)
            << exchanges << " exchanges";

        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", pageName.c_str(), receiver_ ? "receiver" : "wired",
                    op.name.c_str(), commandText, FaultName(fault).c_str(),
                    !op.hasResult ? "(no result)" : ok ? "success" : "failure",
                    !op.showsTip ? "-" : tip ? "told" : "nothing", filesKept ? "unchanged" : "saved (read)");

        Recover(op);
    }

    // The fault gone, the device back: the operation goes through again.
    void Recover(const Operation& op) {
        Clear();
        // A late reply lands before the user's next action (the clock runs while the model's
        // delay thread waits for it).
        while (matrixModel_->NextLateReply()) {
            std::this_thread::yield();
        }
        CHidCommandChannel& channel = page_->CommandChannel();
        if (!matrixModel_->IsPlugged()) {
            channel.SetOpen(0);
            {
                platform::ScopedLock transport(channel.TransportLock());
                (receiver_ ? channel.ReceiverEndpoint() : channel.WiredEndpoint()).Close();
            }
            ASSERT_NE(this->host_.Plug(matrixModel_), 0u);
            ASSERT_TRUE(Attach(channel));
        }
        HideTip();
        const int round = ++round_;
        if (op.prepare) {
            op.prepare(round);
        }
        const bool ok = op.run();
        if (op.hasResult) {
            EXPECT_TRUE(ok) << "the next run after the fault";
        }
        if (op.landed) {
            EXPECT_TRUE(op.landed(round)) << "the next run after the fault";
        }
    }

    void Clear() {
        matrixModel_->WithFaultPlan([](devsim::VendorFaultPlan& plan) { plan.Clear(); });
    }

    CTessaronUSBDevice* page_ = nullptr;
    uint16_t pid_ = 0;
    uint16_t collection_ = 4;
    bool receiver_ = false;
    int round_ = 0;
};

using FaultMatrixFixture = FaultMatrixOn<page_test::DevicePageFixture>;

// Test names: the link and the fault.
inline std::string LinkFaultName(bool receiver, VendorFault fault) {
    return std::string(receiver ? "Receiver" : "Wired") + "_" + FaultName(fault);
}

}  // namespace fault_matrix
