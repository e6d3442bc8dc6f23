#include "app/application.h"

int main(int argc, char* argv[])
{
    return RunTorvane(argc, argv);
}
