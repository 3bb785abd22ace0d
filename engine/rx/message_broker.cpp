#include "engine/rx/message_broker.h"

#include <unordered_map>

namespace eng::rx::detail {

namespace {
std::unordered_map<std::type_index, std::shared_ptr<void>>& Channels() {
    // Never destroyed: subscriptions held by static objects may be disposed
    // during exit, after this function's statics would have gone.
    static auto* channels = new std::unordered_map<std::type_index, std::shared_ptr<void>>();
    return *channels;
}
}  // namespace

std::shared_ptr<void>& BrokerChannel(std::type_index type) { return Channels()[type]; }

std::shared_ptr<void> FindBrokerChannel(std::type_index type) {
    auto& channels = Channels();
    auto it = channels.find(type);
    return it == channels.end() ? nullptr : it->second;
}

}  // namespace eng::rx::detail
