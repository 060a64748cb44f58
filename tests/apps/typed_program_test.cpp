#include <gmock/gmock.h>
#include <cstdlib>

#include "support/program.h"

namespace qh {
namespace {

/// A program started in a terminal of its own, as the desk playthroughs start the game, sees Ctrl+C and its own exit
/// comes back, whichever shell the terminal runs its command with: a shell that stays between them dies of the
/// Ctrl+C in some systems, and the program's good exit would read as the signal's. The words keep their spaces and
/// quotes.
TEST(ATypedProgram, EndsOnCtrlCWithItsOwnExitWhateverTheShell) {
    for (const char* shell : {"/bin/sh", "/bin/bash"}) {
        setenv("SHELL", shell, 1);
        Program program({"sh", "-c", "trap 'echo \"all over\"; exit 3' INT; echo ready; while :; do sleep 0.05; done"},
                        true);
        ASSERT_TRUE(program.ReadUntil("ready", 20.0)) << program.output;
        program.Type("\x03");
        EXPECT_EQ(program.Finish(), 3) << shell << ":\n" << program.output;
        EXPECT_NE(program.output.find("all over"), std::string::npos) << program.output;
    }
    unsetenv("SHELL");
}

}  // namespace
}  // namespace qh
