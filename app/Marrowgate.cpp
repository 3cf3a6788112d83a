// The program's entry point: no command-line options are read.
#include "app/Startup.h"

int main()
{
    return RunMarrowgate();
}
