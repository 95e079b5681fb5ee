// The whole program: the start-up gate on the plain screen, then the window system, the
// start screen, PGP's environment, the message file and the main menu loop, every end
// passing through the exit handler.
#pragma once

namespace wx {

int RunWendax(int argc, char** argv);

}  // namespace wx
