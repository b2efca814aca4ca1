#pragma once
// The main() of every test program. It runs the test object as QTEST_MAIN
// does, and tells ctest more than Qt Test's exit status can: a run in which
// nothing failed but something was skipped ends with kSkippedExitCode, which
// ctest lists as Skipped (SKIP_RETURN_CODE in tests/CMakeLists.txt). Nothing
// else does: a failed check, a failure in cleanupTestCase, a crash, or a
// sanitizer's report at exit (which replaces the status this returns) stays
// a failure, so a skip can never hide one; and a run that skipped is never
// counted as passed.

#include <QByteArray>
#include <QtGlobal>

#include <QObject>

namespace kestrowtest {

// What a test program returns when it passed with something skipped (set in
// tests/CMakeLists.txt, where ctest is told it). Neither Qt Test (the number
// of failures, 1 and up) nor a sanitizer (1 or 23 here) ends a program with
// it.
inline constexpr int kSkippedExitCode = KESTROW_SKIPPED_EXIT_CODE;

// Runs the test functions named on the command line (all when none is) and
// returns the exit status described above. Qt Test's own output is as
// always; its counts are read from a second, private log.
int runTests(QObject *test, int argc, char **argv);

// The exit status for a run of Qt Test that returned `failures`, whose
// counts log is `counts` (Qt Test's text log; empty when it was not
// written): Qt Test's own status when something failed (1 in place of the
// skip status), 1 when the counts are missing or show a failure,
// kSkippedExitCode when they show a skip, 0 otherwise.
int exitStatus(int failures, const QByteArray &counts);

// How long a test waits for something that must come (a window shown, a
// fake adapter's answer, a timer of the event loop) before calling it a
// hang. A guard against a hang, never a time limit: far beyond what the most
// starved machine needs, and within ctest's time-out (120 s an entry).
inline constexpr int kHangGuardMs = 60000;

} // namespace kestrowtest

// As QTEST_MAIN (the application Qt Test would make for the modules the
// test links), QTEST_GUILESS_MAIN (a QCoreApplication) and
// QTEST_APPLESS_MAIN (none), with the same set-up; include <QTest> first.
#define KESTROW_TEST_MAIN_WRAPPER(TestObject, ...)                                                         \
    int main(int argc, char *argv[])                                                                       \
    {                                                                                                      \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                 \
        __VA_ARGS__                                                                                        \
        TestObject tc;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                         \
        return kestrowtest::runTests(&tc, argc, argv);                                                     \
    }
#define KESTROW_TEST_MAIN(TestObject) KESTROW_TEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define KESTROW_TEST_GUILESS_MAIN(TestObject)                                                              \
    KESTROW_TEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define KESTROW_TEST_APPLESS_MAIN(TestObject) KESTROW_TEST_MAIN_WRAPPER(TestObject)
