/*
 * Hands the command line to RunQvr and returns its result as the process's exit code.
 */
#include "app/ProgramEntry.h"

int main(int argc, char** argv)
{
    return qvr::RunQvr(argc, argv);
}
