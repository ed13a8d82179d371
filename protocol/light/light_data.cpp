/*
 * Turns the keys of the illumination screen into a preview colour, a saved record, event flags and
 * a value for the key lights. The preview, the palette cell and the step on the lightness bar
 * belong together: a handler sets the preview first, then has the bar and the cell worked out from
 * it. Handlers gather flags and lighting in an After while they hold the lock and hand it to
 * Finish once the guard's block has closed. A colour the link refuses waits in m_pendingLight
 * until SendPendingLight gets it out or a newer one takes its place.
 */
#include "protocol/light/light_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

using platform::os::LockGuard;
using platform::uiengine::NamedSharedMemory;

namespace {

// Sits above the 32 value bits, so a waiting colour differs from 0 even when its value is 0: white
// as a preview encodes to exactly 0 and would otherwise look like nothing waiting.
constexpr uint64_t kLightWaiting = 1ull << 32;

// Does no range check: callers must pass 0 to 2. PreviewKeyClickProc gets there by halving a key
// of at most 5, KeyboardClickProc by turning larger channels away.
uint8_t* Channel(LIGHT_COLOR_ENTRY& c, uint8_t channel) {
    uint8_t* const channels[] = {&c.byRed, &c.byGreen, &c.byBlue};
    return channels[channel];
}

// One pixel of a 32-bit top-down DIB: B, G, R, 0, repeated over the block by doubling copies.
void FillPixels(uint8_t* p, size_t size, LIGHT_RGB_FORMAT c) {
    const uint8_t pixel[4] = {c.byBlue, c.byGreen, c.byRed, 0};
    std::memcpy(p, pixel, sizeof pixel);
    // A block of 20 bytes fills as 4, 8, 16 and then the last 4. A copy takes at most the bytes
    // already done, so source and target do not overlap, as memcpy demands. The size must be at
    // least one pixel.
    for (size_t done = sizeof pixel; done < size;) {
        const size_t n = done < size - done ? done : size - done;
        std::memcpy(p + done, p, n);
        done += n;
    }
}

}  // namespace

// The order of the last two calls matters: xInitRGBLight picks the preview from m_Record, which
// xInitSaveDateStruct has to fill first.
CLightData::CLightData(std::unique_ptr<LightLink> link)
    : m_pLink(link ? std::move(link) : std::make_unique<LightLink>()) {
    m_lPaletteCell = 0;
    m_byStep = 0;
    m_lLastApplied = -1;
    m_byEditing = 0;
    xInitColorArray();
    xInitSaveDateStruct();
    xInitRGBLight();
}

CLightData::~CLightData() = default;

// Nonzero enters, 0 leaves. The lock is recursive, so a thread may bracket several getters with
// Lock(1) and Lock(0) to read one consistent state, though the getters lock again. The calls must
// pair up on the same thread.
void CLightData::Lock(int on) {
    if (on) {
        m_csLock.Enter();
    } else {
        m_csLock.Leave();
    }
}

void CLightData::SetLightFlag(uint8_t n, uint8_t on) {
    if (n >= kLightFlagCount) return;
    LockGuard guard(m_csLock);
    m_dwFlags = on ? (m_dwFlags | 1u << n) : (m_dwFlags & ~(1u << n));
}

// Reading leaves the flag set; it stays up until SetLightFlag is called with 0.
uint8_t CLightData::GetLightFlag(uint8_t n) {
    if (n >= kLightFlagCount) return 0;
    LockGuard guard(m_csLock);
    return static_cast<uint8_t>((m_dwFlags >> n) & 1u);
}

// Must be called after the guard is gone. SetLightFlag takes the lock anew for each flag, so a
// polling thread can see some flags of one step before the others. The flags go up before the keys
// are lit.
void CLightData::Finish(const After& after) {
    for (uint8_t n = 0; n < kLightFlagCount; ++n)
        if (after.flags & 1u << n) SetLightFlag(n, 1);
    if (after.light)
        xWriteRGBLight(after.colour.byRed, after.colour.byGreen, after.colour.byBlue, after.keep);
}

// --- indices and colours ---

void CLightData::SetLightColorRGBAreaIndex(long cell) {
    After after;
    {
        LockGuard guard(m_csLock);
        if (cell < 0 || cell >= static_cast<long>(kLightPaletteCells) || cell == m_lPaletteCell) return;
        m_lPaletteCell = cell;
        after.Raise(kLightFlagCell);
    }
    Finish(after);
}

long CLightData::GetLightColorRGBAreaIndex() {
    LockGuard guard(m_csLock);
    return m_lPaletteCell;
}

// The preview takes over the whole bar entry, so hue and saturation stay those of the bar and only
// the index moves. The keys are not lit here; the preview flag announces the change and
// UpdatePreviewLightRGB sends it.
void CLightData::SetLightColorLightAreaIndex(uint8_t step) {
    After after;
    {
        LockGuard guard(m_csLock);
        if (step >= kLightStepCount || step == m_byStep) return;
        m_byStep = step;
        m_Preview = m_aSteps[step];
        for (uint8_t n : {kLightFlagPreview, kLightFlagRed, kLightFlagGreen, kLightFlagBlue}) after.Raise(n);
    }
    Finish(after);
}

uint8_t CLightData::GetLightColorLightAreaIndex() {
    LockGuard guard(m_csLock);
    return m_byStep;
}

// An index past the bar leaves rgb as the caller set it, so the caller should give it a value
// beforehand.
void CLightData::GetLightLightColorRGB(uint8_t i, LIGHT_RGB_FORMAT& rgb) {
    LockGuard guard(m_csLock);
    if (i < kLightStepCount) rgb = m_aSteps[i].Rgb();
}

void CLightData::GetLightCustomColorRGB(uint8_t i, LIGHT_RGB_FORMAT& rgb) {
    LockGuard guard(m_csLock);
    if (i < kLightCustomColorCount) rgb = m_Record.aCustom[i].Rgb();
}

void CLightData::GetLightPreviewColorRGB(LIGHT_RGB_FORMAT& rgb) {
    LockGuard guard(m_csLock);
    rgb = m_Preview.Rgb();
}

void CLightData::GetLightKeyboardColorRGB(LIGHT_RGB_FORMAT& rgb) {
    LockGuard guard(m_csLock);
    rgb = m_Keyboard.Rgb();
}

uint8_t CLightData::GetLightFunctionAreaIndex() {
    LockGuard guard(m_csLock);
    return m_Record.byMode;
}

// byScanPos already points at the colour to light next, hence the step back by one while scanning:
// position 5 reports colour 4.
uint8_t CLightData::GetLightDefaultColorAreaIndex() {
    LockGuard guard(m_csLock);
    if (m_Record.byMode != kLightModeScan) return m_Record.byDefaultColor;
    // The colour last lit by the scan; 7 before its first step.
    return m_Record.byScanPos == 0 ? 7 : static_cast<uint8_t>(m_Record.byScanPos - 1);
}

// While scanning, the stored custom choice is hidden but not cleared.
uint8_t CLightData::GetLightCustomColorAreaIndex() {
    LockGuard guard(m_csLock);
    return m_Record.byMode == kLightModeScan ? kLightNone : m_Record.byCustomColor;
}

uint8_t CLightData::ComputePaletteWPos() {
    return light::StepIndex(m_Preview.byLightness);
}

uint8_t CLightData::ComputePaletteHPos() {
    return light::PaletteRow(m_Preview.bySaturation);
}

// --- swatches ---

int CLightData::DrawSelectAreaRGB(const char16_t* name, long width, long height, LIGHT_RGB_FORMAT colour) {
    if (!name || !*name) return 0;
    if (width < 0 || height < 0 || width > kLightSwatchMaxWidth || height > kLightSwatchMaxHeight) return 0;
    // A width or height of 0 becomes the full 800 or 480, so the size below is at least 4 bytes
    // and at most 1,536,000.
    if (width == 0) width = kLightSwatchMaxWidth;
    if (height == 0) height = kLightSwatchMaxHeight;
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    LockGuard guard(m_csLock);
    std::unique_ptr<NamedSharedMemory>& block = m_swatches[name];
    if (!block) block = std::make_unique<NamedSharedMemory>();
    // A block of the same size is reused and just repainted; another size under the same name
    // opens it again.
    if (!block->Data() || block->Size() != size) {
        if (block->Open(name, size) == NamedSharedMemory::Result::Failed) {
            // The lookup above has already put an entry in the map, so a failed open takes it out
            // and the next call starts afresh. The reference block is dead from here on.
            m_swatches.erase(name);
            return 0;
        }
    }
    FillPixels(block->Data(), size, colour);
    return 1;
}

// --- keys ---

void CLightData::UpdatePreviewLightRGB() {
    After after;
    {
        LockGuard guard(m_csLock);
        after.Light(m_Preview, false);
    }
    Finish(after);
}

// Carries out the choice left by SetLightColorRGBAreaIndex, once per cell. m_lLastApplied also
// follows a cell that moved because of a colour change; without that, this call would replace the
// user's exact colour with the palette's entry at lightness 120.
void CLightData::UpdateColorLightAreaRGB() {
    After after;
    {
        LockGuard guard(m_csLock);
        if (m_lPaletteCell < 0 || m_lPaletteCell >= static_cast<long>(kLightPaletteCells) ||
            m_lPaletteCell == m_lLastApplied)
            return;
        m_lLastApplied = m_lPaletteCell;
        m_Preview = m_aPalette[m_lPaletteCell];
        if (xRefreshSteps(m_Preview)) after.Raise(kLightFlagStep);
        for (uint8_t n : {kLightFlagPreview, kLightFlagRed, kLightFlagGreen, kLightFlagBlue}) after.Raise(n);
    }
    Finish(after);
}

// Keys 0 to 2 pick scanning, the stored record and the built-in defaults; 3 to 5 pick custom slots
// 0 to 2. The mode flag goes up for all six, even if nothing else changed.
void CLightData::FunctionKeyClickProc(uint8_t key) {
    if (key > 5) return;
    After after;
    {
        LockGuard guard(m_csLock);
        switch (key) {
            case 0:
                m_Record.byMode = kLightModeScan;
                xSave();
                break;
            case 1: {
                LightRecordBytes bytes{};
                const bool loaded = m_pLink->LoadRecord(bytes) != 0;
                const LIGHT_SAVE_RECORD record = DecodeLightRecord(bytes);
                // The record's fields serve as table indexes, so one that fails the check is
                // swapped for the built-in record before it is used.
                m_Record = loaded && IsValidLightRecord(record) ? record : kLightDefaultRecord;
                m_Record.byMode = kLightModeFixed;
                xSave();
                break;
            }
            case 2:
                m_Record.byMode = kLightModeDefault;
                m_Record.byDefaultColor = 2;
                m_Record.byCustomColor = kLightNone;
                std::copy(std::begin(kLightCustomDefaults), std::end(kLightCustomDefaults), m_Record.aCustom);
                xSave();
                m_Preview = kLightDefaultColors[2];
                // The bar and the palette follow the new preview, as flags 0 and 1 announce.
                xRefreshSteps(m_Preview);
                xPlacePreview();
                after.Light(m_Preview, true);
                for (uint8_t n : {kLightFlagCell, kLightFlagStep, kLightFlagDefault, kLightFlagCustom})
                    after.Raise(n);
                break;
            default: {
                const auto i = static_cast<uint8_t>(key - 3);
                // Leaves only the switch, so the mode flag below is still raised.
                if (i == m_Record.byCustomColor) break;
                m_Record.byCustomColor = i;
                xSave();
                if (m_Record.aCustom[i] == m_Preview) break;
                m_Preview = m_Record.aCustom[i];
                xRefreshSteps(m_Preview);
                xPlacePreview();
                // Raises the whole run of flags 0 to 6. The keys are not lit directly here; the
                // preview flag among them asks for that.
                for (uint8_t n = kLightFlagCell; n <= kLightFlagCellMoved; ++n) after.Raise(n);
                after.Raise(kLightFlagDefault);
                after.Raise(kLightFlagCustom);
                break;
            }
        }
        after.Raise(kLightFlagMode);
    }
    Finish(after);
}

// A repeated key saves and sends nothing but still raises the default flag. A new choice clears
// the custom one, and the keys are lit only if the colour differs from the preview.
void CLightData::DefaultKeyClickProc(uint8_t i) {
    if (i >= kLightDefaultColorCount) return;
    After after;
    {
        LockGuard guard(m_csLock);
        std::fprintf(stderr, "<DefaultKeyClickProc()> bDefaultColorIndex = %d, bKey = %d\r\n",
                     m_Record.byDefaultColor, i);
        if (i != m_Record.byDefaultColor) {
            m_Record.byCustomColor = kLightNone;
            m_Record.byDefaultColor = i;
            xSave();
            if (kLightDefaultColors[i] != m_Preview) {
                std::fprintf(stderr, "<DefaultKeyClickProc()> aaaaaa bDefaultColorIndex = %d, bKey = %d\r\n",
                             m_Record.byDefaultColor, i);
                m_Preview = kLightDefaultColors[i];
                // Both calls read m_Preview, so the assignment has to come before them.
                xRefreshSteps(m_Preview);
                xPlacePreview();
                after.Light(m_Preview, true);
            }
        }
        after.Raise(kLightFlagDefault);
    }
    Finish(after);
}

// The mirror of DefaultKeyClickProc: choosing a custom slot clears the default choice, so
// xInitRGBLight finds a single one at the next start.
void CLightData::CustomKeyClickProc(uint8_t i) {
    if (i >= kLightCustomColorCount) return;
    After after;
    {
        LockGuard guard(m_csLock);
        if (i != m_Record.byCustomColor) {
            m_Record.byCustomColor = i;
            m_Record.byDefaultColor = kLightNone;
            xSave();
            if (m_Record.aCustom[i] != m_Preview) {
                m_Preview = m_Record.aCustom[i];
                xRefreshSteps(m_Preview);
                xPlacePreview();
                after.Light(m_Preview, true);
            }
        }
        after.Raise(kLightFlagCustom);
    }
    Finish(after);
}

// Two keys per channel, the even one down and the odd one up: key 3 gives channel 1 and raises
// green by 1. The record stays as it is until EnterKeyClickProc stores the preview in a custom
// slot.
void CLightData::PreviewKeyClickProc(uint8_t key) {
    if (key > 5) return;
    After after;
    {
        LockGuard guard(m_csLock);
        const auto channel = static_cast<uint8_t>(key / 2);
        uint8_t& value = *Channel(m_Preview, channel);
        value = static_cast<uint8_t>(key % 2 ? value + 1 : value - 1);  // wraps at both ends
        xRGBToHSL(m_Preview);
        if (xRefreshSteps(m_Preview)) after.Raise(kLightFlagStep);
        if (xPlacePreview()) after.Raise(kLightFlagCellMoved);
        // The three channel flags are consecutive, so channel 2 gives flag 5, blue.
        after.Raise(static_cast<uint8_t>(kLightFlagRed + channel));
        after.Raise(kLightFlagCell);
        after.Raise(kLightFlagPreview);
    }
    Finish(after);
}

// Stores the preview in the chosen custom slot. It does nothing when the slot index is out of
// range or the slot already holds that colour, which spares a save and a request to the MCU.
void CLightData::EnterKeyClickProc() {
    After after;
    {
        LockGuard guard(m_csLock);
        const uint8_t c = m_Record.byCustomColor;
        if (c >= kLightCustomColorCount || m_Record.aCustom[c] == m_Preview) return;
        m_Record.aCustom[c] = m_Preview;
        xSave();
        after.Light(m_Preview, true);
    }
    Finish(after);
}

// The way back from EnterKeyClickProc: the slot's colour returns to the preview and goes to the
// keys as a preview. The record did not change, so nothing is saved.
void CLightData::CancelKeyClickProc() {
    After after;
    {
        LockGuard guard(m_csLock);
        const uint8_t c = m_Record.byCustomColor;
        if (c >= kLightCustomColorCount || m_Record.aCustom[c] == m_Preview) return;
        m_Preview = m_Record.aCustom[c];
        after.Light(m_Preview, false);
        xRefreshSteps(m_Preview);
        xPlacePreview();
    }
    Finish(after);
}

// Typing starts from a copy of the preview, so digits are appended to the channel's present value,
// and confirming without typing leaves the preview unchanged.
void CLightData::CustomColorTextKeyProc(uint8_t field) {
    LockGuard guard(m_csLock);
    m_Keyboard = m_Preview;
    m_byEditing = 1;
    m_byEditField = field;
}

// Digits, backspace and clear change only m_Keyboard and light the keys with it at once; m_Preview
// stays as the colour to return to until confirm or cancel. An unknown key returns without flags
// or light.
void CLightData::KeyboardClickProc(uint8_t key, uint8_t channel) {
    if (channel > 2) return;
    After after;
    {
        LockGuard guard(m_csLock);
        uint8_t& value = *Channel(m_Keyboard, channel);
        if (key <= 9 || key == kLightKeyBackspace || key == kLightKeyClear) {
            if (key <= 9) {
                // With 25 in the channel, key 5 gives 255 and is taken, while key 6 gives 256 and
                // is dropped with the channel unchanged. The sum is made in unsigned because it
                // can exceed a byte.
                const unsigned typed = value * 10u + key;
                if (typed > 255) return;
                value = static_cast<uint8_t>(typed);
            } else if (key == kLightKeyBackspace) {
                if (value == 0) return;
                value = static_cast<uint8_t>(value / 10);
            } else {
                value = 0;
            }
            xRGBToHSL(m_Keyboard);
            after.Light(m_Keyboard, false);
            if (xRefreshSteps(m_Keyboard)) after.Raise(kLightFlagStep);
            const long cell = light::PaletteCell(light::PaletteRow(m_Preview.bySaturation),
                                                 light::PaletteColumn(m_Keyboard.byHue));
            if (cell != m_lPaletteCell) after.Raise(kLightFlagCellMoved);
            // Both are set together, so UpdateColorLightAreaRGB does not take the moved cell for a
            // choice and overwrite the preview during typing.
            m_lPaletteCell = m_lLastApplied = cell;
            after.Raise(kLightFlagKeyboard);
            after.Raise(kLightFlagCell);
        } else if (key == kLightKeyConfirm) {
            m_byEditing = m_byEditField = 0;
            // The channels must be compared before the preview is overwritten below. The keys need
            // no new request, since typing has already lit this colour.
            if (m_Keyboard.byRed != m_Preview.byRed) after.Raise(kLightFlagRed);
            if (m_Keyboard.byGreen != m_Preview.byGreen) after.Raise(kLightFlagGreen);
            if (m_Keyboard.byBlue != m_Preview.byBlue) after.Raise(kLightFlagBlue);
            m_Preview = m_Keyboard;
            after.Raise(kLightFlagPreview);
        } else if (key == kLightKeyCancel) {
            m_byEditing = m_byEditField = 0;
            if (m_Keyboard != m_Preview) {
                m_Keyboard = m_Preview;
                // Typing lit the keys with the abandoned colour, so the preview has to be sent
                // again.
                after.Light(m_Preview, false);
                if (xRefreshSteps(m_Preview)) after.Raise(kLightFlagStep);
                if (xPlacePreview()) after.Raise(kLightFlagCellMoved);
            }
            after.Raise(kLightFlagCell);
        } else {
            return;
        }
    }
    Finish(after);
}

// Ends the editing state if the keyboard left the screen without confirm or cancel. The typed
// colour is not taken into the preview.
void CLightData::JudgeLightKeyboardProc(uint8_t onScreen) {
    LockGuard guard(m_csLock);
    if (onScreen == 0 && m_byEditing == 1) m_byEditing = m_byEditField = 0;
}

bool CLightData::IsTyping() {
    LockGuard guard(m_csLock);
    return m_byEditing == 1;
}

// --- scan and reset ---

void CLightData::ScanLightProc() {
    After after;
    {
        LockGuard guard(m_csLock);
        if (m_Record.byScanPos >= kLightDefaultColorCount) m_Record.byScanPos = 0;
        after.Light(kLightDefaultColors[m_Record.byScanPos], true);
        ++m_Record.byScanPos;
        xSave();
        after.Raise(kLightFlagDefault);
        after.Raise(kLightFlagCustom);
    }
    Finish(after);
}

void CLightData::ScanEnterKeyClickProc() {
    After after;
    {
        LockGuard guard(m_csLock);
        m_Record.byMode = kLightModeFixed;
        // Same rule as in GetLightDefaultColorAreaIndex, so the reported default colour does not
        // jump when the mode changes from scan to fixed: position 4 keeps colour 3.
        m_Record.byDefaultColor = m_Record.byScanPos == 0 ? 7 : static_cast<uint8_t>(m_Record.byScanPos - 1);
        m_Record.byCustomColor = kLightNone;
        xSave();
        after.Raise(kLightFlagMode);
    }
    Finish(after);
}

void CLightData::ResetLightSetting() {
    After after;
    {
        LockGuard guard(m_csLock);
        std::copy(std::begin(kLightCustomDefaults), std::end(kLightCustomDefaults), m_Record.aCustom);
        m_Record.byMode = kLightModeScan;
        m_Record.byDefaultColor = 0;
        m_Record.byCustomColor = kLightNone;
        xSave();
        after.Light(kLightDefaultColors[0], true);
    }
    Finish(after);
}

// Works without the lock, on the atomic alone. A refused send returns 0 and leaves the colour
// waiting for the next call; if the model has no key lighting, the colour is dropped.
BOOL CLightData::SendPendingLight() {
    uint64_t waiting = m_pendingLight.load();
    if (waiting == 0) return 1;
    if (!m_pLink->KeysLit()) {
        m_pendingLight.compare_exchange_strong(waiting, 0);
        return 1;
    }
    if (!m_pLink->SendKeyLight(static_cast<uint32_t>(waiting))) return 0;
    // A newer colour refused meanwhile keeps waiting.
    m_pendingLight.compare_exchange_strong(waiting, 0);
    return 1;
}

// --- private ---

void CLightData::xInitColorArray() {
    for (uint8_t row = 0; row < kLightPaletteRows; ++row)
        for (uint8_t column = 0; column < kLightPaletteColumns; ++column)
            m_aPalette[light::PaletteCell(row, column)] = light::FromHsl(
                static_cast<uint8_t>(8 * column), kLightPaletteSaturation[row], kLightPaletteLightness);
}

void CLightData::xInitSaveDateStruct() {
    LightRecordBytes bytes{};
    if (m_pLink->LoadRecord(bytes)) {
        const LIGHT_SAVE_RECORD record = DecodeLightRecord(bytes);
        if (IsValidLightRecord(record)) {
            m_Record = record;
            return;
        }
    }
    // Nothing readable, or a record the tables cannot be indexed with: start again from the built-in one.
    m_Record = kLightDefaultRecord;
    xSave();
}

// If the record names both a default and a custom colour, the custom one wins because it is
// assigned last. IsValidLightRecord demands at least one choice, so a loaded record yields a
// preview colour.
void CLightData::xInitRGBLight() {
    if (m_Record.byDefaultColor < kLightDefaultColorCount)
        m_Preview = kLightDefaultColors[m_Record.byDefaultColor];
    if (m_Record.byCustomColor < kLightCustomColorCount) m_Preview = m_Record.aCustom[m_Record.byCustomColor];
    xRefreshSteps(m_Preview);
    xPlacePreview();
    m_Keyboard = m_Preview;
    xWriteRGBLight(m_Preview.byRed, m_Preview.byGreen, m_Preview.byBlue, true);
}

void CLightData::xSave() {
    m_pLink->SaveRecord(EncodeLightRecord(m_Record));
}

// For 255, 127, 0 to be kept, the inverted channels are 0, 128 and 255, which gives 0xFF800001.
// Without key lighting it reports success and sends nothing.
int CLightData::xWriteRGBLight(uint8_t r, uint8_t g, uint8_t b, bool keep) {
    if (!m_pLink->KeysLit()) return 1;
    // The MCU takes the colour inverted; the low byte is 1 for a chosen colour, 0 for a preview.
    const uint32_t value =
        (keep ? 1u : 0u) | uint32_t(255 - r) << 8 | uint32_t(255 - g) << 16 | uint32_t(255 - b) << 24;
    const BOOL sent = m_pLink->SendKeyLight(value);
    // A success also discards an older waiting colour, which would otherwise go out later and
    // replace this newer one. A refusal overwrites it, so only the latest colour waits.
    m_pendingLight.store(sent ? 0 : kLightWaiting | value);
    return sent;
}

void CLightData::xRGBToHSL(LIGHT_COLOR_ENTRY& c) {
    light::RgbToHsl(c.byRed, c.byGreen, c.byBlue, c.byHue, c.bySaturation, c.byLightness);
}

void CLightData::xHSLToRGB(LIGHT_COLOR_ENTRY& c) {
    light::HslToRgb(c.byHue, c.bySaturation, c.byLightness, c.byRed, c.byGreen, c.byBlue);
}

// The bar's hue and saturation come from the argument, but the step index comes from m_Preview. A
// caller that changes the preview must therefore assign it before the call.
bool CLightData::xRefreshSteps(const LIGHT_COLOR_ENTRY& from) {
    for (uint8_t i = 0; i < kLightStepCount; ++i) {
        m_aSteps[i].byHue = from.byHue;
        m_aSteps[i].bySaturation = from.bySaturation;
        // Runs from 240 at step 0 through 120 at step 15 to 8 at step 29, so black itself is not
        // on the bar.
        m_aSteps[i].byLightness = static_cast<uint8_t>(kLightScaleMax - 8 * i);
        xHSLToRGB(m_aSteps[i]);
    }
    const uint8_t step = light::StepIndex(m_Preview.byLightness);
    const bool changed = step != m_byStep;
    m_byStep = step;
    return changed;
}

// Marks the new cell as already applied, so that UpdateColorLightAreaRGB leaves the preview's
// exact colour alone.
bool CLightData::xPlacePreview() {
    const long cell = light::PaletteCell(xPaletteRow(), light::PaletteColumn(m_Preview.byHue));
    const bool moved = cell != m_lPaletteCell;
    m_lPaletteCell = m_lLastApplied = cell;
    return moved;
}

uint8_t CLightData::xPaletteRow() const {
    return light::PaletteRow(m_Preview.bySaturation);
}
