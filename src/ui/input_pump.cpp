/*
 * Moves terminal events one at a time into the key queue and the mouse state. PumpOne takes an
 * event that is already there at once; otherwise it flushes the console, runs the one-time
 * callback and waits, through WaitWatching when a descriptor is watched. nothingCame_ carries over
 * from one idle pass to the next and lets IdleWaitMs choose between a short look and a long block.
 */
#include "ui/input_pump.h"

#include <poll.h>

#include <algorithm>
#include <vector>

#include "platform/late_close.h"

namespace wx {

// Keeps the earliest deadline: with 500 pending, 800 is ignored and 300 replaces it.
void InputPump::WakeAt(uint64_t atMs) {
  if (!wakeAt_ || atMs < *wakeAt_) wakeAt_ = atMs;
}

int InputPump::IdleWaitMs() {
  if (!nothingCame_) return PollMs;
  for (int b = 1; b <= 3; ++b)
    if (mouse_.Held[b]) return PollMs;
  if (wakeAt_) {
    const uint64_t now = con_.Time().NowMs();
    if (now >= *wakeAt_) {
      wakeAt_.reset();
      return 0;
    }
    // Capped at a day, 86,400,000 ms, so that the difference fits an int.
    return static_cast<int>(std::min<uint64_t>(*wakeAt_ - now, 24ull * 3600 * 1000));
  }
  return Terminal::Forever;
}

bool InputPump::PumpOne(int waitMs) {
  InputEvent e;
  if (!con_.Term().ReadEvent(e, 0)) {
    if (waitMs == 0) return false;
    const bool idle = waitMs == Idle;
    if (idle) waitMs = IdleWaitMs();
    con_.Flush();
    if (whenWaiting_) {
      // Taken out and cleared before the call, so a callback that pumps input itself does not run
      // again.
      const std::function<void()> once = std::move(whenWaiting_);
      whenWaiting_ = nullptr;
      once();
    }
    const bool came = watchFd_ >= 0 ? WaitWatching(e, waitMs) : con_.Term().ReadEvent(e, waitMs);
    if (waitMs == 0 || !came) {
      if (idle) nothingCame_ = true;
      return false;
    }
  }
  nothingCame_ = false;
  const int b = (e.Button >= 1 && e.Button <= 3) ? e.Button : 0;
  switch (e.Kind) {
    case InputEvent::Type::Key:
      if (e.Code != 0) keys_.push_back(e);
      break;
    case InputEvent::Type::MousePress:
      // An unknown button has b = 0 and stores false in the unused slot 0, so nothing is held or
      // latched.
      mouse_.Held[b] = mouse_.Latched[b] = b != 0;
      mouse_.Col = e.Col;
      mouse_.Row = e.Row;
      break;
    case InputEvent::Type::MouseDrag:
      mouse_.Col = e.Col;
      mouse_.Row = e.Row;
      break;
    case InputEvent::Type::MouseRelease:
      if (b) {
        mouse_.Held[b] = false;
      } else {  // a release that does not say which button releases them all
        for (bool& h : mouse_.Held) h = false;
      }
      mouse_.Col = e.Col;
      mouse_.Row = e.Row;
      break;
  }
  return true;
}

void InputPump::Watch(int fd, std::function<void()> ready) {
  watchFd_ = fd;
  watchReady_ = fd >= 0 ? std::move(ready) : nullptr;
}

bool InputPump::WaitWatching(InputEvent& e, int waitMs) {
  if (waitMs == 0) return false;
  Terminal& term = con_.Term();
  std::vector<pollfd> fds = {{watchFd_, POLLIN, 0}};
  const std::vector<int> inputFds = term.InputFds();
  for (const int fd : inputFds) fds.push_back({fd, POLLIN, 0});
  int wait = waitMs;
  const int due = term.InputDueMs();
  // A negative wait has no limit, so due replaces it; otherwise the shorter counts: 5 against 20
  // stays 5.
  if (due != Terminal::Forever) wait = wait < 0 ? due : std::min(wait, due);
  // A terminal that cannot be waited on is asked every few milliseconds.
  if (inputFds.empty() && (wait < 0 || wait > PollMs)) wait = PollMs;
  // Waiting for the user, as the terminal's own wait does: the files freed late go now.
  if (wait != 0) late_close::CloseHeld();
  if (poll(fds.data(), static_cast<nfds_t>(fds.size()), wait) > 0 &&
      (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    const std::function<void()> ready = watchReady_;  // it may end the watch
    if (ready) ready();
  }
  return term.ReadEvent(e, 0);
}

void InputPump::Flush() {
  keys_.clear();
  con_.Term().DiscardInput();
  // Held is left alone: a button still down counts as down until its release arrives.
  for (bool& l : mouse_.Latched) l = false;
}

}  // namespace wx
