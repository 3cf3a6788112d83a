// TBlob: piece chains, reading and writing, rollback, text views and line
// ends.
#include "tests/data/engine/EngineTestSupport.h"

#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Pieces as (capacity, used).
std::vector<std::pair<uint32_t, uint32_t>> Pieces(const TBlob& blob)
{
    // Follows the chain from FirstPiece through NextPiece until NoPiece and records each piece's
    // capacity (Size) and bytes in use (Used), so tests can check the exact piece layout.
    std::vector<std::pair<uint32_t, uint32_t>> pieces;
    for (TPieceHandle p = blob.FirstPiece(); p != NoPiece; p = NextPiece(p))
        pieces.emplace_back(PieceHeader(p)->Size, PieceHeader(p)->Used);
    return pieces;
}

std::string Value(TBlob& blob)
{
    // Read with count 0 reads from the position to the end. For example, a 7-byte blob fills all 7
    // bytes and must report 7. An empty blob is not read and gives an empty string.
    std::string bytes(blob.GetSize(), '\0');
    if (!bytes.empty()) {
        EXPECT_EQ(blob.Read(0, 0, bytes.data()), bytes.size());
    }
    return bytes;
}

// A blob whose pieces hold the given parts, each piece full.
TBlob* Chain(const std::vector<std::string>& parts, bool unicode = false)
{
    // Each piece is allocated with exactly its part's length and marked fully used, so {"abc",
    // "defg"} gives pieces (3,3) and (4,4). Parts must not be empty, because AllocPiece(0)
    // asserts. An empty list gives a blob with no pieces.
    auto* blob = new TBlob(unicode);
    for (const std::string& part : parts) {
        const TPieceHandle piece = TBlob::AllocPiece(static_cast<uint32_t>(part.size()));
        std::memcpy(PieceData(piece), part.data(), part.size());
        PieceHeader(piece)->Used = static_cast<uint32_t>(part.size());
        blob->AppendPiece(piece);
    }
    return blob;
}

// Holds one blob and calls Release when the scope ends, so each test's blobs are freed even when
// an expectation fails part way.
struct BlobRef {
    explicit BlobRef(TBlob* b) : blob(b) {}
    ~BlobRef() { blob->Release(); }
    TBlob* operator->() const { return blob; }
    TBlob& operator*() const { return *blob; }
    TBlob* blob;
};

}  // namespace

// Checks the piece layout: a 22-byte header with the data right after it, and the Used field at
// offset 8. A new piece starts unlinked, with no blob and 0 used.
TEST(TBlob, PieceHeaderIsTwentyTwoBytesWithTheDataBehindIt)
{
    const TPieceHandle piece = TBlob::AllocPiece(10);
    TPieceHeader* header = PieceHeader(piece);
    EXPECT_EQ(header->Size, 10u);
    EXPECT_EQ(header->Used, 0u);
    EXPECT_EQ(header->Prev, NoPiece);
    EXPECT_EQ(header->Next, NoPiece);
    EXPECT_EQ(header->Blob, NoObject);
    EXPECT_EQ(PieceData(piece), reinterpret_cast<uint8_t*>(header) + 22);
    EXPECT_EQ(PieceUsedPtr(piece), reinterpret_cast<uint8_t*>(header) + 8);
    TBlob::FreePiece(piece);
    // After FreePiece the same handle no longer resolves to a header. The piece helpers turn
    // NoPiece into null or NoPiece instead of failing.
    EXPECT_EQ(PieceHeader(piece), nullptr);
    EXPECT_EQ(PieceData(NoPiece), nullptr);
    EXPECT_EQ(PieceUsedPtr(NoPiece), nullptr);
    EXPECT_EQ(NextPiece(NoPiece), NoPiece);
    ExpectMemDataAssertion([] { (void)TBlob::AllocPiece(0); }, "Blob piece of size 0");
}

TEST(TBlob, LargeWritesFillDefaultPieces)
{
    BlobRef blob(new TBlob);
    // 65514 is the default piece capacity, so 100000 bytes need two pieces: one full piece of
    // 65514 and a second holding the other 34486.
    EXPECT_EQ(blob->PieceSize, 65514u);
    std::string data(100000, '\0');
    // Multiplying by 7 gives bytes that change from one position to the next, so any bytes read in
    // the wrong order would show up.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    blob->Write(0, 100000, data.data());
    EXPECT_EQ(Pieces(*blob), (std::vector<std::pair<uint32_t, uint32_t>>{{65514, 65514}, {65514, 34486}}));
    EXPECT_EQ(blob->GetSize(), 100000u);
    EXPECT_EQ(Value(*blob), data);
    // The pieces name their blob.
    EXPECT_EQ(PieceHeader(blob->FirstPiece())->Blob, blob->GetHandle());
}

TEST(TBlob, ReadIsCutToTheValue)
{
    BlobRef blob(Chain({"abc", "defg"}));
    char out[8] = {};
    // Position 2 with count 3 crosses a piece boundary: "c" comes from "abc" and "de" from "defg".
    EXPECT_EQ(blob->Read(2, 3, out), 3u);
    EXPECT_EQ(std::string(out, 3), "cde");
    // The value is 7 bytes long, so a count of 100 from position 5 is cut to 2.
    EXPECT_EQ(blob->Read(5, 100, out), 2u);
    EXPECT_EQ(std::string(out, 2), "fg");
    // A read that starts at or past the end returns 0. A count of 0 there also returns 0 instead
    // of reading to the end.
    EXPECT_EQ(blob->Read(7, 1, out), 0u);
    EXPECT_EQ(blob->Read(70, 0, out), 0u);
    BlobRef empty(new TBlob);
    EXPECT_EQ(empty->Read(0, 0, out), 0u);
}

TEST(TBlob, WritesOverwriteExtendAndAppendPastTheEnd)
{
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        uint32_t position;
        std::string text;
        std::string expected;
    };
    // Writing at position 10 into a 3-byte value appends at the end and does not pad the gap,
    // giving "abc!".
    const Case cases[] = {
        {"overwrite inside a piece", {"abcdef"}, 1, "XY", "aXYdef"},
        {"overwrite across pieces", {"abc", "def"}, 2, "XYZ", "abXYZf"},
        {"extend the last piece", {"abc"}, 3, "de", "abcde"},
        {"beyond the end appends", {"abc"}, 10, "!", "abc!"},
        {"empty blob", {}, 0, "new", "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlobRef blob(Chain(c.pieces));
        blob->Write(c.position, static_cast<uint32_t>(c.text.size()), c.text.data());
        EXPECT_EQ(Value(*blob), c.expected);
    }
}

TEST(TBlob, TruncateCutsThePiecesAndDefragJoinsThem)
{
    BlobRef blob(Chain({"0123", "4567", "89ab"}));
    // Cutting 12 bytes to 10 leaves the last piece with Used 2 but keeps its capacity of 4.
    blob->Truncate(10);
    EXPECT_EQ(blob->GetSize(), 10u);
    EXPECT_EQ(Pieces(*blob), (std::vector<std::pair<uint32_t, uint32_t>>{{4, 4}, {4, 4}, {4, 2}}));
    // Truncate keeps the emptied pieces in the chain with Used 0 rather than freeing them.
    blob->Truncate(3);
    EXPECT_EQ(Pieces(*blob), (std::vector<std::pair<uint32_t, uint32_t>>{{4, 3}, {4, 0}, {4, 0}}));
    blob->Write(3, 4, "3456");
    EXPECT_EQ(Value(*blob), "0123456");
    // A Truncate larger than the size leaves the value at 7 bytes; only SetSize grows it.
    blob->Truncate(10);  // no growth
    EXPECT_EQ(blob->GetSize(), 7u);
    // Defrag joins the used bytes into a single piece sized to the data, here 7.
    blob->Defrag();
    EXPECT_EQ(Pieces(*blob), (std::vector<std::pair<uint32_t, uint32_t>>{{7, 7}}));
    EXPECT_EQ(Value(*blob), "0123456");
    // Truncating to 0 removes every piece from the chain.
    blob->Truncate(0);
    EXPECT_EQ(blob->FirstPiece(), NoPiece);
}

TEST(TBlob, TruncateToTenThenDefragGivesOnePieceOfTen)
{
    // 21 bytes cut to 10 span two pieces, (7,7) and (7,3). Defrag gives one piece of exactly 10
    // rather than a multiple of the old piece size.
    BlobRef blob(Chain({"0123456", "789abcd", "efghijk"}));
    blob->Truncate(10);
    EXPECT_EQ(blob->GetSize(), 10u);
    blob->Defrag();
    EXPECT_EQ(Pieces(*blob), (std::vector<std::pair<uint32_t, uint32_t>>{{10, 10}}));
    EXPECT_EQ(Value(*blob), "0123456789");
}

TEST(TBlob, GrowingAppendsAZeroFilledPiece)
{
    BlobRef blob(Chain({"abc"}));
    // Growing from 3 to 3000 adds one new piece of 2997 zero bytes; the 3-byte piece is left as it
    // is. SetSize then shrinks like Truncate.
    blob->SetSize(3000);
    EXPECT_EQ(blob->GetSize(), 3000u);
    EXPECT_EQ(Pieces(*blob), (std::vector<std::pair<uint32_t, uint32_t>>{{3, 3}, {2997, 2997}}));
    EXPECT_EQ(Value(*blob), "abc" + std::string(2997, '\0'));
    blob->SetSize(2);
    EXPECT_EQ(Value(*blob), "ab");
}

TEST(TBlob, WritingIntoARegrownChainKeepsTheValueInOrder)
{
    // Truncating leaves room in the first piece; growing then appends a new
    // piece behind it. A write must use the bytes in order, not the room.
    BlobRef blob(Chain({"0123456789"}));
    blob->Truncate(5);
    blob->SetSize(8);
    EXPECT_EQ(Value(*blob), std::string("01234") + std::string(3, '\0'));
    blob->Write(6, 2, "XY");
    EXPECT_EQ(Value(*blob), std::string("01234") + '\0' + "XY");
    // A write at the current size (8) appends, just as it does on a chain that was never cut.
    blob->Write(8, 1, "!");
    EXPECT_EQ(Value(*blob), std::string("01234") + '\0' + "XY!");
}

TEST(TBlob, CompressShrinksPiecesToTheirData)
{
    // Truncate(5) leaves (4,4), (4,1) and (4,0). Compress drops the empty piece and shrinks the
    // partly used one to (1,1).
    BlobRef blob(Chain({"0123", "4567", "89ab"}));
    blob->Truncate(5);
    blob->Compress();
    EXPECT_EQ(Pieces(*blob), (std::vector<std::pair<uint32_t, uint32_t>>{{4, 4}, {1, 1}}));
    EXPECT_EQ(Value(*blob), "01234");
}

TEST(TBlob, CancelRestoresTheOldBytesExactly)
{
    BlobRef blob(Chain({"first ", "value"}));
    // After EnableRollback, the first change keeps a copy of the old value, which Rollback()
    // returns while the blob holds the new one.
    blob->EnableRollback();
    blob->Write(0, 3, "XYZ");
    ASSERT_TRUE(blob->CanRollback());
    EXPECT_EQ(Value(*blob->Rollback()), "first value");
    // The blob is "XYZst value" here, so this write at 11 appends "+end". Truncate(4) then leaves
    // "XYZs". Cancel must undo all three changes at once.
    blob->Write(11, 4, "+end");
    blob->Truncate(4);
    EXPECT_EQ(Value(*blob), "XYZs");
    blob->Cancel();
    EXPECT_FALSE(blob->CanRollback());
    EXPECT_FALSE(blob->NeedRollback());
    EXPECT_EQ(Value(*blob), "first value");
    // Cancel restores the original piece layout and makes each piece point back to this blob
    // again.
    EXPECT_EQ(Pieces(*blob), (std::vector<std::pair<uint32_t, uint32_t>>{{6, 6}, {5, 5}}));
    for (TPieceHandle p = blob->FirstPiece(); p != NoPiece; p = NextPiece(p))
        EXPECT_EQ(PieceHeader(p)->Blob, blob->GetHandle());
}

TEST(TBlob, CommitKeepsTheChanges)
{
    BlobRef blob(Chain({"old"}));
    blob->EnableRollback();
    // SetAsString counts as a change, and the rollback copy keeps "old" until Commit drops it.
    blob->SetAsString("new text");
    EXPECT_EQ(blob->Rollback()->GetAsString(), "old");
    blob->Commit();
    EXPECT_FALSE(blob->CanRollback());
    EXPECT_EQ(blob->GetAsString(), "new text");
}

TEST(TBlob, ClearingAndTruncatingCanBeCancelled)
{
    struct Case {
        const char* name;
        std::function<void(TBlob&)> change;
    };
    // Each change, including growth and adding carriage returns, must be fully undone by Cancel.
    const Case cases[] = {
        {"clear", [](TBlob& b) { b.Clear(); }},
        {"truncate", [](TBlob& b) { b.Truncate(2); }},
        {"truncate to nothing", [](TBlob& b) { b.Truncate(0); }},
        {"grow", [](TBlob& b) { b.SetSize(20); }},
        {"new text", [](TBlob& b) { b.SetAsString("other"); }},
        {"line ends", [](TBlob& b) { b.AddCR(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlobRef blob(Chain({"line\nend"}));
        blob->EnableRollback();
        c.change(*blob);
        blob->Cancel();
        EXPECT_EQ(Value(*blob), "line\nend");
    }
}

TEST(TBlob, RollbackOutsideCachedModeIsRefused)
{
    BlobRef blob(Chain({"x"}));
    // Without EnableRollback, SaveToRollback and CheckCached both throw, while CheckValid passes.
    ExpectError([&] { blob->SaveToRollback(); }, "Blob must be in cached mode.");
    ExpectError([&] { blob->CheckCached(); }, "Blob must be in cached mode.");
    EXPECT_NO_THROW(blob->CheckValid());
}

TEST(TBlob, IsUnicodeChangesOnlyWhileEmpty)
{
    BlobRef blob(new TBlob);
    // The flag can change only while the blob is empty. Setting the value it already has is
    // accepted even when the size is above 0.
    blob->SetIsUnicode(true);
    EXPECT_TRUE(blob->IsUnicode());
    blob->SetAsWideString(u"ab");
    ExpectError([&] { blob->SetIsUnicode(false); }, "Cannot change IsUnicode if Size > 0");
    blob->SetIsUnicode(true);  // no change
}

TEST(TBlob, TextViewsConvertBetweenAnsiAndUtf16)
{
    BlobRef ansi(new TBlob(false));
    // A non-unicode blob stores one byte per character, and the wide view converts each byte to a
    // UTF-16 unit. The expectations fix the byte for U+20AC as 0x80.
    ansi->SetAsString("caf\xE9");
    EXPECT_EQ(Value(*ansi), "caf\xE9");
    EXPECT_EQ(ansi->GetAsWideString(), u"caf\u00E9");
    ansi->SetAsWideString(u"\u20AC1");
    EXPECT_EQ(Value(*ansi), "\x80"
                            "1");

    BlobRef wide(new TBlob(true));
    // A unicode blob stores little-endian UTF-16, so "a\xE9" widens to 4 bytes. U+043A has no
    // single-byte form and reads back as "?".
    wide->SetAsString("a\xE9");
    EXPECT_EQ(Value(*wide), std::string("a\0\xE9\0", 4));
    EXPECT_EQ(wide->GetAsString(), "a\xE9");
    wide->SetAsWideString(u"\u043A");
    EXPECT_EQ(Value(*wide), std::string("\x3A\x04", 2));
    EXPECT_EQ(wide->GetAsString(), "?");
    // Writing one byte at position 2 makes the size 3. Odd sizes make the wide view assert.
    wide->Write(2, 1, "x");
    ExpectMemDataAssertion([&] { (void)wide->GetAsWideString(); }, "A UTF-16 blob of odd size");
}

TEST(TBlob, LineEndsAreAddedAndRemoved)
{
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        bool unicode;
        std::string added;
        std::string removed;
    };
    const std::string crlf = "\r\n";
    // The cases cover a CR/LF pair split across two pieces, which must be seen as one pair, and a
    // lone CR, which is never changed. In UTF-16 the same rules apply to 2-byte units.
    const Case cases[] = {
        {"lone line feed", {"a\nb"}, false, "a\r\nb", "a\nb"},
        {"pair unchanged", {"a\r\nb"}, false, "a\r\nb", "a\nb"},
        {"pair split between pieces", {"a\r", "\nb"}, false, "a\r\nb", "a\nb"},
        {"lone carriage return kept", {"a\rb\n"}, false, "a\rb\r\n", "a\rb\n"},
        {"only line feeds", {"\n\n"}, false, "\r\n\r\n", "\n\n"},
        {"utf-16 lone line feed",
         {std::string("a\0\n\0b\0", 6)},
         true,
         std::string("a\0\r\0\n\0b\0", 8),
         std::string("a\0\n\0b\0", 6)},
        {"utf-16 pair split between pieces",
         {std::string("a\0\r\0", 4), std::string("\n\0", 2)},
         true,
         std::string("a\0\r\0\n\0", 6),
         std::string("a\0\n\0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // AddCR then RemoveCR run on one blob, and RemoveCR runs alone on a fresh chain. Removal
        // is thus checked both on AddCR's output and on the raw input.
        BlobRef add(Chain(c.pieces, c.unicode));
        add->AddCR();
        EXPECT_EQ(Value(*add), c.added);
        add->RemoveCR();
        EXPECT_EQ(Value(*add), c.removed);
        BlobRef remove(Chain(c.pieces, c.unicode));
        remove->RemoveCR();
        EXPECT_EQ(Value(*remove), c.removed);
    }
}

TEST(TBlob, AddingLineEndsToLargeTextUsesPiecesOfTheDefaultSize)
{
    BlobRef blob(new TBlob);
    std::string text;
    // 40000 "x\n" lines are 80000 bytes, and AddCR makes them 120000. That needs more than one
    // default piece, so the check is that no piece is used past its capacity.
    for (int i = 0; i < 40000; ++i)
        text += "x\n";
    blob->SetAsString(text);
    blob->AddCR();
    std::string expected;
    for (int i = 0; i < 40000; ++i)
        expected += "x\r\n";
    EXPECT_EQ(Value(*blob), expected);
    for (const auto& piece : Pieces(*blob))
        EXPECT_LE(piece.second, piece.first);
}

TEST(TBlob, StreamsAndAssign)
{
    BlobRef blob(new TBlob);
    // With a piece size of 4, loading 10 bytes gives pieces of 4, 4 and 2. The stream position of
    // 7 is ignored, because loading reads the whole stream.
    blob->PieceSize = 4;
    TMemoryStream source;
    source.WriteBuffer("0123456789", 10);
    source.SetPosition(7);
    blob->LoadFromStream(source);
    EXPECT_EQ(Pieces(*blob), (std::vector<std::pair<uint32_t, uint32_t>>{{4, 4}, {4, 4}, {2, 2}}));
    EXPECT_EQ(Value(*blob), "0123456789");

    TMemoryStream target;
    target.WriteBuffer("old contents that are longer", 28);
    // Saving replaces the target's contents, so the 28 old bytes are gone and only the 10 blob
    // bytes remain.
    blob->SaveToStream(target);
    EXPECT_EQ(std::string(static_cast<const char*>(target.Memory()), static_cast<size_t>(target.Size())), "0123456789");

    BlobRef copy(Chain({"replaced"}));
    // Assign copies the other blob's value in place of "replaced". Assigning a blob to itself
    // leaves the value unchanged.
    copy->Assign(*blob);
    EXPECT_EQ(Value(*copy), "0123456789");
    copy->Assign(*copy);
    EXPECT_EQ(Value(*copy), "0123456789");
}
