#include "engine/rx/disposable.h"

#include <utility>

namespace eng::rx {

Disposable::Disposable(Disposable&& other) noexcept : action_(std::exchange(other.action_, nullptr)) {}

Disposable& Disposable::operator=(Disposable&& other) noexcept {
    if (this != &other) {
        Dispose();
        action_ = std::exchange(other.action_, nullptr);
    }
    return *this;
}

void Disposable::Dispose() {
    // Taken out first, so a dispose action that reaches this handle again
    // (directly or through a group) finds it empty.
    auto action = std::exchange(action_, nullptr);
    if (action) action();
}

void CompositeDisposable::Add(Disposable d) {
    if (disposed_) {
        d.Dispose();
        return;
    }
    items_.push_back(std::move(d));
}

void CompositeDisposable::Dispose() {
    disposed_ = true;
    Clear();
}

void CompositeDisposable::Clear() {
    // Swapped out first: a dispose action may add to or clear this group.
    auto items = std::move(items_);
    items_.clear();
    for (auto& d : items) d.Dispose();
}

void SerialDisposable::Set(Disposable d) {
    if (disposed_) {
        d.Dispose();
        return;
    }
    Disposable previous = std::move(current_);
    current_ = std::move(d);
    previous.Dispose();
}

void SerialDisposable::Clear() {
    Disposable previous = std::move(current_);
    previous.Dispose();
}

void SerialDisposable::Dispose() {
    disposed_ = true;
    Clear();
}

}  // namespace eng::rx
