// Pages of the exchange-rate feed from an outside site: reading them must
// never crash or read past the text, and what it gives back is what the
// page holds.
#include "forms/FormLotsizeAdmin.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    for (const TFeedRate& rate : ParseRateFeed(page)) {
        if (rate.symbol.size() != 3 || rate.rate.find(' ') != std::string::npos ||
            page.find(rate.rate) == std::string_view::npos)
            std::abort();
    }
    return 0;
}
