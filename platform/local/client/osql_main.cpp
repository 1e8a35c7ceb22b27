// utilbd-osql: the stand-in server's command-line client.
#include <iostream>
#include <string>
#include <vector>

#include "platform/local/client/osql_client.h"
#include "platform/local/cmd/program_arguments.h"

int main(int argc, char* argv[]) {
  return platform::local::RunOsqlClient(platform::local::ProgramArguments(argc, argv), std::cout,
                                        std::cerr);
}
