// sim_navi: a stand-in navigation program that the head unit starts as its child. It speaks the
// window channel the head unit hands it (a SOCK_SEQPACKET descriptor named by TK58_CHANNEL_FD),
// written from the channel's packet layout alone:
//
//   u8 version (1), u8 kind, u16 payload length (<= 4096), u32 sequence, u32 message,
//   u32 wParam, i32 lParam, then the payload; little-endian, one packet per message.
//   kinds: 1 announce (payload: title UTF-16LE), 2 post, 3 send, 4 reply, 5 copy-data
//          (wParam the kind), 6 state (wParam shown, lParam foreground), 7 bring to front.
//
// At start it announces its window "NAVI", asks for the front only when the marker file
// GpsMap/NAV_SHOW.TXT exists below its working folder (the device root), and posts notice 80.
// Each message it gets is logged as a line ("post 3033 36 60303", "send 3033 35 0", "state 1 0").
//
// Environment: TK58_NAVI_CONTROL a Unix socket for commands (one line each, answered "ok ..." or
// "error ..."; only this user may connect), TK58_NAVI_LOG the log file (stderr without it).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kVersion = 1;
// The field widths add up to 1 + 1 + 2 + 4 + 4 + 4 + 4 = 20 bytes, which puts the fields at the
// offsets 0, 1, 2, 4, 8, 12 and 16 that Write and OnPacket both use. The payload starts right
// behind them.
constexpr size_t kHeader = 20;
constexpr size_t kPayloadMax = 4096;
enum Kind : uint8_t { kAnnounce = 1, kPost = 2, kSend = 3, kReply = 4, kCopy = 5, kState = 6, kFront = 7 };
constexpr uint32_t kNotify = 3033;
constexpr uint32_t kReady = 1912;
constexpr uint32_t kKeepAlive = 35;
constexpr int32_t kNoticeAlive = 52;
constexpr size_t kGuidanceSize = 224;

int g_channel = -1;
FILE* g_log = stderr;
// Set by the "hang" command and read by OnPacket: while true, sent messages are still logged but
// get no reply, and the control commands go on working.
bool g_hung = false;

void Log(const std::string& line) {
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The top byte is made unsigned before its shift, because p[3] promotes to a signed int and 0x80
// or more moved up by 24 bits does not fit one.
uint32_t Get32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Header and payload go out in one send, since the channel takes one packet per message. A
// 224-byte payload gives a length field of E0 00 and a packet of 244 bytes. The result is true
// only when the whole packet was accepted, and Execute turns false into an error reply.
bool Write(uint8_t kind, uint32_t sequence, uint32_t message, uint32_t w, int32_t l,
           const std::vector<uint8_t>& payload = {}) {
    std::vector<uint8_t> b(kHeader + payload.size());
    b[0] = kVersion;
    b[1] = kind;
    b[2] = static_cast<uint8_t>(payload.size());
    b[3] = static_cast<uint8_t>(payload.size() >> 8);
    Put32(b, 4, sequence);
    Put32(b, 8, message);
    Put32(b, 12, w);
    Put32(b, 16, static_cast<uint32_t>(l));
    if (!payload.empty()) std::memcpy(b.data() + kHeader, payload.data(), payload.size());
    return send(g_channel, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
}

// Widens each byte to a unit with a zero high byte, so it fits ASCII text: "NAVI" becomes 4E 00 41
// 00 56 00 49 00. No terminator is added.
std::vector<uint8_t> Utf16(const std::string& text) {
    std::vector<uint8_t> out;
    for (unsigned char c : text) {
        out.push_back(c);
        out.push_back(0);
    }
    return out;
}

// The marker file, its parts matched without regard to case as the device's file system does.
bool MarkerExists() {
    // The path grows by the spelling found on disk, not the one searched for, so the next opendir
    // also works where case matters: a folder "gpsmap" gives "./gpsmap".
    std::string path = ".";
    for (const char* part : {"GpsMap", "NAV_SHOW.TXT"}) {
        DIR* dir = opendir(path.c_str());
        if (!dir) return false;
        std::string found;
        while (dirent* e = readdir(dir)) {
            if (strcasecmp(e->d_name, part) == 0) {
                // The name is copied because the entry belongs to the directory stream and is gone
                // after closedir.
                found = e->d_name;
                break;
            }
        }
        closedir(dir);
        if (found.empty()) return false;
        path += "/" + found;
    }
    return true;
}

void OnPacket(const uint8_t* p, size_t n) {
    // The size test has to come first, as the other two read bytes a shorter packet does not have.
    // The stated length must match exactly: 20 bytes with length 0 pass, 21 bytes with length 0 do
    // not.
    if (n < kHeader || p[0] != kVersion || static_cast<size_t>(p[2] | p[3] << 8) != n - kHeader) {
        Log("bad packet of " + std::to_string(n) + " bytes");
        return;
    }
    const uint32_t sequence = Get32(p + 4);
    const uint32_t message = Get32(p + 8);
    const uint32_t w = Get32(p + 12);
    const int32_t l = static_cast<int32_t>(Get32(p + 16));
    const std::string args = std::to_string(message) + " " + std::to_string(w) + " " + std::to_string(l);
    switch (p[1]) {
        case kPost:
            Log("post " + args);
            break;
        case kSend:
            Log("send " + args);
            // Leaves after the log line, so a test can still see that the message arrived while
            // its sender waits.
            if (g_hung) break;
            // The reply carries the sequence of the message it answers, so that the two can be
            // matched; the packets this program starts itself carry 0.
            Write(kReply, sequence, message, 0, 1);
            // The keep-alive is answered with the "alive" notice as well.
            if (message == kNotify && w == kKeepAlive) Write(kPost, 0, kNotify, kNoticeAlive, 0);
            break;
        case kState:
            Log("state " + std::to_string(w) + " " + std::to_string(l));
            break;
        default:
            Log("kind " + std::to_string(p[1]) + " " + args);
            break;
    }
}

// Takes the rest of the line. Base 0 accepts prefixes, so "0x10" is 16 and "010" is 8; a word
// without digits counts as 0 and raises no error.
std::vector<long> Numbers(std::istringstream& in) {
    std::vector<long> out;
    std::string word;
    while (in >> word) out.push_back(std::strtol(word.c_str(), nullptr, 0));
    return out;
}

// Fields that were not given stay 0, which lets the milliseconds be left out. Each value goes low
// byte first: 2000 is 0x07D0 and becomes D0 07.
std::vector<uint8_t> SystemTime(const std::vector<long>& v) {
    // year, month, day of week, day, hour, minute, second, milliseconds: eight u16.
    std::vector<uint8_t> out(16);
    for (size_t i = 0; i < 8 && i < v.size(); ++i) {
        out[2 * i] = static_cast<uint8_t>(v[i]);
        out[2 * i + 1] = static_cast<uint8_t>(v[i] >> 8);
    }
    return out;
}

constexpr char kHelp[] =
    "notice CODE VALUE   post 3033 (a notice) to the head unit\n"
    "ready               post 1912\n"
    "time Y M WD D H MI S [MS]   copy-data 7 (16 bytes)\n"
    "guidance TEXT       copy-data 44 (224 bytes, TEXT at the start)\n"
    "dial NUMBER         copy-data 47 (the number in UTF-16LE)\n"
    "copy KIND BYTE...   copy-data of any kind and bytes\n"
    "front               ask for the front\n"
    "hang | unhang       stop / go on answering sent messages\n"
    "exit [CODE]         end the program";

// Runs one control line and returns the reply without its newline. Only "exit" writes to quit and
// code, so the caller sets both beforehand. An empty line ends up as an unknown command.
std::string Execute(const std::string& line, bool* quit, int* code) {
    std::istringstream in(line);
    std::string name;
    in >> name;
    // Starts true so that commands which send nothing, such as "hang", reach the "ok" at the end.
    bool sent = true;
    if (name == "help") return std::string(kHelp) + "\nok";
    if (name == "notice") {
        const std::vector<long> v = Numbers(in);
        if (v.size() != 2) return "error notice: CODE VALUE";
        sent = Write(kPost, 0, kNotify, static_cast<uint32_t>(v[0]), static_cast<int32_t>(v[1]));
    } else if (name == "ready") {
        sent = Write(kPost, 0, kReady, 0, 0);
    } else if (name == "time") {
        const std::vector<long> v = Numbers(in);
        if (v.size() < 7) return "error time: Y M WD D H MI S [MS]";
        sent = Write(kCopy, 0, 0, 7, 0, SystemTime(v));
    } else if (name == "guidance") {
        std::string text;
        std::getline(in, text);
        std::vector<uint8_t> record(kGuidanceSize);
        // getline leaves the blank after the command name in the text, so leading spaces are cut.
        // Text that is empty or all spaces starts at its own size, which substr allows, and yields
        // an all-zero record.
        const std::vector<uint8_t> t = Utf16(text.substr(text.find_first_not_of(' ') == std::string::npos
                                                              ? text.size()
                                                              : text.find_first_not_of(' ')));
        // At most 222 of the 224 bytes are filled, which is 111 characters; the last unit stays 0
        // and ends the text.
        std::memcpy(record.data(), t.data(), std::min(t.size(), record.size() - 2));
        sent = Write(kCopy, 0, 0, 44, 0, record);
    } else if (name == "dial") {
        std::string number;
        in >> number;
        if (number.empty()) return "error dial: NUMBER";
        sent = Write(kCopy, 0, 0, 47, 0, Utf16(number));
    } else if (name == "copy") {
        const std::vector<long> v = Numbers(in);
        // The empty test must stand first: size() - 1 is unsigned and would wrap to a huge number.
        // The first number is the kind and does not count towards the payload.
        if (v.empty() || v.size() - 1 > kPayloadMax) return "error copy: KIND BYTE...";
        std::vector<uint8_t> bytes;
        for (size_t i = 1; i < v.size(); ++i) bytes.push_back(static_cast<uint8_t>(v[i]));
        sent = Write(kCopy, 0, 0, static_cast<uint32_t>(v[0]), 0, bytes);
    } else if (name == "front") {
        sent = Write(kFront, 0, 0, 0, 0);
    } else if (name == "hang") {
        g_hung = true;
    } else if (name == "unhang") {
        g_hung = false;
    } else if (name == "exit") {
        const std::vector<long> v = Numbers(in);
        *quit = true;
        *code = v.empty() ? 0 : static_cast<int>(v[0]);
    } else {
        return "error unknown command '" + name + "' (try help)";
    }
    if (!sent) return "error the channel is closed";
    Log("did " + line);
    return "ok";
}

int Listen(const char* path) {
    struct stat st;
    // bind fails on a path that exists, so a socket left by an earlier run is removed. lstat
    // judges a symbolic link itself, not its target, and anything that is not a socket is left
    // alone.
    if (lstat(path, &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return -1;
        unlink(path);
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd < 0 || std::strlen(path) >= sizeof addr.sun_path) return -1;
    std::strcpy(addr.sun_path, path);
    // bind creates the socket file under the current mask, and 0177 leaves it read and write for
    // the owner only. The old mask is put back at once, since it applies to the whole process.
    const mode_t old = umask(0177);
    const int r = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    umask(old);
    if (r != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Asks the kernel who connected, and treats a failed query as a stranger.
bool SameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

// The buffer holds what has arrived behind the last newline until the rest of that line comes. An
// fd of -1 marks a client that main removes at the end of the round.
struct Client {
    int fd;
    std::string buffer;
};

}  // namespace

int main() {
    // Replies to control clients go out with plain write, which would otherwise end the program
    // when a client has already gone.
    signal(SIGPIPE, SIG_IGN);
    const char* channel = std::getenv("TK58_CHANNEL_FD");
    if (!channel) {
        std::fprintf(stderr, "sim_navi: no TK58_CHANNEL_FD; the head unit starts this program\n");
        return 2;
    }
    g_channel = std::atoi(channel);
    if (const char* log = std::getenv("TK58_NAVI_LOG")) {
        // The log is opened before the control socket, so a failure there lands in it; when the
        // file cannot be opened, stderr stays in use.
        if (FILE* f = std::fopen(log, "a")) g_log = f;
    }
    const char* controlPath = std::getenv("TK58_NAVI_CONTROL");
    const int control = controlPath ? Listen(controlPath) : -1;
    if (controlPath && control < 0) Log(std::string("no control socket at ") + controlPath);

    Log("started");
    Write(kAnnounce, 0, 0, 0, 0, Utf16("NAVI"));
    if (MarkerExists()) {
        Write(kFront, 0, 0, 0, 0);
        Log("front at start");
    }
    Write(kPost, 0, kNotify, 80, 0);
    Log("notice 80");

    std::vector<Client> clients;
    bool quit = false;
    int code = 0;
    // One byte more than the largest packet, 4117 in all. A 5000-byte packet stating 4096 is cut
    // to 4117 and refused; cut to 4116 it would look valid.
    std::vector<uint8_t> packet(kHeader + kPayloadMax + 1);
    while (!quit) {
        // Rebuilt each round with fixed places: 0 the channel, 1 the control socket, clients from
        // 2 on. poll skips a negative descriptor, so a missing control socket keeps its place.
        std::vector<pollfd> p{{g_channel, POLLIN, 0}, {control, POLLIN, 0}};
        for (const Client& c : clients) p.push_back({c.fd, POLLIN, 0});
        if (poll(p.data(), p.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Input is tested before the hang-up, so packets still queued when the head unit closes
        // its end are handled first.
        if (p[0].revents & POLLIN) {
            const ssize_t n = recv(g_channel, packet.data(), packet.size(), 0);
            if (n <= 0) {
                Log("channel closed");
                break;
            }
            OnPacket(packet.data(), static_cast<size_t>(n));
        } else if (p[0].revents & (POLLHUP | POLLERR)) {
            Log("channel closed");
            break;
        }
        if (control >= 0 && (p[1].revents & POLLIN)) {
            const int fd = accept4(control, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && SameUser(fd))
                clients.push_back({fd, {}});
            else if (fd >= 0)
                close(fd);
        }
        // Only the clients that were polled: one accepted just now has no entry in p yet.
        const size_t polled = p.size() - 2;
        for (size_t i = 0; i < polled && !quit; ++i) {
            if (!(p[2 + i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char chunk[1024];
            const ssize_t n = read(clients[i].fd, chunk, sizeof chunk);
            if (n <= 0 || clients[i].buffer.size() > 64 * 1024) {
                close(clients[i].fd);
                // Only marked here: p[2 + i] belongs to clients[i] until the loop ends, and
                // erasing now would shift the pairs.
                clients[i].fd = -1;
                continue;
            }
            clients[i].buffer.append(chunk, static_cast<size_t>(n));
            size_t end;
            // One read can bring several lines or part of one. Complete lines run in order, and
            // those behind an "exit" are dropped.
            while (!quit && (end = clients[i].buffer.find('\n')) != std::string::npos) {
                std::string line = clients[i].buffer.substr(0, end);
                clients[i].buffer.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                const std::string reply = Execute(line, &quit, &code) + "\n";
                (void)!write(clients[i].fd, reply.data(), reply.size());
            }
        }
        std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
    }
    for (const Client& c : clients) close(c.fd);
    if (control >= 0) {
        close(control);
        unlink(controlPath);
    }
    Log("exit " + std::to_string(code));
    return code;
}
