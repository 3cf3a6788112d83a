// The main of every test program. As GoogleTest's own, except that a run in
// which no case passed, none failed and some were skipped (an X display or
// a database the cases need is missing) answers 77, which CTest reports as
// skipped (SKIP_RETURN_CODE). A run whose every case failed still fails:
// CTest is told of a skip only by this code, never by the output's words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    const int status = RUN_ALL_TESTS();
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (status == 0 && run.successful_test_count() == 0 && run.failed_test_count() == 0 && run.skipped_test_count() > 0)
        return 77;
    return status;
}
