// CLightData: the colour model's choices, typing, scan, record and key lighting, on a fake link.
#include "protocol/light/light_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/protocol/light/fake_light_link.h"

namespace {

// Drives the colour model through its public calls on a fake link and checks what it shows, sends,
// saves and flags. A test builds a model from a stored record, or from none, and usually clears
// the traffic and flags that construction caused, so that later checks see just the effects of its
// own calls. The fake link is owned by the model, and the tests watch it through a raw pointer. A
// table covers single behaviours from a fresh start each, while the other tests follow longer
// sequences in which the order of calls matters.
LIGHT_SAVE_RECORD RecordWith(uint8_t mode, uint8_t scan, uint8_t def, uint8_t custom) {
    LIGHT_SAVE_RECORD r = kLightDefaultRecord;
    r.byMode = mode;
    r.byScanPos = scan;
    r.byDefaultColor = def;
    r.byCustomColor = custom;
    return r;
}

// Packs flag n into bit n, so one comparison covers the raised flags and the ones that must stay
// down; flag 8 alone gives 0x100.
uint32_t FlagMask(CLightData& d) {
    uint32_t mask = 0;
    for (uint8_t n = 0; n < kLightFlagCount; ++n) mask |= uint32_t(d.GetLightFlag(n)) << n;
    return mask;
}
void ClearFlags(CLightData& d) {
    for (uint8_t n = 0; n < kLightFlagCount; ++n) d.SetLightFlag(n, 0);
}
// Builds the expected side of a FlagMask comparison from flag numbers: Flags({0, 6, 7}) is 1 + 64
// + 128 = 193.
constexpr uint32_t Flags(std::initializer_list<int> bits) {
    uint32_t m = 0;
    for (int b : bits) m |= 1u << b;
    return m;
}

class LightDataTest : public ::testing::Test {
protected:
    // A model on a fake link holding record (none: the block cannot be read).
    CLightData& Make(std::optional<LIGHT_SAVE_RECORD> record, bool mcuReady = true) {
        auto link = std::make_unique<FakeLightLink>();
        // The link has to be complete before the model is built, because the constructor already
        // reads the record and may save and send.
        if (record) link->stored = EncodeLightRecord(*record);
        link->mcuReady = mcuReady;
        // Taken before the move, which empties link. The pointer is valid as long as this model
        // lives; the next Make replaces the model, so references from an earlier call must not be
        // used afterwards.
        m_link = link.get();
        m_data = std::make_unique<CLightData>(std::move(link));
        return *m_data;
    }
    LIGHT_RGB_FORMAT Preview() {
        LIGHT_RGB_FORMAT c{};
        m_data->GetLightPreviewColorRGB(c);
        return c;
    }
    LIGHT_RGB_FORMAT Keyboard() {
        LIGHT_RGB_FORMAT c{};
        m_data->GetLightKeyboardColorRGB(c);
        return c;
    }

    FakeLightLink* m_link = nullptr;
    std::unique_ptr<CLightData> m_data;
};

// The behaviours at the edges, each from its own start.
struct EdgeCase {
    const char* what;
    std::optional<LIGHT_SAVE_RECORD> stored;
    bool mcuReady;
    std::function<void(CLightData&, FakeLightLink&)> act;  // the link and flags are cleared before
    // An index of 255 means that nothing is chosen in that area.
    uint8_t mode, defaultIndex, customIndex;
    // The exact requests in order, so an extra or repeated one fails the case as well.
    std::vector<uint32_t> sent;
    uint32_t flags;
    // Without a value the colour is not compared.
    std::optional<LIGHT_RGB_FORMAT> preview;
    std::optional<LIGHT_RGB_FORMAT> keyboard;
    // A cell counts row by row with 30 columns, so white in row 15, column 0 is 15 * 30 = 450.
    long cell;                          // -1: not checked
    std::vector<uint8_t> savedScanPos;  // empty: not checked
};

const std::vector<EdgeCase>& EdgeCases() {
    static const std::vector<EdgeCase> cases = {
        {"first start: white once the MCU takes requests",
         std::nullopt,
         false,
         [](CLightData& d, FakeLightLink& l) {
             // The white refused during construction is still waiting inside the model, although
             // the link was cleared before this step.
             EXPECT_FALSE(d.SendPendingLight()) << "still refused";
             l.mcuReady = true;
             EXPECT_TRUE(d.SendPendingLight());
             // Returns true with nothing to send; the single expected request shows that white is
             // not sent twice.
             EXPECT_TRUE(d.SendPendingLight()) << "nothing waits any more";
         },
         1,
         2,
         255,
         {KeyLightValue(255, 255, 255, true)},
         0,
         LIGHT_RGB_FORMAT{255, 255, 255},
         std::nullopt,
         450,
         {}},
        {"default 5 twice: the second only flags",
         RecordWith(1, 0, 5, 255),
         true,
         [](CLightData& d, FakeLightLink&) { d.DefaultKeyClickProc(5); },
         1,
         5,
         255,
         {},
         Flags({8}),
         LIGHT_RGB_FORMAT{209, 0, 0},
         std::nullopt,
         0,
         {}},
        {"custom 2 while default 2",
         kLightDefaultRecord,
         true,
         [](CLightData& d, FakeLightLink&) { d.CustomKeyClickProc(2); },
         1,
         255,
         2,
         {KeyLightValue(kLightCustomDefaults[2], true)},
         Flags({9}),
         LIGHT_RGB_FORMAT{50, 103, 254},
         std::nullopt,
         0 * 30 + 18,
         {}},
        {"typing 2, 5, 6 on red gives 25",
         kLightDefaultRecord,
         true,
         [](CLightData& d, FakeLightLink&) {
             // Typing starts from the preview, here white. Clear makes red 0, then 2 gives 2 and 5
             // gives 25; 6 would give 256, above 255, and is refused. That leaves three requests
             // for four keys, and the preview stays white because nothing was confirmed.
             d.CustomColorTextKeyProc(0);
             for (uint8_t key : {kLightKeyClear, uint8_t(2), uint8_t(5), uint8_t(6)})
                 d.KeyboardClickProc(key, 0);
         },
         1,
         2,
         255,
         {KeyLightValue(0, 255, 255, false), KeyLightValue(2, 255, 255, false),
          KeyLightValue(25, 255, 255, false)},
         Flags({0, 6, 7}),
         LIGHT_RGB_FORMAT{255, 255, 255},
         LIGHT_RGB_FORMAT{25, 255, 255},
         15 * 30 + 15,
         {}},
        {"preview key 0 on red 0 gives 255",
         RecordWith(1, 0, 11, 255),
         true,
         [](CLightData& d, FakeLightLink&) { d.PreviewKeyClickProc(0); },
         1,
         11,
         255,
         {},
         Flags({0, 2, 3, 6}),
         LIGHT_RGB_FORMAT{255, 0, 255},
         std::nullopt,
         0 * 30 + 25,
         {}},
        {"scan at 11, then 0",
         RecordWith(0, 11, 0, 255),
         true,
         [](CLightData& d, FakeLightLink&) {
             // The saved position is the colour to show next. From 11 this step lights colour 11
             // and saves 12; the following one starts over at colour 0 and saves 1.
             d.ScanLightProc();
             d.ScanLightProc();
         },
         0,
         0,
         255,
         {KeyLightValue(kLightDefaultColors[11], true), KeyLightValue(kLightDefaultColors[0], true)},
         Flags({8, 9}),
         std::nullopt,
         std::nullopt,
         -1,
         {12, 1}},
        {"a colour of S 240 sits in row 0",
         kLightDefaultRecord,
         true,
         [](CLightData& d, FakeLightLink&) {
             d.DefaultKeyClickProc(3);
             // The call returns the row. Yellow 255, 228, 0 has hue 36, so its column is 36 / 8 =
             // 4, and with row 0 the cell is 4.
             EXPECT_EQ(d.ComputePaletteHPos(), 0);
         },
         1,
         3,
         255,
         {KeyLightValue(kLightDefaultColors[3], true)},
         Flags({8}),
         LIGHT_RGB_FORMAT{255, 228, 0},
         std::nullopt,
         4,
         {}},
        {"white sits in row 15",
         kLightDefaultRecord,
         true,
         [](CLightData& d, FakeLightLink&) { EXPECT_EQ(d.ComputePaletteHPos(), 15); },
         1,
         2,
         255,
         {},
         0,
         LIGHT_RGB_FORMAT{255, 255, 255},
         std::nullopt,
         450,
         {}},
        {"mode 0 before the first scan step",
         RecordWith(0, 0, 4, 1),
         true,
         [](CLightData&, FakeLightLink&) {},
         0,
         7,
         255,
         {},
         0,
         std::nullopt,
         std::nullopt,
         -1,
         {}},
        {"mode 0 after a scan step",
         RecordWith(0, 0, 4, 1),
         true,
         [](CLightData& d, FakeLightLink&) { d.ScanLightProc(); },
         0,
         0,
         255,
         {KeyLightValue(kLightDefaultColors[0], true)},
         Flags({8, 9}),
         std::nullopt,
         std::nullopt,
         -1,
         {1}},
    };
    return cases;
}

TEST_F(LightDataTest, EdgeCases) {
    for (const EdgeCase& c : EdgeCases()) {
        SCOPED_TRACE(c.what);
        CLightData& d = Make(c.stored, c.mcuReady);
        // Drops what construction sent and saved; the expected values describe the action alone.
        m_link->Clear();
        ClearFlags(d);
        c.act(d, *m_link);
        EXPECT_EQ(d.GetLightFunctionAreaIndex(), c.mode);
        // In the scan cases the stored choices 4 and 1 do not come back: the indices read 7 and
        // 255 before the first step, and 0 and 255 after it.
        EXPECT_EQ(d.GetLightDefaultColorAreaIndex(), c.defaultIndex);
        EXPECT_EQ(d.GetLightCustomColorAreaIndex(), c.customIndex);
        EXPECT_EQ(m_link->sent, c.sent);
        EXPECT_EQ(FlagMask(d), c.flags);
        if (c.preview) {
            EXPECT_EQ(Preview(), *c.preview);
        }
        if (c.keyboard) {
            EXPECT_EQ(Keyboard(), *c.keyboard);
        }
        if (c.cell >= 0) {
            EXPECT_EQ(d.GetLightColorRGBAreaIndex(), c.cell);
        }
        if (!c.savedScanPos.empty()) {
            std::vector<uint8_t> saved;
            // Collects the position from each save in order, so the number of saves is checked
            // too.
            for (const LIGHT_SAVE_RECORD& r : m_link->saves) saved.push_back(r.byScanPos);
            EXPECT_EQ(saved, c.savedScanPos);
        }
    }
}

TEST_F(LightDataTest, FirstStartWritesTheBuiltInRecord) {
    Make(std::nullopt);
    // An assertion rather than an expectation, since the next line indexes the first save.
    ASSERT_EQ(m_link->saves.size(), 1u);
    EXPECT_EQ(m_link->saves[0], kLightDefaultRecord);
    // A readable, valid record is taken as it is and not written again.
    const LIGHT_SAVE_RECORD custom = RecordWith(2, 5, 255, 1);
    Make(custom);
    EXPECT_TRUE(m_link->saves.empty());
    EXPECT_EQ(Preview(), kLightCustomDefaults[1].Rgb());
    // Loading a valid record writes nothing but still lights the keys with the chosen colour.
    EXPECT_EQ(m_link->sent, std::vector<uint32_t>{KeyLightValue(kLightCustomDefaults[1], true)});
}

TEST_F(LightDataTest, DamagedRecordIsReplacedAndWrittenBack) {
    // The first four bytes hold the mode, the scan position, the default choice and the custom
    // choice.
    for (size_t byte = 0; byte < 4; ++byte) {
        for (uint8_t value : {uint8_t(13), uint8_t(200), uint8_t(254)}) {
            LightRecordBytes bytes = EncodeLightRecord(kLightDefaultRecord);
            bytes[byte] = value;
            // A change that still leaves a valid record would be accepted by the model, so it is
            // no case of damage.
            if (IsValidLightRecord(DecodeLightRecord(bytes))) continue;
            SCOPED_TRACE("byte " + std::to_string(byte) + " = " + std::to_string(value));
            auto link = std::make_unique<FakeLightLink>();
            // Set by hand because Make takes a record and encodes it, while this case starts from
            // raw bytes.
            link->stored = bytes;
            FakeLightLink* fake = link.get();
            CLightData d(std::move(link));
            ASSERT_EQ(fake->saves.size(), 1u);
            EXPECT_EQ(fake->saves[0], kLightDefaultRecord);
            EXPECT_EQ(d.GetLightFunctionAreaIndex(), kLightModeFixed);
            LIGHT_RGB_FORMAT c{};
            d.GetLightPreviewColorRGB(c);
            EXPECT_EQ(c, kLightDefaultColors[2].Rgb());
        }
    }
}

TEST_F(LightDataTest, CustomColourWinsOverTheDefaultAtStart) {
    Make(RecordWith(1, 0, 9, 0));
    EXPECT_EQ(Preview(), kLightCustomDefaults[0].Rgb());
    // Custom colour 0 has hue 0 and saturation 233. Row 0 begins at 229, so the cell is row 0,
    // column 0.
    EXPECT_EQ(m_data->GetLightColorRGBAreaIndex(), light::PaletteCell(0, 0));
}

TEST_F(LightDataTest, PaletteCellIsAppliedToThePreviewAndTheBar) {
    CLightData& d = Make(kLightDefaultRecord);
    ClearFlags(d);
    // Choosing a cell just notes it and raises flag 0. The preview and the bar follow in
    // UpdateColorLightAreaRGB, so the two calls are checked separately.
    d.SetLightColorRGBAreaIndex(10);  // H 80, S 240, L 120: green
    EXPECT_EQ(FlagMask(d), Flags({0}));
    EXPECT_EQ(Preview(), (LIGHT_RGB_FORMAT{255, 255, 255})) << "not applied before UpdateColorLightAreaRGB";
    ClearFlags(d);
    d.UpdateColorLightAreaRGB();
    EXPECT_EQ(Preview(), (LIGHT_RGB_FORMAT{0, 255, 0}));
    // Lightness 120 lies at step (240 - 120) / 8 = 15.
    EXPECT_EQ(d.GetLightColorLightAreaIndex(), 15);
    EXPECT_EQ(FlagMask(d), Flags({1, 2, 3, 4, 5}));
    LIGHT_RGB_FORMAT step{};
    d.GetLightLightColorRGB(0, step);
    EXPECT_EQ(step, (LIGHT_RGB_FORMAT{255, 255, 255}));
    d.GetLightLightColorRGB(29, step);
    // The last step has lightness 240 - 8 * 29 = 8, with the hue and saturation of the chosen
    // cell.
    EXPECT_EQ(step, light::FromHsl(80, 240, 8).Rgb());
    ClearFlags(d);
    d.UpdateColorLightAreaRGB();
    EXPECT_EQ(FlagMask(d), 0u) << "a cell already applied is not applied again";
    // With 16 rows of 30 the last cell is 479, so -1 and 480 are out of range; 10 is the cell
    // already chosen. None of them may raise a flag.
    for (long bad : {-1L, 480L, 10L}) d.SetLightColorRGBAreaIndex(bad);
    EXPECT_EQ(FlagMask(d), 0u);
    EXPECT_TRUE(m_link->sent.size() == 1) << "only the start lit the keys";
}

TEST_F(LightDataTest, LightnessStepBecomesThePreview) {
    CLightData& d = Make(RecordWith(1, 0, 5, 255));  // red, L 98: step 17
    // (240 - 98) / 8 is 17.75, cut to 17.
    EXPECT_EQ(d.GetLightColorLightAreaIndex(), 17);
    ClearFlags(d);
    d.SetLightColorLightAreaIndex(5);
    EXPECT_EQ(d.GetLightColorLightAreaIndex(), 5);
    // Step 5 means lightness 240 - 8 * 5 = 200; hue and saturation stay those of the red.
    EXPECT_EQ(Preview(), light::FromHsl(0, 240, 200).Rgb());
    EXPECT_EQ(FlagMask(d), Flags({2, 3, 4, 5}));
    ClearFlags(d);
    // Step 30 is one past the end and step 5 is already chosen, so neither call does anything.
    d.SetLightColorLightAreaIndex(30);
    d.SetLightColorLightAreaIndex(5);
    EXPECT_EQ(FlagMask(d), 0u);
}

TEST_F(LightDataTest, ModeKeys) {
    CLightData& d = Make(RecordWith(1, 3, 255, 0));
    d.FunctionKeyClickProc(0);
    EXPECT_EQ(m_link->saves.back().byMode, kLightModeScan);
    EXPECT_EQ(d.GetLightCustomColorAreaIndex(), 255);

    // Key 2: built-in white, customs back to their built-in values, keys lit at once.
    LIGHT_SAVE_RECORD edited = RecordWith(1, 3, 255, 0);
    edited.aCustom[1] = light::FromRgb(1, 2, 3);
    // This destroys the model that d refers to; from here on the test goes through m_data.
    Make(edited);
    m_link->Clear();
    ClearFlags(*m_data);
    m_data->FunctionKeyClickProc(2);
    // The expected record carries the built-in custom colours, so equality also proves that the
    // edited colour 1 is gone. The scan position 3 survives.
    EXPECT_EQ(m_link->saves.back(), RecordWith(2, 3, 2, 255));
    EXPECT_EQ(Preview(), (LIGHT_RGB_FORMAT{255, 255, 255}));
    EXPECT_EQ(m_link->sent, std::vector<uint32_t>{KeyLightValue(255, 255, 255, true)});
    EXPECT_EQ(FlagMask(*m_data), Flags({0, 1, 8, 9, 10}));
    EXPECT_EQ(m_data->GetLightColorRGBAreaIndex(), 450);

    // Keys 3 to 5 choose a custom colour without lighting the keys; the view does on flag 2.
    m_link->Clear();
    ClearFlags(*m_data);
    // Key 4 stands for custom colour 4 - 3 = 1.
    m_data->FunctionKeyClickProc(4);
    EXPECT_EQ(m_data->GetLightCustomColorAreaIndex(), 1);
    EXPECT_EQ(Preview(), kLightCustomDefaults[1].Rgb());
    EXPECT_TRUE(m_link->sent.empty());
    EXPECT_EQ(FlagMask(*m_data), Flags({0, 1, 2, 3, 4, 5, 6, 8, 9, 10}));
    ClearFlags(*m_data);
    m_data->FunctionKeyClickProc(4);
    EXPECT_EQ(FlagMask(*m_data), Flags({10})) << "the chosen one again";

    // Key 1 reloads the record and fixes the mode.
    m_link->stored = EncodeLightRecord(RecordWith(0, 7, 6, 255));
    // The stored mode 0 becomes 1, while position 7 and default 6 are taken over from the record.
    m_data->FunctionKeyClickProc(1);
    EXPECT_EQ(m_link->saves.back(), RecordWith(1, 7, 6, 255));
    // With nothing to reload, key 1 falls back to the built-in record, which already has mode 1,
    // and saves it.
    m_link->stored.reset();
    m_data->FunctionKeyClickProc(1);
    EXPECT_EQ(m_link->saves.back(), kLightDefaultRecord);
}

TEST_F(LightDataTest, EnterStoresAndCancelRestoresTheCustomColour) {
    CLightData& d = Make(RecordWith(1, 0, 255, 1));
    // A preview key moves one channel by 1; the table case with key 0 shows that it wraps from 0
    // to 255.
    d.PreviewKeyClickProc(5);  // blue 0 -> 1
    m_link->Clear();
    // Enter writes the preview into the chosen custom colour and sends it with true as the last
    // argument.
    d.EnterKeyClickProc();
    EXPECT_EQ(m_link->saves.back().aCustom[1], light::FromRgb(255, 228, 1));
    EXPECT_EQ(m_link->sent, std::vector<uint32_t>{KeyLightValue(255, 228, 1, true)});
    d.PreviewKeyClickProc(2);  // green 228 -> 227
    m_link->Clear();
    ClearFlags(d);
    // Cancel goes back to the colour stored by the last Enter, with blue 1, and not to the
    // built-in one. It sends that colour with false and saves nothing.
    d.CancelKeyClickProc();
    EXPECT_EQ(Preview(), (LIGHT_RGB_FORMAT{255, 228, 1}));
    EXPECT_EQ(m_link->sent, std::vector<uint32_t>{KeyLightValue(255, 228, 1, false)});
    EXPECT_EQ(FlagMask(d), 0u);
    EXPECT_TRUE(m_link->saves.empty());

    // Without a custom colour both do nothing.
    Make(kLightDefaultRecord);
    // Changes the preview first, so that an Enter or Cancel that did act would have something to
    // store or restore.
    m_data->PreviewKeyClickProc(1);
    m_link->Clear();
    m_data->EnterKeyClickProc();
    m_data->CancelKeyClickProc();
    EXPECT_TRUE(m_link->saves.empty());
    EXPECT_TRUE(m_link->sent.empty());
}

TEST_F(LightDataTest, KeyboardConfirmCancelAndLeavingTheScreen) {
    CLightData& d = Make(RecordWith(1, 0, 5, 255));  // 209, 0, 0
    d.CustomColorTextKeyProc(1);
    d.KeyboardClickProc(kLightKeyBackspace, 0);  // 20
    // A channel at 0 has no digit left to remove, so it stays 0.
    d.KeyboardClickProc(kLightKeyBackspace, 1);  // 0: refused
    d.KeyboardClickProc(7, 2);                   // 7
    d.KeyboardClickProc(3, 3);                   // no channel 3
    EXPECT_EQ(Keyboard(), (LIGHT_RGB_FORMAT{20, 0, 7}));
    ClearFlags(d);
    // The channel argument does not limit what is taken over: red and blue were both edited, and
    // both reach the preview.
    d.KeyboardClickProc(kLightKeyConfirm, 0);
    EXPECT_EQ(Preview(), (LIGHT_RGB_FORMAT{20, 0, 7}));
    EXPECT_EQ(FlagMask(d), Flags({2, 3, 5}));

    d.CustomColorTextKeyProc(0);
    d.KeyboardClickProc(kLightKeyClear, 1);
    d.KeyboardClickProc(9, 1);
    m_link->Clear();
    ClearFlags(d);
    // At this point the typed colour is 20, 9, 7. Cancel puts the preview colour back and lights
    // the keys with it again.
    d.KeyboardClickProc(kLightKeyCancel, 0);
    EXPECT_EQ(Keyboard(), (LIGHT_RGB_FORMAT{20, 0, 7}));
    EXPECT_EQ(m_link->sent, std::vector<uint32_t>{KeyLightValue(20, 0, 7, false)});
    EXPECT_TRUE(d.GetLightFlag(kLightFlagCell));

    // Leaving the screen ends the typing: confirm then changes nothing but flag 2.
    d.CustomColorTextKeyProc(0);
    d.JudgeLightKeyboardProc(1);
    d.KeyboardClickProc(1, 0);  // 201
    // Drops the unconfirmed 201. Typing is started once more below because that is what loads the
    // preview, with red 20, into the keyboard colour.
    d.JudgeLightKeyboardProc(0);
    d.CustomColorTextKeyProc(0);
    EXPECT_EQ(Keyboard(), (LIGHT_RGB_FORMAT{20, 0, 7})) << "typing starts again from the preview";
}

TEST_F(LightDataTest, ResetGoesToScanFromColourZero) {
    LIGHT_SAVE_RECORD edited = RecordWith(1, 5, 255, 2);
    edited.aCustom[2] = light::FromRgb(9, 9, 9);
    CLightData& d = Make(edited);
    m_link->Clear();
    d.ResetLightSetting();
    // Reset keeps the scan position 5 but returns to mode 0 and default 0, and the edited custom
    // colour 2 is built-in again.
    EXPECT_EQ(m_link->saves.back(), RecordWith(0, 5, 0, 255));
    EXPECT_EQ(m_link->sent, std::vector<uint32_t>{KeyLightValue(kLightDefaultColors[0], true)});
    d.ScanEnterKeyClickProc();
    // Position 5 is the colour due next, so the one fixed here is 5 - 1 = 4.
    EXPECT_EQ(m_link->saves.back(), RecordWith(1, 5, 4, 255));
}

TEST_F(LightDataTest, RefusedColourWaitsAndTheLatestOneGoesOut) {
    CLightData& d = Make(kLightDefaultRecord, false);
    d.DefaultKeyClickProc(5);
    // A single colour waits at a time, so 8 replaces 5, just as 5 replaced the white from the
    // start.
    d.DefaultKeyClickProc(8);
    EXPECT_TRUE(m_link->sent.empty());
    m_link->mcuReady = true;
    EXPECT_TRUE(d.SendPendingLight());
    d.SendPendingLight();
    EXPECT_EQ(m_link->sent, std::vector<uint32_t>{KeyLightValue(kLightDefaultColors[8], true)});
    // A colour that went out leaves nothing waiting.
    d.DefaultKeyClickProc(1);
    d.SendPendingLight();
    EXPECT_EQ(m_link->sent.size(), 2u);
}

TEST_F(LightDataTest, NoKeyLightingNeverSends) {
    auto link = std::make_unique<FakeLightLink>();
    // Has to be set before the model is built, since construction already tries to light the keys.
    link->keysLit = false;
    FakeLightLink* fake = link.get();
    CLightData d(std::move(link));
    d.DefaultKeyClickProc(3);
    d.ScanLightProc();
    // True here means that nothing is left waiting; a model without key lighting must not keep
    // asking for a retry.
    EXPECT_TRUE(d.SendPendingLight());
    EXPECT_TRUE(fake->sent.empty());
}

TEST_F(LightDataTest, OutOfRangeIndicesAreIgnored) {
    CLightData& d = Make(kLightDefaultRecord);
    m_link->Clear();
    ClearFlags(d);
    // Each number is one past its range: 12 default colours, 3 custom colours, 6 preview keys, 6
    // function keys, and flags 0 to 10.
    d.DefaultKeyClickProc(12);
    d.CustomKeyClickProc(3);
    d.PreviewKeyClickProc(6);
    d.FunctionKeyClickProc(6);
    d.SetLightFlag(11, 1);
    // Recognisable values, to show that a refused getter leaves the output untouched.
    LIGHT_RGB_FORMAT c{1, 2, 3};
    d.GetLightLightColorRGB(30, c);
    d.GetLightCustomColorRGB(3, c);
    EXPECT_EQ(c, (LIGHT_RGB_FORMAT{1, 2, 3}));
    EXPECT_EQ(FlagMask(d), 0u);
    EXPECT_EQ(d.GetLightFlag(11), 0);
    EXPECT_TRUE(m_link->saves.empty());
    EXPECT_TRUE(m_link->sent.empty());
}

}  // namespace
