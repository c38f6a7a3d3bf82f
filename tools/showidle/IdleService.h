// showidle run: the service itself, in the foreground. One loop over
// descriptors (the idle source's connection, the session bus, the show's
// pidfd, inotify on the choice's folder, a signalfd and two timerfds);
// nothing polls or sleeps, so it costs nothing while the session is in use.
#pragma once

namespace show {

// Runs until SIGTERM, SIGINT or the idle source's end. Returns the exit code.
int RunIdleService();

}  // namespace show
