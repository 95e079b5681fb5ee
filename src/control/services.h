// What the main program hands each operation from, made once by the session: the screen
// services, the settings of WENDAX.CFG and PGP's environment (MyName, the PUBRING path, the
// message file, where PGP runs). The control code unpacks it; the layers below take only
// the parts they use.
#pragma once

#include "support/pgp_environment.h"
#include "support/settings.h"
#include "ui/ui.h"

namespace wx {

struct Services {
  wx::Ui& Ui;  // qualified: the members take their types' names
  wx::Settings& Settings;
  PgpEnvironment& Env;
};

}  // namespace wx
