// One log of every call the fakes see, in the order they saw them, shared by the window and every part of the
// computer so that tests can check the order of effects across them.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tavro::test {

struct CallLog {
    std::vector<std::string> entries;

    void Add(std::string entry) { entries.push_back(std::move(entry)); }
    void Clear() { entries.clear(); }

    // The entries that start with one of the prefixes, in order.
    std::vector<std::string> Only(std::initializer_list<const char*> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& e : entries) {
            for (const char* p : prefixes) {
                if (e.rfind(p, 0) == 0) {
                    out.push_back(e);
                    break;
                }
            }
        }
        return out;
    }
    int Count(const char* prefix) const { return static_cast<int>(Only({prefix}).size()); }
    // Position of the first entry equal to `entry`, or -1.
    int IndexOf(const std::string& entry) const {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == entry) return static_cast<int>(i);
        }
        return -1;
    }
};

}  // namespace tavro::test
