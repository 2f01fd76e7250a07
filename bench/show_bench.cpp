// Showing a screen to the room: what it costs the console and each PC, and what each PC sees.
//
//   show_bench local FRAMES
//       in one process, no network: the console's encode-and-seal time per frame and a PC's
//       check-and-draw time per frame, packets and bytes per frame, and a whole new slide's
//       cost; 1280x800 text, a twentieth of it (a band of 40 rows) changing every frame
//   show_bench send GROUP PORT LOCAL DIR PCS CHANGE_S STILL_S [tcp]
//       the console: waits for the room to be ready (DIR/go, made by bench/show_room.sh once
//       the PCS receivers have joined and the switch lists them), then shows
//       15 frames a second for CHANGE_S seconds (the band changing, a new slide every 2 s),
//       then STILL_S seconds of the same picture, then ends the show. With "tcp" it sends the
//       same stream to each PC over a TCP connection of its own (LOCAL:PORT) instead of once
//       to the group. Writes DIR/ticket and DIR/sender.log
//   show_bench receive GROUP PORT LOCAL DIR NAME DROP [tcp CONSOLE]
//       one PC: takes the ticket from DIR, joins the group on LOCAL (or connects to CONSOLE),
//       drops a share DROP of the packets at random (a lossy network), shows until the show
//       ends; writes DIR/NAME.log
//   show_bench summary DIR
//       the figures of one run from its logs
#include "bench_support.h"
#include "show/show_stream.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include "platform/multicast.h"
#include "platform/net.h"

#include <filesystem>
#include <time.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kBandRows = 40; // a twentieth of the picture
constexpr int kFps = 15;
constexpr int kSlideEveryFrames = 2 * kFps;
constexpr std::uint32_t kSlideMark = 0xab0000;

// Dark words on a white page in the rows [top, top + rows), as a slide or an editor shows.
void DrawText(show::Picture& picture, int top, int rows, unsigned seed) {
    std::mt19937 random(seed);
    for (int row = top; row < top + rows; ++row)
        std::fill_n(picture.pixels.begin() + long(row) * picture.width, picture.width, 0xffffff);
    for (int line = top + 3; line + 10 < top + rows; line += 16) {
        for (int x = 8; x + 40 < picture.width; x += 48) {
            const std::uint32_t ink = random() % 4 == 0 ? 0x2040c0 : 0x101010;
            const int length = 8 + int(random() % 32);
            for (int r = 0; r < 10; ++r)
                for (int c = 0; c < length; ++c)
                    if ((c + r + int(random() % 3)) % 3 != 0)
                        picture.pixels[std::size_t(line + r) * picture.width + x + c] = ink;
        }
    }
}

// Frame `frame` of the benchmark's show: its slide, the band of this frame, and the marks a PC
// reads back: each tile's first pixel says the slide, the second pixel the frame.
void PaintFrame(show::Picture& picture, int frame, bool changing) {
    const int slide = frame / kSlideEveryFrames;
    if (picture.width == 0) {
        picture = {kWidth, kHeight, std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight)};
        DrawText(picture, 0, kHeight, 1000 + unsigned(slide));
    } else if (changing && frame % kSlideEveryFrames == 0) {
        DrawText(picture, 0, kHeight, 1000 + unsigned(slide));
    }
    if (changing) {
        const int top = (frame * 37) % (kHeight - kBandRows);
        DrawText(picture, top, kBandRows, unsigned(frame));
        picture.pixels[1] = std::uint32_t(frame);
    }
    for (int y = 0; y < kHeight; y += 64)
        for (int x = 0; x < kWidth; x += 64)
            picture.pixels[std::size_t(y) * kWidth + x] = kSlideMark | std::uint32_t(slide);
}

std::uint64_t HashOf(const show::Picture& picture) {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::uint32_t pixel : picture.pixels) {
        hash = (hash ^ (pixel & 0xffffff)) * 1099511628211ull;
    }
    return hash;
}

int Local(int frames) {
    std::vector<std::vector<std::uint8_t>> packets;
    std::size_t bytes = 0;
    show::ShowSender sender([&](const std::uint8_t* data, std::size_t size) {
        packets.emplace_back(data, data + size);
        bytes += size;
    });
    show::ShowReceiver receiver(sender.Ticket("239.255.72.57", 12359, false));
    show::Picture picture;
    PaintFrame(picture, 1, true);
    sender.Frame(picture);
    for (auto& p : packets)
        receiver.Take(p.data(), p.size(), Clock::now());
    packets.clear();
    bytes = 0;
    double sendMs = 0, takeMs = 0;
    std::size_t count = 0;
    for (int frame = 2; frame < frames + 2; ++frame) {
        PaintFrame(picture, frame % kSlideEveryFrames == 0 ? frame + 1 : frame, true);
        double before = bench::ProcessCpuMs();
        sender.Frame(picture);
        double sent = bench::ProcessCpuMs();
        for (auto& p : packets)
            receiver.Take(p.data(), p.size(), Clock::now());
        takeMs += bench::ProcessCpuMs() - sent;
        sendMs += sent - before;
        count += packets.size();
        packets.clear();
    }
    std::printf("show, one frame of 1280x800 text with a band of 40 rows changed (%d frames):\n",
                frames);
    std::printf("  console: %.2f ms CPU per frame (%.1f %% of a core at 15 fps)\n", sendMs / frames,
                sendMs / frames * kFps / 10);
    std::printf("  PC: %.2f ms CPU per frame (%.1f %% of a core at 15 fps)\n", takeMs / frames,
                takeMs / frames * kFps / 10);
    std::printf("  %.1f packets, %.0f bytes per frame: %.2f Mbit/s at 15 fps\n",
                double(count) / frames, double(bytes) / frames,
                double(bytes) / frames * kFps * 8 / 1e6);
    std::printf("  picture equal to the source: %s\n",
                HashOf(receiver.Shown()) == HashOf(picture) ? "yes" : "NO");
    // Ten new slides, for clocks that count CPU in steps of 15.6 ms (Windows).
    constexpr int kSlides = 10;
    std::size_t slidePackets = 0, slideBytes = 0;
    double codeMs = 0, drawMs = 0;
    for (int slide = 1; slide <= kSlides; ++slide) {
        packets.clear();
        bytes = 0;
        double before = bench::ProcessCpuMs();
        PaintFrame(picture, kSlideEveryFrames * (7 + slide), true);
        sender.Frame(picture);
        double sent = bench::ProcessCpuMs();
        for (auto& p : packets)
            receiver.Take(p.data(), p.size(), Clock::now());
        codeMs += sent - before;
        drawMs += bench::ProcessCpuMs() - sent;
        slidePackets += packets.size();
        slideBytes += bytes;
    }
    std::printf("  a new slide: %zu packets, %zu bytes; %.1f ms CPU to code and seal, %.1f ms "
                "for a PC to check and draw (%d slides)\n",
                slidePackets / kSlides, slideBytes / kSlides, codeMs / kSlides, drawMs / kSlides,
                kSlides);
    return 0;
}

#if !defined(_WIN32)

long long RealNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Datagrams this network namespace dropped because a socket's buffer was full.
long UdpReceiveBufferErrors() {
    std::ifstream snmp("/proc/net/snmp");
    std::string line, names;
    while (std::getline(snmp, line)) {
        if (line.rfind("Udp: ", 0) != 0)
            continue;
        if (names.empty()) {
            names = line;
            continue;
        }
        std::istringstream name(names), value(line);
        std::string n, v;
        while (name >> n && value >> v)
            if (n == "RcvbufErrors")
                return std::stol(v);
    }
    return -1;
}

void WriteFile(const std::string& path, const std::string& text) {
    {
        std::ofstream out(path + ".part");
        out << text;
    }
    std::filesystem::rename(path + ".part", path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

bool SendAll(const platform::Socket& socket, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        int sent = platform::Send(socket, reinterpret_cast<const char*>(data), int(size));
        if (sent <= 0)
            return false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

bool ReadAll(const platform::Socket& socket, std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        int got = platform::Receive(socket, reinterpret_cast<char*>(data), int(size));
        if (got <= 0)
            return false;
        data += got;
        size -= std::size_t(got);
    }
    return true;
}

int Send(const std::string& group, std::uint16_t port, const std::string& local,
         const std::string& dir, int pcs, int changeSeconds, int stillSeconds, bool tcp) {
    platform::MulticastSender multicast;
    std::vector<platform::Socket> copies;
    int error = 0;
    if (!tcp && !multicast.Open(group, port, local, error)) {
        std::fprintf(stderr, "send: %s\n", platform::DescribeSocketError(error).c_str());
        return 1;
    }
    std::size_t failed = 0;
    std::uint64_t handed = 0, sentPackets = 0;
    show::ShowSender sender([&](const std::uint8_t* packet, std::size_t size) {
        handed += size;
        ++sentPackets;
        if (!tcp) {
            failed += multicast.Send(packet, size) ? 0 : 1;
            return;
        }
        std::uint8_t length[2] = {std::uint8_t(size), std::uint8_t(size >> 8)};
        for (auto& copy : copies)
            failed += SendAll(copy, length, 2) && SendAll(copy, packet, size) ? 0 : 1;
    });
    // The ticket tells the PCs that the console is there: for TCP, once it listens.
    platform::Socket listener;
    if (tcp) {
        listener = platform::Listen(local.c_str(), port, pcs, error);
        if (!listener.Valid()) {
            std::fprintf(stderr, "listen: %s\n", platform::DescribeSocketError(error).c_str());
            return 1;
        }
    }
    WriteFile(dir + "/ticket", Hex(show::EncodeShowTicket(sender.Ticket(group, port, false))));
    if (tcp) {
        while (int(copies.size()) < pcs) {
            std::string peer;
            copies.push_back(platform::Accept(listener, peer));
        }
    }
    // The room is ready (every PC joined, and the switch knows it: DIR/go); waits at most 60 s.
    const auto waitUntil = Clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(dir + "/go")) {
        if (Clock::now() > waitUntil) {
            std::fprintf(stderr, "send: the room was not ready after 60 s\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ostringstream log;
    show::Picture picture;
    const int changing = changeSeconds * kFps;
    const int frames = (changeSeconds + stillSeconds) * kFps;
    const auto start = Clock::now();
    const double cpuStart = bench::ProcessCpuMs();
    double frameCpuMs = 0;
    double changeWallS = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        std::this_thread::sleep_until(start +
                                      std::chrono::microseconds(1000000LL * (frame - 1) / kFps));
        PaintFrame(picture, std::min(frame, changing), frame <= changing);
        if (frame <= changing && frame % kSlideEveryFrames == 0)
            log << "slide " << frame / kSlideEveryFrames << " " << RealNs() << "\n";
        if (frame == changing + 1) {
            log << "stopped " << RealNs() << "\n";
            changeWallS = std::chrono::duration<double>(Clock::now() - start).count();
        }
        const double before = ThreadCpuMs();
        sender.Frame(picture);
        frameCpuMs += ThreadCpuMs() - before;
    }
    const double wallS = std::chrono::duration<double>(Clock::now() - start).count();
    sender.End();
    log << "final " << HashOf(picture) << "\n"
        << "frames " << frames << "\nchanging " << changing << "\nchange_s " << changeWallS
        << "\nwall_s " << wallS << "\nframe_cpu_ms " << frameCpuMs << "\ncpu_ms "
        << bench::ProcessCpuMs() - cpuStart << "\nhanded " << handed << "\nfailed " << failed
        << "\npackets " << sentPackets << "\npeak_kb " << PeakKb() << "\n";
    WriteFile(dir + "/sender.log", log.str());
    return 0;
}

int Receive(const std::string& group, std::uint16_t port, const std::string& local,
            const std::string& dir, const std::string& name, double drop, bool tcp,
            const std::string& console) {
    const auto waitUntil = Clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(dir + "/ticket")) {
        if (Clock::now() > waitUntil)
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    auto ticket = show::ParseShowTicket(Unhex(ReadFile(dir + "/ticket")));
    if (!ticket)
        return 1;
    platform::MulticastReceiver multicast;
    platform::Socket stream;
    int error = 0;
    if (tcp) {
        stream = platform::CreateTcpSocket();
        platform::StartConnect(stream, console.c_str(), port);
        if (platform::FinishConnect(stream, 10000, error) != platform::Wait::ready ||
            !platform::SetNonBlocking(stream, false))
            return 1;
    } else if (!multicast.Open(group, port, local, error)) {
        std::fprintf(stderr, "receive: %s\n", platform::DescribeSocketError(error).c_str());
        return 1;
    }
    WriteFile(dir + "/ready." + name, "");
    show::ShowReceiver receiver(*ticket);
    std::mt19937 dice(std::hash<std::string>()(name));
    std::bernoulli_distribution lost(drop);
    std::set<std::uint32_t> frames;
    std::map<int, long long> slides;
    long long lastChange = 0;
    std::size_t packets = 0, dropped = 0;
    const double cpuStart = bench::ProcessCpuMs();
    auto lastPacket = Clock::now();
    std::uint8_t packet[2048];
    const show::Picture& shown = receiver.Shown();
    const char* stopped = "silence";
    while (Clock::now() - lastPacket < std::chrono::seconds(15)) {
        if (receiver.Ended(Clock::now())) {
            stopped = "ended";
            break;
        }
        int size = 0;
        if (tcp) {
            std::uint8_t length[2];
            size = ReadAll(stream, length, 2) ? length[0] | (length[1] << 8) : -1;
            if (size > int(sizeof packet) ||
                (size > 0 && !ReadAll(stream, packet, std::size_t(size))))
                size = -1;
        } else {
            size = multicast.Receive(packet, sizeof packet, 500);
        }
        if (size < 0) {
            stopped = "error";
            break;
        }
        if (!tcp) {
            if (size == 0)
                continue;
        }
        lastPacket = Clock::now();
        ++packets;
        if (lost(dice)) {
            ++dropped;
            continue;
        }
        if (!receiver.Take(packet, std::size_t(size), lastPacket) || shown.pixels.size() < 2)
            continue;
        const long long now = RealNs();
        lastChange = now;
        frames.insert(shown.pixels[1] & 0xffffff);
        const std::uint32_t mark = shown.pixels[0] & 0xffffff;
        const int slide = int(mark & 0xffff);
        if ((mark & 0xff0000) == kSlideMark && slides.count(slide) == 0) {
            bool whole = true;
            for (int y = 0; y < shown.height && whole; y += 64)
                for (int x = 0; x < shown.width && whole; x += 64)
                    whole = (shown.pixels[std::size_t(y) * shown.width + x] & 0xffffff) == mark;
            if (whole)
                slides[slide] = now;
        }
    }
    const show::ShowCounters counted = receiver.Counters();
    std::ostringstream log;
    for (auto& [slide, at] : slides)
        log << "slide " << slide << " " << at << "\n";
    log << "frames " << frames.size() << "\nlast_change " << lastChange << "\nfinal "
        << HashOf(shown) << "\npackets " << packets << "\ndropped " << dropped << "\ncpu_ms "
        << bench::ProcessCpuMs() - cpuStart << "\npeak_kb " << PeakKb() << "\nmalformed "
        << counted.malformed << "\nforged " << counted.forged << "\nreplayed " << counted.replayed
        << "\nunverified " << counted.unverified << "\nstopped_" << stopped << " 1\noverflows "
        << UdpReceiveBufferErrors() << "\n";
    WriteFile(dir + "/" + name + ".log", log.str());
    return 0;
}

struct Log {
    std::map<std::string, double> values;
    std::map<int, long long> slides;
};

Log ReadLog(const std::string& path) {
    Log log;
    std::istringstream in(ReadFile(path));
    std::string key;
    while (in >> key) {
        if (key == "slide") {
            int slide;
            long long at;
            in >> slide >> at;
            log.slides[slide] = at;
        } else {
            std::string value;
            in >> value;
            log.values[key] = std::stod(value);
        }
    }
    return log;
}

int Summary(const std::string& dir) {
    Log sender = ReadLog(dir + "/sender.log");
    std::vector<Log> pcs;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string file = entry.path().filename().string();
        if (file.rfind("pc", 0) == 0 && file.size() > 4 && file.substr(file.size() - 4) == ".log")
            pcs.push_back(ReadLog(entry.path().string()));
    }
    const double wall = sender.values["wall_s"];
    const double changeS = sender.values["change_s"];
    std::printf("console: %.0f frames in %.1f s (%.1f fps); encode and send %.1f %% of a core, "
                "process %.1f %%; peak memory %.0f MB; %.0f sends failed\n",
                sender.values["frames"], wall, sender.values["frames"] / wall,
                sender.values["frame_cpu_ms"] / wall / 10, sender.values["cpu_ms"] / wall / 10,
                sender.values["peak_kb"] / 1024, sender.values["failed"]);
    std::vector<double> fps, cpu, latencies, repair, memory;
    int equal = 0;
    const double stopped = sender.values["stopped"];
    for (Log& pc : pcs) {
        fps.push_back(pc.values["frames"] / changeS);
        cpu.push_back(pc.values["cpu_ms"] / wall / 10);
        memory.push_back(pc.values["peak_kb"] / 1024);
        if (pc.values["final"] == sender.values["final"]) {
            ++equal;
            repair.push_back(std::max(0.0, (pc.values["last_change"] - stopped) / 1e6));
        }
        for (auto& [slide, sentAt] : sender.slides) {
            auto arrived = pc.slides.find(slide);
            latencies.push_back(arrived == pc.slides.end() ? 1e9
                                                           : (arrived->second - sentAt) / 1e6);
        }
    }
    auto sorted = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    auto at = [](const std::vector<double>& v, double q) {
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, std::size_t(q * (v.size() - 1) + 0.5))];
    };
    fps = sorted(fps), cpu = sorted(cpu), latencies = sorted(latencies);
    repair = sorted(repair), memory = sorted(memory);
    std::printf("PCs: %zu; frames shown per second while changing: min %.1f, median %.1f\n",
                pcs.size(), at(fps, 0), at(fps, 0.5));
    std::printf("a new slide whole on a PC (%zu arrivals): median %.0f ms, 95th %.0f ms, "
                "max %.0f ms\n",
                latencies.size(), at(latencies, 0.5), at(latencies, 0.95), at(latencies, 1));
    std::printf("equal to the source at the end: %d of %zu; after the change stopped, equal "
                "within: median %.0f ms, max %.0f ms\n",
                equal, pcs.size(), at(repair, 0.5), at(repair, 1));
    std::printf("a PC's CPU: median %.1f %%, max %.1f %% of a core; peak memory max %.0f MB\n",
                at(cpu, 0.5), at(cpu, 1), at(memory, 1));
    double malformed = 0, forged = 0, unverified = 0;
    for (Log& pc : pcs) {
        malformed += pc.values["malformed"];
        forged += pc.values["forged"];
        unverified += pc.values["unverified"];
    }
    double arrived = 0, overflows = 0, ended = 0, silent = 0, failed = 0;
    for (Log& pc : pcs) {
        arrived += pc.values["packets"];
        overflows += pc.values["overflows"];
        ended += pc.values["stopped_ended"];
        silent += pc.values["stopped_silence"];
        failed += pc.values["stopped_error"];
    }
    std::printf("PCs that saw the end: %.0f, fell silent: %.0f, failed: %.0f; datagrams lost to "
                "full socket buffers, all PCs: %.0f\n",
                ended, silent, failed, overflows);
    std::printf("packets: %.0f sent, a PC received %.1f %% of them on average (before its own "
                "drops); refused on all PCs: %.0f malformed, %.0f forged; %.0f unverified\n",
                sender.values["packets"],
                pcs.empty() ? 0.0 : 100 * arrived / pcs.size() / sender.values["packets"],
                malformed, forged, unverified);
    return 0;
}

#endif

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "local")
        return Local(std::stoi(args[1]));
#if !defined(_WIN32)
    if (args.size() >= 8 && args[0] == "send")
        return Send(args[1], std::uint16_t(std::stoi(args[2])), args[3], args[4],
                    std::stoi(args[5]), std::stoi(args[6]), std::stoi(args[7]),
                    args.size() > 8 && args[8] == "tcp");
    if (args.size() >= 7 && args[0] == "receive")
        return Receive(args[1], std::uint16_t(std::stoi(args[2])), args[3], args[4], args[5],
                       std::stod(args[6]), args.size() > 8 && args[7] == "tcp",
                       args.size() > 8 ? args[8] : "");
    if (args.size() == 2 && args[0] == "summary")
        return Summary(args[1]);
#endif
    std::fprintf(stderr, "usage: show_bench local FRAMES | send ... | receive ... | summary DIR\n");
    return 2;
}
