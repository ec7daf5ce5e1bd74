#pragma once
// The state behind the library's entry points: its endpoints, the properties it keeps (see
// PropertyStore), the headset card's mixer where there is one, and the record of every call.
//
// Endpoints come from the machine (the headset's USB audio card gives one render and one
// capture endpoint; no card, none) unless a scenario names them. A scenario is JSON text:
//   {"initResult": 0,
//    "render":  [{"name": "render", "kind": 1, "flag": 1, "features": "0,0,0,0,0,0,0"}],
//    "capture": [{"name": "capture", "kind": 2, "features": "131072,0,0,0,0,0,0"}],
//    "failReads": ["MuteControl"], "failWrites": ["VolumeScalarControl"],
//    "values": {"capture": {"VolumeScalarControl": "0.75"}}}
// Every member may be left out. The library is used from one thread at a time; the lock only
// keeps a test's look at the record safe.
//
// The equaliser, surround and voice-changer properties are kept and read back; nothing here
// processes sound, so they do not change what the headset plays. The microphone and monitoring
// levels and switches also drive the headset card's mixer.

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "stand_ins/osconflib/HeadsetMixer.h"
#include "stand_ins/osconflib/OsConfLib.h"
#include "stand_ins/osconflib/PropertyStore.h"

namespace osconflib {

class ConfLibStandIn {
public:
    // The process's library state (the entry points use it). OSCONFLIB_SCENARIO may name a
    // file with a scenario, taken at the first use.
    static ConfLibStandIn& Instance();

    // store: where properties are kept; mixer: the card's mixer (null: none).
    ConfLibStandIn(PropertyStore store, std::unique_ptr<IHeadsetMixer> mixer);

    int Init();
    int CreateDeviceList();
    int GetDeviceCount(int flow, int32_t* count);
    int GetDeviceById(int flow, int index, ConfLibDeviceId* id);
    int PropertyControl(const ConfLibDeviceId& id, const char16_t* name, void** value, void** param,
                        int set);
    // An entry point the configurator binds but never needs; recorded, nothing else.
    int Unused(const char* name);

    std::string CallRecord();
    // Takes the scenario (null or empty: the machine's endpoints); false for text that is not
    // a JSON object (the machine's endpoints are then used). Forgets the record.
    bool Reset(const char* scenarioJson);
    // Replaces the mixer (tests inject their own).
    void SetMixer(std::unique_ptr<IHeadsetMixer> mixer);

private:
    struct Endpoint {
        std::string name;
        uint32_t kind = 0;
        uint32_t flag = 0;
        std::string features;
    };
    const Endpoint* Find(const ConfLibDeviceId& id) const;
    int Read(const Endpoint& endpoint, const std::string& name, char16_t* out);
    int Write(const Endpoint& endpoint, const std::string& name, const void* value);
    void Record(std::string line);
    void DiscoverEndpoints();

    std::mutex lock_;
    PropertyStore store_;
    std::unique_ptr<IHeadsetMixer> mixer_;
    std::vector<Endpoint> flows_[2];
    std::set<std::string> failReads_;
    std::set<std::string> failWrites_;
    int initResult_ = 0;
    bool scenario_ = false;
    std::vector<std::string> record_;
    std::string recordText_;
};

}  // namespace osconflib
