// Request bodies as the command-server double reads them.
//
// Any bytes: reading never crashes, and a body read in a request's order is
// exactly those fields written in that order again. Then the input as the
// makings of a request the client composes: its first byte picks the
// request, its second which optional fields are written, the rest (cut at
// each byte 1) the values. The free text keeps whatever it holds; every
// other value is made as the client writes it (a fixed value, a number, a
// text without "&" + one of the request's names + "="). Such a body must
// read back exactly, in its own request's order.
#include "tools/command-server/RequestFields.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using commandserver::TFields;
using commandserver::TRequestField;
using commandserver::TRequestOrder;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string Compose(const TRequestOrder& order, const TFields& fields)
{
    std::string body;
    for (const TRequestField& field : order.fields) {
        const auto found = fields.find(field.name);
        if (found == fields.end())
            continue;
        body += (body.empty() ? "" : "&") + field.name + "=" + found->second;
    }
    return body;
}

// A value for a field other than the free text, made from the fuzzer's bytes.
std::string AsTheClientWrites(const TRequestField& field, const TRequestOrder& order, std::string value)
{
    if (!field.fixed.empty())
        return field.fixed;
    if (field.number) {
        std::string digits = value.starts_with('-') ? "-" : "";
        for (const char c : value)
            if (c >= '0' && c <= '9')
                digits += c;
        return digits == "-" || digits.empty() ? digits + "0" : digits;
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (const TRequestField& other : order.fields) {
            const std::string marker = "&" + other.name + "=";
            for (std::size_t at = value.find(marker); at != std::string::npos; at = value.find(marker, at)) {
                value[at] = '+';
                changed = true;
            }
        }
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<TRequestOrder>& orders = commandserver::RequestOrders();

    static_cast<void>(commandserver::ReadFields(input));
    for (const TRequestOrder& order : orders)
        if (const auto inOrder = commandserver::ReadInOrder(input, order)) {
            Check(Compose(order, *inOrder) == input);
            break;
        }

    if (size < 2)
        return 0;
    const TRequestOrder& order = orders[data[0] % orders.size()];
    const unsigned present = data[1];
    std::vector<std::string> pieces;
    std::string_view rest = input.substr(2);
    for (std::size_t cut = rest.find('\1'); cut != std::string_view::npos; cut = rest.find('\1')) {
        pieces.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    pieces.emplace_back(rest);

    TFields expected;
    unsigned optionalSeen = 0;
    for (std::size_t index = 0; index < order.fields.size(); ++index) {
        const TRequestField& field = order.fields[index];
        if (field.optional && (present >> optionalSeen++ & 1U) == 0)
            continue;
        std::string value = index < pieces.size() ? pieces[index] : "";
        expected[field.name] = index == order.freeText ? value : AsTheClientWrites(field, order, value);
    }
    Check(commandserver::ReadFields(Compose(order, expected)) == expected);
    return 0;
}
