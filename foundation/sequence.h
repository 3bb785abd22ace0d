// A lazily evaluated sequence that can be walked more than once.
//
// A TevSeq holds how to start a walk, not the elements: every begin() starts
// a new, independent walk, and each element is produced only when the walk
// advances to it (so filters, scans and errors run as the caller advances).
//
//   tev::TevSeq<int> evens = tev::TevSeq<int>::FromVector([] { return std::vector<int>{1, 2, 3, 4}; })
//                                .Where([](int v) { return v % 2 == 0; });
//   for (int v : evens) ...            // 2, 4
//
// A walk cannot be rewound in place (C++ iterators have no reset); start a
// new one with begin().
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tev {

template <class T>
class TevSeq {
public:
    // Produces the next element of one walk, or nothing at its end.
    using Pull = std::function<std::optional<T>()>;
    // Starts a walk.
    using Start = std::function<Pull()>;

    TevSeq() : start_([] { return Pull([] { return std::optional<T>(); }); }) {}
    explicit TevSeq(Start start) : start_(std::move(start)) {}

    // Each walk calls `source` when it starts and then hands out its elements one by one.
    static TevSeq FromVector(std::function<std::vector<T>()> source) {
        return TevSeq([source = std::move(source)]() -> Pull {
            auto items = std::make_shared<std::vector<T>>();
            auto index = std::make_shared<std::size_t>(0);
            auto started = std::make_shared<bool>(false);
            return [source, items, index, started]() -> std::optional<T> {
                if (!*started) {
                    *started = true;
                    *items = source();
                }
                if (*index >= items->size()) return std::nullopt;
                return (*items)[(*index)++];
            };
        });
    }

    // The elements for which `keep` holds, tested as the walk advances.
    TevSeq Where(std::function<bool(const T&)> keep) const {
        return TevSeq([start = start_, keep = std::move(keep)]() -> Pull {
            Pull inner = start();
            return [inner, keep]() mutable -> std::optional<T> {
                while (std::optional<T> v = inner()) {
                    if (keep(*v)) return v;
                }
                return std::nullopt;
            };
        });
    }

    // Each element turned into another, as the walk advances.
    template <class U>
    TevSeq<U> Select(std::function<U(const T&)> map) const {
        return TevSeq<U>([start = start_, map = std::move(map)]() -> typename TevSeq<U>::Pull {
            Pull inner = start();
            return [inner, map]() mutable -> std::optional<U> {
                std::optional<T> v = inner();
                if (!v) return std::nullopt;
                return map(*v);
            };
        });
    }

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        iterator() = default;
        explicit iterator(std::shared_ptr<Pull> pull) : pull_(std::move(pull)) { Advance(); }
        reference operator*() const { return *current_; }
        pointer operator->() const { return &*current_; }
        iterator& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        bool operator==(const iterator& o) const { return AtEnd() == o.AtEnd() && (AtEnd() || pull_ == o.pull_); }

    private:
        bool AtEnd() const { return !current_.has_value(); }
        void Advance() {
            current_.reset();
            if (pull_) current_ = (*pull_)();
        }
        std::shared_ptr<Pull> pull_;
        std::optional<T> current_;
    };

    // Starts a new walk at its first element.
    iterator begin() const { return iterator(std::make_shared<Pull>(start_())); }
    iterator end() const { return iterator(); }

    // Walks the whole sequence once.
    std::vector<T> ToVector() const {
        std::vector<T> out;
        for (const T& v : *this) out.push_back(v);
        return out;
    }

private:
    Start start_;
};

}  // namespace tev
