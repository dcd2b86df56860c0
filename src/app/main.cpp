#include "app/Project1.h"
#include "desktop/DesktopStart.h"

int main(int argc, char** argv)
{
    return Project1(argc, argv, DesktopStart::hooks());
}
