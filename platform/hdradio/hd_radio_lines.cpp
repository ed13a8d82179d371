// The control lines the simulated HD Radio tuner takes from its port: events of the air (band, song
// and station texts, signal) and of the module's own buttons (tag). Words stand for texts with "_"
// in place of each space.
#include <string>

#include "platform/hdradio/hd_radio_module.h"
#include "platform/os/utf16.h"

namespace platform::hdradio {
namespace {

std::u16string WordText(const std::string& word) {
    std::string text = word;
    for (char& c : text)
        if (c == '_') c = ' ';
    return os::FromUtf8(text);
}

struct BandName {
    const char* name;
    uint8_t band;
};
constexpr BandName kBandNames[] = {{"fm", 0}, {"fm1", 0}, {"fm2", 1}, {"fm3", 2}, {"am", kHdBandAm}};

}  // namespace

void HdRadioModule::LineLocked(std::string_view text) {
    const auto line = modules::ParseModuleLine(text);
    if (!line) {
        SendLocked(modules::ModuleLineText("error", "line"));
        return;
    }
    const std::string& verb = line->verb;
    const size_t n = line->count;
    bool ok = false;
    if (verb == "ping" && n == 0) {
        SendLocked(modules::ModuleLineText("pong"));
        return;
    }
    if (verb == "tag" && n == 0) {
        // The module's own tag button: the same as the view's tag key, once the line is read (the
        // tag file is written without the tuner's lock).
        m_tagWanted = true;
        return;
    }
    if (verb == "band" && n == 1) {
        for (const BandName& b : kBandNames)
            if (line->words[0] == b.name) {
                if (m_job != Job::None) EndJobLocked();
                SetBandLocked(b.band);
                ok = true;
            }
    } else if (verb == "freq" && n == 1) {
        const auto f = line->Number(0, 0xFFFF);
        if (f && HdOnDial(m_state.band, *f)) {
            if (m_job != Job::None) EndJobLocked();
            TuneLocked(*f, kHdNoPreset);
            ok = true;
        }
    } else if (verb == "station" && n >= 1) {
        std::string joined;
        for (size_t i = 0; i < n; ++i) joined += (i ? " " : "") + line->words[i];
        m_station = WordText(joined);
        RaiseLocked(kHdFlagStationName);
        ok = true;
    } else if (verb == "song" && n >= 2 && n <= 3) {
        m_artist = WordText(line->words[0]);
        m_title = WordText(line->words[1]);
        m_album = n == 3 ? WordText(line->words[2]) : std::u16string();
        RaiseLocked(kHdFlagSong);
        RaiseLocked(kHdFlagTagLight);
        ok = true;
    } else if (verb == "hd" && n == 1 && line->Switch(0)) {
        m_acquired = *line->Switch(0);
        m_acquiring = false;
        RaiseLocked(kHdFlagAcquired);
        RaiseLocked(kHdFlagTagLight);
        ok = true;
    } else if (verb == "signal" && n == 1 && line->Number(0, 5)) {
        m_signalOverride = static_cast<uint8_t>(*line->Number(0, 5));
        RaiseLocked(kHdFlagSignal);
        ok = true;
    } else if (verb == "pty" && n == 1 && line->Number(0, kHdPtyCount - 1)) {
        m_ptyOverride = static_cast<uint8_t>(*line->Number(0, kHdPtyCount - 1));
        RaiseLocked(kHdFlagPty);
        ok = true;
    } else if (verb == "audio" && n == 1 && line->Number(0, 255)) {
        m_audioOverride = static_cast<uint8_t>(*line->Number(0, 255));
        RaiseLocked(kHdFlagAudioType);
        ok = true;
    } else if (verb == "program" && n == 1 && line->Number(0, kHdProgrammesMax - 1)) {
        ProgrammeLocked(static_cast<uint8_t>(*line->Number(0, kHdProgrammesMax - 1)));
        ok = m_programme == *line->Number(0, kHdProgrammesMax - 1);
    } else if (verb == "flag" && n == 1 && line->Number(0, kHdFlagCount) &&
               *line->Number(0, kHdFlagCount) != 0) {
        RaiseLocked(static_cast<uint8_t>(*line->Number(0, kHdFlagCount)));
        ok = true;
    }
    SendLocked(modules::ModuleLineText(ok ? "ok" : "error", verb));
}

}  // namespace platform::hdradio
