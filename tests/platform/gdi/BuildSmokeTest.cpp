/*
 * Checks that the GDI header compiles and a memory DC can be made and freed.
 */
#include <gtest/gtest.h>
#include "platform/gdi/Gdi.h"
TEST(Gdi, Builds) { HDC dc = CreateCompatibleDC(nullptr); EXPECT_NE(dc, nullptr); DeleteDC(dc); }
