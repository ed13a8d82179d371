#pragma once
// CLightData: the model behind the illumination screen. It holds the built-in, custom, palette, bar,
// preview and typed colours, keeps the user's choice in settings block 10, lights the keys through
// MCU key request 177 and steps the scan. The view polls its event flags.
//
// Every public method but Lock, ComputePaletteWPos and ComputePaletteHPos runs under m_csLock.
// Flags are raised and the keys lit after the lock is left, so that no other lock is ever taken
// while it is held.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"
#include "platform/uiengine/shared_memory.h"
#include "protocol/light/light_color.h"
#include "protocol/light/light_link.h"
#include "protocol/light/light_record.h"

// Event flags (bit numbers).
enum LightFlag : uint8_t {
    kLightFlagCell = 0,     // palette cell chosen or moved: the preview follows it
    kLightFlagStep = 1,     // lightness step index changed
    kLightFlagPreview = 2,  // preview changed: the keys should show it
    kLightFlagRed = 3,      // red, green, blue of the preview changed
    kLightFlagGreen = 4,
    kLightFlagBlue = 5,
    kLightFlagCellMoved = 6,  // palette cell moved by a colour change
    kLightFlagKeyboard = 7,   // keyboard colour changed
    kLightFlagDefault = 8,    // default colour changed
    kLightFlagCustom = 9,     // custom colour changed
    kLightFlagMode = 10,      // mode changed
};
inline constexpr uint8_t kLightFlagCount = 11;

// Keys of KeyboardClickProc.
inline constexpr uint8_t kLightKeyConfirm = 10;
inline constexpr uint8_t kLightKeyCancel = 11;
inline constexpr uint8_t kLightKeyBackspace = 12;
inline constexpr uint8_t kLightKeyClear = 13;

// Swatches may be at most the screen's size; 0 means the screen's.
inline constexpr long kLightSwatchMaxWidth = 800;
inline constexpr long kLightSwatchMaxHeight = 480;

class CLightData {
public:
    // link: the store and MCU path; null for the library's own.
    explicit CLightData(std::unique_ptr<LightLink> link = nullptr);
    ~CLightData();
    CLightData(const CLightData&) = delete;
    CLightData& operator=(const CLightData&) = delete;

    void Lock(int on);
    void SetLightFlag(uint8_t n, uint8_t on);
    uint8_t GetLightFlag(uint8_t n);

    void SetLightColorRGBAreaIndex(long cell);
    long GetLightColorRGBAreaIndex();
    void SetLightColorLightAreaIndex(uint8_t step);
    uint8_t GetLightColorLightAreaIndex();
    void GetLightLightColorRGB(uint8_t i, LIGHT_RGB_FORMAT& rgb);
    void GetLightCustomColorRGB(uint8_t i, LIGHT_RGB_FORMAT& rgb);
    void GetLightPreviewColorRGB(LIGHT_RGB_FORMAT& rgb);
    void GetLightKeyboardColorRGB(LIGHT_RGB_FORMAT& rgb);
    uint8_t GetLightFunctionAreaIndex();
    uint8_t GetLightDefaultColorAreaIndex();
    uint8_t GetLightCustomColorAreaIndex();

    // Fills the named shared-memory picture (width x height pixels, 4 bytes each: B, G, R, 0) with one
    // colour; 1 on success. The block stays open while this object lives, so the layout finds it.
    int DrawSelectAreaRGB(const char16_t* name, long width, long height, LIGHT_RGB_FORMAT colour);

    void UpdatePreviewLightRGB();
    void UpdateColorLightAreaRGB();
    void FunctionKeyClickProc(uint8_t key);
    void DefaultKeyClickProc(uint8_t i);
    void CustomKeyClickProc(uint8_t i);
    void PreviewKeyClickProc(uint8_t key);
    void EnterKeyClickProc();
    void CancelKeyClickProc();
    void CustomColorTextKeyProc(uint8_t field);
    void KeyboardClickProc(uint8_t key, uint8_t channel);
    void JudgeLightKeyboardProc(uint8_t onScreen);
    // A colour is being typed (between CustomColorTextKeyProc and its end).
    bool IsTyping();
    void ScanLightProc();
    void ScanEnterKeyClickProc();
    void ResetLightSetting();
    uint8_t ComputePaletteWPos();
    uint8_t ComputePaletteHPos();

    // The MCU refuses key requests until the start-up exchange is complete: the colour last refused
    // waits here and goes out on the first call after that. 1 when nothing waits any more.
    BOOL SendPendingLight();

private:
    // What a step leaves to do once the lock is left.
    struct After {
        uint32_t flags = 0;
        bool light = false;
        LIGHT_COLOR_ENTRY colour{};
        bool keep = false;
        void Raise(uint8_t n) { flags |= 1u << n; }
        void Light(const LIGHT_COLOR_ENTRY& c, bool k) {
            light = true;
            colour = c;
            keep = k;
        }
    };
    void Finish(const After& after);

    void xInitColorArray();
    void xInitSaveDateStruct();
    void xInitRGBLight();
    void xSave();
    int xWriteRGBLight(uint8_t r, uint8_t g, uint8_t b, bool keep);
    static void xRGBToHSL(LIGHT_COLOR_ENTRY& c);
    static void xHSLToRGB(LIGHT_COLOR_ENTRY& c);
    // Refreshes the bar from hue and saturation; true when the step index changed.
    bool xRefreshSteps(const LIGHT_COLOR_ENTRY& from);
    // Places the preview in the palette; true when the cell moved.
    bool xPlacePreview();
    uint8_t xPaletteRow() const;

    platform::os::RecursiveLock m_csLock;
    long m_lPaletteCell = 0;
    uint8_t m_byStep = 0;
    long m_lLastApplied = -1;
    LIGHT_COLOR_ENTRY m_aSteps[kLightStepCount] = {};
    LIGHT_COLOR_ENTRY m_Preview = {};
    LIGHT_COLOR_ENTRY m_Keyboard = {};
    LIGHT_COLOR_ENTRY m_aPalette[kLightPaletteCells] = {};
    LIGHT_SAVE_RECORD m_Record = {};
    uint8_t m_byEditField = 0;
    uint8_t m_byEditing = 0;
    uint32_t m_dwFlags = 0;

    std::unique_ptr<LightLink> m_pLink;
    std::map<std::u16string, std::unique_ptr<platform::uiengine::NamedSharedMemory>> m_swatches;
    // The key-light value waiting for the MCU, with bit 32 set while one waits.
    std::atomic<uint64_t> m_pendingLight{0};
};
