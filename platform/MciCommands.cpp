/*
 * Builds the MCI command texts and runs them through TMciMusic. Send records every answer in
 * FLastError, and FOpen tracks whether this object's own open succeeded, which is what Open and
 * Play consult.
 */
#include "platform/MciCommands.h"

#include <utility>

namespace show {

bool MciPathQuotable(const std::string& path) {
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    // The unsigned test below 0x20 rejects every control character, NUL included; bytes above 0x7F
    // pass.
    if (c == '"' || u < 0x20) return false;
  }
  return true;
}

std::string MciOpenCommand(const std::string& path) {
  return "open \"" + path + "\" alias " + MciAlias + " wait";
}

std::string MciPlayCommand(bool repeat) {
  return std::string("play ") + MciAlias + (repeat ? " repeat" : "");
}

std::string MciStopCommand() { return std::string("stop ") + MciAlias; }

std::string MciCloseCommand() { return std::string("close ") + MciAlias; }

TMciMusic::TMciMusic(TSender send) : FSend(std::move(send)) {}

uint32_t TMciMusic::Send(const std::string& command) {
  FLastError = FSend(command);
  return FLastError;
}

void TMciMusic::Open(const std::string& path) {
  if (FOpen) Close();
  if (!MciPathQuotable(path)) {
    FLastError = MciPathRefused;
    return;
  }
  FOpen = Send(MciOpenCommand(path)) == 0;
}

void TMciMusic::Play(bool repeat) {
  // Falls back to a single play only when a repeat was refused on a device this object opened; a
  // refused plain play is not retried.
  if (Send(MciPlayCommand(repeat)) != 0 && repeat && FOpen) Send(MciPlayCommand(false));
}

void TMciMusic::Stop() { Send(MciStopCommand()); }

void TMciMusic::Close() {
  Send(MciCloseCommand());
  FOpen = false;
}

}  // namespace show
