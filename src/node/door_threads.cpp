/*
 * Joins DoorAdmission to a pool of threads: Take asks for a place, registers a stop flag for the
 * ticket in stops_, and starts the work; Release, run when the work returns or its thread cannot
 * start, gives the place back and forgets the flag. Close marks the door closed, raises every
 * registered flag and joins the threads. A Visit passes its connection's proof, refusal and log
 * lines to the shared admission and log.
 */
#include "node/door_threads.h"

#include <utility>

void DoorThreads::Visit::Proven() {
    door_.admission_.Proven(ticket_);
}

void DoorThreads::Visit::Judged() {
    // The place is freed early; the later Release ends the same ticket again and finds nothing.
    door_.admission_.Ended(ticket_);
}

void DoorThreads::Visit::Say(const std::string& kind, const std::string& line) {
    if (door_.admission_.MaySay(peer_, kind)) {
        door_.settings_.log(line);
    }
}

DoorThreads::DoorThreads(Settings settings, Work work)
    : settings_(std::move(settings)), work_(std::move(work)),
      admission_(settings_.unproven, settings_.pinnedConsole, settings_.clock),
      threads_(static_cast<std::size_t>(2 * settings_.unproven + settings_.proven)) {
    if (!settings_.log) {
        settings_.log = [](const std::string&) {};
    }
}

void DoorThreads::Take(platform::Socket connection, const std::string& peer) {
    const DoorAdmission::Arrival arrival = admission_.Arrive(peer);
    if (arrival.refused != DoorRefusal::none) {
        // Both refusal kinds share the kind "door", so a source gets one such line a minute
        // whatever the reason.
        if (admission_.MaySay(peer, "door")) {
            settings_.log(settings_.program + ": refused a connection from " + peer + ": " +
                          DoorRefusalWords(arrival.refused));
        }
        return;
    }
    auto stop = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The dropped connection's flag is raised under the lock, while its thread may be
        // releasing it; its own thread ends it and removes its entry.
        if (arrival.dropped) {
            if (auto dropped = stops_.find(*arrival.dropped); dropped != stops_.end()) {
                dropped->second->store(true);
            }
        }
        // A door closed after Arrive gives this place back at once and starts nothing.
        if (closed_) {
            admission_.Ended(arrival.ticket);
            return;
        }
        stops_.emplace(arrival.ticket, stop);
    }
    // Logged after lock_ is released.
    if (arrival.dropped && admission_.MaySay(arrival.droppedSource, "dropped")) {
        settings_.log(settings_.program + ": closed a connection from " + arrival.droppedSource +
                      " that was still proving itself, to let the console " + peer + " in");
    }
    auto visit = std::shared_ptr<Visit>(
        new Visit(*this, std::move(connection), peer, arrival.ticket, std::move(stop)));
    const DoorAdmission::Ticket ticket = arrival.ticket;
    // The lambda shares ownership of the Visit, so it lives until the work returns; Release then
    // runs on the same thread.
    if (!threads_.Start([this, visit, ticket] {
            work_(*visit);
            Release(ticket);
        })) {
        Release(ticket);
    }
}

void DoorThreads::Release(DoorAdmission::Ticket ticket) {
    admission_.Ended(ticket);
    std::lock_guard<std::mutex> hold(lock_);
    stops_.erase(ticket);
}

// Flags are raised under lock_, but the join happens outside it, because each finishing thread's
// Release takes lock_.
void DoorThreads::Close() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        closed_ = true;
        for (auto& [ticket, stop] : stops_) {
            stop->store(true);
        }
    }
    threads_.JoinAll();
}
