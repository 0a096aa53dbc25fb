#include "childprocesstest.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    // The child processes' halves run only when their first half starts them with what they need, by a
    // filter that names them: any other run leaves them out, the listing ctest takes included.
    std::string filter = GTEST_FLAG_GET(filter);
    if (filter.find(kChildProcessSuffix) == std::string::npos) {
        filter += filter.find('-') == std::string::npos ? "-" : ":";
        GTEST_FLAG_SET(filter, filter + "*" + kChildProcessSuffix + ".*");
    }
    return RUN_ALL_TESTS();
}
