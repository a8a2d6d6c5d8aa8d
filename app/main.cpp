// Vespera: decides, for each local account, the hours of the week in which it
// may log on and the time of day at which it is logged off.

#include "app/Startup.h"

int main(int argc, char *argv[])
{
    return vespera::runProgram(argc, argv);
}
