#include "support/error_report.h"

#include "support/error_log.h"
#include "ui/message_box.h"

namespace wx {

int RunExitHandler(Ui& ui, const std::string& myName, const RunTimeError* error,
                   const std::string& logDir) {
  // The capture comes first: it holds the screen as it was when the error happened.
  const std::string capture = ui.con.ScreenText();
  if (error) {
    MessageBox(ui, "BENG! A Runtime Error occured. Please see ERR.LOG", 0);
    ErrorReportFacts facts;
    facts.myName = myName;
    facts.screenCapture = capture;
    facts.number = error->Number();
    facts.segment = error->Segment();
    facts.offset = error->Offset();
    WriteErrorLog(logDir, facts);  // a failure here is not reported further
  }
  ui.con.CursorOn();
  ui.con.SetRegion(1, 1, ScreenCols, ScreenRows);
  ui.con.ClearRegion();
  ui.con.Flush();
  return 0;
}

}  // namespace wx
