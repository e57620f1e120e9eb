// kelvane-cli: renders, inspects and exports Kelvane sounds from the command line.

#include "Commands.h"

int main (int argc, char** argv)
{
    return cli::runCommandLine (argc, argv);
}
