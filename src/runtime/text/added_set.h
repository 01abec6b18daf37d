#pragma once
// Values kept in the order they were added, each found by its key through an open-addressed
// table of their places: a look-up costs about one memory access where a tree or a node-based
// hash set costs several. For the small records a long job looks up once a row.
//
//     struct DiscId {
//         static std::string_view of(const Disc& d) { return d.id; }
//     };
//     rt::AddedSet<Disc, std::string_view, DiscId> discs;
//     discs.add({"SC1001", "501"});   // the value as kept, or null when its key is held
//     discs.find("SC1001");           // the value, or null
//     discs.keepFirst(n);             // forgets all but the first n added
//
// A pointer to a value stays good until the next add.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace rt {

template <class T, class Key, class KeyOf, class Hash = std::hash<Key>>
class AddedSet {
public:
    std::size_t size() const { return values_.size(); }
    const std::vector<T>& values() const { return values_; }

    const T* find(const Key& key) const {
        if (slots_.empty()) return nullptr;
        const std::uint64_t h = hashOf(key);
        for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
            const std::uint64_t slot = slots_[i];
            if (slot == 0) return nullptr;
            const T& v = values_[(slot & kPlace) - 1];
            // The slot's half of the hash spares reading the values of other keys.
            if ((slot & kHalf) == (h & kHalf) && KeyOf::of(v) == key) return &v;
        }
    }

    // Keeps the value unless one with its key is held.
    const T* add(T value) {
        // At most half the places are used, and no more are made than that needs: a small
        // set stays in the processor's cache.
        if (2 * (values_.size() + 1) > slots_.size()) index(std::max<std::size_t>(1024, 2 * slots_.size()));
        const std::uint64_t h = hashOf(KeyOf::of(value));
        for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
            const std::uint64_t slot = slots_[i];
            if (slot == 0) {
                values_.push_back(std::move(value));
                hashes_.push_back(h);
                slots_[i] = (h & kHalf) | values_.size();
                return &values_.back();
            }
            if ((slot & kHalf) == (h & kHalf) && KeyOf::of(values_[(slot & kPlace) - 1]) == KeyOf::of(value))
                return nullptr;
        }
    }

    // Forgets every value but the first n added.
    void keepFirst(std::size_t n) {
        if (n >= values_.size()) return;
        values_.resize(n);
        hashes_.resize(n);
        index(slots_.size());
    }
    void clear() {
        values_.clear();
        hashes_.clear();
        slots_.clear();
    }

private:
    static constexpr std::uint64_t kHalf = 0xFFFFFFFF00000000ull, kPlace = 0xFFFFFFFFull;

    static std::uint64_t hashOf(const Key& key) {
        // Mixed once more, so that a plain hash of a number still spreads over the places.
        std::uint64_t h = Hash{}(key);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return h;
    }
    std::size_t mask() const { return slots_.size() - 1; }

    // Places every value anew in `slots` places (a power of two, more than twice the values).
    void index(std::size_t slots) {
        slots_.assign(slots, 0);
        for (std::size_t k = 0; k < values_.size(); ++k) {
            std::size_t i = hashes_[k] & mask();
            while (slots_[i] != 0) i = (i + 1) & mask();
            slots_[i] = (hashes_[k] & kHalf) | (k + 1);
        }
    }

    std::vector<T> values_;
    std::vector<std::uint64_t> hashes_;  // of each value's key
    // The upper half of a value's hash and, below it, 1 + its place in values_; 0: free.
    std::vector<std::uint64_t> slots_;
};

}  // namespace rt
