#include "runtime/text/added_set.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <string_view>

namespace {

struct Entry {
    std::string key;
    int value = 0;
};
struct KeyOfEntry {
    static std::string_view of(const Entry& e) { return e.key; }
};
// Every key the same hash: each look-up walks the places past the others.
struct SameHash {
    std::size_t operator()(std::string_view) const { return 42; }
};

template <class Hash>
using Set = rt::AddedSet<Entry, std::string_view, KeyOfEntry, Hash>;

// Adds, finds and cuts back at random, beside a std::map doing the same: whatever the hash,
// the set holds what the map holds, in the order added, and a key is kept once.
template <class Hash>
void againstAMap(int operations, int distinctKeys) {
    std::mt19937 rng(5);
    Set<Hash> set;
    std::map<std::string, int> map;
    std::vector<std::string> order;
    for (int i = 0; i < operations; ++i) {
        const std::string key = "Zo\xC3\xAB-" + std::to_string(rng() % distinctKeys);
        switch (rng() % 8) {
        case 0: {  // cut back to some earlier size
            const std::size_t n = order.empty() ? 0 : rng() % (order.size() + 1);
            set.keepFirst(n);
            for (std::size_t k = n; k < order.size(); ++k) map.erase(order[k]);
            order.resize(n);
            break;
        }
        case 1:
        case 2:
        case 3: {
            const Entry* kept = set.add({key, i});
            const bool isNew = map.emplace(key, i).second;
            ASSERT_EQ(kept != nullptr, isNew) << key;
            if (isNew) {
                order.push_back(key);
                EXPECT_EQ(kept->key, key);
            }
            break;
        }
        default: {
            const Entry* found = set.find(key);
            const auto it = map.find(key);
            ASSERT_EQ(found != nullptr, it != map.end()) << key;
            if (found) {
                EXPECT_EQ(found->value, it->second) << key;
            }
        }
        }
        ASSERT_EQ(set.size(), order.size());
    }
    for (std::size_t k = 0; k < order.size(); ++k) EXPECT_EQ(set.values()[k].key, order[k]);
}

TEST(AddedSet, HoldsWhatAMapHoldsInTheOrderAdded) {
    againstAMap<std::hash<std::string_view>>(60000, 5000);  // grows past its first places
}

TEST(AddedSet, KeysOfOneHashAreAllFound) {
    againstAMap<SameHash>(4000, 300);
}

TEST(AddedSet, EmptyAndClearedFindNothing) {
    Set<std::hash<std::string_view>> set;
    EXPECT_EQ(set.find(""), nullptr);
    ASSERT_NE(set.add({"", 1}), nullptr);
    EXPECT_EQ(set.find("")->value, 1);
    EXPECT_EQ(set.add({"", 2}), nullptr);
    set.clear();
    EXPECT_EQ(set.find(""), nullptr);
    EXPECT_EQ(set.size(), 0u);
    ASSERT_NE(set.add({"", 3}), nullptr);
    EXPECT_EQ(set.find("")->value, 3);
}

}  // namespace
