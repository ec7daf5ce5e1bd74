/*
 * Keeps a registry of plugged models by connection serial and routes traffic both ways between
 * each model and the connections opened on its interfaces. Transfers from a connection go through
 * WithModel, which looks the device up by serial and runs the model's callback under that device's
 * own lock; input reports go the other way through DeliverInput to the connections' sinks. An
 * unplug first removes the registry entry, then cuts the model's link, stops its callbacks and
 * notifies the connections. The registry lock is released before callbacks, sinks and listeners
 * run, so a lookup made inside them does not block on it.
 */
#include "devsim/DeviceHost.h"

#include <algorithm>
#include <cstdio>

namespace devsim {

using platform::hid::HidInterfaceRecord;
using platform::hid::HidTransferStatus;

// Shared ownership lets a transfer or delivery that has already found this record go on using it
// after the registry has dropped it. The records and interface numbers do not change after Plug,
// so they are read without a lock once the record is found.
struct DeviceHost::Plugged {
    std::shared_ptr<DeviceModel> model;
    uint32_t serial = 0;
    std::vector<HidInterfaceRecord> records;  // one per interface, in the model's order
    std::vector<int> interfaceNumbers;        // parallel to records
    std::mutex callbackLock;                  // one callback of this model at a time
    bool unplugged = false;                   // guarded by callbackLock
    bool unplugPending = false;               // guarded by callbackLock
    std::mutex connectionsLock;
    std::vector<std::weak_ptr<HostConnection>> connections;  // guarded by connectionsLock
};

namespace {
// The device whose callback runs on this thread, so an unplug it asks for waits for its end.
thread_local const void* tlCallbackDevice = nullptr;
}  // namespace

DeviceHost::DeviceHost() = default;

DeviceHost::~DeviceHost() {
    UnplugAll();
}

// Serial 1 and interface 2 give "devsim&00000001&02". The mask keeps the index at two digits; Plug
// refuses more than 255 interfaces, so no hosted index is cut.
std::string DeviceHost::InstanceId(uint32_t serial, size_t interfaceIndex) {
    char text[32];
    std::snprintf(text, sizeof text, "devsim&%08x&%02zx", serial, interfaceIndex & 0xFF);
    return text;
}

bool DeviceHost::ParseInstanceId(std::string_view instanceId, uint32_t& serial,
                                 size_t& interfaceIndex) {
    // Exactly the form InstanceId writes: "devsim&" + 8 + "&" + 2 hexadecimal digits.
    constexpr std::string_view kPrefix = "devsim&";
    if (instanceId.size() != kPrefix.size() + 11 ||
        instanceId.substr(0, kPrefix.size()) != kPrefix || instanceId[kPrefix.size() + 8] != '&') {
        return false;
    }
    // Only lowercase digits pass, as InstanceId writes them. Each digit shifts the value by four
    // bits: "1a" gives 1 * 16 + 10 = 26. Eight digits just fill the 32-bit value, so it cannot
    // overflow.
    auto hex = [](std::string_view digits, uint32_t& value) {
        value = 0;
        for (char c : digits) {
            int nibble = (c >= '0' && c <= '9')   ? c - '0'
                         : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                  : -1;
            if (nibble < 0) {
                return false;
            }
            value = value * 16 + static_cast<uint32_t>(nibble);
        }
        return true;
    };
    uint32_t index = 0;
    if (!hex(instanceId.substr(kPrefix.size(), 8), serial) ||
        !hex(instanceId.substr(kPrefix.size() + 9, 2), index)) {
        return false;
    }
    interfaceIndex = index;
    return true;
}

uint32_t DeviceHost::Plug(std::shared_ptr<DeviceModel> model) {
    if (!model) {
        return 0;
    }
    const std::vector<ModelInterface> interfaces = model->Interfaces();
    if (interfaces.empty() || interfaces.size() > 0xFF) {
        return 0;
    }
    const ModelIdentity identity = model->Identity();
    auto plugged = std::make_shared<Plugged>();
    plugged->model = model;
    {
        // The link lock is held from the check of host_ until it is set, so two threads plugging
        // the same model cannot both succeed. It is taken before lock_, the same order as when a
        // model sends an input report; reversing it here could deadlock.
        std::lock_guard<std::mutex> link(model->linkLock_);
        if (model->host_) {
            return 0;
        }
        std::lock_guard<std::mutex> guard(lock_);
        plugged->serial = nextSerial_++;
        for (size_t i = 0; i < interfaces.size(); ++i) {
            HidInterfaceRecord record;
            record.instanceId = InstanceId(plugged->serial, i);
            record.vendorId = identity.vendorId;
            record.productId = identity.productId;
            record.versionNumber = identity.versionNumber;
            // A lone interface is listed with -1 instead of its number. The real number stays in
            // interfaceNumbers, which is what the model's callbacks receive.
            record.interfaceNumber = interfaces.size() > 1 ? interfaces[i].interfaceNumber : -1;
            // Orders interfaces by plug-in and then by position: serial 3, interface 1 gives 3 *
            // 256 + 1 = 769. The index is at most 254, so it never reaches the serial's bits.
            record.sortKey = (static_cast<uint64_t>(plugged->serial) << 8) | i;
            record.reportDescriptor = interfaces[i].reportDescriptor;
            plugged->records.push_back(std::move(record));
            plugged->interfaceNumbers.push_back(interfaces[i].interfaceNumber);
        }
        plugged_[plugged->serial] = plugged;
        ++changes_;
        model->host_ = this;
        model->serial_ = plugged->serial;
    }
    // Runs with no lock held and the link already set, so the model can send input or ask for an
    // unplug from here. The device is already visible to listings by then.
    model->OnPlugged();
    NotifyChange();
    return plugged->serial;
}

int DeviceHost::AddChangeListener(ChangeListener listener) {
    std::lock_guard<std::mutex> guard(listenersLock_);
    const int id = nextListenerId_++;
    listeners_[id] = std::move(listener);
    return id;
}

void DeviceHost::RemoveChangeListener(int id) {
    std::lock_guard<std::mutex> guard(listenersLock_);
    listeners_.erase(id);
}

// The count is read under the listeners' lock, so successive calls never report a smaller one,
// though two quick changes may both report the later count. As the lock stays held during the
// calls, a listener must not add or remove listeners, nor plug or unplug a device.
void DeviceHost::NotifyChange() {
    std::lock_guard<std::mutex> guard(listenersLock_);
    const uint64_t count = changes_.load();
    for (auto& [id, listener] : listeners_) {
        if (listener) {
            listener(count);
        }
    }
}

std::shared_ptr<DeviceHost::Plugged> DeviceHost::FindPlugged(uint32_t serial) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = plugged_.find(serial);
    return found == plugged_.end() ? nullptr : found->second;
}

bool DeviceHost::Unplug(uint32_t serial) {
    std::shared_ptr<Plugged> plugged;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = plugged_.find(serial);
        if (found == plugged_.end()) {
            return false;
        }
        plugged = found->second;
        // Erasing under the lock decides which caller finishes the unplug: a second one with the
        // same serial finds nothing and returns false. From here on new lookups fail too.
        plugged_.erase(found);
        ++changes_;
    }
    FinishUnplug(plugged);
    NotifyChange();
    return true;
}

bool DeviceHost::Unplug(const DeviceModel& model) {
    uint32_t serial = 0;
    {
        std::lock_guard<std::mutex> link(model.linkLock_);
        if (model.host_ != this) {
            return false;
        }
        // The serial is copied and the link lock released first, because FinishUnplug takes that
        // same lock.
        serial = model.serial_;
    }
    return Unplug(serial);
}

void DeviceHost::UnplugAll() {
    std::map<uint32_t, std::shared_ptr<Plugged>> all;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Taking the whole map at once lets the devices be torn down without the registry lock.
        // The batch counts as one change with one notice, even when nothing was plugged.
        all.swap(plugged_);
        ++changes_;
    }
    for (auto& [serial, plugged] : all) {
        FinishUnplug(plugged);
    }
    NotifyChange();
}

void DeviceHost::RequestUnplug(uint32_t serial) {
    const std::shared_ptr<Plugged> plugged = FindPlugged(serial);
    if (!plugged) {
        return;
    }
    // Unplugging here would wait for a callback lock this thread already holds. The flag defers it
    // to WithModel, which unplugs once the callback has returned and the lock is free. A request
    // from another device's callback does not match and goes ahead at once.
    if (tlCallbackDevice == plugged.get()) {
        plugged->unplugPending = true;  // the callback lock is held by this very thread
        return;
    }
    Unplug(serial);
}

// The steps take their locks one after another, not nested: a running callback holds the callback
// lock and may need the link lock to send input, so holding the link while waiting for the
// callback would deadlock.
void DeviceHost::FinishUnplug(const std::shared_ptr<Plugged>& plugged) {
    {
        std::lock_guard<std::mutex> link(plugged->model->linkLock_);
        plugged->model->host_ = nullptr;
        plugged->model->serial_ = 0;
    }
    {
        // Waits for a running callback to end. Transfers that found the device earlier but get the
        // lock later see the flag and answer Disconnected, so OnUnplugged comes after the last
        // transfer callback.
        std::lock_guard<std::mutex> guard(plugged->callbackLock);
        plugged->unplugged = true;
    }
    plugged->model->OnUnplugged();
    std::vector<std::shared_ptr<HostConnection>> connections;
    {
        std::lock_guard<std::mutex> guard(plugged->connectionsLock);
        for (auto& weak : plugged->connections) {
            if (auto connection = weak.lock()) {
                connections.push_back(std::move(connection));
            }
        }
        plugged->connections.clear();
    }
    for (auto& connection : connections) {
        // The delivery lock makes the notice wait for an input report being delivered, and gone_
        // blocks later ones. A closed connection gets no notice.
        std::lock_guard<std::mutex> guard(connection->deliveryLock_);
        connection->gone_ = true;
        if (!connection->closed_ && connection->goneSink_) {
            connection->goneSink_();
        }
    }
}

std::vector<HostedInterface> DeviceHost::Interfaces() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<HostedInterface> out;
    for (const auto& [serial, plugged] : plugged_) {
        for (size_t i = 0; i < plugged->records.size(); ++i) {
            out.push_back({serial, i, plugged->records[i]});
        }
    }
    return out;
}

bool DeviceHost::Describe(std::string_view instanceId, HidInterfaceRecord& out) const {
    uint32_t serial = 0;
    size_t index = 0;
    if (!ParseInstanceId(instanceId, serial, index)) {
        return false;
    }
    std::lock_guard<std::mutex> guard(lock_);
    auto found = plugged_.find(serial);
    if (found == plugged_.end() || index >= found->second->records.size()) {
        return false;
    }
    out = found->second->records[index];
    return true;
}

std::shared_ptr<HostConnection> DeviceHost::Open(std::string_view instanceId,
                                                 platform::hid::IHidTransport::InputSink input,
                                                 platform::hid::IHidTransport::GoneSink gone) {
    uint32_t serial = 0;
    size_t index = 0;
    if (!ParseInstanceId(instanceId, serial, index)) {
        return nullptr;
    }
    const std::shared_ptr<Plugged> plugged = FindPlugged(serial);
    if (!plugged || index >= plugged->records.size()) {
        return nullptr;
    }
    auto connection = std::make_shared<HostConnection>();
    connection->serial_ = serial;
    connection->interfaceNumber_ = plugged->interfaceNumbers[index];
    connection->input_ = std::move(input);
    connection->goneSink_ = std::move(gone);
    std::lock_guard<std::mutex> guard(plugged->connectionsLock);
    auto& list = plugged->connections;
    // The host holds connections only weakly, so the caller's pointer keeps one alive. Expired
    // entries are swept on each open, which keeps the list from growing with every handle once
    // used.
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& weak) { return weak.expired(); }),
               list.end());
    list.push_back(connection);
    return connection;
}

template <typename Call>
HidTransferStatus DeviceHost::WithModel(HostConnection& connection, Call call) {
    const std::shared_ptr<Plugged> plugged = FindPlugged(connection.serial_);
    if (!plugged) {
        return HidTransferStatus::Disconnected;
    }
    HidTransferStatus status = HidTransferStatus::Disconnected;
    bool unplug = false;
    {
        std::lock_guard<std::mutex> guard(plugged->callbackLock);
        if (!plugged->unplugged) {
            // The previous marker is restored afterwards, because a callback may itself start a
            // transfer to another device on this thread. A nested transfer to the same device is
            // not possible: its callback lock is already held.
            const void* outer = tlCallbackDevice;
            tlCallbackDevice = plugged.get();
            status = call(*plugged->model, connection.interfaceNumber_);
            tlCallbackDevice = outer;
            unplug = plugged->unplugPending;
        }
    }
    // Done only after the callback lock is released, since FinishUnplug takes it again.
    if (unplug) {
        Unplug(connection.serial_);
    }
    return status;
}

HidTransferStatus DeviceHost::Output(HostConnection& connection, std::span<const uint8_t> report) {
    return WithModel(connection, [&](DeviceModel& model, int interfaceNumber) {
        // The callback returns nothing, so reaching the model counts as success.
        model.OnOutputReport(interfaceNumber, report);
        return HidTransferStatus::Success;
    });
}

HidTransferStatus DeviceHost::SetFeature(HostConnection& connection,
                                         std::span<const uint8_t> report) {
    return WithModel(connection, [&](DeviceModel& model, int interfaceNumber) {
        return model.OnSetFeature(interfaceNumber, report) ? HidTransferStatus::Success
                                                           : HidTransferStatus::Failed;
    });
}

HidTransferStatus DeviceHost::GetFeature(HostConnection& connection, uint8_t reportId,
                                         size_t length, std::vector<uint8_t>& report) {
    return WithModel(connection, [&](DeviceModel& model, int interfaceNumber) {
        report.clear();
        if (!model.OnGetFeature(interfaceNumber, reportId, report)) {
            return HidTransferStatus::Failed;
        }
        // The answer is fitted to the requested length: three bytes for a length of 5 gain two
        // zeros, and a longer one is cut. Byte 0 is then set to the requested id, whatever the
        // model wrote there.
        report.resize(length, 0);
        if (!report.empty()) {
            report[0] = reportId;
        }
        return HidTransferStatus::Success;
    });
}

void DeviceHost::Close(HostConnection& connection) {
    // Waiting for this lock is what lets a delivery in progress finish first, so a sink must not
    // close its own connection.
    std::lock_guard<std::mutex> guard(connection.deliveryLock_);
    connection.closed_ = true;
}

void DeviceHost::DeliverInput(uint32_t serial, int interfaceNumber,
                              std::span<const uint8_t> report) {
    const std::shared_ptr<Plugged> plugged = FindPlugged(serial);
    if (!plugged) {
        return;
    }
    // Strong references are collected first so that the sinks run without the connections lock and
    // no target is destroyed midway. A model sending input still holds its link lock here, so a
    // sink must not unplug that model.
    std::vector<std::shared_ptr<HostConnection>> targets;
    {
        std::lock_guard<std::mutex> guard(plugged->connectionsLock);
        for (auto& weak : plugged->connections) {
            auto connection = weak.lock();
            if (connection && connection->interfaceNumber_ == interfaceNumber) {
                targets.push_back(std::move(connection));
            }
        }
    }
    for (auto& connection : targets) {
        std::lock_guard<std::mutex> guard(connection->deliveryLock_);
        if (!connection->closed_ && !connection->gone_ && connection->input_) {
            connection->input_(report);
        }
    }
}

}  // namespace devsim
