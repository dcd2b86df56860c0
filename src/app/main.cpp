#include "app/DesktopLink.h"
#include "app/Project1.h"
#include "toolkit/X11Platform.h"

int main(int argc, char** argv)
{
    X11Platform::preferOnWayland();
    return Project1(argc, argv, desktophooks());
}
