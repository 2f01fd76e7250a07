#include "screen/screen_commands_hooks.h"

#include "room/screen_commands.h"
#include "screen/screen_server.h"

#include <rfb/rfb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>

namespace {

// The extension's data for a viewer that takes the state reports; nullptr for one that does not.
char kTakesReports;

void SendState(rfbClientPtr client, ScreenState state) {
    const std::string report = EncodeScreenState(state);
    rfbWriteExact(client, report.data(), static_cast<int>(report.size()));
}

rfbBool NewClient(rfbClientPtr, void** data) {
    *data = nullptr;
    return TRUE; // every viewer here is a console the door let through
}

rfbBool EnablePseudoEncoding(rfbClientPtr client, void** data, int encoding) {
    if (encoding != kScreenStateEncoding || !ScreenCommandHooks::ShowsCommands(client)) {
        return FALSE;
    }
    *data = &kTakesReports;
    SendState(client, ScreenCommandHooks::StateOf(client)); // the console learns it may lock
    return TRUE;
}

// Reads the rest of a message; a viewer that does not send it whole in time is let go, as the
// library lets go one that stops in the middle of its own messages.
bool ReadRest(rfbClientPtr client, void* into, std::size_t bytes) {
    if (bytes == 0) {
        return true;
    }
    if (rfbReadExact(client, static_cast<char*>(into), static_cast<int>(bytes)) <= 0) {
        rfbCloseClient(client);
        return false;
    }
    return true;
}

rfbBool HandleMessage(rfbClientPtr client, void*, const rfbClientToServerMsg* message) {
    if (message->type != kScreenCommandType || !ScreenCommandHooks::ShowsCommands(client)) {
        return FALSE;
    }
    std::uint8_t head[kScreenCommandHeadBytes];
    if (!ReadRest(client, head, sizeof head)) {
        return TRUE;
    }
    std::optional<ScreenCommandHead> parsed = ReadScreenCommandHead(head);
    if (!parsed) {
        ScreenCommandHooks::Refuse(client);
        return TRUE;
    }
    ScreenCommand command;
    command.kind = parsed->kind;
    command.text.resize(parsed->textBytes);
    if (!ReadRest(client, command.text.data(), command.text.size())) {
        return TRUE;
    }
    ScreenCommandHooks::Take(client, command);
    return TRUE;
}

int kPseudoEncodings[] = {kScreenStateEncoding, 0};

rfbProtocolExtension kExtension = {
    NewClient, nullptr, kPseudoEncodings, EnablePseudoEncoding, HandleMessage, nullptr,
    nullptr,   nullptr, nullptr,
};

} // namespace

void ScreenCommandHooks::Offer() {
    static std::once_flag offered;
    std::call_once(offered, [] { rfbRegisterProtocolExtension(&kExtension); });
}

namespace {

ScreenServer& ServerOf(rfbClientPtr client) {
    return *static_cast<ScreenServer*>(client->screen->screenData);
}

} // namespace

bool ScreenCommandHooks::ShowsCommands(rfbClientPtr client) {
    return ServerOf(client).settings_.student != nullptr;
}

ScreenState ScreenCommandHooks::StateOf(rfbClientPtr client) {
    return ServerOf(client).StateNow();
}

void ScreenCommandHooks::Take(rfbClientPtr client, const ScreenCommand& command) {
    ServerOf(client).TakeCommand(command, client->host);
}

void ScreenCommandHooks::Forget(rfbClientPtr client) {
    for (rfbExtensionData** link = &client->extensions; *link != nullptr;) {
        rfbExtensionData* record = *link;
        if (record->extension == &kExtension) {
            *link = record->next; // its data is this file's marker, never freed
            std::free(record);
        } else {
            link = &record->next;
        }
    }
}

void ScreenCommandHooks::Refuse(rfbClientPtr client) {
    // Where the next message begins is unknown: the connection cannot go on.
    ServerOf(client).log_ << "cluma-screen: the console " << client->host
                          << " sent a command this screen server does not know; its connection "
                             "is closed"
                          << std::endl;
    rfbCloseClient(client);
}

void ScreenServer::TakeCommand(const ScreenCommand& command, const char* console) {
    const std::string who = console != nullptr ? console : "";
    switch (command.kind) {
    case ScreenCommandKind::showStart:
    case ScreenCommandKind::showStop:
    case ScreenCommandKind::showPacket:
        TakeShowCommand(command, who);
        KeepLockAndReport();
        return;
    case ScreenCommandKind::lock:
        log_ << "cluma-screen: the console " << who << " locked this screen" << std::endl;
        lock_.Lock(command.text, std::chrono::steady_clock::now());
        settings_.student->Lock(command.text);
        break;
    case ScreenCommandKind::unlock:
        log_ << "cluma-screen: the console " << who << " unlocked this screen" << std::endl;
        lock_.Unlock();
        settings_.student->Unlock();
        break;
    case ScreenCommandKind::message:
        log_ << "cluma-screen: the console " << who << " sent a message" << std::endl;
        settings_.student->ShowMessage(command.text);
        break;
    }
    if (command.kind != ScreenCommandKind::message && settings_.keepLock) {
        settings_.keepLock(lock_.Line());
    }
    KeepLockAndReport();
}

void ScreenServer::TakeShowCommand(const ScreenCommand& command, const std::string& who) {
    if (command.kind == ScreenCommandKind::showPacket) {
        if (show_) {
            show_->Packet(command.text);
        }
        return;
    }
    if (!show_) {
        if (command.kind == ScreenCommandKind::showStart) {
            log_ << "cluma-screen: the console " << who
                 << " shows its screen, which this PC cannot show" << std::endl;
        }
        return;
    }
    if (command.kind == ScreenCommandKind::showStop) {
        if (show_->Stop()) {
            log_ << "cluma-screen: the console " << who << " stopped showing its screen"
                 << std::endl;
        }
        return;
    }
    const std::optional<show::ShowTicket> ticket = show::ParseShowTicket(command.text);
    if (!ticket) {
        log_ << "cluma-screen: the console " << who
             << " sent a show this screen server cannot read; nothing is shown" << std::endl;
        return;
    }
    const std::string address =
        !settings_.bindAddress.empty() ? settings_.bindAddress : reachedAt_[who];
    if (show_->Start(*ticket, address)) {
        log_ << "cluma-screen: the console " << who << " shows its screen here"
             << (ticket->inWindow ? ", in a window" : "") << std::endl;
    }
}

void ScreenServer::KeepShow(std::chrono::steady_clock::time_point now) {
    if (!show_) {
        return;
    }
    if (screen_->clientHead != nullptr) {
        lastConsoleAt_ = now;
    }
    if (show_->EndedByItself()) {
        if (show_->EndedBySilence()) {
            log_ << "cluma-screen: the show ended: nothing came from the console for "
                 << show::kShowEndsAfterSilenceMs / 1000 << " s" << std::endl;
        } else {
            log_ << "cluma-screen: the show ended: the console ended it" << std::endl;
        }
        show_->Stop();
    } else if (show_->Showing() &&
               now - lastConsoleAt_ >= std::chrono::milliseconds(show::kShowEndsAfterSilenceMs)) {
        show_->Stop();
        log_ << "cluma-screen: the show ended: no console has been connected for "
             << show::kShowEndsAfterSilenceMs / 1000 << " s" << std::endl;
    }
    if (!show_->Showing()) {
        showSaidOver_ = showSaidPictured_ = false;
        return;
    }
    if (show_->OverConnection() && !showSaidOver_) {
        showSaidOver_ = true;
        log_ << "cluma-screen: nothing of the show came from the room's group; it comes over "
                "the console's connection"
             << std::endl;
    }
    if (show_->Pictured() && !showSaidPictured_) {
        showSaidPictured_ = true;
        log_ << "cluma-screen: the show's whole picture is on the screen" << std::endl;
    }
}

ScreenState ScreenServer::StateNow() const {
    ScreenState state{
        lock_.Locked(), settings_.student != nullptr && settings_.student->MessageOpen(),
        settings_.student != nullptr && lock_.Locked() && settings_.student->DesktopSwitched()};
    state.takesShows = settings_.student != nullptr;
    state.cannotShow = settings_.student != nullptr && !show_;
    state.showing = show_ && show_->Showing();
    state.showingOverConnection = state.showing && show_->OverConnection();
    return state;
}

void ScreenServer::KeepLockAndReport() {
    if (settings_.student == nullptr) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (screen_->clientHead != nullptr) {
        lock_.ConsoleConnected(now);
    }
    KeepShow(now);
    if (lock_.EndIfUnwatched(now)) {
        log_ << "cluma-screen: the lock ended by itself: no console has watched this screen for "
                "five minutes"
             << std::endl;
        settings_.student->Unlock();
        if (settings_.keepLock) {
            settings_.keepLock(lock_.Line());
        }
    }
    const ScreenState state = StateNow();
    if (state == reported_) {
        return;
    }
    reported_ = state;
    rfbClientIteratorPtr clients = rfbGetClientIterator(screen_);
    while (rfbClientPtr client = rfbClientIteratorNext(clients)) {
        if (rfbGetExtensionClientData(client, &kExtension) == &kTakesReports) {
            SendState(client, state);
        }
    }
    rfbReleaseClientIterator(clients);
}
