// utilbd-osql: the stand-in server's command-line client.
#include <iostream>
#include <string>
#include <vector>

#include "platform/local/client/osql_client.h"

int main(int argc, char* argv[]) {
  return platform::local::RunOsqlClient(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                        std::cerr);
}
