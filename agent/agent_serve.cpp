#include "agent/agent_serve.h"

#include "agent/key_service.h"
#include "keyed/key_store.h"
#include "node/console_key_setting.h"
#include "node/console_key_trust.h"
#include "node/console_state.h"
#include "node/console_trust.h"
#include "node/keyed_door.h"
#include "node/state_file.h"
#include "platform/net.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

namespace {

// How soon a stop request is noticed, and so how often the idle agent wakes: a service must
// stop within a second of its request. While probes keep coming it is looked for between any
// two of them as well.
constexpr int kPollMs = 500;
constexpr int kBacklog = 64;

std::string Where(const ServeSettings& settings, std::uint16_t port) {
    return (settings.bindAddress.empty() ? std::string("all addresses") : settings.bindAddress) +
           ", port " + std::to_string(port);
}

// The console this machine trusts, kept in the state file for `ask`. ConsoleTrust decides;
// this writes the file when it says so and tells the log what was decided. Keyed connections'
// threads and the serving loop both come here, one at a time.
class ConsoleMemory {
public:
    ConsoleMemory(const ServeSettings& settings, std::ostream& err)
        : path_(settings.statePath), err_(err),
          trust_(
              {settings.pinnedConsole, ServesLoopbackAlone(settings)},
              path_.empty() ? std::nullopt : ReadConsoleState(path_),
              settings.clock ? settings.clock : [] { return TrustClock::now(); }) {}

    void Proved(const std::string& peer, const std::string& local) {
        std::lock_guard<std::mutex> hold(lock_);
        if (path_.empty()) {
            return;
        }
        ConsoleVerdict verdict = trust_.Proved(peer, local);
        if (verdict == ConsoleVerdict::thisMachine) {
            SayOnce("cluma-agent: not remembering " + peer +
                    " as the console: it proved itself from this machine");
        } else if (verdict == ConsoleVerdict::knownStillHere) {
            SayOnce("cluma-agent: not remembering " + peer + " as the console: the console " +
                    trust_.Trusted()->console + " still proves itself to this machine");
        } else if (verdict == ConsoleVerdict::notPinned) {
            SayOnce("cluma-agent: not remembering " + peer +
                    " as the console: this agent is pinned to another address");
        }
        SaveHeld(false);
    }

    // Writes what is due: after each proof, on the idle wake-up, and (force) as the agent stops.
    void Save(bool force) {
        std::lock_guard<std::mutex> hold(lock_);
        SaveHeld(force);
    }

private:
    void SaveHeld(bool force) {
        if (path_.empty() || !trust_.WriteDue(force)) {
            return;
        }
        const std::optional<ConsoleState>& trusted = trust_.Trusted();
        std::string error;
        // An empty file is "no console known"; the replace keeps the file's permissions.
        bool written = trusted ? WriteConsoleState(path_, *trusted, error)
                               : ReplaceFileContents(path_, "", error);
        trust_.WriteAttempted(written);
        if (!written) {
            // Said once per kind of failure: a probe every 20 seconds must not fill a log.
            if (error != lastError_) {
                err_ << "cluma-agent: cannot remember the console "
                     << (trusted ? trusted->console : std::string("(none)")) << ": " << error
                     << "\n"
                     << std::flush;
                lastError_ = error;
            }
            return;
        }
        lastError_.clear();
        if (trusted) {
            err_ << "cluma-agent: remembering the console " << trusted->console
                 << ", which reaches this machine at " << trusted->local << "\n"
                 << std::flush;
        } else {
            err_ << "cluma-agent: forgot the console remembered before: this agent does not trust "
                    "it\n"
                 << std::flush;
        }
    }

    static bool ServesLoopbackAlone(const ServeSettings& settings) {
        return settings.bindAddress.rfind("127.", 0) == 0;
    }

    // A line said again only after another one: a student's program probing in a loop must
    // not fill the log.
    void SayOnce(const std::string& line) {
        if (line != lastSaid_) {
            err_ << line << "\n" << std::flush;
            lastSaid_ = line;
        }
    }

    std::mutex lock_;
    std::string path_;
    std::ostream& err_;
    ConsoleTrust trust_;
    std::string lastError_;
    std::string lastSaid_;
};

// What an agent given no actions answers: it does nothing on the PC.
class RefusingPcActions : public PcActions {
public:
    std::string PowerRefusal(PowerAction) override { return kNotHere; }
    bool ShowNotice(PowerAction, int, std::string& why) override {
        why = kNotHere;
        return false;
    }
    bool Power(PowerAction, std::string& why) override {
        why = kNotHere;
        return false;
    }
    bool Open(const std::string&, const std::atomic<bool>&, std::string& why) override {
        why = kNotHere;
        return false;
    }

private:
    static constexpr const char* kNotHere = "this agent does nothing on the PC";
};

// Accepts every waiting connection and answers each at once. Accepted sockets are
// non-blocking, so a prober that never reads cannot hold up the next one. A flood of
// connections may keep the queue from ever running dry, so a stop is looked for before each
// accept: the one answered before it has had its whole answer, and those not accepted yet are
// refused when the port closes.
void AnswerWaitingProbes(const platform::Socket& listener, const ServeSettings& settings,
                         const std::atomic<bool>& stop, std::ostream& out) {
    const std::string& name = settings.name;
    while (!stop.load()) {
        std::string peer;
        platform::Socket probe = platform::Accept(listener, peer);
        if (!probe.Valid()) {
            return;
        }
        platform::SetNonBlocking(probe, true);
        if (!name.empty()) {
            platform::Send(probe, name.data(), static_cast<int>(name.size()));
        }
        platform::ShutdownSend(probe);
        std::string local = platform::LocalAddress(probe);
        if (settings.verbose) {
            out << "cluma-agent: answered a probe from " << peer << " on " << local << "\n"
                << std::flush;
        }
    }
}

// Hands every waiting keyed connection to its own thread; a stop is looked for before each.
void TakeWaitingKeyed(const platform::Socket& listener, const std::atomic<bool>& stop,
                      KeyService& service) {
    while (!stop.load()) {
        std::string peer;
        platform::Socket connection = platform::Accept(listener, peer);
        if (!connection.Valid()) {
            return;
        }
        service.Take(std::move(connection), peer);
    }
}

// Hands every connection waiting at the screen's door to the door.
void TakeWaitingAtTheDoor(const platform::Socket& listener, const std::atomic<bool>& stop,
                          KeyedDoor& door) {
    while (!stop.load()) {
        std::string peer;
        platform::Socket connection = platform::Accept(listener, peer);
        if (!connection.Valid()) {
            return;
        }
        door.Take(std::move(connection), peer);
    }
}

// Takes the port. An address that is not on this machine (yet), as at boot before the network
// is up, is tried again until it is there or a stop is requested; any other failure ends the
// agent. Returns the exit code for a failure, or -1 with listener taken (or a stop requested).
int TakePort(const ServeSettings& settings, std::uint16_t port, const std::atomic<bool>& stop,
             platform::Socket& listener, std::ostream& err) {
    bool told = false;
    for (;;) {
        int error = 0;
        listener = platform::Listen(settings.bindAddress.c_str(), port, kBacklog, error);
        if (listener.Valid()) {
            return -1;
        }
        if (!platform::IsAddressNotAvailable(error)) {
            err << "cluma-agent: cannot answer on " << Where(settings, port) << ": ";
            if (platform::IsAddressInUse(error)) {
                err << "the port is already in use (is another cluma-agent running?)\n";
            } else {
                err << platform::DescribeSocketError(error) << "\n";
            }
            return 2;
        }
        if (!told) {
            err << "cluma-agent: the address " << settings.bindAddress
                << " is not on this machine (yet); trying again every "
                << settings.bindRetryMs / 1000.0 << " s\n"
                << std::flush;
            told = true;
        }
        for (int waited = 0; waited < settings.bindRetryMs && !stop.load(); waited += kPollMs) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::min(kPollMs, settings.bindRetryMs - waited)));
        }
        if (stop.load()) {
            return -1;
        }
    }
}

} // namespace

int ServeProbes(const ServeSettings& settings, const std::atomic<bool>& stop, std::ostream& out,
                std::ostream& err) {
    platform::Socket listener;
    int failed = TakePort(settings, settings.port, stop, listener, err);
    if (failed >= 0) {
        return failed;
    }
    // This PC's key before the key port: a console must never meet a PC without one.
    bool keyed = settings.keyPort != 0 && !settings.statePath.empty();
    keyed::OwnKey pcKey;
    if (keyed) {
        pcKey = keyed::LoadOrMakeSecretKey(keyed::KeyRole::pc, PcKeyPath(settings.statePath),
                                           keyed::KeyFileReaders::pcServices);
        if (!pcKey.key) {
            // The probe is still answered: the PC is listed, and the presenter sees it cannot
            // be watched rather than not seeing it at all.
            err << "cluma-agent: no console can prove itself to this PC: it has no key of its "
                   "own: "
                << pcKey.error << "\n"
                << std::flush;
        }
        keyed = pcKey.key.has_value();
    }
    platform::Socket keyListener;
    if (keyed && listener.Valid()) {
        failed = TakePort(settings, settings.keyPort, stop, keyListener, err);
        if (failed >= 0) {
            return failed;
        }
    }
    const bool screenDoor = keyed && settings.screenPort != 0 && settings.screenRelayPort != 0;
    platform::Socket screenListener;
    if (screenDoor && keyListener.Valid()) {
        failed = TakePort(settings, settings.screenPort, stop, screenListener, err);
        if (failed >= 0) {
            return failed;
        }
    }
    if (!listener.Valid() || (keyed && !keyListener.Valid()) ||
        (screenDoor && !screenListener.Valid())) {
        out << "cluma-agent: stopped\n" << std::flush;
        return 0;
    }
    platform::SetNonBlocking(listener, true);
    ConsoleMemory memory(settings, err);
    memory.Save(false); // forgets at once a console these settings do not trust
    ConsoleKeyTrust keyTrust(settings.consoleKey,
                             keyed ? FirstConsoleKeyPath(settings.statePath) : std::string(),
                             ConsoleKeyTrust::FirstKey::keep, settings.pinnedConsole);
    if (!settings.consoleKeyPath.empty()) {
        keyTrust.ReadConfiguredFrom(settings.consoleKeyPath, settings.consoleKeyGiven);
    }
    RefusingPcActions refusing; // before the service, which uses it
    std::optional<KeyService> service;
    if (keyed) {
        platform::SetNonBlocking(keyListener, true);
        KeyServiceSettings serviceSettings;
        serviceSettings.name = settings.name;
        serviceSettings.pcKey = *pcKey.key;
        serviceSettings.trust = &keyTrust;
        serviceSettings.pinnedConsole = settings.pinnedConsole;
        serviceSettings.clock = settings.clock;
        serviceSettings.actions = settings.actions != nullptr ? settings.actions : &refusing;
        serviceSettings.onProven = [&memory](const std::string& peer, const std::string& local) {
            if (IsDottedAddress(peer) && IsDottedAddress(local)) {
                memory.Proved(peer, local);
            }
        };
        service.emplace(std::move(serviceSettings), err);
    }
    std::mutex doorLog;
    std::optional<KeyedDoor> door;
    if (screenDoor) {
        platform::SetNonBlocking(screenListener, true);
        KeyedDoorSettings doorSettings;
        const keyed::SecretKey pc = *pcKey.key;
        doorSettings.pcKey = [pc] { return std::optional<keyed::SecretKey>(pc); };
        doorSettings.acceptConsoleFrom = [&keyTrust](const keyed::PublicKey& key,
                                                     const std::string& peer) {
            std::string ignored;
            return KeyIsTrusted(keyTrust.Judge(key, peer, ignored));
        };
        doorSettings.pinnedConsole = settings.pinnedConsole;
        doorSettings.clock = settings.clock;
        doorSettings.relayToPort = settings.screenRelayPort;
        doorSettings.log = [&err, &doorLog](const std::string& line) {
            std::lock_guard<std::mutex> hold(doorLog);
            err << line << "\n" << std::flush;
        };
        door.emplace(std::move(doorSettings));
    }
    out << "cluma-agent: answering the console on " << Where(settings, settings.port) << " as \""
        << settings.name << "\"\n"
        << std::flush;
    // After "answering", which stays the first line a service's status shows.
    if (keyed && keyTrust.TrialRoom()) {
        err << "cluma-agent: a trial room: no console key was given and no console address "
               "pinned, so this PC trusts the first console that proves itself (give it the "
               "room's console key to end the trial)\n"
            << std::flush;
    }
    if (keyed && pcKey.made) {
        out << "cluma-agent: made this PC's key " << keyed::Fingerprint(pcKey.key->Public()) << "\n"
            << std::flush;
    }
    if (settings.onListening) {
        settings.onListening();
    }
    std::vector<platform::SocketWatch> watches{{listener.Native(), false}};
    if (keyed) {
        watches.push_back({keyListener.Native(), false});
    }
    if (screenDoor) {
        watches.push_back({screenListener.Native(), false});
    }
    while (!stop.load()) {
        platform::Wait wait = platform::WaitAnyReadable(watches, kPollMs);
        if (wait == platform::Wait::ready) {
            if (watches[0].readable) {
                AnswerWaitingProbes(listener, settings, stop, out);
            }
            if (keyed && watches[1].readable) {
                TakeWaitingKeyed(keyListener, stop, *service);
            }
            if (screenDoor && watches[2].readable) {
                TakeWaitingAtTheDoor(screenListener, stop, *door);
            }
        } else if (wait == platform::Wait::failed && !stop.load()) {
            err << "cluma-agent: waiting for the console failed: "
                << platform::DescribeSocketError(platform::LastSocketError()) << "\n";
            door.reset();
            service.reset();
            memory.Save(true);
            return 1;
        } else {
            memory.Save(false); // a change held back by the once-a-minute rate
        }
    }
    door.reset();
    service.reset(); // its threads end before the last write
    memory.Save(true);
    out << "cluma-agent: stopped\n" << std::flush;
    return 0;
}
