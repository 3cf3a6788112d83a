// The form fields of a command request, read as the client composes them.
//
// The client writes each request as "name=value" pairs joined by "&", in an
// order fixed per command, and inserts every value as it stands: a chat
// line, a password or an e-mail subject can hold "&" and "=" themselves. So
// a body is not cut at every "&": it is read by the field names of its
// request, in their order. Each request has one field of free text (the
// chat line, the password, the strategy name; the user name where there is
// nothing else) that takes whatever the other fields leave. The fields
// before it end at the first "&" + next name + "="; those after it are
// found from the end of the body, each at the last such marker. A body read
// that way is exact whatever the free text holds ("&room=" and "&command="
// included), as long as no other value holds "&" + a name of its request +
// "=" (where two texts meet, as a user name and a chat line, the order alone
// cannot tell; such a name would be cut).
//
// A body in no request's order (a test's hand-made post, a field missing or
// out of place) is cut as before: at every "&", each piece at its first
// "="; a piece without "=" goes back, with its "&", into the value before it,
// and a repeated name keeps its last value. Nothing is decoded in either
// case: no "%xx", and "+" stays "+" (the client sends blanks as blanks).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commandserver {

using TFields = std::map<std::string, std::string>;

// One field of a request as the client writes it.
struct TRequestField {
    std::string name;
    std::string fixed;      // the value the client always writes, or "" when it varies
    bool number = false;    // a decimal integer (printf's %d), a minus sign allowed
    bool optional = false;  // written only in some cases
};

// One request's fields in the client's order.
struct TRequestOrder {
    std::vector<TRequestField> fields;
    std::size_t freeText = 0;  // the field that takes what the others leave
};

// Every request the client posts, in the order they are tried.
const std::vector<TRequestOrder>& RequestOrders();

// The body read in one request's order, or nothing when it is not in it
// (a name missing or out of place, a fixed value or a number that differs).
std::optional<TFields> ReadInOrder(std::string_view body, const TRequestOrder& order);

// The body read in the first request order it is in, else cut at every "&".
TFields ReadFields(std::string_view body);

}  // namespace commandserver
