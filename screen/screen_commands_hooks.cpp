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

ScreenState ScreenServer::StateNow() const {
    return ScreenState{
        lock_.Locked(), settings_.student != nullptr && settings_.student->MessageOpen(),
        settings_.student != nullptr && lock_.Locked() && settings_.student->DesktopSwitched()};
}

void ScreenServer::KeepLockAndReport() {
    if (settings_.student == nullptr) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (screen_->clientHead != nullptr) {
        lock_.ConsoleConnected(now);
    }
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
