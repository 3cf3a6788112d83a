// The program's entry point.
#include "platform/rtl/Strings.h"

#include <cstdio>

int main()
{
    std::printf("Marrowgate 1.82: desktop client of the trading-signal service.\n"
                "The windows are not built yet; nothing to run.\n");
    return 0;
}
