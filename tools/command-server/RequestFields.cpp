// Reading a request body by its fields' names and order (RequestFields.h).
#include "tools/command-server/RequestFields.h"

#include <algorithm>
#include <stdexcept>

namespace commandserver {

namespace {

// The requests as the client writes them: "name=value" for a value it always
// writes the same, "#" after a name for a number, "?" for a field it writes
// only sometimes, "*" for the field of free text.
//
// The order of the table matters where two requests begin with the same
// field: those that end in their fixed command name come before the two
// that do not (BROADCAST-EMAIL, then LIST-ALL-TICKETS), so free text that
// mimics the tail of another request is still read as its own request's.
const char* const kOrders[] = {
    "command=login&username&session_id&password*&reconnect_flag=0",
    "command=resend-password&email*",
    "command=create-user&username&password*&forename&surname&email",
    "command=get-user-preferences&username*&session_id",
    "command=refresh&username*&session_id",
    "command=refresh-ack&username*&session_id&command_id",
    "command=logout&username*&session_id",
    "command=mt4-refresh&username*&session_id",
    "command=update-ticket&username*&session_id&ticket_id#&automated#",
    "command=get-system-settings&username*&session_id",
    "command=set-system-settings&username*&session_id",
    "session_id&command=get-strategy-list&username*",
    "username*&session_id&PlayTicketSound&PlayChatSound&PlayLoginSound&DebugMode?&MinimiseWarningSound&BringToFront&"
    "EmailAlerts&MT4Enabled&LocalCurrency&BrokerLotSize&LotSizeData?&command=set-user-preferences",
    "username*&session_id&command=list-users-logged-in",
    "username&session_id&message*&room&command=send-message",
    "username&session_id&currency_pair&state#&trade_type&entry&target1&target2&target3&sl&trade&expiry&entry_date&"
    "exit_date=0&strategy_id#&strategy_name*&target_count#&automated#&live_ticket#&external_ticket_id#&"
    "external_mt4_bar_id#&external_mt4_ticket_id#&command=add-ticket",
    "username&session_id&command=BROADCAST-EMAIL&target#&subject*&message&EOF=1",
    "username*&session_id&command=LIST-ALL-TICKETS&duration#",
};

TRequestOrder OrderOf(std::string_view text)
{
    TRequestOrder order;
    bool hasFreeText = false;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view piece = text.substr(start, end - start);
        TRequestField field;
        if (const std::size_t equals = piece.find('='); equals != std::string_view::npos) {
            field.fixed = piece.substr(equals + 1);
            piece = piece.substr(0, equals);
        } else if (piece.ends_with('#')) {
            field.number = true;
            piece.remove_suffix(1);
        } else if (piece.ends_with('?')) {
            field.optional = true;
            piece.remove_suffix(1);
        } else if (piece.ends_with('*')) {
            order.freeText = order.fields.size();
            hasFreeText = true;
            piece.remove_suffix(1);
        }
        field.name = piece;
        order.fields.push_back(std::move(field));
        start = end + 1;
    }
    // Reading relies on these: the body opens with the first field, and the
    // free text is always there.
    if (!hasFreeText || order.fields.front().optional || order.fields[order.freeText].optional)
        throw std::logic_error("request order without its free text: " + std::string(text));
    return order;
}

std::string Marker(const TRequestField& field)
{
    return "&" + field.name + "=";
}

bool Fits(const TRequestField& field, std::string_view value)
{
    if (!field.fixed.empty())
        return value == field.fixed;
    if (!field.number)
        return true;
    if (value.starts_with('-'))
        value.remove_prefix(1);
    return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Split at every "&", each piece at its first "="; a piece without "=" goes
// back, with its "&", into the previous value ("fish & chips"). A repeated
// name keeps its last value.
TFields SplitAtEveryAmpersand(std::string_view body)
{
    TFields fields;
    std::string last;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view piece = body.substr(start, end - start);
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) {
            if (!last.empty())
                fields[last] += "&" + std::string(piece);
        } else {
            last = piece.substr(0, equals);
            fields[last] = piece.substr(equals + 1);
        }
        start = end + 1;
    }
    return fields;
}

}  // namespace

const std::vector<TRequestOrder>& RequestOrders()
{
    static const std::vector<TRequestOrder> orders = [] {
        std::vector<TRequestOrder> all;
        for (const char* text : kOrders)
            all.push_back(OrderOf(text));
        return all;
    }();
    return orders;
}

std::optional<TFields> ReadInOrder(std::string_view body, const TRequestOrder& order)
{
    const std::vector<TRequestField>& fields = order.fields;
    const std::size_t freeText = order.freeText;
    const std::string opening = fields.front().name + "=";
    if (!body.starts_with(opening))
        return std::nullopt;
    TFields read;
    const auto take = [&](std::size_t field, std::size_t from, std::size_t to) {
        const std::string_view value = body.substr(from, to - from);
        if (!Fits(fields[field], value))
            return false;
        read[fields[field].name] = value;
        return true;
    };

    // From the front up to the free text: each value runs to the first
    // marker of a field that may come next (the next one, or one after
    // fields that may be left out).
    std::size_t field = 0;
    std::size_t from = opening.size();
    while (field < freeText) {
        std::size_t next = 0;
        std::size_t at = std::string_view::npos;
        for (std::size_t candidate = field + 1; candidate <= freeText; ++candidate) {
            const std::size_t found = body.find(Marker(fields[candidate]), from);
            if (found < at) {
                at = found;
                next = candidate;
            }
            if (!fields[candidate].optional)
                break;
        }
        if (at == std::string_view::npos || !take(field, from, at))
            return std::nullopt;
        from = at + Marker(fields[next]).size();
        field = next;
    }
    const std::size_t textStart = from;

    // From the back down to the free text: each value starts at the last
    // marker of a field that may stand before the part already read, and
    // never inside what the fields at the front took.
    std::size_t end = body.size();
    std::size_t after = fields.size();  // the field read last from the back
    while (after > freeText + 1) {
        std::size_t found = 0;
        std::size_t at = std::string_view::npos;
        bool required = false;
        for (std::size_t candidate = after - 1; candidate > freeText; --candidate) {
            const std::string marker = Marker(fields[candidate]);
            if (end >= textStart + marker.size()) {
                const std::size_t last = body.rfind(marker, end - marker.size());
                if (last != std::string_view::npos && last >= textStart &&
                    (at == std::string_view::npos || last > at)) {
                    at = last;
                    found = candidate;
                }
            }
            if (!fields[candidate].optional) {
                required = true;
                break;
            }
        }
        if (at == std::string_view::npos) {
            // Only fields that may be left out, and none is there.
            if (required)
                return std::nullopt;
            break;
        }
        if (!take(found, at + Marker(fields[found]).size(), end))
            return std::nullopt;
        end = at;
        after = found;
    }
    if (!take(freeText, textStart, end))
        return std::nullopt;
    return read;
}

TFields ReadFields(std::string_view body)
{
    for (const TRequestOrder& order : RequestOrders())
        if (std::optional<TFields> read = ReadInOrder(body, order))
            return std::move(*read);
    return SplitAtEveryAmpersand(body);
}

}  // namespace commandserver
