// A component's own event without results: listeners are added and removed by
// token and run synchronously, in the order added, over the listeners there
// were when the event was raised. Raising an event without listeners does
// nothing.
//
//   eng::Event<eng::SceneObject&> OnObjectDetected;
//   const eng::EventToken token = sensor.OnObjectDetected.Add([](eng::SceneObject& o) { ... });
//   sensor.OnObjectDetected.Invoke(target);
//   sensor.OnObjectDetected.Remove(token);
//
// A raise allocates nothing and copies no listener: it walks the list in
// place. Listeners may add and remove listeners while it runs, and it behaves
// as if it walked a copy taken when it began: a listener added meanwhile
// first runs on the next raise, and one removed meanwhile still runs in this
// raise (and in any raise it was part of). Removed entries stay in the list,
// marked, until the outermost raise ends, so the listener that is running is
// never destroyed or moved under it. A raise may raise the same event again.
// When the event itself is destroyed by one of its listeners, the raise stops
// after that listener returns.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <utility>

namespace eng {

using EventToken = std::uint64_t;

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    // A copy takes the listeners there are now, with their tokens; it is not raising.
    Event(const Event& other) : lastToken_(other.lastToken_) { CopyLiveFrom(other); }
    Event& operator=(const Event& other) {
        if (this == &other) return *this;
        Clear();
        CopyLiveFrom(other);
        lastToken_ = other.lastToken_;
        return *this;
    }
    ~Event() {
        if (!raises_) return;
        // Destroyed by a listener: the raises stop, and the outermost one keeps
        // the entries (the running listener among them) until it returns.
        Raise* outermost = raises_;
        for (Raise* r = raises_; r; r = r->outer) {
            r->eventAlive = false;
            outermost = r;
        }
        outermost->orphans.splice(outermost->orphans.end(), listeners_);
    }

    EventToken Add(Listener listener) {
        const EventToken token = ++lastToken_;
        listeners_.push_back({token, std::move(listener), 0});
        ++live_;
        return token;
    }

    // Removes the listener added under `token`; false when there is none.
    bool Remove(EventToken token) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if (it->token != token || it->removedAt != 0) continue;
            Drop(it);
            return true;
        }
        return false;
    }

    void Invoke(Args... args) const {
        if (live_ == 0) return;
        Raise raise{true, raises_, removals_, {}};
        raises_ = &raise;
        // Only the entries there were when the raise began (new ones go to the end).
        std::size_t count = listeners_.size();
        try {
            for (auto it = listeners_.begin(); count > 0; ++it, --count) {
                if (it->removedAt != 0 && it->removedAt <= raise.removalsBefore) continue;  // gone before
                it->listener(args...);
                if (!raise.eventAlive) return;
            }
        } catch (...) {
            if (raise.eventAlive) EndRaise(raise);
            throw;
        }
        EndRaise(raise);
    }

    void Clear() {
        for (auto it = listeners_.begin(); it != listeners_.end();) {
            if (it->removedAt != 0) {
                ++it;
                continue;
            }
            auto next = std::next(it);
            Drop(it);
            it = next;
        }
    }
    std::size_t listenerCount() const { return live_; }
    bool empty() const { return live_ == 0; }

private:
    struct Entry {
        EventToken token;
        Listener listener;
        std::uint64_t removedAt;  // 0 while listed; else the removal's number, until the raises end
    };
    // One raise in progress, on the raiser's stack; raises nest through `outer`.
    struct Raise {
        bool eventAlive;
        Raise* outer;
        std::uint64_t removalsBefore;
        std::list<Entry> orphans;  // the entries of an event destroyed during the raise
    };

    void Drop(typename std::list<Entry>::iterator it) {
        --live_;
        if (raises_) {
            it->removedAt = ++removals_;  // erased when the outermost raise ends
        } else {
            listeners_.erase(it);
        }
    }

    void EndRaise(const Raise& raise) const {
        raises_ = raise.outer;
        if (raises_ || live_ == listeners_.size()) return;
        for (auto it = listeners_.begin(); it != listeners_.end();) {
            it = it->removedAt != 0 ? listeners_.erase(it) : std::next(it);
        }
    }

    void CopyLiveFrom(const Event& other) {
        for (const Entry& e : other.listeners_) {
            if (e.removedAt != 0) continue;
            listeners_.push_back({e.token, e.listener, 0});
            ++live_;
        }
    }

    mutable std::list<Entry> listeners_;
    std::size_t live_ = 0;
    mutable Raise* raises_ = nullptr;
    std::uint64_t removals_ = 0;
    EventToken lastToken_ = 0;
};

}  // namespace eng
