/*
 * Runs the UI tests under one application object.
 */
#include "ui/common/Application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Gets argv after Google Test removes its flags.
    tarnelle::ui::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
