// A component's own event without results: listeners are added and removed by
// token and run synchronously, in the order added, over a snapshot taken when
// the event is raised. Raising an event without listeners does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

using EventToken = std::uint64_t;

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    EventToken Add(Listener listener) {
        const EventToken token = ++lastToken_;
        listeners_.push_back({token, std::move(listener)});
        return token;
    }

    // Removes the listener added under `token`; false when there is none.
    bool Remove(EventToken token) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if (it->token == token) {
                listeners_.erase(it);
                return true;
            }
        }
        return false;
    }

    void Invoke(Args... args) const {
        if (listeners_.empty()) return;
        const auto snapshot = listeners_;
        for (const auto& entry : snapshot) entry.listener(args...);
    }

    void Clear() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    bool empty() const { return listeners_.empty(); }

private:
    struct Entry {
        EventToken token;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    EventToken lastToken_ = 0;
};

}  // namespace eng
