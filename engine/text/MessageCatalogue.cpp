/*
 * Turns the bytes of a gettext .mo file into a map from English text to translation, and answers
 * lookups from that map, falling back to the English text itself. Choosing a language first resets
 * to English, then walks the preferences in order, reads the first matching file and hands its
 * bytes to the parser, which swaps in the new map only once the whole file has been read. Lookups
 * share one catalogue instance, so a language has to be chosen before texts are fetched. Text with
 * numbered placeholders is translated first and filled in afterwards.
 */
#include "text/MessageCatalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"
#include "platform/FileUtils.h"

namespace tern {

namespace {

constexpr uint32_t kMagic = 0x950412de;
// The same number as read when the file's byte order is the opposite of this machine's; every
// later word then needs swapping.
constexpr uint32_t kMagicSwapped = 0xde120495;

// The caller must make sure that four bytes exist at `at`. Copying with memcpy keeps the read
// valid at unaligned offsets.
uint32_t readWord(std::string_view bytes, size_t at, bool swapped) {
    uint32_t w = 0;
    std::memcpy(&w, bytes.data() + at, 4);
    if (swapped) w = __builtin_bswap32(w);
    return w;
}

/// The string a table row points at, or false when the row reaches past the file or the string
/// is not followed by the NUL every catalogue string carries.
bool tableString(std::string_view bytes, size_t table, uint32_t row, bool swapped, std::string_view* out) {
    const size_t at = table + size_t(row) * 8;
    if (at + 8 > bytes.size()) return false;
    const uint32_t length = readWord(bytes, at, swapped);
    const uint32_t offset = readWord(bytes, at + 4, swapped);
    // The length test is strict to leave room for the NUL: in a 100-byte file, a string at offset
    // 90 may be at most 9 long, with its NUL at 99. Subtracting the offset, checked first, avoids
    // an overflowing 32-bit sum.
    if (offset > bytes.size() || length >= bytes.size() - offset || bytes[offset + length] != '\0') return false;
    *out = bytes.substr(offset, length);
    return true;
}

/// The placeholders of a text, in order ("{0}", "{1}"...), for comparing a translation with
/// its English text; a translation may put them in another order, not drop or add one.
std::vector<std::string> placeholders(std::string_view text) {
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') continue;
        size_t j = i + 1;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        // At least one digit is required, so "{}" and "{name}" count as plain text.
        if (j > i + 1 && j < text.size() && text[j] == '}') found.emplace_back(text.substr(i, j - i + 1));
    }
    // Sorting makes the order irrelevant but keeps repeats, so "{1} of {0}" matches "{0} of {1}",
    // while using "{0}" twice does not match using it once.
    std::sort(found.begin(), found.end());
    return found;
}

/// "de_DE.UTF-8@euro" -> "de_DE", "fr-CH" -> "fr_CH".
std::string normalise(std::string name) {
    const size_t cut = name.find_first_of(".@");
    if (cut != std::string::npos) name.resize(cut);
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

// Expects a normalised name: "en-GB" is recognised only once it has become "en_GB".
bool isEnglish(const std::string& name) {
    return name == "C" || name == "POSIX" || name == "en" || name.rfind("en_", 0) == 0;
}

}  // namespace

MessageCatalogue* MessageCatalogue::getInstance() {
    static MessageCatalogue catalogue;
    return &catalogue;
}

void MessageCatalogue::clear() {
    entries_.clear();
    language_ = "en";
    FileUtils::getInstance()->setLocalisedDirectory("");
}

bool MessageCatalogue::loadFromData(std::string_view bytes, const std::string& language) {
    if (bytes.size() < 28) return false;
    uint32_t magic = 0;
    std::memcpy(&magic, bytes.data(), 4);
    if (magic != kMagic && magic != kMagicSwapped) return false;
    const bool swapped = magic == kMagicSwapped;
    const uint32_t revision = readWord(bytes, 4, swapped);
    if ((revision >> 16) > 1) return false;
    const uint32_t count = readWord(bytes, 8, swapped);
    const size_t originals = readWord(bytes, 12, swapped);
    const size_t translations = readWord(bytes, 16, swapped);
    // Each entry needs an 8-byte row in both tables, 16 bytes together, so a larger count cannot
    // fit in the file.
    if (count > bytes.size() / 16) return false;

    std::unordered_map<std::string, std::string> entries;
    for (uint32_t row = 0; row < count; ++row) {
        std::string_view english;
        std::string_view translated;
        if (!tableString(bytes, originals, row, swapped, &english) ||
            !tableString(bytes, translations, row, swapped, &translated))
            return false;
        // The header (empty text), texts with a context and plural forms are not ours to show;
        // only a plural's first form is kept, under its singular text.
        if (english.empty() || english.find('\x04') != std::string_view::npos) continue;
        // A plural entry holds its forms separated by NULs: "file\0files" becomes "file". Without
        // a NUL, find gives npos and the whole text stays.
        english = english.substr(0, english.find('\0'));
        translated = translated.substr(0, translated.find('\0'));
        if (translated.empty()) continue;
        if (placeholders(english) != placeholders(translated)) {
            log("Messages: %s: the translation of \"%.*s\" has other placeholders, left in English", language.c_str(),
                int(english.size()), english.data());
            continue;
        }
        // For a repeated English text the first entry stays, since emplace does not overwrite.
        entries.emplace(std::string(english), std::string(translated));
    }
    // Reached only after every row was readable; an earlier false return leaves the previous
    // entries and language untouched.
    entries_ = std::move(entries);
    language_ = language;
    return true;
}

std::string MessageCatalogue::chooseLanguage(const std::vector<std::string>& preferences) {
    clear();
    for (const std::string& listed : preferences) {
        // One preference may itself be a list, as LANGUAGE is.
        size_t start = 0;
        // With `<=` the last piece is handled too: for "de:fr" start goes 0, 3, then 6, past the
        // size of 5. Empty pieces are skipped below.
        while (start <= listed.size()) {
            size_t end = listed.find(':', start);
            if (end == std::string::npos) end = listed.size();
            const std::string name = normalise(listed.substr(start, end - start));
            start = end + 1;
            if (name.empty()) continue;
            // English ends the search, even if a later preference has a catalogue.
            if (isEnglish(name)) return language_;
            // The regional name comes first, then the bare language: "de_AT", then "de".
            std::vector<std::string> tries{name};
            if (name.find('_') != std::string::npos) tries.push_back(name.substr(0, name.find('_')));
            for (const std::string& language : tries) {
                // Only plain language names reach the file system.
                bool plain = !language.empty() && language.size() <= 16;
                for (char c : language) plain = plain && (std::isalpha(static_cast<unsigned char>(c)) || c == '_');
                if (!plain) continue;
                const std::string file = "locale/" + language + ".mo";
                std::string bytes;
                // An unreadable file moves on to the next candidate, whereas one that is read but
                // rejected ends the search in English.
                if (!FileUtils::getInstance()->getContents(file, &bytes)) continue;
                if (loadFromData(bytes, language)) {
                    // Pictures with words in them have their own copies per language.
                    FileUtils::getInstance()->setLocalisedDirectory("locale/" + language);
                    return language_;
                }
                log("Messages: %s is not a message catalogue; the texts stay in English", file.c_str());
                return language_;
            }
        }
    }
    return language_;
}

std::vector<std::string> MessageCatalogue::environmentPreferences() {
    std::vector<std::string> preferences;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) preferences.emplace_back(value);
    }
    return preferences;
}

std::string MessageCatalogue::translate(const std::string& english) const {
    auto it = entries_.find(english);
    return it == entries_.end() ? english : it->second;
}

std::string substitute(const std::string& text, const std::vector<std::string>& values) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            size_t j = i + 1;
            size_t index = 0;
            // Takes at most three digits, which keeps the index below 1000; "{1234}" therefore
            // finds no closing brace and is copied unchanged.
            while (j < text.size() && text[j] >= '0' && text[j] <= '9' && j - i < 4)
                index = index * 10 + size_t(text[j++] - '0');
            if (j > i + 1 && j < text.size() && text[j] == '}' && index < values.size()) {
                out += values[index];
                // Lands on the closing brace, which the loop's increment then passes. Inserted
                // values are not scanned again, so a value containing "{0}" appears literally.
                i = j;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string tr(const std::string& english) { return MessageCatalogue::getInstance()->translate(english); }

std::string trFormat(const std::string& english, const std::vector<std::string>& values) {
    // The lookup must come before the substitution, because the catalogue's keys still contain the
    // placeholders.
    return substitute(tr(english), values);
}

}  // namespace tern
