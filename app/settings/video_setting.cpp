// The script object "VideoSetting": the video and camera options.
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/settings/settings_page.h"
#include "platform/board/board.h"

namespace {

// The group that every item of the table names in its request.
constexpr uint8_t kVideoGroup = 7;
// Shared by the row of item 2 and ApplyCameraMirror, so the bit stored and the bit applied stay
// the same one.
constexpr uint8_t kMirrorBit = 2;

// The board mirrors the camera picture as the setting says (read under the lock that stored it).
void ApplyCameraMirror(SYSTEM_SETTINGS& s, int32_t) {
    // Passes the stored bit on as it is, without the inversion that the row of item 2 carries:
    // options of 6 (binary 110) give mode 1, options of 2 give mode 0.
    platform::board::SetCameraMode((s.dwCameraOptions >> kMirrorBit) & 1u);
}

// The parking rule changed: the watch of the parking brake looks again.
void MarkParkingChanged(SYSTEM_SETTINGS& s, int32_t) {
    // Only raises a flag in the status word and leaves its other bits alone.
    s.dwSysStatus |= kSysParkingChanged;
}

// Each of these words serves two items: the video word holds items 0 and 3 in bits 0 and 1, the
// camera word holds items 4 and 2 in bits 1 and 2. A new item needs a bit that is still free.
constexpr settings_layout::FieldRef kVideo = TK58_SETTING(dwVideoOptions);
constexpr settings_layout::FieldRef kCamera = TK58_SETTING(dwCameraOptions);

constexpr PageItem kVideoItems[] = {
    {.item = 0,
     .field = kVideo,
     .bit = 0,
     .store = ItemStore::kBool,
     .inverted = true,
     .request = ItemRequest::kGroup,
     .arg = kVideoGroup},
    {.item = 1,
     .field = TK58_SETTING(byVideoItem1),
     .store = ItemStore::kWhole,
     .get = ItemGet::kHidden,
     .request = ItemRequest::kGroup,
     .arg = kVideoGroup},
    {.item = 2,
     .field = kCamera,
     .bit = kMirrorBit,
     .store = ItemStore::kBool,
     .inverted = true,
     .request = ItemRequest::kGroup,
     .arg = kVideoGroup,
     .underLock = &ApplyCameraMirror},
    {.item = 3,
     .field = kVideo,
     .bit = 1,
     .store = ItemStore::kBool,
     .inverted = true,
     .request = ItemRequest::kGroup,
     .arg = kVideoGroup,
     .underLock = &MarkParkingChanged},
    {.item = 4,
     .field = kCamera,
     .bit = 1,
     .store = ItemStore::kLowBit,
     .get = ItemGet::kHidden,
     .request = ItemRequest::kGroup,
     .arg = kVideoGroup},
};
static_assert(std::size(kVideoItems) == 5);

// The argument count is checked before argv is indexed; a wrong count returns 0 and leaves result
// untouched. The spelling of the name is the one registered for scripts below.
BOOL GetVideoSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, SettingsPage::Get(kVideoItems, ScriptValueToInt(argv[0])));
}

BOOL SetVideoSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    return ScriptAnswer(result,
                        SettingsPage::Set(kVideoItems, ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])));
}

constexpr ScriptMethodRegistrar kVideoSettingMethods[] = {
    {u"GetVideoSeleted", &GetVideoSeleted},
    {u"SetVideoSeleted", &SetVideoSeleted},
};

EnrolledScriptObject g_videoSettingScript{u"VideoSetting", kVideoSettingMethods};

}  // namespace
