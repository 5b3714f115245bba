// The scratch data directories of replay and bot runs, in the temporary folder: each holds a
// note of the process that made it, so that a later start can remove those whose process is
// gone (a run that was killed never removes its own).
#pragma once
#include <string>

class ScratchDirectory {
public:
    static constexpr const char* kPrefix = "quillane-run-";
    static constexpr const char* kOwnerFile = ".owner";
    /// A directory without an owner note is left alone this long: it may be one being made.
    static constexpr long kUnownedGraceSeconds = 60;

    /// $TMPDIR, else /tmp.
    static std::string temporaryFolder();
    /// Makes a new scratch directory in `parent` owned by this process; "" with *error set
    /// when it cannot be made.
    static std::string make(const std::string& parent, std::string* error);
    /// Removes this user's scratch directories in `parent` whose process has ended (and old ones
    /// without an owner note, made before there were notes); returns how many went.
    static int removeAbandoned(const std::string& parent);
    /// What identifies a running process across pid reuse: "pid start-time boot-id".
    static std::string ownerOf(long pid);
};
