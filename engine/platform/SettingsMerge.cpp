#include "platform/SettingsMerge.h"

#include <charconv>
#include <climits>
#include <optional>
#include <system_error>

namespace tern {

namespace {

// A whole number as the settings store reads one: too large for the type still reads as very
// large, so that a hostile huge value cannot turn into a small one here.
std::optional<long long> wholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (stop != end) return std::nullopt;
    if (error == std::errc::result_out_of_range) return text[0] == '-' ? LLONG_MIN : LLONG_MAX;
    if (error != std::errc()) return std::nullopt;
    return value;
}

bool readsFalse(const std::string& text) { return text == "false" || text == "0"; }

const std::string& larger(const std::string& file, const std::string& mine) {
    const std::optional<long long> a = wholeNumber(file), b = wholeNumber(mine);
    if (!b) return file;
    if (!a) return mine;
    return *b > *a ? mine : file;
}

}  // namespace

SettingsMerge::Values SettingsMerge::merge(const Values& file, const Values& mine, const std::set<std::string>& changed,
                                           const Rules& rules) {
    Values merged = file;
    for (const auto& [key, value] : mine) {
        auto found = merged.find(key);
        if (found == merged.end()) {
            // Nothing in the file to weigh it against: this copy's value stands.
            merged.emplace(key, value);
            continue;
        }
        std::string& theirs = found->second;
        switch (rules ? rules(key) : Rule::Preference) {
            case Rule::Preference:
                if (changed.count(key)) theirs = value;
                break;
            case Rule::Larger:
                theirs = larger(theirs, value);
                break;
            case Rule::FalseWins:
                if (!readsFalse(theirs) && (readsFalse(value) || changed.count(key))) theirs = value;
                break;
        }
    }
    return merged;
}

}  // namespace tern
