// The music device of the multimedia command interface (MCI), as command
// texts. The device is opened on a file under the fixed alias "mp", with the
// device the system associates with the file's type, and every later command
// names the alias; so at most one such device is open at a time.
//
// TMciMusic turns the four music-device operations of the sound back end into
// these texts, in order, and hands each to a sender (on Windows,
// mciSendString). It sends what it is asked to, whatever the device answered
// before, with two exceptions:
// - a path that cannot be quoted safely is refused: nothing is sent, and the
//   commands that follow go to no device (silence);
// - an open while a device it opened is still open closes that one first, so
//   that the alias is free for the new file.
// Where "play mp repeat" is refused (a device without a repeat, such as the
// MIDI sequencer), it plays once with "play mp".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace show {

// The alias of the music device in every command.
inline constexpr const char* MciAlias = "mp";

// True when the path may stand between double quotes in a command text: no
// double quote (which would end the name and let the rest of the path be read
// as further command words) and no control character (NUL would cut the text
// short). Neither can occur in a Windows file name.
bool MciPathQuotable(const std::string& path);

// "open "<path>" alias mp wait". The path must be quotable.
std::string MciOpenCommand(const std::string& path);
// "play mp repeat" or "play mp".
std::string MciPlayCommand(bool repeat);
// "stop mp" and "close mp".
std::string MciStopCommand();
std::string MciCloseCommand();

// The code the last operation reports for a path it refused (not an MCI
// error code: those are small numbers).
inline constexpr uint32_t MciPathRefused = 0xFFFFFFFFu;

class TMciMusic {
 public:
  // Sends one command text and returns MCI's error code, 0 on success.
  using TSender = std::function<uint32_t(const std::string& command)>;

  explicit TMciMusic(TSender send);

  void Open(const std::string& path);
  void Play(bool repeat);
  void Stop();
  void Close();

  // True after an open that succeeded, until the close.
  bool DeviceOpen() const { return FOpen; }
  // What the last command sent answered, or MciPathRefused after a refused
  // open; 0 before any.
  uint32_t LastError() const { return FLastError; }

 private:
  uint32_t Send(const std::string& command);

  TSender FSend;
  bool FOpen = false;
  uint32_t FLastError = 0;
};

}  // namespace show
