// The session: connect sequence, login reply, authentication, password
// scrambles, commands and the reading of query replies.
//
// Contents
//   1. Construction
//   2. Connect: transport, greeting, login reply
//   3. Authentication and the password scrambles
//   4. Commands
//   5. Query replies and LOCAL INFILE
//   6. Character sets
#include "data/mysql/MySqlSession.h"

#include "data/mysql/MySqlException.h"
#include "data/mysql/MySqlResultSet.h"
#include "data/mysql/MySqlVioPipe.h"
#include "data/mysql/MySqlVioTcp.h"
#include "data/mysql/SHA1Managed.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The flags every login asks for: long password, long column flags, connect
// with database, local files, transactions, early 4.1 protocol and secure
// authentication.
constexpr std::int32_t DefaultClientFlags = 0xE08D;

// Views the text's characters as bytes without copying; the span is valid only while `text` lives.
std::span<const std::uint8_t> BytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// What a failure of the exchange tells of the command: see NotSent.
template <typename F>
void TMySqlSession::OnTheLink(F&& exchange, bool notSent)
{
    // Rethrows the same exception. It is marked not-sent when the caller says so, or when this
    // command went out over a link the peer had ended and that could not be reopened.
    try {
        exchange();
    } catch (EMySqlException& e) {
        if (notSent || sentOnEndedLink_)
            e.SetNotSent();
        throw;
    }
}

// --- 1. Construction ---------------------------------------------------------------------

TMySqlSession::TMySqlSession() : Net(std::make_unique<TMySqlNet>()) {}

TMySqlSession::~TMySqlSession() = default;

// --- 2. Connect ------------------------------------------------------------------------------

void TMySqlSession::Connect(const AnsiString& host, const AnsiString& user, const AnsiString& password,
                            const AnsiString& database, int port, const AnsiString& pipeName, std::int32_t clientFlags)
{
    // Empty arguments and a zero port fall back to the values stored by an earlier successful
    // login.
    AnsiString useHost = host.empty() ? Host : host;
    const AnsiString useUser = user.empty() ? User : user;
    const AnsiString usePassword = password.empty() ? Password : password;
    const AnsiString useDatabase = database.empty() ? Database : database;
    int usePort = port == 0 ? Port : port;
    // Starts from autocommit only, outside a transaction, until the login's OK packet reports the
    // real status.
    ServerStatus = SERVER_STATUS_AUTOCOMMIT;
    pipeName_ = pipeName;
    // A new connection has no character-set statement to replay on a reopened link.
    charsetStatement_.clear();

    switch (Protocol) {
    case MYSQL_PROTOCOL_DEFAULT:
    case MYSQL_PROTOCOL_TCP:
    case MYSQL_PROTOCOL_PIPE:
        if (usePort == 0)
            usePort = 3306;
        if (useHost.empty())
            useHost = "localhost";
        if (Protocol == MYSQL_PROTOCOL_PIPE) {
            // The pipe transport also receives the host and port.
            Net->SetVio(std::make_unique<TMySqlVioPipe>(useHost, usePort, pipeName));
            HostInfo = useHost + " via pipes";
        } else {
            Net->SetVio(std::make_unique<TMySqlVioTcp>(useHost, usePort));
            HostInfo = useHost + " via TCP/IP";
        }
        break;
    default:
        // Another kind of transport may have been handed to the net already.
        if (!Net->Vio())
            throw EMySqlException(CR_UNKNOWN_PROTOCOL);
        break;
    }
    // No command goes out before the login is done: whatever fails from
    // here on stopped nothing that could have run.
    OnTheLink([&] { Login(useHost, useUser, usePassword, useDatabase, usePort, clientFlags); }, true);
}

void TMySqlSession::Login(const AnsiString& useHost, const AnsiString& useUser, const AnsiString& usePassword,
                          const AnsiString& useDatabase, int usePort, std::int32_t clientFlags)
{
    // The connect timeout covers the transport's connect and the whole login exchange; SendCommand
    // later replaces it with the command timeout.
    Net->Vio()->SetTimeout(ConnectTimeoutSeconds);
    Net->Vio()->Connect();
    Closed = false;
    Status = msReady;

    // The greeting supplies the capabilities and scramble that every later step reads. Host, port,
    // user and password are stored only once it has been decoded.
    ReadGreeting();
    Host = useHost;
    Port = usePort;
    User = useUser;
    Password = usePassword;
    // Empties the buffer that held the greeting, so the login reply is written from the start.
    Net->Clear();

    std::int32_t flags = clientFlags | ClientFlags | DefaultClientFlags;
    const std::int32_t negotiable = CLIENT_PROTOCOL_41_EARLY | CLIENT_SSL | CLIENT_COMPRESS;
    // Negotiable bits survive only where the server offers them. For example, a request for
    // compression against a server without CLIENT_COMPRESS loses that bit, while every
    // non-negotiable bit is kept by `~negotiable`.
    flags &= ~negotiable | (ServerCapabilities & negotiable);
    // A server that speaks the final 4.1 protocol reads 0x4000 without 0x0200
    // as the old layout anyway; say so, and use that layout throughout.
    if (ServerCapabilities & CLIENT_PROTOCOL_41)
        flags &= ~CLIENT_PROTOCOL_41_EARLY;
    // Must be stored before WriteLoginReply, which chooses the reply layout from ClientFlags.
    ClientFlags = flags;

    WriteLoginReply(useUser, usePassword, useDatabase);
    Authenticate(usePassword);
    ReadLoginStatus();
    // Compression starts only after the login's final reply, so the whole login exchange itself is
    // uncompressed.
    Net->Compress = (ClientFlags & CLIENT_COMPRESS) != 0;
}

void TMySqlSession::ReadLoginStatus()
{
    // The OK that ends the login carries the session's status, among it
    // the server mode in which backslash escapes nothing.
    const TByteSpan body = Net->Body();
    // Only a reply whose first byte is zero is decoded as an OK; any other final reply leaves
    // ServerStatus unchanged.
    if (body.empty() || body[0] != 0)
        return;
    try {
        const TMySqlOkPacket ok =
            DecodeOkPacket(body, Getprotocol41(), (ServerCapabilities & CLIENT_TRANSACTIONS) != 0);
        if (ok.HasStatus)
            ServerStatus = ok.ServerStatus;
    } catch (const EMySqlException&) {
        // An OK too short for its status leaves the greeting's status.
    }
}

void TMySqlSession::ReadGreeting()
{
    // Starts a new exchange before the first packet, as WriteCommand does before each command.
    Net->NewCommand();
    Net->Receive();
    const TMySqlGreeting greeting = DecodeGreeting(Net->Body());
    ServerVersion = greeting.ServerVersion;
    ThreadId = greeting.ThreadId;
    Scramble = greeting.Scramble;
    fullScramble_ = greeting.FullScramble;
    ServerCapabilities = greeting.ServerCapabilities;
    ServerCharset = greeting.ServerCharset;
    Charset = CharsetOfCollation(ServerCharset);
    // The character set counts as known only for servers without the 4.1 protocol; a SET statement
    // read in ReadQueryReply can make it known later.
    CharsetKnown = (ServerCapabilities & CLIENT_PROTOCOL_41) == 0;
    ServerStatus = greeting.ServerStatus;
}

void TMySqlSession::WriteLoginReply(const AnsiString& user, const AnsiString& password, const AnsiString& database)
{
    // The early 4.1 layout writes 4-byte flags and a 4-byte maximum packet size. The older layout
    // writes 2-byte flags and a 3-byte size holding only the low 16 bits.
    if (ClientFlags & CLIENT_PROTOCOL_41_EARLY) {
        Net->WriteInt32(ClientFlags);
        Net->WriteInt32(MaxAllowedPacket);
    } else {
        Net->WriteInt16(static_cast<std::int16_t>(ClientFlags));
        Net->WriteInt24(MaxAllowedPacket & 0xFFFF);
    }
    Net->WriteString(user);
    // With secure connection, an empty password is a single zero byte. A full scramble is sent as
    // a length byte of 20 followed by the SHA1 answer. Otherwise eight 'x' bytes and a zero are
    // sent, and Authenticate answers whatever the server asks afterwards.
    if (ServerCapabilities & CLIENT_SECURE_CONNECTION) {
        if (password.empty()) {
            Net->WriteByte(0);
        } else if (fullScramble_) {
            Net->WriteByte(SHA1HashSize);
            scramble41(password);
        } else {
            Net->Fill('x', 8);
            Net->WriteByte(0);
        }
    } else {
        // Without secure connection, the old scramble goes in the reply itself, and the server's
        // next packet is the final status.
        scramble(password);
    }
    if (ServerCapabilities & CLIENT_CONNECT_WITH_DB) {
        Net->WriteString(database);
        Database = database;
        // A database name goes without its terminating zero. Only that byte
        // may go: cutting the empty name's zero makes the server refuse the
        // reply ("Bad handshake"), and without a database the last byte
        // belongs to the password.
        if (!database.empty()) {
            // Shortening the length by one drops the database name's terminating zero. The
            // position moves to the new end so that later writes append there.
            Net->SetLength(Net->GetLength() - 1);
            Net->SetPosition(Net->GetLength());
        }
    }
    Net->Send();
}

// --- 3. Authentication and scrambles --------------------------------------------------------------

void TMySqlSession::Authenticate(const AnsiString& password)
{
    // Reads the server's answer to the login reply; for servers without secure connection, that
    // answer is already the final status.
    Net->Receive();
    if (!(ServerCapabilities & CLIENT_SECURE_CONNECTION))
        return;
    const TByteSpan answer = Net->Body();
    if (answer.size() == 1 && answer[0] == 254) {
        // The account has an old-style password. Its scramble is weak enough
        // to be reversed from one captured login, so it goes only where the
        // connection allows it, never because a server asked.
        if (!AllowOldPasswords)
            throw EMySqlException(CR_SECURE_AUTH, SecureAuthRefused);
        // The old scramble replaces the reply, and the packet received after it is the final
        // status read by ReadLoginStatus.
        Net->Clear();
        scramble(password);
        Net->Send();
        Net->Receive();
        return;
    }
    // A 24-byte answer with a nonzero first byte is a further challenge; its bytes 4 to 23 are the
    // salt used below.
    if (answer.size() == 24 && answer[0] != 0) {
        // Kept as a copy so that clearing and rewriting the net's buffer cannot change the
        // challenge while the reply is built.
        const std::array<std::uint8_t, 24> challenge = [&] {
            std::array<std::uint8_t, 24> copy{};
            std::copy(answer.begin(), answer.end(), copy.begin());
            return copy;
        }();
        Net->Clear();
        // With a '*' first byte, the salt becomes the new Scramble, and the old scramble hashes
        // its first 8 bytes.
        if (challenge[0] == '*') {
            for (int i = 0; i < SHA1HashSize; ++i)
                Scramble[static_cast<std::size_t>(i)] = challenge[static_cast<std::size_t>(4 + i)];
            scramble(password);
        } else {
            // Otherwise s1 is SHA1 of the password without blanks, and s2 is SHA1 of the
            // challenge's first four bytes followed by s1. Scramble[i] becomes salt[i] ^ s2[i],
            // and the 20-byte reply is Scramble[i] ^ s1[i].
            const auto s1 = PasswordHashStage1(password);
            const auto s2 = PasswordHashStage2(s1, challenge, 0);
            std::array<std::uint8_t, 20> reply{};
            for (std::size_t i = 0; i < 20; ++i) {
                Scramble[i] = static_cast<std::uint8_t>(challenge[4 + i] ^ s2[i]);
                reply[i] = static_cast<std::uint8_t>(Scramble[i] ^ s1[i]);
            }
            Net->WriteBytes(reply.data(), 0, 20);
        }
        Net->Send();
        Net->Receive();
    }
}

bool TMySqlSession::Getprotocol41() const
{
    // Login removes the early flag when the server reports CLIENT_PROTOCOL_41, so this is true
    // only for servers that lack it.
    return (ClientFlags & CLIENT_PROTOCOL_41_EARLY) != 0;
}

// Spaces and tabs are skipped, and each remaining byte updates both accumulators. The two results
// are masked to 31 bits, so they are never negative.
std::array<std::int64_t, 2> TMySqlSession::hashPassword(std::span<const std::uint8_t> bytes)
{
    // Unsigned arithmetic: only the low 31 bits are kept, and they are the
    // same whether the intermediate values wrap at 32 or at 64 bits.
    std::uint64_t nr = 1345345333;
    std::uint64_t add = 7;
    std::uint64_t nr2 = 0x12345671;
    for (const std::uint8_t c : bytes) {
        if (c == ' ' || c == '\t')
            continue;
        nr ^= (((nr & 63) + add) * c) + (nr << 8);
        nr2 += (nr2 << 8) ^ nr;
        add += c;
    }
    return {static_cast<std::int64_t>(nr & 0x7FFFFFFF), static_cast<std::int64_t>(nr2 & 0x7FFFFFFF)};
}

void TMySqlSession::randominit(TRandState& state, std::int64_t seed1, std::int64_t seed2)
{
    state.maxValue = 0x3FFFFFFF;
    // Both seeds are reduced modulo 0x3FFFFFFF, which keeps every later product within 64-bit
    // range.
    state.seed1 = seed1 % state.maxValue;
    state.seed2 = seed2 % state.maxValue;
}

double TMySqlSession::MyRandom(TRandState& state)
{
    // Each call advances both seeds and returns seed1 / maxValue, which lies in [0, 1).
    state.seed1 = (state.seed1 * 3 + state.seed2) % state.maxValue;
    state.seed2 = (state.seed1 + state.seed2 + 33) % state.maxValue;
    return static_cast<double>(state.seed1) / static_cast<double>(state.maxValue);
}

void TMySqlSession::scramble(const AnsiString& password)
{
    // An empty password is only the terminating zero, with no scramble bytes.
    if (password.empty()) {
        Net->WriteByte(0);
        return;
    }
    const auto hp = hashPassword(BytesOf(password));
    // The old scramble hashes only the first 8 bytes of Scramble.
    const auto hm = hashPassword(std::span<const std::uint8_t>(Scramble.data(), 8));
    TRandState state;
    randominit(state, hp[0] ^ hm[0], hp[1] ^ hm[1]);
    std::array<std::uint8_t, 8> out{};
    for (std::uint8_t& byte : out)
        byte = static_cast<std::uint8_t>(std::floor(MyRandom(state) * 31) + 64);
    const auto extra = static_cast<std::uint8_t>(std::floor(MyRandom(state) * 31));
    for (std::uint8_t& byte : out)
        byte ^= extra;
    Net->WriteBytes(out.data(), 0, 8);
    Net->WriteByte(0);
}

void TMySqlSession::scramble41(const AnsiString& password)
{
    // The answer is SHA1(Scramble followed by SHA1(SHA1(password))) XOR SHA1(password). The server
    // can undo the XOR only if it holds the double hash.
    const TSHA1Managed::Digest stage1 = TSHA1Managed::ComputeHash(password);
    const TSHA1Managed::Digest stage2 = TSHA1Managed::ComputeHash(stage1);
    std::array<std::uint8_t, 20 + SHA1HashSize> salted{};
    std::copy(Scramble.begin(), Scramble.end(), salted.begin());
    std::copy(stage2.begin(), stage2.end(), salted.begin() + 20);
    TSHA1Managed::Digest h = TSHA1Managed::ComputeHash(salted);
    MyCrypt(h, stage1, SHA1HashSize);
    Net->WriteBytes(h.data(), 0, SHA1HashSize);
}

std::array<std::uint8_t, 20> TMySqlSession::PasswordHashStage1(std::string_view password)
{
    // Spaces and tabs are removed before hashing, as in hashPassword.
    std::string compact;
    compact.reserve(password.size());
    for (const char c : password) {
        if (c != ' ' && c != '\t')
            compact.push_back(c);
    }
    return TSHA1Managed::ComputeHash(compact);
}

std::array<std::uint8_t, 20> TMySqlSession::PasswordHashStage2(const std::array<std::uint8_t, 20>& hash,
                                                               std::span<const std::uint8_t> salt, int saltOffset)
{
    std::array<std::uint8_t, 24> input{};
    // The 24-byte input is 4 salt bytes taken from `saltOffset`, followed by the 20-byte hash;
    // `salt` must hold at least saltOffset + 4 bytes.
    const auto from = salt.subspan(static_cast<std::size_t>(saltOffset), 4);
    std::copy(from.begin(), from.end(), input.begin());
    std::copy(hash.begin(), hash.end(), input.begin() + 4);
    return TSHA1Managed::ComputeHash(input);
}

void TMySqlSession::PasswordCrypt(std::span<const std::uint8_t> from, int fromOffset, std::span<std::uint8_t> to,
                                  std::span<const std::uint8_t> key, int length)
{
    // to[i] = from[fromOffset + i] ^ key[i] for the first `length` bytes; every span must be long
    // enough for that range.
    for (std::size_t i = 0; i < static_cast<std::size_t>(length); ++i)
        to[i] = static_cast<std::uint8_t>(from[static_cast<std::size_t>(fromOffset) + i] ^ key[i]);
}

void TMySqlSession::MyCrypt(std::span<std::uint8_t> data, std::span<const std::uint8_t> key, int length)
{
    // XORs `key` into `data` in place, over the first `length` bytes.
    for (std::size_t i = 0; i < static_cast<std::size_t>(length); ++i)
        data[i] ^= key[i];
}

// --- 4. Commands ---------------------------------------------------------------------------------

void TMySqlSession::WriteCommand(TServerCommand command)
{
    // A result whose rows are still pending makes every new command fail with out-of-sync. Info
    // and AffectedRows are cleared so the previous command's values do not survive.
    if (Status != msReady)
        throw EMySqlException(CR_COMMANDS_OUT_OF_SYNC);
    Info.clear();
    AffectedRows = 0;
    Net->NewCommand();
    Net->WriteByte(command);
}

void TMySqlSession::SimpleCommand(TServerCommand command, const std::uint8_t* data, int length, bool noReply)
{
    // Without a transport, the command is dropped silently rather than raising.
    if (!Net->Vio())
        return;
    BeginCommand(command);
    SendCommand(command, data, length, noReply);
}

void TMySqlSession::BeginCommand(TServerCommand command)
{
    // The flag is reset for each command, so only the current command's link decides whether
    // OnTheLink marks a failure not-sent.
    sentOnEndedLink_ = false;
    // With rows pending, the bytes waiting are theirs (and the command is
    // refused with 2014).
    if (command == scQuit || !Net->Vio() || Status != msReady || !Net->PeerClosed())
        return;
    // True when the peer had ended the link and no new one could be made; any failure of this
    // command is then marked not-sent.
    sentOnEndedLink_ = !ReopenLink();
}

void TMySqlSession::SendCommand(TServerCommand command, const std::uint8_t* data, int length, bool noReply)
{
    if (!Net->Vio())
        return;
    Net->Vio()->SetTimeout(CommandTimeout);
    WriteCommand(command);
    if (command == scQuery)
        lastQuery_.assign(reinterpret_cast<const char*>(data), data ? static_cast<std::size_t>(length) : 0);
    // A failure while writing or sending is always marked not-sent.
    OnTheLink(
        [&] {
            if (data && length > 0)
                Net->WriteBytes(data, 0, length);
            Net->Send();
        },
        true);
    if (!noReply)
        OnTheLink([&] { Net->Receive(); });
}

bool TMySqlSession::MayReopen() const
{
    // A new link would lose prepared statements, an open transaction, disabled autocommit or
    // pending rows, so any of these forbids reopening.
    if (!MayReopenLink || Closed || Status != msReady || PreparedStatements > 0)
        return false;
    if ((ServerStatus & SERVER_STATUS_IN_TRANS) != 0 || (ServerStatus & SERVER_STATUS_AUTOCOMMIT) == 0)
        return false;
    // The statement that named the character set is sent again on its own;
    // one that may have done more than that is not.
    if (charsetStatement_.find(';') != std::string::npos)
        return false;
    return MayReopenLink();
}

bool TMySqlSession::ReopenLink()
{
    if (!MayReopen())
        return false;
    // The fresh session copies only the transport settings. Credentials, database and flags reach
    // it through Connect, and the previously negotiated ClientFlags are passed as its client
    // flags.
    TMySqlSession fresh;
    fresh.Protocol = Protocol;
    fresh.ConnectTimeoutSeconds = ConnectTimeoutSeconds;
    fresh.CommandTimeout = CommandTimeout;
    fresh.AllowOldPasswords = AllowOldPasswords;
    switch (Protocol) {
    case MYSQL_PROTOCOL_DEFAULT:
    case MYSQL_PROTOCOL_TCP:
    case MYSQL_PROTOCOL_PIPE: break;
    default:
        // A transport the session does not make itself must make its like.
        std::unique_ptr<TMySqlVio> vio = Net->Vio()->Another();
        if (!vio)
            return false;
        fresh.Net->SetVio(std::move(vio));
        break;
    }
    try {
        fresh.Connect(Host, User, Password, Database, Port, pipeName_, ClientFlags);
        // A server that takes no database at login has it chosen now.
        if (!Database.empty() && fresh.Database != Database)
            fresh.SelectDb(Database);
        if (!charsetStatement_.empty())
            fresh.Query(charsetStatement_);
    } catch (const EMySqlException&) {
        // The server refused the login or the statement: the command goes
        // out on the old link and reports the loss there, as it always has.
        return false;
    } catch (const SocketException&) {
        // No server to be reached (stopped, or not started yet): the same.
        return false;
    }
    AdoptLink(fresh);
    return true;
}

void TMySqlSession::AdoptLink(TMySqlSession& fresh)
{
    // The old link goes with `fresh`, whose net closes it.
    std::swap(Net, fresh.Net);
    Closed = false;
    Status = msReady;
    ServerVersion = fresh.ServerVersion;
    HostInfo = fresh.HostInfo;
    ThreadId = fresh.ThreadId;
    Scramble = fresh.Scramble;
    fullScramble_ = fresh.fullScramble_;
    ServerCapabilities = fresh.ServerCapabilities;
    ServerStatus = fresh.ServerStatus;
    ServerCharset = fresh.ServerCharset;
    Charset = fresh.Charset;
    CharsetKnown = fresh.CharsetKnown;
    // Host, port, user, password, database and the saved character-set statement are left as they
    // are, since the fresh link was made with them.
    ClientFlags = fresh.ClientFlags;
}

void TMySqlSession::Close()
{
    if (Closed)
        return;
    // Closed is set first, so a second call returns at once. Status is set to ready so that
    // WriteCommand accepts the quit even while rows are pending.
    Closed = true;
    Status = msReady;
    try {
        SimpleCommand(scQuit, nullptr, 0, true);
    } catch (...) {
        // The net is closed whether or not the quit could be sent, and the quit's error is
        // rethrown afterwards.
        Net->Close();
        throw;
    }
    Net->Close();
}

void TMySqlSession::SelectDb(const AnsiString& name)
{
    SimpleCommand(scInitDb, reinterpret_cast<const std::uint8_t*>(name.data()), static_cast<int>(name.size()), false);
    // Database changes only after the server has accepted the command without raising.
    Database = name;
}

AnsiString TMySqlSession::Statistics()
{
    SimpleCommand(scStatistics, nullptr, 0, false);
    const TByteSpan body = Net->Body();
    // The reply body is returned as raw text, with no decoding.
    return AnsiString(reinterpret_cast<const char*>(body.data()), body.size());
}

void TMySqlSession::Ping()
{
    SimpleCommand(scPing, nullptr, 0, false);
}

void TMySqlSession::Kill(std::int32_t threadId)
{
    // The id goes little-endian, so thread 258 is sent as the bytes 02 01 00 00.
    const auto id = static_cast<std::uint32_t>(threadId);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
                                   static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 24)};
    SimpleCommand(scProcessKill, bytes, 4, false);
}

void TMySqlSession::Query(std::string_view text)
{
    // No reply is read here, because ReadQueryReply does its own receive.
    SimpleCommand(scQuery, reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()), true);
    ReadQueryResult();
}

// --- 5. Query replies ------------------------------------------------------------------------------

void TMySqlSession::ReadQueryResult()
{
    OnTheLink([this] { ReadQueryReply(); });
}

void TMySqlSession::ReadQueryReply()
{
    Net->Receive();
    for (;;) {
        // The first length-encoded value selects the reply. Zero means an OK packet, NullLength
        // means a local file request, and any other value is a result set's column count.
        const std::int64_t count = Net->ReadFieldLength();
        if (count == 0) {
            const TMySqlOkPacket ok =
                DecodeOkPacket(Net->Body(), Getprotocol41(), (ServerCapabilities & CLIENT_TRANSACTIONS) != 0);
            FieldCount = 0;
            AffectedRows = ok.AffectedRows;
            InsertId = ok.InsertId;
            if (ok.HasStatus)
                ServerStatus = ok.ServerStatus;
            if (Getprotocol41())
                WarningCount = ok.WarningCount;
            Info = ok.Info;
            // A SET that names a character set records it and keeps the statement for replay.
            // "default" goes back to the server's collation and forgets the statement, and any
            // other statement changes nothing.
            const AnsiString charset = CharsetSetBy(lastQuery_);
            if (charset == "default") {
                Charset = CharsetOfCollation(ServerCharset);
                CharsetKnown = (ServerCapabilities & CLIENT_PROTOCOL_41) == 0;
                charsetStatement_.clear();
            } else if (!charset.empty()) {
                Charset = charset;
                CharsetKnown = true;
                charsetStatement_ = lastQuery_;
            }
            return;
        }
        if (count == NullLength) {
            FieldCount = -1;
            // FieldCount is -1 while the file transfer runs. After the file is sent, the server's
            // next reply is received and decoded by the loop.
            SendLocalFile(Net->ReadString());
            Net->Receive();
            continue;
        }
        // A result set: its column count, then its column descriptions.
        if (count < 0 || count > 0xFFFF)
            RaiseMalformedPacket();
        FieldCount = static_cast<int>(count);
        // Opening a result with autocommit off marks the session as inside a transaction, which
        // MayReopen then honours.
        if (!(ServerStatus & SERVER_STATUS_AUTOCOMMIT))
            ServerStatus |= SERVER_STATUS_IN_TRANS;
        // ExtraInfo is read only when the packet has bytes left after the column count.
        if (Net->GetPosition() < Net->GetLength())
            ExtraInfo = Net->ReadFieldLength();
        // A temporary all-at-once result set reads every column description packet, and
        // ReadFieldsInfo requires exactly FieldCount of them.
        TMySqlResultSet columns(this, TMySqlFieldInfos(), Getprotocol41() ? 6 : 5, nullptr);
        columns.ReadRows();
        Fields = columns.ReadFieldsInfo(FieldCount);
        // This must follow ReadRows, which sets the status to ready. Pending data rows then block
        // other commands until they are read or freed.
        Status = msGetResult;
        WarningCount = 0;
        return;
    }
}

void TMySqlSession::SendLocalFile(const AnsiString& fileName)
{
    Net->Clear();
    // The requested name must equal one of the literals that follow INFILE in the query just sent.
    const std::vector<AnsiString> named = LocalInfileNames(lastQuery_);
    if (std::find(named.begin(), named.end(), fileName) == named.end()) {
        // Only the file the statement itself names is ever sent; any other
        // request gets an empty file.
        Net->SendEmpty();
        return;
    }
    std::unique_ptr<TFileStream> file;
    try {
        file = std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite);
    } catch (const EStreamError&) {
        // End the request with an empty file and take the server's answer,
        // so the connection stays usable, then report the file.
        Net->SendEmpty();
        try {
            Net->Receive();
        } catch (const EMySqlException& e) {
            if (e.ErrorCode() >= CR_MIN_ERROR)
                throw;
        }
        throw;
    }
    // Chunks of (BufferLength - 16) rounded up to a multiple of 4096.
    constexpr int Chunk = (BufferLength - 16 + 4095) / 4096 * 4096;
    std::vector<std::uint8_t> chunk(Chunk);
    std::int64_t remaining = file->Size();
    while (remaining > 0) {
        const auto wanted = static_cast<int>(std::min<std::int64_t>(Chunk, remaining));
        const auto got = static_cast<int>(file->Read(chunk.data(), wanted));
        if (got <= 0)
            break;  // the file shrank while it was read
        Net->WriteBytes(chunk.data(), 0, got);
        // Each chunk goes out as its own packet.
        Net->Send();
        remaining -= got;
    }
    // The file is closed before the empty packet that ends the transfer; the server's answer is
    // read by the caller.
    file.reset();
    Net->SendEmpty();
}

void TMySqlSession::FreeQuery()
{
    // Nothing to drain when no result is pending or when the session has no net.
    if (Status == msReady || !Net)
        return;
    TBytes row;
    do {
        Net->ReceiveBuffer(row);
    } while (!IsEndPacket(row));
    Status = msReady;
}

// --- LOCAL INFILE names ------------------------------------------------------------------------------

std::vector<AnsiString> LocalInfileNames(std::string_view statement)
{
    // Collects each quoted literal that follows the word INFILE, with only blanks or comments
    // between them; any other token clears the wait. For example, LOAD DATA LOCAL INFILE 'a.csv'
    // INTO TABLE t yields "a.csv".
    std::vector<AnsiString> names;
    const std::size_t size = statement.size();
    std::size_t i = 0;
    bool afterInfile = false;
    auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
    while (i < size) {
        const char c = statement[i];
        if (c == '\'' || c == '"') {
            // A quoted literal: backslash escapes and doubled quotes.
            AnsiString literal;
            std::size_t j = i + 1;
            for (; j < size; ++j) {
                const char d = statement[j];
                // Backslash escapes are decoded as the server reads them; an unknown escape keeps
                // its character.
                if (d == '\\' && j + 1 < size) {
                    const char e = statement[++j];
                    switch (e) {
                    case 'n': literal.push_back('\n'); break;
                    case 't': literal.push_back('\t'); break;
                    case 'r': literal.push_back('\r'); break;
                    case '0': literal.push_back('\0'); break;
                    case 'b': literal.push_back('\b'); break;
                    case 'Z': literal.push_back('\x1A'); break;
                    default: literal.push_back(e); break;
                    }
                } else if (d == c) {
                    // A doubled quote stands for one quote character and does not end the literal.
                    if (j + 1 < size && statement[j + 1] == c) {
                        literal.push_back(c);
                        ++j;
                    } else {
                        break;
                    }
                } else {
                    literal.push_back(d);
                }
            }
            if (afterInfile)
                names.push_back(literal);
            afterInfile = false;
            // An unterminated literal leaves j at the end, so i passes the end and the scan stops.
            i = j + 1;
        } else if (c == '`') {
            const std::size_t end = statement.find('`', i + 1);
            i = end == std::string_view::npos ? size : end + 1;
            afterInfile = false;
        } else if (c == '#' || (c == '-' && i + 2 < size && statement[i + 1] == '-' &&
                                (statement[i + 2] == ' ' || statement[i + 2] == '\t'))) {
            const std::size_t end = statement.find('\n', i);
            i = end == std::string_view::npos ? size : end + 1;
        } else if (c == '/' && i + 1 < size && statement[i + 1] == '*') {
            const std::size_t end = statement.find("*/", i + 2);
            i = end == std::string_view::npos ? size : end + 2;
        } else if (isWordChar(c)) {
            std::size_t j = i;
            while (j < size && isWordChar(statement[j]))
                ++j;
            // The comparison ignores case, and any other word clears the wait.
            afterInfile = SameText(statement.substr(i, j - i), "INFILE");
            i = j;
        } else {
            // Blanks keep the wait for a literal, while any other sign ends it.
            if (!std::isspace(static_cast<unsigned char>(c)))
                afterInfile = false;
            ++i;
        }
    }
    return names;
}

// --- 6. Character sets ------------------------------------------------------------------------------------

AnsiString CharsetOfCollation(int collation)
{
    // The first range containing the collation wins, and anything unlisted is latin1. For example,
    // 224 gives utf8mb4 and 8 gives latin1.
    static const struct {
        int first;
        int last;
        const char* name;
    } kRanges[] = {
        {1, 1, "big5"},     {84, 84, "big5"},  {13, 13, "sjis"},      {88, 88, "sjis"},    {28, 28, "gbk"},
        {87, 87, "gbk"},    {95, 96, "cp932"}, {248, 250, "gb18030"}, {12, 12, "ujis"},    {91, 91, "ujis"},
        {19, 19, "euckr"},  {85, 85, "euckr"}, {24, 24, "gb2312"},    {86, 86, "gb2312"},  {97, 98, "eucjpms"},
        {33, 33, "utf8"},   {83, 83, "utf8"},  {192, 223, "utf8"},    {45, 46, "utf8mb4"}, {224, 247, "utf8mb4"},
        {63, 63, "binary"}, {11, 11, "ascii"}, {65, 65, "ascii"},
    };
    for (const auto& range : kRanges) {
        if (collation >= range.first && collation <= range.last)
            return range.name;
    }
    return "latin1";
}

namespace {

// The words, quoted texts and signs of a statement, lower case, quotes
// removed; comments and blanks dropped.
std::vector<std::string> SetStatementTokens(std::string_view statement)
{
    // Words include '@' and '.', so @@session.character_set_client is one token. Quoted text runs
    // to the next identical quote, with no escape handling. ':=' becomes '='.
    std::vector<std::string> tokens;
    const std::size_t size = statement.size();
    std::size_t i = 0;
    auto isWordChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '@' || c == '.';
    };
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    while (i < size) {
        const char c = statement[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#' || (c == '-' && i + 2 < size && statement[i + 1] == '-' &&
                                std::isspace(static_cast<unsigned char>(statement[i + 2])))) {
            const std::size_t end = statement.find('\n', i);
            i = end == std::string_view::npos ? size : end + 1;
        } else if (c == '/' && i + 1 < size && statement[i + 1] == '*') {
            const std::size_t end = statement.find("*/", i + 2);
            i = end == std::string_view::npos ? size : end + 2;
        } else if (c == '\'' || c == '"' || c == '`') {
            const std::size_t end = statement.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? size : end;
            tokens.push_back(lower(std::string(statement.substr(i + 1, stop - i - 1))));
            i = stop + 1;
        } else if (isWordChar(c)) {
            std::size_t j = i;
            while (j < size && isWordChar(statement[j]))
                ++j;
            tokens.push_back(lower(std::string(statement.substr(i, j - i))));
            i = j;
        } else if (c == ':' && i + 1 < size && statement[i + 1] == '=') {
            tokens.emplace_back("=");
            i += 2;
        } else {
            tokens.emplace_back(1, c);
            ++i;
        }
    }
    return tokens;
}

}  // namespace

AnsiString CharsetSetBy(std::string_view statement)
{
    // Only statements starting with SET are read. Assignments are split at commas, and the last
    // one that names a character set wins; with none, the result is empty.
    const std::vector<std::string> tokens = SetStatementTokens(statement);
    if (tokens.empty() || tokens[0] != "set")
        return {};
    AnsiString found;
    std::size_t i = 1;
    while (i < tokens.size()) {
        std::size_t end = i;
        while (end < tokens.size() && tokens[end] != ",")
            ++end;
        // One assignment: tokens [i, end).
        std::size_t k = i;
        const std::size_t count = end - i;
        if (count == 0) {
            // an empty assignment: nothing set
        } else if (count >= 2 && tokens[k] == "names") {
            // For example, SET NAMES 'utf8mb4' COLLATE x gives the tokens set, names, utf8mb4,
            // collate, x, and so the result utf8mb4.
            found = tokens[k + 1];
        } else if (count >= 3 && tokens[k] == "character" && tokens[k + 1] == "set") {
            found = tokens[k + 2];
        } else if (count >= 2 && tokens[k] == "charset") {
            found = tokens[k + 1];
        } else {
            // An optional SESSION or LOCAL is skipped, and then a leading @@session., @@local. or
            // @@ is removed from the variable name.
            if (count >= 2 && (tokens[k] == "session" || tokens[k] == "local"))
                ++k;
            std::string name = k < end ? tokens[k] : std::string();
            for (const char* prefix : {"@@session.", "@@local.", "@@"}) {
                if (name.starts_with(prefix)) {
                    name.erase(0, std::char_traits<char>::length(prefix));
                    break;
                }
            }
            // For example, SET @@session.character_set_client := latin1 gives the name
            // character_set_client, then '=', so the result is latin1.
            if (name == "character_set_client" && k + 2 < end && tokens[k + 1] == "=")
                found = tokens[k + 2];
        }
        // Steps past the comma to the next assignment, or past the end when none is left.
        i = end + 1;
    }
    return found;
}
