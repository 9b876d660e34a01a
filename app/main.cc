/*
 * Hands the real system to RunProcess and exits with its result.
 */
#include "app/link_command.h"
#include "platform/os.h"

int main(int argc, char** argv) {
  quorvel::Os& os = quorvel::RealOs(argc, argv);
  os.Exit(quorvel::RunProcess(os));
}
