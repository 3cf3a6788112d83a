// DatabaseError and DatabaseErrorFmt: how the data-access runtime, the dataset
// engine and the drivers raise EDatabaseError. A message "reported for a
// component" is prefixed with that component's name, "Query1: Field 'x' not
// found", so the user can tell which dataset failed; a component without a
// name adds nothing.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <string_view>

class TComponent;

// Raises EDatabaseError with `message`, prefixed "<Name>: " when `component`
// has a name.
[[noreturn]] void DatabaseError(std::string_view message, const TComponent* component = nullptr);

// The text DatabaseError would raise.
[[nodiscard]] AnsiString DatabaseErrorText(std::string_view message, const TComponent* component = nullptr);

// Format(fmt, args) raised through DatabaseError; the component comes last:
//     DatabaseErrorFmt(SFieldNotFound, {name}, this);
[[noreturn]] void DatabaseErrorFmt(std::string_view format, std::initializer_list<FormatArg> args,
                                   const TComponent* component = nullptr);
