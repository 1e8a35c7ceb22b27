// SPDX-License-Identifier: MIT
#include "recording_events.h"

// Keeps what the view reports for tests to inspect: named events go through Record into calls,
// while typed characters go to typed alone and never reach onEvent.
char32_t RecordingEvents::cbbDatabaseKeyPress(char32_t character) {
  typed.push_back(character);
  return replaceTyped ? replaceTyped(character) : character;
}

std::string RecordingEvents::Name(platform::Key key) {
  switch (key) {
    case platform::Key::kEnter:
      return "enter";
    case platform::Key::kEscape:
      return "escape";
    case platform::Key::kOther:
      return "other";
  }
  return "?";
}

void RecordingEvents::Record(const std::string& call) {
  calls.push_back(call);
  if (onEvent) {
    onEvent(call);
  }
}
