// A scripted in-memory transport for the MySQL protocol tests, and helpers
// that spell packets in hex.
//
// The "server" side is a byte string the transport hands out to reads (at
// most `maxChunk` bytes per transfer, to exercise partial reads); every
// write is recorded. `failAtTransfer` makes the N-th transfer (reads and
// writes counted together, from 0) and every later one fail, as a dropped
// connection does, so a test can replay an exchange with the transport
// failing at each step in turn.
#pragma once

#include "data/mysql/MySqlException.h"
#include "data/mysql/MySqlVio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Runs `body` and expects EMySqlException `code`, and `message` when given.
template <typename Body>
void ExpectMySqlError(int code, Body body, const char* message = nullptr)
{
    try {
        body();
        ADD_FAILURE() << "no exception, expected " << code;
    } catch (const EMySqlException& e) {
        EXPECT_EQ(e.ErrorCode(), code) << e.Message();
        if (message) {
            EXPECT_EQ(e.Message(), message);
        }
    }
}

// "0a 35 2e" (blanks and line breaks ignored) as bytes.
inline Bytes Hex(std::string_view text)
{
    Bytes out;
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    return out;
}

inline Bytes Text(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// One packet: 3-byte length, sequence number, body.
inline Bytes Packet(std::uint8_t sequence, const Bytes& body)
{
    const auto size = static_cast<std::uint32_t>(body.size());
    Bytes out = {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                 static_cast<std::uint8_t>(size >> 16), sequence};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A length-coded string.
inline Bytes Lcs(std::string_view text)
{
    Bytes out;
    const std::size_t size = text.size();
    if (size < 251) {
        out.push_back(static_cast<std::uint8_t>(size));
    } else {
        out = {252, static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8)};
    }
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

class ScriptedVio : public TMySqlVio {
public:
    explicit ScriptedVio(Bytes incoming = {}) : incoming(std::move(incoming)) {}

    Bytes incoming;
    std::size_t readPos = 0;
    Bytes written;
    int maxChunk = INT_MAX;
    int failAtTransfer = -1;
    int transfers = 0;
    int timeout = 0;
    std::vector<int> timeoutsSet;
    bool connected = false;
    bool closed = false;
    // Also receives every write, for tests that outlive the transport.
    Bytes* mirror = nullptr;
    // What PeerClosed answers: the server ended the link while it sat idle.
    bool peerClosed = false;
    // How often PeerClosed was asked.
    int peeks = 0;
    // The scripts of the links made anew after this one, first to last.
    std::vector<Bytes> nextLinks;

    void Append(const Bytes& more) { incoming.insert(incoming.end(), more.begin(), more.end()); }
    [[nodiscard]] bool AllRead() const { return readPos == incoming.size(); }

    int GetTimeout() override { return timeout; }
    void SetTimeout(int seconds) override
    {
        timeout = seconds;
        timeoutsSet.push_back(seconds);
    }
    [[nodiscard]] bool PeerClosed() override
    {
        ++peeks;
        return peerClosed;
    }
    // The next scripted link, which takes the rest of the list along.
    [[nodiscard]] std::unique_ptr<TMySqlVio> Another() const override
    {
        if (nextLinks.empty())
            return nullptr;
        auto next = std::make_unique<ScriptedVio>(nextLinks.front());
        next->nextLinks.assign(nextLinks.begin() + 1, nextLinks.end());
        return next;
    }
    void Connect() override { connected = true; }
    void Close() override { closed = true; }
    int ReadNoWait(std::uint8_t* bytes, int offset, int count) override
    {
        if (Failing())
            return 0;
        const auto left = static_cast<int>(incoming.size() - readPos);
        const int n = std::min({count, left, maxChunk});
        // One copy call: a stream read three bytes at a time takes millions.
        if (n > 0)
            std::memcpy(bytes + offset, incoming.data() + readPos, static_cast<std::size_t>(n));
        readPos += static_cast<std::size_t>(n);
        return n;
    }
    int WriteNoWait(const std::uint8_t* bytes, int offset, int count) override
    {
        if (Failing())
            return 0;
        written.insert(written.end(), bytes + offset, bytes + offset + count);
        if (mirror)
            mirror->insert(mirror->end(), bytes + offset, bytes + offset + count);
        return count;
    }

private:
    bool Failing()
    {
        const int transfer = transfers++;
        return failAtTransfer >= 0 && transfer >= failAtTransfer;
    }
};
