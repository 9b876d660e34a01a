#include "app/link_command.h"
#include "platform/os.h"

int main(int argc, char** argv) { quorvel::RunProcess(quorvel::RealOs(argc, argv)); }
