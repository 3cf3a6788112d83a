// The main of every test program. As GoogleTest's own, except that a run in
// which no case passed, none failed and some were skipped (an X display or
// a database the cases need is missing) answers 77, which CTest reports as
// skipped (SKIP_RETURN_CODE). A run whose every case failed still fails:
// CTest is told of a skip only by this code, never by the output's words.
// A run of no case at all fails: a filter that matches nothing (a suite
// renamed under a CTest entry that names it) would otherwise pass unseen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    const int status = RUN_ALL_TESTS();
    if (GTEST_FLAG_GET(list_tests))
        return status;
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (run.test_to_run_count() == 0) {
        std::fprintf(stderr, "%s: no case matches the filter \"%s\": nothing was run\n", argv[0],
                     GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    if (status == 0 && run.successful_test_count() == 0 && run.failed_test_count() == 0 && run.skipped_test_count() > 0)
        return 77;
    return status;
}
