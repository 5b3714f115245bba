// The texts a player reads, in the player's language: gettext message catalogues (.mo files made
// by msgfmt from the .po files) looked up by their English text, which is also what shows when a
// text has no translation.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tern {

class MessageCatalogue {
public:
    static MessageCatalogue* getInstance();

    /// Picks the first language of `preferences` that has a catalogue ("de_DE.UTF-8", "fr-CH",
    /// "de" or a list of them; English, "C" and "POSIX" mean no catalogue) and loads it through
    /// the asset search paths from locale/<language>.mo. Returns the language chosen ("en" when
    /// none fits). A broken catalogue is one log line and English.
    std::string chooseLanguage(const std::vector<std::string>& preferences);
    /// The desktop's preferences, in gettext's order: LANGUAGE (a colon-separated list), LC_ALL,
    /// LC_MESSAGES, LANG.
    static std::vector<std::string> environmentPreferences();

    /// Reads a catalogue from its bytes; false (and nothing kept) when it is not a catalogue.
    /// An entry whose placeholders ({0}, {1}, ...) differ from its English text is left out, so
    /// that a mistranslated text can never lose or invent a value.
    bool loadFromData(std::string_view bytes, const std::string& language);
    void clear();

    /// The text in the chosen language; the English text itself when there is none.
    std::string translate(const std::string& english) const;
    const std::string& language() const { return language_; }
    size_t size() const { return entries_.size(); }

private:
    std::unordered_map<std::string, std::string> entries_;
    std::string language_ = "en";
};

/// The text in the player's language.
std::string tr(const std::string& english);
/// Marks a text for the catalogues where it is named (a constant); it is translated with tr()
/// where it is shown.
constexpr const char* trLater(const char* english) { return english; }
/// The text with {0}, {1}, ... replaced by the values, in the player's language.
std::string trFormat(const std::string& english, const std::vector<std::string>& values);
/// Replaces {0}, {1}, ... in `text`; a placeholder without a value is left as it is.
std::string substitute(const std::string& text, const std::vector<std::string>& values);

}  // namespace tern
