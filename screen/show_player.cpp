#include "screen/show_player.h"

#include "platform/multicast.h"
#include "room/screen_commands.h"

#include <utility>
#include <vector>

// The wall's connection carries a ticket and a packet whole: its limits are the stream's.
static_assert(kMaxShowStartBytes >= show::kMaxShowTicketBytes);
static_assert(kMaxShowPacketCommandBytes == show::kMaxShowPacketBytes);

namespace {

// The picture goes to the windows at most this often (about 30 a second): a burst of packets is
// drawn once, not once for each.
constexpr auto kPictureEvery = std::chrono::milliseconds(33);
// How long one wait for the group's next packet may take: the forwarded packets and the end
// are looked at between waits.
constexpr int kWaitMs = 20;
constexpr auto kSilence = std::chrono::milliseconds(show::kShowEndsAfterSilenceMs);

} // namespace

ShowPlayer::ShowPlayer(ShowPictureSink& sink, ShowPlayerSettings settings)
    : sink_(sink), settings_(settings) {}

ShowPlayer::~ShowPlayer() {
    Stop();
}

bool ShowPlayer::Start(const show::ShowTicket& ticket, const std::string& localAddress) {
    if (ticket_ && *ticket_ == ticket && !endedByItself_.load()) {
        return false;
    }
    Stop();
    ticket_ = ticket;
    stop_ = false;
    overConnection_ = false;
    endedByItself_ = false;
    endedBySilence_ = false;
    pictured_ = false;
    thread_ = std::thread([this, ticket, localAddress] { Run(ticket, localAddress); });
    return true;
}

void ShowPlayer::Packet(std::string packet) {
    if (!ticket_ || packet.size() > show::kMaxShowPacketBytes) {
        return;
    }
    std::lock_guard<std::mutex> hold(waitingLock_);
    if (waiting_.size() < kMostWaitingPackets) {
        waiting_.push_back(std::move(packet));
    }
}

bool ShowPlayer::Stop() {
    if (!ticket_) {
        return false;
    }
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    ticket_.reset();
    overConnection_ = false;
    endedByItself_ = false;
    endedBySilence_ = false;
    pictured_ = false;
    {
        std::lock_guard<std::mutex> hold(waitingLock_);
        waiting_.clear();
    }
    sink_.EndShow();
    return true;
}

bool ShowPlayer::Showing() const {
    return ticket_.has_value() && !endedByItself_.load();
}

void ShowPlayer::Run(show::ShowTicket ticket, std::string localAddress) {
    show::ShowReceiver receiver(ticket);
    platform::MulticastReceiver group;
    int error = 0;
    if (!group.Open(ticket.group, ticket.port, localAddress, error)) {
        overConnection_ = true; // the group cannot be joined here: the connection it is
    }
    const Clock::time_point started = Clock::now();
    Clock::time_point lastValid = started; // when the receiver last took a packet
    bool pending = false;                  // the picture changed since it last went to the windows
    // One packet to the receiver; true when it took it as valid.
    auto take = [&](const std::uint8_t* packet, std::size_t size) {
        const std::uint64_t before = receiver.Counters().shown;
        pending |= receiver.Take(packet, size, Clock::now());
        if (receiver.Counters().shown == before) {
            return false;
        }
        lastValid = Clock::now();
        return true;
    };
    bool heardGroup = false;
    bool shownOnce = false;
    Clock::time_point lastPicture{};
    std::vector<std::uint8_t> buffer(show::kMaxShowPacketBytes + 1);
    std::vector<std::string> forwarded;
    while (!stop_.load()) {
        if (group.Valid()) {
            const int size =
                group.Receive(buffer.data(), buffer.size(), pending ? 5 : kWaitMs, &stop_);
            if (size > 0 && static_cast<std::size_t>(size) <= show::kMaxShowPacketBytes &&
                !settings_.dropMulticast) {
                heardGroup |= take(buffer.data(), static_cast<std::size_t>(size));
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(pending ? 5 : kWaitMs));
        }
        {
            std::lock_guard<std::mutex> hold(waitingLock_);
            forwarded.assign(std::make_move_iterator(waiting_.begin()),
                             std::make_move_iterator(waiting_.end()));
            waiting_.clear();
        }
        for (const std::string& packet : forwarded) {
            take(reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size());
        }
        const Clock::time_point now = Clock::now();
        if (!heardGroup && !overConnection_.load() && now - started >= settings_.fallbackAfter) {
            overConnection_ = true;
        }
        if (receiver.Ended(now)) {
            // The console's end packet, or its silence for the receiver's wait: the log says
            // which.
            endedBySilence_ = now - lastValid >= kSilence;
            endedByItself_ = true;
            sink_.EndShow();
            return; // the serving thread sees it and cleans up
        }
        if (pending && receiver.Complete() && (!shownOnce || now - lastPicture >= kPictureEvery)) {
            sink_.ShowPicture(std::make_shared<const show::Picture>(receiver.Shown()),
                              ticket.inWindow);
            pending = false;
            shownOnce = true;
            pictured_ = true;
            lastPicture = now;
        }
    }
}
