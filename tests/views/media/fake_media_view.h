/*
 * Lets tests drive the media view with no real player or screen behind it. The layer side answers
 * queries from plain public fields and appends what it is told to do to vectors; the host side
 * does the same with outgoing messages, beeps and icons. Nothing here calls back into the view: a
 * command is only stored, so a test must hand the resulting notification to the view itself. The
 * vectors keep call order and are not emptied here, so a test clears them before the step it
 * checks.
 */
#pragma once
// Test fakes of the media view's two sides: fake_ layer (a folder of entries, modes and states the
// test sets; the commands it was given) and a host that records messages, beeps and icons.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "views/media/media_layer.h"
#include "views/media/media_view_host.h"

// One recorded triple, used both for commands to the layer and for messages to the host. The
// defaulted comparison covers all three fields, so an expected list must match the number, both
// arguments and the order.
struct MediaCall {
    uint32_t id;
    uint32_t a;
    uint32_t b;
    bool operator==(const MediaCall&) const = default;
};
// gtest picks this up to print a failed comparison. The last field is printed as signed, so a
// stored 0xFFFFFFFF reads as -1.
inline std::ostream& operator<<(std::ostream& os, const MediaCall& m) {
    return os << "{" << m.id << ", " << m.a << ", " << int32_t(m.b) << "}";
}

class FakeMediaLayer : public MediaLayer {
public:
    // A null root is stored as an empty string, because a std::u16string must not be built from a
    // null pointer.
    void Start(platform::win::WindowHandle, int machineMode, const char16_t* root) override {
        ++starts;
        lastMachineMode = machineMode;
        lastRoot = root ? root : u"";
    }
    // The new mode lands in the field that CurrentMode and HasVideoFiles read, so the next query
    // already sees the switch.
    BOOL ChangeMode(int v) override {
        video = v;
        modeChanges.push_back(v);
        return 1;
    }
    int CurrentMode() override { return video; }
    BOOL Exit(int mode) override {
        exits.push_back(mode);
        return 1;
    }
    BOOL SetNeedQuitLoading(int) override { return 1; }
    // b arrives signed and is kept as its unsigned bit pattern: -1 would be stored as 0xFFFFFFFF.
    BOOL Command(uint8_t command, uint32_t a, int32_t b) override {
        commands.push_back({command, a, static_cast<uint32_t>(b)});
        return 1;
    }
    BOOL IsRoot() override { return root; }
    std::u16string DirectoryName() override { return folder; }
    uint32_t ChildDirectoryCount() override { return static_cast<uint32_t>(dirs.size()); }
    std::u16string ChildDirectoryName(uint32_t i) override { return i < dirs.size() ? dirs[i] : u""; }
    // Kind 1 has its own count, apart from files, so a test can report seven entries with an empty
    // folder and see which count the view used.
    uint32_t FileCount(int kind) override {
        return kind == 1 ? playListCount : static_cast<uint32_t>(files.size());
    }
    std::u16string FileName(uint32_t i) override { return i < files.size() ? files[i] : u""; }
    BOOL EnterChild(uint32_t i) override {
        entered.push_back(i);
        return 1;
    }
    BOOL Parent() override {
        ++parents;
        return 1;
    }
    BOOL Root() override {
        ++roots;
        return 1;
    }
    BOOL PlayFolder() override {
        ++playFolders;
        return 1;
    }
    std::u16string PlayFolderFileName(uint32_t i) override { return i < files.size() ? files[i] : u""; }
    uint32_t PlayIndex() override { return playIndex; }
    // The marker text for a field past 2 turns up in the result if the view passes such a field on
    // instead of refusing it.
    std::u16string Id3Text(uint8_t field) override { return field < 3 ? id3[field] : u"past the record"; }
    uint32_t Duration() override { return duration; }
    int PlayState() override { return playState; }
    int RepeatMode() override { return repeat; }
    BOOL SetRepeatMode(int m) override {
        repeat = m;
        return 1;
    }
    int RandomMode() override { return random; }
    BOOL SetRandomMode(int m) override {
        random = m;
        return 1;
    }
    BOOL HasAudioFiles() override { return !files.empty(); }
    BOOL HasVideoFiles() override { return video; }

    int starts = 0;
    int lastMachineMode = -1;
    std::u16string lastRoot;
    int video = 0;
    std::vector<int> modeChanges;
    std::vector<int> exits;
    std::vector<MediaCall> commands;
    BOOL root = 1;
    std::u16string folder = u"Music";
    std::vector<std::u16string> dirs;
    std::vector<std::u16string> files;
    uint32_t playListCount = 0;
    std::vector<uint32_t> entered;
    int parents = 0;
    int roots = 0;
    int playFolders = 0;
    // With 65535 here the tests expect the view to find no list position for the playing file.
    uint32_t playIndex = 65535;
    std::u16string id3[3] = {u"Title", u"Artist", u"Album"};
    uint32_t duration = 0;
    int playState = 0;
    int repeat = 0;
    int random = 0;
};

class FakeMediaViewHost : public MediaViewHost {
public:
    void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) override { messages.push_back({id, a, b}); }
    void TxBeep(uint8_t kind) override { beeps.push_back(kind); }
    uint8_t ViewID() override { return viewId; }
    uint8_t DefaultView() override { return defaultView; }
    uint8_t PrevDefaultView() override { return prevDefaultView; }
    BOOL NaviInFront() override { return naviInFront; }
    BOOL NaviFinished() override { return 1; }
    MediaStatus Status() override { return status; }
    void SetMediaState(uint8_t state) override { mediaState = state; }
    void SetMediaViewOpen(bool on) override { viewOpen = on; }
    // Only bit 30 of mpuStatus changes, in the same status object the view reads back through
    // Status.
    void SetCardPresent(bool present) override {
        status.mpuStatus = present ? (status.mpuStatus | (1u << 30)) : (status.mpuStatus & ~(1u << 30));
        ++deviceReports;
    }
    void DetectInsertedDevice() override {}
    uint8_t BTCallState() override { return callState; }
    void RequestInfoStrip(uint32_t code) override { icons.push_back(code); }
    void CloseOsdIfShown() override { ++osdCloses; }
    void ResetOsd() override {}
    void ReleaseVideoOverlay(BOOL release) override { overlayReleases.push_back(release); }
    void RefreshMiniWin() override { ++refreshes; }
    BOOL VideoWindowOff() override { return 0; }
    void StartVideoWindow() override {}
    void Log(const char* text) override { log.push_back(text); }
    // Adds up the time instead of waiting, so tests run at full speed.
    void Sleep(uint32_t ms) override { slept += ms; }
    platform::win::WindowHandle MainWindow() override { return nullptr; }

    // The messages of one id, in order.
    std::vector<MediaCall> Of(uint32_t id) const {
        // The result holds copies, so it stays usable after messages is cleared; it is empty if no
        // message had that id.
        std::vector<MediaCall> out;
        for (const MediaCall& m : messages)
            if (m.id == id) out.push_back(m);
        return out;
    }

    std::vector<MediaCall> messages;
    std::vector<uint8_t> beeps;
    std::vector<uint32_t> icons;
    std::vector<BOOL> overlayReleases;
    std::vector<std::string> log;
    uint8_t viewId = 2;
    uint8_t defaultView = 2;
    uint8_t prevDefaultView = 0;
    BOOL naviInFront = 0;
    MediaStatus status;
    // 0xFF differs from the states the tests expect, which tells "not reported yet" from a
    // reported state.
    uint8_t mediaState = 0xFF;
    bool viewOpen = false;
    int deviceReports = 0;
    uint8_t callState = 0;
    int osdCloses = 0;
    int refreshes = 0;
    uint32_t slept = 0;
};
