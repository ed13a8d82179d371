#pragma once
// ViewMessageId: the number of a message that program code sends to a layout element through
// UI::ViewSendMessage. Several senders share a few ids (9000 to 9002, 10501, 10504, 10506); the layout
// tells them apart by the screen that registered the element.
#include <cstdint>

using ViewMessageId = uint32_t;

// A block of ids that belongs to one sender.
struct ViewMessageRange {
    ViewMessageId first;
    ViewMessageId last;  // inclusive
    constexpr bool Contains(ViewMessageId id) const { return id >= first && id <= last; }
};

// The UI manager's own messages: {a, b, c}.
inline constexpr ViewMessageId kMsgParkingOrCamera = 2000;   // {0, 0, 0}: parking brake, camera picture
inline constexpr ViewMessageId kMsgOsdLanguage = 5001;       // {wOsdLanguage, 0, 0}: nested switch
inline constexpr ViewMessageId kMsgCameraState = 7800;       // {1 (0 on refresh), gear | manual << 16, 0}
inline constexpr ViewMessageId kMsgUnhandledKey = 8600;      // {key, state, 0}
inline constexpr ViewMessageId kMsgBacklight = 8601;         // {level, 0, 0}
inline constexpr ViewMessageId kMsgClock = 10500;            // {date, time, 0}
inline constexpr ViewMessageId kMsgSourceAvailable = 10501;  // {source, availability, 0}
inline constexpr ViewMessageId kMsgHomeShortCut = 10504;     // {16, 2, 0}
inline constexpr ViewMessageId kMsgBTIndicator = 10506;      // {Bluetooth device indicator, 0, 0}
inline constexpr ViewMessageId kMsgVolume = 10507;       // {1 not muted / 0 muted / 2 amp warning, volume, 0}
inline constexpr ViewMessageId kMsgShortCutBar = 10508;  // {1 open / 0 close, 0, 0}
inline constexpr ViewMessageId kMsgRearSource = 10510;   // {new rear source (68 for none), 0, 0}
inline constexpr ViewMessageId kMsgCameraShortCut = 10511;  // {0, 0, 0}

// The blocks of the views and pages.
inline constexpr ViewMessageRange kTvViewMessages{4300, 4311};
inline constexpr ViewMessageRange kOsdLanguageViewMessages{5002, 5002};
inline constexpr ViewMessageRange kMediaViewMessages{5400, 5412};  // also the disc view; 5400 play state
inline constexpr ViewMessageRange kiPodViewMessages{5600, 5613};
inline constexpr ViewMessageRange kRadioViewMessages{5701, 5719};  // and 10509
inline constexpr ViewMessageId kRadioViewExtraMessage = 10509;
inline constexpr ViewMessageRange kAuxViewMessages{6000, 6000};
inline constexpr ViewMessageRange kWallpaperViewMessages{7012, 7013};
inline constexpr ViewMessageRange kBTViewMessages{7100, 7124};  // and 10506
inline constexpr ViewMessageRange kUpgradeViewMessages{7902, 7905};
inline constexpr ViewMessageRange kSetupViewMessages{8001, 8009};  // 8001 to 8003, 8005, 8008, 8009
inline constexpr ViewMessageRange kGeneralSettingMessages{8006, 8007};
inline constexpr ViewMessageRange kEQViewMessages{8500, 8501};
inline constexpr ViewMessageRange kFactoryPageMessages{8712, 8714};
inline constexpr ViewMessageRange kSxmViewMessages{9000, 9021};  // 9000 shared with navigation
inline constexpr ViewMessageId kNaviMessage = 9000;              // and 10501
inline constexpr ViewMessageRange kSwcViewMessages{9001, 9002};
inline constexpr ViewMessageRange kHdRadioViewMessages{9101, 9133};
inline constexpr ViewMessageRange kDabViewMessages{9202, 9208};
inline constexpr ViewMessageRange kPndrViewMessages{9300, 9306};
inline constexpr ViewMessageRange kLightViewMessages{9800, 9810};
