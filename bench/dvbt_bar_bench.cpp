// The DVB-T bar over the picture: one main-bar frame (eight rows with their labels and the search-mode
// text, the information strip's TV line, present) composed at 800 x 480 as the display would; one
// country-list page turn (a tap on an arrow: pressed, normal, the scroll bar and four rows redrawn,
// presents); and the script call "GetChannelName" over a list of 256 stored entries. The skin is of
// solid bitmaps of the real sizes in a device root of its own; the drawing waits advance the fake
// clock and are reported apart from the work.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/script/script_object.h"
#include "app/script/script_object_registry.h"
#include "osd/bars/dvbt_bar.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/osd_page_hooks.h"
#include "osd/manager/string_table.h"
#include "platform/ddraw/compositor.h"
#include "platform/ddraw/display_driver.h"
#include "platform/os/fake_clock.h"
#include "platform/os/utf16.h"
#include "platform/uiengine/script_value.h"
#include "platform/win/font_resource.h"
#include "protocol/dvbt/dvbt_data.h"
#include "protocol/system_data.h"
#include "tests/support/bmp24.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"

namespace {

struct SkinRow {
    uint32_t id;
    int width;
    int height;
    int states;  // bitmaps of the row: the normal one, then pressed and disabled
};
constexpr SkinRow kSkins[] = {
    // The bars.
    {1011, 800, 151, 1},
    {1012, 183, 28, 3},
    {1015, 85, 66, 3},
    {1018, 85, 66, 3},
    {1021, 85, 66, 3},
    {1024, 85, 66, 3},
    {1027, 85, 66, 3},
    {1030, 181, 66, 3},
    {1036, 125, 66, 3},
    {1039, 125, 66, 3},
    {1065, 125, 66, 3},
    {1048, 108, 66, 3},
    {1051, 108, 66, 3},
    {1057, 85, 66, 3},
    // The country list.
    {1070, 446, 269, 1},
    {1064, 17, 15, 1},
    {1071, 355, 46, 3},
    {1074, 355, 46, 3},
    {1075, 55, 46, 3},
    {1078, 55, 46, 3},
    {1081, 11, 98, 1},
    {1473, 11, 32, 1},
    {1474, 11, 4, 1},
    {1475, 11, 4, 1},
    {1476, 11, 24, 1},
    // The information strip: background, sound and phone icons, clock.
    {847, 800, 36, 1},
    {702, 28, 28, 4},
    {1461, 70, 30, 1},
    {706, 20, 30, 3},
};

constexpr int kEntries = 256;

// One reply of the module handed to the parser, as the protocol thread does.
void Reply(CDVBTData& dvbt, uint8_t code, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> buffer = {code, static_cast<uint8_t>(data.size())};
    buffer.insert(buffer.end(), data.begin(), data.end());
    dvbt.RxData(buffer.data(), static_cast<uint8_t>(data.size()));
}

// A text as the module sends it: UTF-16, high byte first.
std::vector<uint8_t> Name(const std::u16string& text) {
    std::vector<uint8_t> out;
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

// A device root with the skin, the fonts, the fake clock, the library's root object with its DVB-T
// client, the overlay over a playing picture and the program's own pages.
struct Bench {
    test_support::TempDeviceRoot root{"dvbt-bar-bench"};
    platform::os::ScopedFakeClock clock;
    std::unique_ptr<CSystemData> system;
    CDDrawControl* osd = nullptr;

    Bench() {
        const std::string skins = root.RootPath() + "/FlashDisk/TK58/DDrawResource/";
        std::filesystem::create_directories(skins);
        for (const SkinRow& s : kSkins) {
            for (int state = 0; state < s.states; ++state) {
                const uint32_t id = s.id + static_cast<uint32_t>(state);
                const std::string name = platform::os::ToUtf8(std::u16string(LoadProgramString(id)));
                if (!name.empty())
                    test_support::WriteSolidBmp(skins + name, s.width, s.height, 0x204060 + id);
            }
        }
        platform::win::AddFontResource(TK58_BIN_DIR "/arial-uni2.1.ttf");
        clock->SetSleepAdvances(true);
        system = test_support::OwnRootObject();
        if (CDVBTData* dvbt = system->m_pDVBTData) {
            dvbt->m_dwCurChannelNo = 7;
            Reply(*dvbt, 20, Name(u"Sport Extra HD16"));
            std::vector<uint8_t> programme = {0, 1, 0, 0};
            const std::vector<uint8_t> text = Name(u"Now on Sport Extra HD16: the evening match");
            programme.insert(programme.end(), text.begin(), text.end());
            Reply(*dvbt, 23, programme);
            Reply(*dvbt, 85, {kEntries >> 8, kEntries & 0xFF});
            for (int i = 0; i < kEntries; ++i) {
                const int channel = i + 1;
                std::vector<uint8_t> entry = {0x21, 0, static_cast<uint8_t>(channel >> 8),
                                              static_cast<uint8_t>(channel)};
                std::u16string name = u"Service " + platform::os::FromUtf8(std::to_string(channel));
                name.resize(16, u' ');
                const std::vector<uint8_t> words = Name(name);
                entry.insert(entry.end(), words.begin(), words.end());
                Reply(*dvbt, 85, entry);
            }
        }
        InstallOsdPages({}, nullptr);
        platform::ddraw::DisplayDriver::Instance().ResetControls();
        platform::ddraw::DisplayDriver::Instance().SetVideoInput(2);
        osd = CDDrawControl::GetInstance();
    }
    ~Bench() {
        if (osd) osd->m_pCurrentPage = nullptr;
        CDDrawPage::DestroyPage(CDvbtBar::GetInstance());
        delete osd;
        test_support::DropRootObject(system);
        platform::ddraw::DisplayDriver::Instance().ResetControls();
        platform::win::ReleaseFontResources();
    }
    bool Ok() const {
        return osd && osd->HasOsdOverlay() && osd->ShowVideoOverlay(1) && system->m_pDVBTData &&
               CDvbtBar::GetInstance();
    }
};

uint32_t At(int x, int y) {
    return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16;
}

void Tap(CDvbtBar& bar, int x, int y) {
    bar.OnTouch(At(x, y));
    bar.OnPenUp(At(x, y));
}

void BM_DvbtMainBarFrame(benchmark::State& state) {
    Bench b;
    if (!b.Ok()) {
        state.SkipWithError("no overlay");
        return;
    }
    CDvbtBar& bar = *CDvbtBar::GetInstance();
    platform::ddraw::ComposedFrame frame;
    const uint32_t t0 = b.clock->TickCount();
    for (auto _ : state) {
        if (!bar.Show(0, 0, 0)) {
            state.SkipWithError("the bar did not show");
            break;
        }
        platform::ddraw::ComposeScreen(frame);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["waits_ms_per_frame"] = n > 0 ? (b.clock->TickCount() - t0) / n : 0;
}
BENCHMARK(BM_DvbtMainBarFrame)->Unit(benchmark::kMillisecond);

void BM_DvbtCountryPageTurn(benchmark::State& state) {
    Bench b;
    if (!b.Ok()) {
        state.SkipWithError("no overlay");
        return;
    }
    CDvbtBar& bar = *CDvbtBar::GetInstance();
    bar.ShowOptions();
    Tap(bar, 400, 400);  // Country Setting
    if (bar.Popup() == nullptr || bar.CountryPage() != 0) {
        state.SkipWithError("the country list did not open");
        return;
    }
    // Down to the last page and back up: every tap turns a page.
    bool down = true;
    const uint32_t t0 = b.clock->TickCount();
    for (auto _ : state) {
        if (down && bar.CountryPage() + 1 == kDvbtCountryPages) down = false;
        if (!down && bar.CountryPage() == 0) down = true;
        if (down) {
            Tap(bar, 580, 320);
        } else {
            Tap(bar, 580, 170);
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["waits_ms_per_turn"] = n > 0 ? (b.clock->TickCount() - t0) / n : 0;
}
BENCHMARK(BM_DvbtCountryPageTurn)->Unit(benchmark::kMillisecond);

void BM_GetChannelName(benchmark::State& state) {
    Bench b;
    ScriptObject* tv = nullptr;
    for (ScriptObject* object : ScriptObjectRegistry::Instance().Objects()) {
        if (platform::os::StrCmp(object->Name(), u"TvView") == 0) tv = object;
    }
    if (!tv || !b.system->m_pDVBTData || b.system->m_pDVBTData->GetDvbtAllListTotal() != kEntries) {
        state.SkipWithError("no TvView object");
        return;
    }
    ScriptValue args[2] = {ScriptValue::Integer(0), ScriptValue::Integer(0)};
    ScriptValue result{0, 0};
    int32_t index = 0;
    for (auto _ : state) {
        args[1] = ScriptValue::Integer(index);
        if (!tv->Invoke(u"GetChannelName", 2, args, &result) || !result.StringPointer()) {
            state.SkipWithError("no name");
            break;
        }
        benchmark::DoNotOptimize(result.StringPointer());
        index = (index + 1) % kEntries;
    }
}
BENCHMARK(BM_GetChannelName)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
