#pragma once
// KeyboardLightEffects: the keyboard's light effects, computed on the PC frame by frame into the
// LED frame of the page's LightEngine. The keyboard runs its effects itself; the page shows these
// frames on its LED buttons as a preview and, in light modes 29 and 30, streams them to the
// keyboard. The object holds the keyboard-only effect state (per-LED counters, key states, held
// keys, the four ripple masks, the effect phase, the music bands, drop flags and audio levels)
// and works on the engine's shared state: the frame, the light settings (LightInfo), the step
// counters (Position = first, ColourIndex = second, Step3 = third), the level table and the
// per-LED colour indexes.
//
// Threads. The page's light thread calls RunFrame; the keyboard's input thread calls OnKeyEvent;
// the UI thread runs the mode start steps, the music stores, the beat's OnKeyEventRipple and the
// custom-group operations. Every public operation takes the effect lock (recursive, so the
// operations may call each other), and the effect state is changed only under it. The custom-
// group operations hold it only while they touch the frame, never across a call of the host
// (which may talk to the keyboard and wait). Lock order: the effect lock, then the engine's own
// locks; the engine's lock A or B is never held when an operation here is called. The engine
// state named above is this object's while the page lives: the page changes it only through
// the operations here (RunFrame also runs the engine's own frames of modes 4, 23, 26, 27 and 28,
// under the lock); the light sequence and the per-LED effects do not touch it.
//
// Bad input is ignored: LED numbers of 170 and above, key positions without an LED, key event
// kinds other than 1 (press) and 2 (release), column and row indexes outside the grid and short
// band or level arrays change nothing outside their bounds. No operation allocates except the
// custom-group operations, which build colour lists for the profile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ondrel/device_model/DeviceRecords.h"
#include "ondrel/device_model/LightEngine.h"
#include "ondrel/device_model/ProfileRecords.h"
#include "platform/base/RecursiveLock.h"

// What the custom-group operations of light mode 20 need from the keyboard page. Every call comes
// on the UI thread, from SetCustomGroup, LoadCustomGroupColours, ReloadCustomGroupColours,
// ReadCustomKeyColours, FillCustomGroupColours or StartMode, and never under the effect lock.
class IKeyboardLightHost {
public:
    static constexpr size_t kColourBlockBytes = 512;

    virtual ~IKeyboardLightHost() = default;

    // Sends the LED frame's colours to the keyboard as its current custom group (the page does
    // nothing outside light mode 20).
    virtual int WriteCustomKeyColours() = 0;
    // The profile's colours of a group, count entries, missing ones as zero colours ("Alpha" is
    // the level); an empty list for a group or count the profile refuses.
    virtual std::vector<CustomLightColor> GetCustomLightColors(int group, int count) = 0;
    virtual void SetCustomLightColors(std::vector<CustomLightColor> colours, int group) = 0;
    // The profile's selected custom group.
    virtual int GetCustomLightGroup() = 0;
    // Keeps the custom group in the profile and in the page's light state.
    virtual void StoreCustomLightGroup(int group) = 0;
    virtual void SaveProfile() = 0;
    // The light control's custom-group row: selects it without a notification, or reads it;
    // without a light control the setter does nothing and the getter gives -1, as it does when
    // no row is selected.
    virtual void SetCustomModeSel(int group) = 0;
    virtual int GetCustomModeSel() = 0;
    // Reads the group's colour area from the keyboard into the (zeroed) block: the first 3 x N
    // bytes, N the keyboard's key positions, at most the whole block. True when the read
    // succeeded; on failure the block's content is not used.
    virtual bool ReadKeyColors(int group, std::array<uint8_t, kColourBlockBytes>& block) = 0;
};

class KeyboardLightEffects {
public:
    static constexpr int kLedCount = 170;  // LED numbers 0 to 169
    static constexpr uint8_t kNoLed = 170;
    static constexpr uint8_t kNoPosition = 255;  // an LED map entry without a position
    static constexpr int kColumns = 23;
    static constexpr int kRows = 6;  // key rows; rows 6 and 7 exist only as mask bits
    static constexpr int kBandCount = 25;
    static constexpr int kAudioLevelCount = 6;
    static constexpr int kMaxCustomGroup = 255;  // a group fits the light settings' byte
    // The four ripple masks, named after the way LightFrameSpecial3 moves them.
    enum RippleMask { kUpLeft = 0, kUpRight = 1, kDownRight = 2, kDownLeft = 3, kMaskCount = 4 };
    // Where new light settings came from: the mode start of light mode 20 loads the custom
    // group's colours from the profile, or reads them from the keyboard.
    enum class SettingsSource { Profile, Keyboard };
    // Key event kinds.
    static constexpr int kPress = 1;
    static constexpr int kRelease = 2;

    using LedMap = std::array<uint8_t, kLedCount>;

    // The engine and the host outlive this object (the page owns all three).
    KeyboardLightEffects(LightEngine& engine, IKeyboardLightHost& host);
    KeyboardLightEffects(const KeyboardLightEffects&) = delete;
    KeyboardLightEffects& operator=(const KeyboardLightEffects&) = delete;

    // Light thread. Ticks the light thread counts between two frames of a light mode at a speed
    // (0 = a frame on every pass); light mode 29 takes 2 whatever the speed; a speed above 4
    // paces as speed 4, one below 0 as speed 0. -1 for the modes without a frame of their own
    // (0, 19 and above 30).
    static int FramePeriodTicks(int mode, int speed);
    // Runs the frame operation of a light mode (the page's light state gives the mode). False,
    // with nothing done, for a mode without a frame of its own: the caller runs the light
    // sequence (the engine's RunCustomEffects) instead.
    bool RunFrame(int mode);

    // Page inputs (UI thread). The LED maps of the page, LED number to device key position and
    // LED number to light-frame position (kNoPosition = none); the page passes them whenever it
    // rebuilds them. Until then no key event finds an LED and no colour read lands.
    void SetLedMaps(const LedMap& keyPositions, const LedMap& lightPositions);
    // The music settings (the page's AudioLightInfo); the page passes them whenever they change.
    void SetAudioLightInfo(AudioLightInfo info);
    // The music stores: the first 25 band values (fewer given: the rest 0) and the first six
    // audio levels (fewer given: the rest 0). TakeMusicBands returns the bands and clears them
    // (the beat of the ripple style consumes them that way).
    void SetMusicBands(const int32_t* values, int count);
    std::array<int32_t, kBandCount> TakeMusicBands();
    void SetAudioLevels(const int32_t* values, int count);

    // Mode start (UI thread): the effect state is reset (LightFrameSpecial1), then the new
    // mode's start step runs: 13 StartBottomRipples, 15 StartColumnFlash, 16 StartCornerRipples,
    // 20 LoadCustomGroupColours or ReadCustomKeyColours by the source, 22 StartPhasedFlash, any
    // other mode ScatterColourIndexes. The caller runs it when the mode changed or is 20.
    void StartMode(int mode, SettingsSource source);
    // The end of taking light settings from the profile, whether the mode changed or not: the
    // step counter becomes 0 and, in light mode 24, every colour index 0.
    void AfterProfileLightSettings(int mode);

    // Reset of the effect state: step counter, effect phase, colour indexes, key states, levels
    // and ripple masks to 0, then ClearMusicState. The second and third step counters, the held
    // keys and the per-LED counters are kept.
    void LightFrameSpecial1();
    // Every LED under the ripple masks gets level 255 (and a random colour index when the
    // multicolour flag is set).
    void LightFrameSpecial2();
    // Spreads each mask one step diagonally (bits leaving the byte or the grid are lost).
    void LightFrameSpecial3();
    // Moves the masks one step sideways along their rows; up-left and down-right are cleared.
    void SweepRippleMasks();

    // Key events (any thread; the input thread of the keyboard's key reports). A device key
    // position (0 to 254) is turned into the first LED that carries it; the LED's event goes by
    // the light mode of the settings: 7 glow, 8 ripple, 9 side wave, 25 splash, others nothing.
    void OnKeyEvent(int keyPosition, int kind);
    void OnLedKeyEvent(uint8_t led, int kind);
    // A press sets the LED's cell in all four masks (also the music beat, from the UI thread).
    void OnKeyEventRipple(uint8_t led, int kind);
    void OnKeyEventSideWave(uint8_t led, int kind);
    void OnKeyEventGlow(uint8_t led, int kind);
    void OnKeyEventSplash(uint8_t led, int kind);
    // Whether a key other than `led` is held within distance 2 of the cell.
    bool IsNeighbourHeld(int column, int row, uint8_t led);

    // Start steps.
    void ScatterColourIndexes();
    void StartColumnFlash();
    void StartPhasedFlash();
    void StartBottomRipples();
    void StartCornerRipples();

    // Frames of the ambient modes.
    void LightFrameColumnWave();      // 1
    void LightFrameColumnGradient();  // 2
    void LightFrameSerpentineWave();  // 3
    void LightFrameBreathing();       // 5
    void LightFrameStatic();          // 6
    void LightFrameSparkle();         // 10
    void LightFrameScatteredCycle();  // 11
    void LightFrameRowWave();         // 12
    void LightFrameColumnFlash();     // 15
    void LightFramePresetColour();    // 17, by the settings' ZZCC mode (the profile's)
    void LightFrameRingWave();        // 18
    void LightFrameCustomColours();   // 20
    void LightFrameChase();           // 21
    void LightFramePhasedFlash();     // 22
    void LightFrameScript();          // 24
    // Frames of the key-reactive and self-running ripple modes.
    void LightFrameKeyFade();        // 7 and 25
    void LightFrameKeyRipple();      // 8
    void LightFrameSideWave();       // 9
    void LightFrameBottomRipples();  // 13
    void LightFrameShow();           // 14
    void LightFrameCornerRipples();  // 16
    // Music (29, by the audio mode of the music settings) and the companion's colour (30).
    void ClearMusicState();
    void LightFrameMusic();
    void MusicColumnBars();  // style 0
    void MusicCentreBars();  // style 1
    void MusicRipple();      // style 2
    void MusicRings();       // style 3
    void MusicDrops();       // style 4
    void MusicRowBars();     // style 5
    void MusicSplitBars();   // style 6
    void LightFrameCompanionColour();

    // Custom colour groups of light mode 20 (UI thread). A group outside 0 to kMaxCustomGroup
    // selects, loads and stores nothing.
    // Selects the group in the light control, keeps it (profile, light state) and saves.
    void SetCustomGroup(int group);
    // The frame becomes the profile's colours of its selected group; the light control selects
    // the group's row; the colours go to the keyboard.
    void LoadCustomGroupColours();
    // The same without the light control.
    void ReloadCustomGroupColours();
    // The current group's colours read from the keyboard become the frame's colours and are
    // stored in the profile, then sent back. A failed read stores nothing: the frame shows the
    // profile's colours of the group and nothing is sent.
    void ReadCustomKeyColours();
    // Every LED's colour becomes the settings' colour (on) or black (off), levels kept; the
    // colours go to the keyboard and, when the light control has a group selected, to that
    // group in the profile, which is saved.
    void FillCustomGroupColours(bool on);

    // An LED number of the serpentine walk (every LED the ambient walks light), else kNoLed.
    static uint8_t FindListedLed(uint8_t value);

    // Effect state, for the page and for tests; indexes outside their tables read 0.
    uint8_t LedCounter(int led);
    uint8_t KeyState(int led);
    uint8_t HeldKey(int led);
    uint8_t RippleMaskByte(int mask, int column);
    uint8_t EffectPhase();
    int32_t MusicBand(int band);
    int32_t DropFlag(int column);
    int32_t AudioLevel(int index);

private:
    // Frame helpers: an entry written whole (an LED outside the frame is skipped), or only its
    // level byte.
    void Put(int led, LedColour colour, uint8_t level);
    void PutLevel(int led, uint8_t level);
    // Every LED of a grid column, or of a grid row.
    void PutColumn(int column, LedColour colour, uint8_t level);
    void PutRow(int row, LedColour colour, uint8_t level);
    // Steps the engine's first counter by the settings' direction and returns it.
    uint8_t StepCounter(const LightInfo& info, uint8_t limit, uint8_t step);
    uint8_t Level(int led) const;
    void SetLevel(int led, uint8_t level);
    uint8_t ColourIndex(int led) const;
    void SetColourIndex(int led, uint8_t index);
    // The closing walk of the fading modes: each LED fades one step of `decayKind` (none when
    // negative) and shows the effect colour of its colour index at B x its level; over every
    // LED, or over the serpentine walk only.
    void ShowFadingLeds(const LightInfo& info, int decayKind, bool serpentineOnly);
    void LightMaskedLeds(bool multiColour);
    void SetMaskBit(int column, int row);
    uint8_t MaskColumn(int column) const;
    void CopyColoursToFrame(const std::vector<CustomLightColor>& colours);
    std::vector<CustomLightColor> FrameColours() const;
    void LoadGroup(bool selectRow);
    // Music helpers: the bands of this frame (cleared for the next), the hold rule, and the
    // colours of an LED outside and inside its bar.
    std::array<int32_t, kBandCount> ConsumeBands();
    void FadeUnlessHeld(int led, uint8_t neighbour, int threshold);
    LedColour MusicColour(unsigned index) const;
    LedColour BackgroundColour() const;
    void ShowOutsideBar(int led, LedColour music, uint8_t brightness);
    void LightInBar(int led, LedColour music, uint8_t brightness);

    LightEngine& engine_;
    IKeyboardLightHost& host_;
    mutable platform::RecursiveLock lock_;

    LedMap keyPositions_;
    LedMap lightPositions_;
    AudioLightInfo audio_{};

    std::array<uint8_t, kLedCount> ledCounters_{};
    std::array<uint8_t, kLedCount> keyStates_{};
    std::array<uint8_t, kLedCount> heldKeys_{};
    std::array<std::array<uint8_t, kColumns>, kMaskCount> masks_{};
    uint8_t effectPhase_ = 0;
    std::array<int32_t, kBandCount> bands_{};
    std::array<int32_t, kBandCount> dropFlags_{};
    std::array<int32_t, kAudioLevelCount> audioLevels_{};
};
