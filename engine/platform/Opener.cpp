#include "platform/Opener.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#endif

#include "core/Log.h"

extern char** environ;

namespace tern {

bool Opener::open(const std::string& program, const std::string& address) {
#ifdef __EMSCRIPTEN__
    log("No program to open \"%s\" with here", address.c_str());
    (void)program;
    return false;
#else
    if (program.empty()) {
        log("No program is set to open \"%s\"", address.c_str());
        return false;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The opener's chatter (and a browser it starts) stays out of the game's terminal.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    std::string programCopy = program, addressCopy = address;
    char* argv[] = {programCopy.data(), addressCopy.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        log("Could not open \"%s\": %s cannot be started (%s)", address.c_str(), program.c_str(), std::strerror(error));
        return false;
    }
    // Waited for on the side, so that it leaves no zombie and the frame never waits for it.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
#endif
}

}  // namespace tern
