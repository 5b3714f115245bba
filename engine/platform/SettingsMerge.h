// How the saved settings of two copies of a program that share one settings file (two windows,
// two browser tabs) are combined when one of them saves: what the file holds now, merged with
// what this copy holds, so that neither copy's progress is lost. Pure: no files, no threads, so
// that every platform's store calls the same rules.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>

namespace tern {

class SettingsMerge {
public:
    using Values = std::map<std::string, std::string>;

    enum class Rule {
        /// The file's value, unless this copy changed the key since it last read the file.
        Preference,
        /// Progress that only grows: the larger whole number (a value that is not one loses).
        Larger,
        /// A flag that, once cleared, stays cleared: false from either side wins.
        FalseWins,
    };
    /// The rule of each key; the program names its own keys (empty: every key a preference).
    using Rules = std::function<Rule(const std::string& key)>;

    /// Every key of either side, each combined by its rule. `file` is what the settings file
    /// holds now, `mine` this copy's values, `changed` the keys this copy set since it last
    /// read the file.
    static Values merge(const Values& file, const Values& mine, const std::set<std::string>& changed,
                        const Rules& rules);

    SettingsMerge() = delete;
};

}  // namespace tern
