/*
 * Runs the GoogleTest tests with a QCoreApplication alive around them, so without widgets.
 */
#include <pkg_core/qv_microtask_application.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qv::QVMicrotaskApplication<QCoreApplication> app(argc, argv);
    return RUN_ALL_TESTS();
}
