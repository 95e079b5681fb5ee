// Collared messages hide PGP's clear-sign begin line behind ">PGP-Collar<" and keep the
// signature block in ^APGP kludge lines, out of sight of readers that hide kludges.
// Uncollaring gives back the clear-signed text line for line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "message/message_files.h"

namespace wx {

inline constexpr int16_t CollarNoClearsig = 40;   // nothing to collar
inline constexpr int16_t CollarNotCollared = 41;  // nothing to uncollar
inline constexpr char CollarMarker[] = ">PGP-Collar<";

// Code 0 when the message was rewritten, 40 / 41 when there was nothing to do (the
// message untouched). A failed rewrite leaves the message as it was and carries the
// MessageBox text with code 100, so that no second message follows it.
MessageResult Collar(const std::string& messageFile);
MessageResult Uncollar(const std::string& messageFile);

// The uncollared text of a message, fed line by line: each line given to Take goes on
// to the sink as Uncollar writes it (the marker as the begin line, a run of ^APGP lines
// as the signature block); Finish closes a block the message ends in.
class Uncollaring {
 public:
  using Sink = std::function<void(std::string_view)>;
  explicit Uncollaring(Sink sink) : sink_(std::move(sink)) {}
  void Take(std::string_view line);
  void Finish();
  bool FoundMarker() const { return found_; }

 private:
  Sink sink_;
  bool inBlock_ = false;
  bool found_ = false;
};

// Whether the message holds the collar marker line.
bool IsCollared(const std::string& messageFile);

// Whether a line starts with the clear-sign begin line or the collar marker.
bool IsSignedMessage(const std::string& file);

}  // namespace wx
