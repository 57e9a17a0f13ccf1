#pragma once

// Every test program owns one application object, as the book does; each
// test builds the windows it needs and destroys them afterwards. Tests see
// the widgets behind the book's windows (platform/testing).

#include <QTest>

#include "platform/application/application.h"
#include "platform/testing/widgets.h"

#define BOOK_TEST_MAIN(TestClass)             \
    int main(int argc, char** argv) {         \
        TApplication app(argc, argv);         \
        app.Initialize();                     \
        TestClass tc;                         \
        QTEST_SET_MAIN_SOURCE_PATH            \
        return QTest::qExec(&tc, argc, argv); \
    }
