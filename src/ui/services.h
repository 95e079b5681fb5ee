// What every screen and operation of a run works with, made once by the session and
// handed around by reference: the screen services, the settings of WENDAX.CFG and PGP's
// environment (MyName, the PUBRING path, the message file, where PGP runs).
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
