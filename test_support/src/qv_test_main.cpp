/*
 * Runs the GoogleTest tests under a QApplication, for tests with widgets.
 */
#include <pkg_core/qv_microtask_application.h>

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // QApplication reads this when constructed; a platform already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    qv::QVMicrotaskApplication<QApplication> app(argc, argv);
    return RUN_ALL_TESTS();
}
