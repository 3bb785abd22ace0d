// Disposables: the handles that end a subscription, a timer or any other
// running piece of the reactive layer.
//
// A Disposable is move-only and disposes what it holds when it is destroyed,
// so a subscription kept in a component member ends with the component at the
// latest. Keep the subscriptions of a component in a CompositeDisposable and
// dispose it in OnTeardown; a SerialDisposable holds one replaceable handle
// (a pending timer that a newer one replaces).
//
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace eng::rx {

class [[nodiscard]] Disposable {
public:
    Disposable() = default;
    // `onDispose` runs once, on the first Dispose (or at destruction).
    explicit Disposable(std::function<void()> onDispose) : action_(std::move(onDispose)) {}
    Disposable(const Disposable&) = delete;
    Disposable& operator=(const Disposable&) = delete;
    Disposable(Disposable&& other) noexcept;
    // Disposes what this handle held before taking over `other`.
    Disposable& operator=(Disposable&& other) noexcept;
    ~Disposable() { Dispose(); }

    void Dispose();
    // True when nothing is held (never set, moved from, or disposed).
    bool isDisposed() const { return !action_; }

private:
    std::function<void()> action_;
};

// A group of disposables that are disposed together.
class CompositeDisposable {
public:
    CompositeDisposable() = default;
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;
    ~CompositeDisposable() { Dispose(); }

    // Keeps `d` until the group is disposed or cleared. Adding to a disposed
    // group disposes `d` at once.
    void Add(Disposable d);
    // Disposes everything held, and everything added from now on.
    void Dispose();
    // Disposes everything held; the group stays usable.
    void Clear();

    bool isDisposed() const { return disposed_; }
    std::size_t size() const { return items_.size(); }

private:
    std::vector<Disposable> items_;
    bool disposed_ = false;
};

// Holds at most one disposable; setting a new one disposes the previous one.
class SerialDisposable {
public:
    SerialDisposable() = default;
    SerialDisposable(const SerialDisposable&) = delete;
    SerialDisposable& operator=(const SerialDisposable&) = delete;
    ~SerialDisposable() { Dispose(); }

    // Replaces the held disposable, disposing the previous one. On a disposed
    // SerialDisposable, `d` is disposed at once.
    void Set(Disposable d);
    // Disposes the held disposable; the holder stays usable.
    void Clear();
    // Disposes the held disposable and every later one.
    void Dispose();

    bool isDisposed() const { return disposed_; }
    // True while a disposable that has not been disposed is held.
    bool hasValue() const { return !current_.isDisposed(); }

private:
    Disposable current_;
    bool disposed_ = false;
};

}  // namespace eng::rx
