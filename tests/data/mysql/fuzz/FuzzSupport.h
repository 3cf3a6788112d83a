// The contract every MySQL decoder fuzz target checks: bad input raises the
// protocol's errors (EMySqlException, ArgumentException), nothing else, and
// never crashes or hangs.
#pragma once

#include "data/mysql/MySqlException.h"
#include "platform/rtl/Exception.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

template <typename Body>
void ExpectOnlyProtocolErrors(Body body)
{
    try {
        body();
    } catch (const EMySqlException&) {
        // Refused input is an expected answer here; only a crash is a finding.
    } catch (const ArgumentException&) {
        // Refused input is an expected answer here; only a crash is a finding.
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unexpected exception: %s\n", e.what());
        std::abort();
    }
}
