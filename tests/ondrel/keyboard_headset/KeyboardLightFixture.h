/*
 * Wires an engine, the effects that draw into it and two test doubles into one gtest base class. A
 * test sets the look, lines up random values or host answers, runs frames by hand, then reads the
 * engine's entries back as plain numbers. Running frames does not move the virtual clock, so a
 * test that needs time to pass must advance it itself.
 */
#pragma once
// A keyboard's light effects over a 170-LED engine, on the virtual clock, with a random source
// that gives the values a test lines up (and a fixed value once they are used up), and a host
// that records what the custom-group operations ask of the page.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ondrel/device_model/LightEngine.h"
#include "ondrel/keyboard_headset/KeyboardLightEffects.h"
#include "platform/base/Clock.h"
#include "platform/base/Random.h"

namespace keyboard_light_test {

struct Rgbl {
    int red, green, blue, level;
    bool operator==(const Rgbl&) const = default;
};

// gtest finds this by argument-dependent lookup; without it a failed comparison would print raw
// bytes.
inline std::ostream& operator<<(std::ostream& out, const Rgbl& c) {
    return out << "(" << c.red << "," << c.green << "," << c.blue << " @" << c.level << ")";
}

class ScriptedRandom final : public platform::IRandom {
public:
    // Values are reduced to the bound, so a queued 200 with bound 170 comes back as 30. A bound of
    // 0 gives 0 instead of dividing by zero, but still uses up a queued value.
    uint32_t Next(uint32_t upperBound) override {
        ++calls;
        bounds.push_back(upperBound);
        uint32_t value = fallback;
        if (!queue.empty()) {
            value = queue.front();
            queue.pop_front();
        }
        return upperBound ? value % upperBound : 0;
    }
    std::deque<uint32_t> queue;
    uint32_t fallback = 0;
    int calls = 0;
    std::vector<uint32_t> bounds;
};

class RecordingHost final : public IKeyboardLightHost {
public:
    int WriteCustomKeyColours() override {
        calls.push_back("write");
        return 0;
    }
    std::vector<CustomLightColor> GetCustomLightColors(int group, int count) override {
        calls.push_back("get " + std::to_string(group));
        // Works on a copy, so the padding to `count` never reaches the store; a group not stored
        // before starts empty. A negative count would turn into a huge size in the cast below.
        std::vector<CustomLightColor> colours = stored[group];
        colours.resize(static_cast<size_t>(count), CustomLightColor{});
        return colours;
    }
    void SetCustomLightColors(std::vector<CustomLightColor> colours, int group) override {
        calls.push_back("set " + std::to_string(group));
        stored[group] = std::move(colours);
    }
    // The two plain getters leave no entry in `calls`, so expected call lists don't depend on how
    // often they are asked.
    int GetCustomLightGroup() override { return profileGroup; }
    void StoreCustomLightGroup(int group) override {
        calls.push_back("store " + std::to_string(group));
        profileGroup = group;
    }
    void SaveProfile() override { calls.push_back("save"); }
    // Only logged: `selectedRow` stays what the test set, whereas storing a group does change
    // `profileGroup`.
    void SetCustomModeSel(int group) override {
        calls.push_back("select " + std::to_string(group));
    }
    int GetCustomModeSel() override { return selectedRow; }
    bool ReadKeyColors(int group,
                       std::array<uint8_t, IKeyboardLightHost::kColourBlockBytes>& block) override {
        calls.push_back("read " + std::to_string(group));
        if (!readSucceeds) {
            block.fill(0xEE);  // what a failed read leaves must not be used
            return false;
        }
        block = keyboardBlock;
        return true;
    }

    std::vector<std::string> calls;
    std::map<int, std::vector<CustomLightColor>> stored;
    int profileGroup = 0;
    int selectedRow = -1;
    bool readSucceeds = true;
    std::array<uint8_t, IKeyboardLightHost::kColourBlockBytes> keyboardBlock{};
};

class KeyboardLightTest : public ::testing::Test {
protected:
    static constexpr int kLeds = KeyboardLightEffects::kLedCount;

    KeyboardLightTest() : clockOverride_(clock_), randomOverride_(random_) {
        engine_.SetLedCount(kLeds);
    }

    struct Look {
        uint8_t mode = 1;
        uint8_t brightness = 4;
        uint8_t speed = 2;
        uint8_t direction = 1;
        uint8_t multiColor = 0;
        uint8_t red = 200;
        uint8_t green = 100;
        uint8_t blue = 50;
        uint8_t zzcc = 0;
        uint8_t customGroup = 0;
    };
    // Replaces the settings whole: a field left out of the look returns to its default there, not
    // to its previous value.
    void Settings(const Look& look) {
        LightInfo info{};
        info.mode = look.mode;
        info.brightness = look.brightness;
        info.speed = look.speed;
        info.direction = look.direction;
        info.multiColor = look.multiColor;
        info.red = look.red;
        info.green = look.green;
        info.blue = look.blue;
        info.zzccMode = look.zzcc;
        info.customGroup = look.customGroup;
        engine_.SetSettings(info);
    }
    // Red is the lowest byte and the level the highest: 0xFE3264C8 reads as (200,100,50 @254).
    Rgbl Led(int i) const {
        const uint32_t e = engine_.GetLedColor(i);
        return {int(e & 0xFF), int((e >> 8) & 0xFF), int((e >> 16) & 0xFF), int(e >> 24)};
    }
    int Level(int i) const { return engine_.LevelEntry(i); }
    // Every entry set to one colour no frame writes, to see which entries a frame leaves.
    void FillFrame(const Rgbl& c) {
        for (int i = 0; i < kLeds; ++i) {
            engine_.SetLedColor(i, LightEngine::PackEntry(uint8_t(c.red), uint8_t(c.green),
                                                          uint8_t(c.blue), uint8_t(c.level)));
        }
    }
    void Frames(int mode, int count) {
        // A failed assertion leaves only this helper; the calling test carries on unless it checks
        // for fatal failures.
        for (int n = 0; n < count; ++n) {
            ASSERT_TRUE(effects_.RunFrame(mode)) << "mode " << mode;
        }
    }

    // Declaration order matters: each double is built before the override that refers to it and
    // destroyed after it, and the engine and host must exist before the effects that take them.
    platform::VirtualClock clock_{100000};
    platform::ScopedClockOverride clockOverride_;
    ScriptedRandom random_;
    platform::ScopedRandomOverride randomOverride_;
    LightEngine engine_;
    RecordingHost host_;
    KeyboardLightEffects effects_{engine_, host_};
};

}  // namespace keyboard_light_test
