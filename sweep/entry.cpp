// The program's entry point: hands the command line to the sweep driver.
#include "sweep.h"

int main(int argc, char **argv)
{
    MAIN(argc, argv);
}
