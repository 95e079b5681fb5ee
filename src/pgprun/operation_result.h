// What an operation hands back to the menu that started it: nothing to tell, cancelled,
// the exit code of PGP or of the editor, one of Wendax's own results (collaring found
// nothing to do), or "reported": the operation has told the user itself. PGP's exit codes
// and Wendax's own results are kept apart, so a PGP exit code of 40 stays a PGP exit code.
#pragma once

#include <cstdint>

namespace wx {

// Why collaring or uncollaring left the message as it was.
enum class CollarOutcome : uint8_t {
  NoClearsig,   // nothing to collar: no clear-signed message in it
  NotCollared,  // nothing to uncollar
};

class OperationResult {
 public:
  enum class Kind : uint8_t { Ok, Cancelled, PgpExit, EditorExit, Collar, Reported };

  static OperationResult Ok() { return {}; }
  static OperationResult Cancelled() { return {Kind::Cancelled, 0}; }
  // PGP's exit code as the runner gives it: 0 is Ok, -1 when PGP did not start.
  static OperationResult PgpExit(int code) {
    return code == 0 ? Ok() : OperationResult{Kind::PgpExit, code};
  }
  // The external editor's exit code (or the view command's, the shell's); 0 is Ok.
  static OperationResult EditorExit(int code) {
    return code == 0 ? Ok() : OperationResult{Kind::EditorExit, code};
  }
  static OperationResult Collar(CollarOutcome outcome) {
    return {Kind::Collar, static_cast<int>(outcome)};
  }
  static OperationResult Reported() { return {Kind::Reported, 0}; }

  Kind Which() const { return kind_; }
  bool IsOk() const { return kind_ == Kind::Ok; }
  // The exit code of PgpExit and EditorExit; 0 for the other kinds.
  int ExitCode() const { return kind_ == Kind::PgpExit || kind_ == Kind::EditorExit ? code_ : 0; }
  CollarOutcome CollarKind() const { return static_cast<CollarOutcome>(code_); }
  // PGP did not start (the runner's -1).
  bool PgpNotStarted() const { return kind_ == Kind::PgpExit && code_ == -1; }

  bool operator==(const OperationResult&) const = default;

 private:
  OperationResult() = default;
  OperationResult(Kind kind, int code) : kind_(kind), code_(code) {}

  Kind kind_ = Kind::Ok;
  int code_ = 0;
};

}  // namespace wx
