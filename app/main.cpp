#include "ui/Application.h"

int main(int argc, char **argv)
{
    tarnelle::ui::Application app(argc, argv);
    return 0;
}
