// Two ends of a connection in memory, for tests of what speaks over a ByteStream: each end
// reads what the other wrote, and reads fail once the other end closed and all was read, or
// after 5 s of nothing (so a side waiting for a word that never comes fails instead of hanging
// the test). Every write is kept in its end's log for tests that replay or inspect traffic.
#pragma once

#include "keyed/byte_stream.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class MemoryPipe {
    struct Queue {
        std::mutex lock;
        std::condition_variable changed;
        std::deque<std::uint8_t> bytes;
        bool closed = false;
    };

public:
    class End : public keyed::ByteStream {
    public:
        End(std::shared_ptr<Queue> in, std::shared_ptr<Queue> out) : in_(in), out_(out) {}
        ~End() override { Close(); }

        bool ReadExact(std::uint8_t* data, std::size_t size) override {
            std::unique_lock<std::mutex> hold(in_->lock);
            if (!in_->changed.wait_for(hold, std::chrono::seconds(5),
                                       [&] { return in_->bytes.size() >= size || in_->closed; }) ||
                in_->bytes.size() < size) {
                return false;
            }
            for (std::size_t i = 0; i < size; ++i) {
                data[i] = in_->bytes.front();
                in_->bytes.pop_front();
            }
            return true;
        }

        bool WriteAll(const std::uint8_t* data, std::size_t size) override {
            std::lock_guard<std::mutex> hold(out_->lock);
            if (out_->closed) {
                return false;
            }
            out_->bytes.insert(out_->bytes.end(), data, data + size);
            written.insert(written.end(), data, data + size);
            out_->changed.notify_all();
            return true;
        }

        // The other end sees the end of the data; this end's writes fail from now on.
        void Close() {
            for (auto* queue : {in_.get(), out_.get()}) {
                std::lock_guard<std::mutex> hold(queue->lock);
                queue->closed = true;
                queue->changed.notify_all();
            }
        }

        std::vector<std::uint8_t> written; // everything this end wrote, in order

    private:
        std::shared_ptr<Queue> in_;
        std::shared_ptr<Queue> out_;
    };

    MemoryPipe()
        : toB_(std::make_shared<Queue>()), toA_(std::make_shared<Queue>()), a(toA_, toB_),
          b(toB_, toA_) {}

private:
    std::shared_ptr<Queue> toB_;
    std::shared_ptr<Queue> toA_;

public:
    End a;
    End b;
};
