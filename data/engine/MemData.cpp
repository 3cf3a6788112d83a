// The record store of the dataset engine; see MemData.h.
//
// Contents
//   1. Internals: handle tables, byte access, text helpers
//   2. Shared objects
//   3. Field descriptors
//   4. Blobs
//   5. The string heap
//   6. Blocks and items
//   7. TData: layout and lifecycle
//   8. TData: field values
//   9. TData: blobs, child fields, records, line ends
//  10. TMemData
//  11. TMemData: cached updates
//  12. Filter expressions
//  13. Sorting
//  14. Unit routines
#include "data/engine/MemData.h"

#include "data/engine/Daconsts.h"
#include "data/engine/MemUtils.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/List.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

// =============================================================================
// 1. Internals
// =============================================================================

namespace {

// The unit name that every consistency failure carries, so an EAssertionFailed raised by the
// record store says which module it came from.
const char* const kMemDataUnit = "MemData";

// The record store's consistency checks sit on every item and field access;
// the check itself stays inline and only the failure is a call.
[[noreturn, gnu::noinline, gnu::cold]] void Fail(const char* text)
{
    // Throws instead of returning. Every caller of Check may therefore treat the condition as true
    // on the lines after it. The filter compiler and the index-list parser pass this exception on
    // unchanged, while they turn other exceptions into their own errors.
    throw EAssertionFailed(text, kMemDataUnit);
}

// Every item, field and buffer access of the store runs this check. A false condition ends in
// Fail, which never returns.
inline void Check(bool condition, const char* text)
{
    if (!condition) [[unlikely]]
        Fail(text);
}

// A process-wide table from 32-bit handles to objects. Lookups take no lock:
// the directory and its chunks are published with release stores and never
// move or shrink. Adding and removing entries take the lock. Handle 0 is
// none; freed handles are given out again.
template <typename T>
class THandleTable {
public:
    // Gives out the most recently freed handle before a new one, so handle numbers stay small and
    // dense. Example: after handles 1 to 5 are given out and 3 is removed, the next Add returns 3
    // and the one after it returns 6.
    uint32_t Add(T* object)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t handle;
        if (!free_.empty()) {
            handle = free_.back();
            free_.pop_back();
        } else {
            // next_ wraps to 0 only after every 32-bit number has been given out once. Handle 0
            // means none and is never handed out.
            Check(next_ != 0, "Handle table exhausted");
            handle = next_++;
        }
        // When the handle is the first of its range, Entry creates the chunk for it. This release
        // store pairs with the acquire load in Get.
        Entry(handle, true)->store(object, std::memory_order_release);
        return handle;
    }

    // Points an existing handle at a new address; a reallocated blob piece moves but keeps its
    // handle. The chunk must already exist, otherwise the check "Unknown handle" fails.
    void Set(uint32_t handle, T* object)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Entry(handle, false)->store(object, std::memory_order_release);
    }

    // From now on the entry reads null, and the handle waits on the free list for a later Add.
    void Remove(uint32_t handle)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Entry(handle, false)->store(nullptr, std::memory_order_release);
        free_.push_back(handle);
    }

    // The top 16 bits choose the chunk and the low 16 bits the entry. Example: handle 0x00012345
    // reads chunk 1, entry 0x2345. A handle whose chunk was never made reads null.
    [[nodiscard]] T* Get(uint32_t handle) const
    {
        if (handle == 0)
            return nullptr;
        const std::atomic<T*>* chunk = directory_[handle >> kChunkBits].load(std::memory_order_acquire);
        return chunk ? chunk[handle & kChunkMask].load(std::memory_order_acquire) : nullptr;
    }

private:
    // 16 bits per chunk and 16 bits of directory index, over 65536 directory slots, cover the
    // whole 32-bit handle space.
    static constexpr uint32_t kChunkBits = 16;
    static constexpr uint32_t kChunkMask = (1u << kChunkBits) - 1;

    // Called only while the lock is held. Once stored, a chunk is never freed or replaced, which
    // is what lets Get read without the lock.
    std::atomic<T*>* Entry(uint32_t handle, bool create)
    {
        std::atomic<std::atomic<T*>*>& slot = directory_[handle >> kChunkBits];
        std::atomic<T*>* chunk = slot.load(std::memory_order_acquire);
        if (!chunk) {
            Check(create, "Unknown handle");
            // The new chunk is zero-initialised, so each of its entries reads null until an Add or
            // Set fills it.
            chunk = new std::atomic<T*>[size_t{1} << kChunkBits]();
            slot.store(chunk, std::memory_order_release);
        }
        return &chunk[handle & kChunkMask];
    }

    // Value-initialised to null pointers, so a chunk that has not been made reads as absent.
    std::array<std::atomic<std::atomic<T*>*>, (size_t{1} << (32 - kChunkBits))> directory_{};
    std::mutex mutex_;
    std::vector<uint32_t> free_;
    // Starts at 1 because handle 0 means none.
    uint32_t next_ = 1;
};

// Both tables live as long as the process: objects may be released by
// other objects' destruction at exit, in any order.
THandleTable<TSharedObject>& ObjectTable()
{
    static auto* table = new THandleTable<TSharedObject>();
    return *table;
}

THandleTable<uint8_t>& PieceTable()
{
    // A blob piece is one malloc block, a TPieceHeader followed by the data, so this table maps
    // handles to raw bytes rather than to objects.
    static auto* table = new THandleTable<uint8_t>();
    return *table;
}

// Every InitData takes a new identity for the record set's contents.
std::atomic<int32_t> g_dataIdCounter{1};

// Goes through memcpy, so the value may sit at any offset in a record buffer or a heap buffer.
// Only wide strings are placed at even offsets (InitFields).
template <typename T>
T Load(const void* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// The store counterpart of Load, for the same unaligned offsets.
template <typename T>
void StoreAt(void* p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}

uint8_t* Bytes(void* p)
{
    return static_cast<uint8_t*>(p);
}
const uint8_t* Bytes(const void* p)
{
    return static_cast<const uint8_t*>(p);
}

// The handle types are distinct 32-bit types. Raw gives the plain number that the tables index by
// and that record slots store.
uint32_t Raw(TObjectHandle h)
{
    return static_cast<uint32_t>(h);
}
uint32_t Raw(TPieceHandle h)
{
    return static_cast<uint32_t>(h);
}
uint32_t Raw(TBlockHandle h)
{
    return static_cast<uint32_t>(h);
}
uint32_t Raw(TItemHandle h)
{
    return static_cast<uint32_t>(h);
}
uint32_t Raw(THeapBuf h)
{
    return static_cast<uint32_t>(h);
}

// Length of NUL-terminated text, looking at no more than `max` characters.
int32_t StrLenMax(const char* s, int32_t max)
{
    if (max <= 0)
        return 0;
    // memchr looks at no more than max bytes. A fixed field filled to its size with no terminator
    // therefore reads as max characters. Example: a 10-byte field holding 10 letters gives 10.
    const void* nul = std::memchr(s, 0, static_cast<size_t>(max));
    return nul ? static_cast<int32_t>(static_cast<const char*>(nul) - s) : max;
}

// The same for UTF-16 characters that may sit unaligned.
int32_t WideLenMax(const void* s, int32_t max)
{
    // Each character is read with Load, so the text may start at an odd address.
    int32_t n = 0;
    while (n < max && Load<char16_t>(Bytes(s) + 2 * n) != 0)
        ++n;
    return n;
}

// A negative count gives an empty string. The bytes are copied as they are, with no check of their
// content.
WideString ReadWide(const void* s, int32_t count)
{
    WideString text(static_cast<size_t>(std::max(count, 0)), u'\0');
    if (count > 0)
        std::memcpy(text.data(), s, static_cast<size_t>(count) * 2);
    return text;
}

// UTF-16LE bytes of a wide string and back.
std::string Utf16Bytes(std::u16string_view text)
{
    // Writes the low byte first whatever the host's byte order, so Unicode blobs always hold
    // UTF-16LE. Example: u'A' (0x0041) becomes the bytes 0x41, 0x00.
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return bytes;
}

WideString Utf16Text(const std::string& bytes)
{
    // The division drops a trailing odd byte. GetAsWideString checks for an even size before it
    // calls this.
    WideString text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] =
            static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return text;
}

AnsiString UpperName(std::string_view name)
{
    return AnsiUpperCase(name);
}

bool SameName(std::string_view a, std::string_view b)
{
    // Names of different length are told apart without upper-casing either of them.
    return a.size() == b.size() && AnsiUpperCase(a) == AnsiUpperCase(b);
}

bool IsHeapType(uint16_t type)
{
    // These three types keep their value in the string heap; the record holds only a 32-bit heap
    // handle in the field's slot.
    return type == dcExtString || type == dcExtVarBytes || type == dcExtWideString;
}

[[noreturn]] void CannotConvert()
{
    DataError(DaMessage(TDaMessage::SCannotConvertType));
}

// A double rounded to `scale` decimals by way of its fixed-point text with
// 18 significant digits, as values written to float fields are.
double RoundToScale(double value, uint16_t scale)
{
    // Scale 0, infinities and NaN pass through unchanged. Example: 1.23456 with scale 2 becomes
    // the text "1.23" and then the double 1.23.
    if (scale == 0 || !std::isfinite(value))
        return value;
    return StrToFloat(FloatToStrF(value, ffFixed, 18, scale));
}

// Holds a counted reference to `type` in `slot`, releasing the old one.
void HoldObjectType(TObjectType*& slot, TObjectType* type)
{
    // The new type gains its reference before the old one loses its own, so assigning a type the
    // slot already holds never frees it in between.
    if (type)
        type->AddRef();
    if (slot)
        slot->Release();
    slot = type;
}

bool IsByteArray(const Variant& v)
{
    // Byte fields accept only a variant array of bytes; PutFieldAsVariant refuses any other
    // variant.
    return v.VarType() == (varArray | varByte);
}

// The bytes a child field's value needs in the caller's form (its Size is
// 0; its Length gives the characters or bytes).
int32_t ChildValueSize(const TFieldDesc& field)
{
    // Examples: a child string of Length 10 needs 11 bytes. A wide one needs 22: ten characters
    // and a 2-byte terminator. A var-bytes one needs 12, with its 2-byte length in front. Numbers
    // and dates fit the default of 8.
    const int32_t length = field.Length;
    switch (field.DataType) {
    case dcString:
    case dcExtString:
    case dcGuid: return length + 1;
    case dcWideString:
    case dcExtWideString: return (length + 1) * 2;
    case dcBytes:
    case dcVarBytes:
    case dcExtVarBytes: return length + 2;
    case dcFmtBCD: return static_cast<int32_t>(sizeof(TBcd));
    case dcVariant: return static_cast<int32_t>(sizeof(Variant));
    default: return 8;
    }
}

}  // namespace

// =============================================================================
// 2. Shared objects
// =============================================================================

TSharedObject::~TSharedObject()
{
    // The count reads 0 while the object is destroyed. The handle leaves the table, so FromHandle
    // on it gives null until an Add hands it out again.
    refCount_ = 0;
    if (handle_ != NoObject)
        ObjectTable().Remove(Raw(handle_));
}

void TSharedObject::AddRef()
{
    ++refCount_;
}

// The last reference deletes the object instead of counting down. A count of 2 goes to 1 and a
// count of 1 frees the object, so a live object never rests at 0.
void TSharedObject::Release()
{
    Check(refCount_ >= 1, "Release of a shared object that is no longer referenced");
    if (refCount_ == 1)
        delete this;
    else
        --refCount_;
}

void TSharedObject::CheckValid() const
{
    // A zero count raises the data error for an invalid shared object, not an assertion.
    if (refCount_ == 0)
        DataError(DaMessage(TDaMessage::SInvalidSharedObject));
}

TObjectHandle TSharedObject::GetHandle()
{
    // The object is registered only on its first request. Later calls return the same handle, and
    // an object never asked for one takes no table entry.
    if (handle_ == NoObject)
        handle_ = TObjectHandle{ObjectTable().Add(this)};
    return handle_;
}

TSharedObject* TSharedObject::FromHandle(TObjectHandle handle)
{
    // Handle 0 and removed handles give null. Callers dynamic_cast the result to the type they
    // expect and treat null as no value.
    return ObjectTable().Get(Raw(handle));
}

TAttribute::TAttribute(TObjectType* owner, AnsiString name, uint16_t dataType, uint16_t length, uint8_t fixed)
    : Name(std::move(name)), DataType(dataType), Length(length), Fixed(fixed), owner_(owner)
{}

TAttribute::~TAttribute()
{
    SetObjectType(nullptr);
}

// An attribute whose type has its owner type's name refers back to its own type, so it holds that
// type without a count and the two never keep each other alive. counted_ records which way the
// type is held, so that the release matches.
void TAttribute::SetObjectType(TObjectType* type)
{
    if (counted_ && objectType_)
        objectType_->Release();
    objectType_ = type;
    counted_ = type && !(owner_ && SameName(type->Name, owner_->Name));
    if (counted_)
        type->AddRef();
}

TObjectType::~TObjectType()
{
    // Destroying the attributes releases the types they hold with a count.
    ClearAttributes();
}

TAttribute* TObjectType::AddAttribute(AnsiString name, uint16_t dataType, uint16_t length, uint8_t fixed)
{
    attributes_.push_back(std::make_unique<TAttribute>(this, std::move(name), dataType, length, fixed));
    return attributes_.back().get();
}

void TObjectType::ClearAttributes()
{
    attributes_.clear();
}

TAttribute* TObjectType::GetAttributes(int index) const
{
    // An index outside 0 to GetAttributeCount() - 1 raises the list index error.
    if (index < 0 || index >= GetAttributeCount())
        RaiseListIndexError(index);
    return attributes_[static_cast<size_t>(index)].get();
}

// Walks a path one part at a time, such as "ADDR.CITY" or "PHONES[2].NUM", ignoring case. Example:
// for "A.B", part "A" is found, the point is passed, the search moves into A's type, and finding
// "B" there uses up the path, so B is returned.
TAttribute* TObjectType::FindAttribute(std::string_view name) const
{
    const TObjectType* type = this;
    size_t i = 0;
    for (;;) {
        AnsiString part;
        if (i < name.size() && name[i] == '[') {
            const size_t close = name.find(']', i);
            // Any bracketed index resolves to the array type's single attribute "ELEMENT". The
            // number between the brackets is never read.
            part = "ELEMENT";
            i = close == std::string_view::npos ? name.size() : close + 1;
        } else {
            // When no point or bracket follows, find_first_of gives npos and min makes the part
            // run to the end of the path.
            const size_t end = std::min(name.find_first_of(".[", i), name.size());
            part = AnsiString(name.substr(i, end - i));
            i = end;
        }
        TAttribute* found = nullptr;
        for (const auto& attribute : type->attributes_) {
            if (UpperName(attribute->Name) == UpperName(part)) {
                found = attribute.get();
                break;
            }
        }
        // Returns null at the first part not found, or the attribute once the path is used up.
        if (!found || i >= name.size())
            return found;
        if (name[i] == '.')
            ++i;
        // The search can only descend into an attribute of the object-to-table type range that has
        // a type of its own. Any other attribute with path left after it names nothing.
        if (found->DataType < dcObject || found->DataType > dcTable || !found->ObjectType())
            return nullptr;
        type = found->ObjectType();
    }
}

TAttribute* TObjectType::AttributeByName(std::string_view name) const
{
    TAttribute* attribute = FindAttribute(name);
    if (!attribute)
        DataError(Format(DaMessage(TDaMessage::SAttributeNotFount), AnsiString(name)));
    return attribute;
}

TDBObject::~TDBObject()
{
    SetObjectType(nullptr);
}

void TDBObject::SetObjectType(TObjectType* type)
{
    HoldObjectType(objectType_, type);
}

void TDBObject::GetAttributeValue(std::string_view, void*, bool& isBlank)
{
    // The base object has no attributes: every path reads blank, and SetAttributeValue drops every
    // write.
    isBlank = true;
}

void TDBObject::SetAttributeValue(std::string_view, const void*) {}

// =============================================================================
// 3. Field descriptors
// =============================================================================

TFieldDesc::~TFieldDesc()
{
    SetObjectType(nullptr);
}

void TFieldDesc::SetObjectType(TObjectType* type)
{
    HoldObjectType(objectType_, type);
}

// Copies the names, the type, the sizes, the offset, the required flag and the field number. This
// descriptor keeps its own object type and parent link.
void TFieldDesc::Assign(const TFieldDesc& source)
{
    Name = source.Name;
    ActualName = source.ActualName;
    DataType = source.DataType;
    Length = source.Length;
    Scale = source.Scale;
    Size = source.Size;
    Offset = source.Offset;
    Required = source.Required;
    FieldNo = source.FieldNo;
}

int TFieldDescs::Add(TFieldDesc* field)
{
    // The list takes ownership of the descriptor and answers its index.
    items_.emplace_back(field);
    return Count() - 1;
}

void TFieldDescs::FailIndex(int index)
{
    RaiseListIndexError(index);
}

TFieldDesc* TFieldDescs::FindField(std::string_view name) const
{
    // A name with no point or bracket is a plain name. Any other name is a full path and is
    // matched against ActualName only.
    const bool plain = name.find_first_of(".[") == std::string_view::npos;
    const AnsiString upper = UpperName(name);
    auto same = [&](const AnsiString& candidate) {
        // Lengths are compared first, so a candidate of another length is never upper-cased.
        return candidate.size() == upper.size() && UpperName(candidate) == upper;
    };
    // A plain name prefers a top-level field. Only when no top-level field has it does the second
    // loop search child fields by their short Name. Example: "CITY" finds a top-level CITY before
    // the child ADDR.CITY.
    if (plain) {
        for (const auto& field : items_) {
            if (!field->HasParent() && same(field->Name))
                return field.get();
        }
    }
    for (const auto& field : items_) {
        if (plain ? (field->HasParent() && same(field->Name)) : same(field->ActualName))
            return field.get();
    }
    return nullptr;
}

TFieldDesc* TFieldDescs::FieldByName(std::string_view name) const
{
    TFieldDesc* field = FindField(name);
    // FieldByName is FindField with a "field not found" error in place of null.
    if (!field)
        DataError(Format(DaMessage(TDaMessage::SFieldNotFound), AnsiString(name)));
    return field;
}

// =============================================================================
// 4. Blobs
// =============================================================================

uint32_t DefaultPieceSize = 65514;

namespace {

// A piece is a single allocation: this header, then Size bytes of data.
constexpr uint32_t kPieceHeaderSize = sizeof(TPieceHeader);

// Gets the piece's header through the table. An unknown handle fails the check "Invalid blob
// piece".
TPieceHeader& Piece(TPieceHandle piece)
{
    TPieceHeader* header = PieceHeader(piece);
    Check(header != nullptr, "Invalid blob piece");
    return *header;
}

// Reads the units of a piece chain in order, freeing each piece once it
// has been read, and writes the converted units into a new chain whose
// pieces are sized by the rule of the conversion.
class TChainConverter {
public:
    // The Skip call here frees any empty pieces at the head of the chain before the first unit is
    // read.
    TChainConverter(TPieceHandle first, uint32_t total, uint32_t unit) : piece_(first), remaining_(total), unit_(unit)
    {
        Skip();
    }

    [[nodiscard]] bool AtEnd() const { return remaining_ == 0; }
    [[nodiscard]] uint32_t Remaining() const { return remaining_; }

    // The next unit (1 or 2 bytes, little-endian), or the trailing odd byte.
    uint32_t Take(uint32_t& width)
    {
        // The width is below the unit only for the last byte of a UTF-16 chain of odd length.
        // Bytes are assembled low byte first, so 0x0D, 0x00 give 13.
        width = std::min(unit_, remaining_);
        uint32_t value = 0;
        for (uint32_t i = 0; i < width; ++i) {
            value |= static_cast<uint32_t>(PieceData(piece_)[index_]) << (8 * i);
            ++index_;
            --remaining_;
            // Calling Skip after every byte lets a unit straddle two pieces. It also frees each
            // piece once its last byte is read, so old and new chains together stay about one
            // piece larger than the text.
            Skip();
        }
        return value;
    }

    // The unit after the next one would be read, without taking it.
    [[nodiscard]] bool PeekIs(uint32_t expected) const
    {
        // Reads the unit after the one just taken, without moving and without freeing anything.
        // Convert uses it to see whether a CR is followed by an LF.
        if (remaining_ < unit_)
            return false;
        TPieceHandle p = piece_;
        uint32_t index = index_;
        uint32_t value = 0;
        for (uint32_t i = 0; i < unit_; ++i) {
            // Moves on to the following pieces when the unit straddles a boundary.
            while (index >= Piece(p).Used) {
                p = Piece(p).Next;
                index = 0;
            }
            value |= static_cast<uint32_t>(PieceData(p)[index]) << (8 * i);
            ++index;
        }
        return value == expected;
    }

private:
    // Moves past exhausted pieces, freeing them.
    void Skip()
    {
        // Frees the pieces whose used bytes have all been read.
        while (piece_ != NoPiece && index_ >= Piece(piece_).Used) {
            const TPieceHandle next = Piece(piece_).Next;
            TBlob::FreePiece(piece_);
            piece_ = next;
            index_ = 0;
        }
        // Once the whole total has been read, the rest of the chain (pieces beyond the used bytes)
        // is freed as well, so no piece of the input is left over.
        if (remaining_ == 0) {
            while (piece_ != NoPiece) {
                const TPieceHandle next = Piece(piece_).Next;
                TBlob::FreePiece(piece_);
                piece_ = next;
            }
        }
    }

    TPieceHandle piece_;
    uint32_t index_ = 0;
    uint32_t remaining_;
    uint32_t unit_;
};

}  // namespace

TPieceHeader* PieceHeader(TPieceHandle piece)
{
    // Null for a handle that is not in the piece table; NextPiece, PieceData and PieceUsedPtr pass
    // that on.
    return reinterpret_cast<TPieceHeader*>(PieceTable().Get(Raw(piece)));
}

TPieceHandle NextPiece(TPieceHandle piece)
{
    TPieceHeader* header = PieceHeader(piece);
    return header ? header->Next : NoPiece;
}

uint8_t* PieceData(TPieceHandle piece)
{
    TPieceHeader* header = PieceHeader(piece);
    return header ? reinterpret_cast<uint8_t*>(header) + kPieceHeaderSize : nullptr;
}

// The address of the header's Used member, for code that sets the used count in place after
// filling a piece.
void* PieceUsedPtr(TPieceHandle piece)
{
    TPieceHeader* header = PieceHeader(piece);
    return header ? reinterpret_cast<uint8_t*>(header) + offsetof(TPieceHeader, Used) : nullptr;
}

TBlob::TBlob(bool isUnicode) : PieceSize(DefaultPieceSize), isUnicode_(isUnicode) {}

// The blob's chain and any saved old content go with it. test_ is cleared: it is the marker that
// CheckValid looks at.
TBlob::~TBlob()
{
    FreeChain();
    if (rollback_) {
        rollback_->Release();
        rollback_ = nullptr;
    }
    test_ = 0;
}

void TBlob::CheckValid() const
{
    // Raises the invalid-blob data error when the validity marker does not hold its expected
    // value.
    if (test_ != 221)
        DataError(DaMessage(TDaMessage::SInvalidBlob));
}

// Size 0 fails the check. The new piece has no owning blob, no used bytes and no links; the caller
// links it in.
TPieceHandle TBlob::AllocPiece(uint32_t size)
{
    Check(size > 0, "Blob piece of size 0");
    void* memory = std::malloc(kPieceHeaderSize + size);
    if (!memory)
        throw std::bad_alloc();
    TPieceHeader header{NoObject, size, 0, NoPiece, NoPiece, 0};
    std::memcpy(memory, &header, sizeof header);
    return TPieceHandle{PieceTable().Add(static_cast<uint8_t*>(memory))};
}

void TBlob::ReallocPiece(TPieceHandle piece, uint32_t size)
{
    Check(size > 0, "Blob piece of size 0");
    // realloc may move the piece, so the table entry is pointed at the new address and the handle
    // stays the same.
    void* memory = std::realloc(&Piece(piece), kPieceHeaderSize + size);
    if (!memory)
        throw std::bad_alloc();
    PieceTable().Set(Raw(piece), static_cast<uint8_t*>(memory));
    TPieceHeader& header = Piece(piece);
    header.Size = size;
    // Shrinking below the used bytes cuts the used count to the new size.
    header.Used = std::min(header.Used, size);
}

void TBlob::FreePiece(TPieceHandle piece)
{
    // NoPiece is ignored, so callers can free the end of a chain without testing for it.
    if (piece == NoPiece)
        return;
    std::free(&Piece(piece));
    PieceTable().Remove(Raw(piece));
}

// Stamps the piece with this blob's handle and links it at the tail. The tail is found by walking
// the chain, so appending n pieces one by one walks it n times.
void TBlob::AppendPiece(TPieceHandle piece)
{
    TPieceHeader& header = Piece(piece);
    header.Blob = GetHandle();
    header.Next = NoPiece;
    if (firstPiece_ == NoPiece) {
        header.Prev = NoPiece;
        firstPiece_ = piece;
        return;
    }
    TPieceHandle last = firstPiece_;
    while (Piece(last).Next != NoPiece)
        last = Piece(last).Next;
    Piece(last).Next = piece;
    Piece(piece).Prev = last;
}

// Unlinks the piece, moving the head when it was the first one, and then frees it.
void TBlob::DeletePiece(TPieceHandle piece)
{
    TPieceHeader& header = Piece(piece);
    if (header.Prev != NoPiece)
        Piece(header.Prev).Next = header.Next;
    else
        firstPiece_ = header.Next;
    if (header.Next != NoPiece)
        Piece(header.Next).Prev = header.Prev;
    FreePiece(piece);
}

void TBlob::FreeChain()
{
    TPieceHandle piece = firstPiece_;
    // The head is cleared before the pieces go, so the blob reads as empty during and after the
    // walk.
    firstPiece_ = NoPiece;
    while (piece != NoPiece) {
        const TPieceHandle next = Piece(piece).Next;
        FreePiece(piece);
        piece = next;
    }
}

uint32_t TBlob::GetDataSize() const
{
    // The sum is kept in 64 bits, so a chain over 4 GB fails the check instead of wrapping.
    uint64_t size = 0;
    for (TPieceHandle p = firstPiece_; p != NoPiece; p = Piece(p).Next)
        size += Piece(p).Used;
    Check(size <= UINT32_MAX, "Blob larger than 4 GB");
    return static_cast<uint32_t>(size);
}

void TBlob::SetIsUnicode(bool value)
{
    // Changing the encoding of a blob that has content would make its bytes read as the other
    // encoding, so it is refused. An empty blob may switch freely.
    if (value != isUnicode_ && GetSize() > 0)
        DataError(DaMessage(TDaMessage::SCannotChangeIsUnicode));
    isUnicode_ = value;
}

// position and count are in bytes, and count 0 means up to the end. Example: with size 100,
// position 40 and count 0 copy 60 bytes; a position of 100 or more copies none.
uint32_t TBlob::Read(uint32_t position, uint32_t count, void* dest)
{
    CheckValid();
    const uint32_t size = GetDataSize();
    if (firstPiece_ == NoPiece || position >= size)
        return 0;
    if (count == 0 || count > size - position)
        count = size - position;
    uint32_t offset = 0;
    uint32_t copied = 0;
    for (TPieceHandle p = firstPiece_; p != NoPiece && copied < count; p = Piece(p).Next) {
        const TPieceHeader& header = Piece(p);
        const uint32_t from = position + copied;
        // Pieces that end before the read position are passed over; copying starts in the first
        // piece that reaches it.
        if (offset + header.Used > from) {
            const uint32_t start = from - offset;
            const uint32_t n = std::min(header.Used - start, count - copied);
            std::memcpy(Bytes(dest) + copied, PieceData(p) + start, n);
            copied += n;
        }
        offset += header.Used;
    }
    return copied;
}

// The first change after EnableRollback saves the old content (SaveToRollback) before anything is
// written, even when the write is empty.
void TBlob::Write(uint32_t position, uint32_t count, const void* source)
{
    CheckValid();
    if (needRollback_ && !rollback_)
        SaveToRollback();
    if (count == 0)
        return;
    const uint32_t size = GetDataSize();
    // A position past the end is moved to the end, so a write never leaves a hole. Example: with
    // size 10, writing 5 bytes at position 50 fills bytes 10 to 14.
    position = std::min(position, size);
    const uint64_t end = static_cast<uint64_t>(position) + count;
    Check(end <= UINT32_MAX, "Blob larger than 4 GB");

    // A piece may take data into its spare room only when the value ends in
    // it; a piece with spare room in the middle of the value (left by a
    // truncation and a later growth) holds just its used bytes.
    uint64_t offset = 0;
    TPieceHandle piece = firstPiece_;
    TPieceHandle last = NoPiece;
    while (offset < end) {
        if (piece == NoPiece) {
            // A piece made for the write is as large as the write's count, or PieceSize when the
            // count is larger.
            piece = AllocPiece(count <= PieceSize ? count : PieceSize);
            Piece(piece).Blob = GetHandle();
            Piece(piece).Prev = last;
            if (last != NoPiece)
                Piece(last).Next = piece;
            else
                firstPiece_ = piece;
        }
        TPieceHeader& header = Piece(piece);
        // The piece that holds the end of the current value is the tail. Only the tail may take
        // bytes into its spare room; any other piece is written only within its used bytes.
        const bool tail = offset + header.Used >= size;
        const uint64_t limit = tail ? header.Size : header.Used;
        if (offset + limit > position) {
            const uint64_t start = std::max<uint64_t>(position, offset) - offset;
            // The write must begin inside the used bytes or right after them. A start beyond them
            // would leave a gap and fails the check.
            Check(header.Used >= start, "Blob write leaves a gap");
            const uint64_t n = std::min<uint64_t>(limit - start, end - (offset + start));
            std::memcpy(PieceData(piece) + start, Bytes(source) + (offset + start - position), static_cast<size_t>(n));
            // Used grows only when the write runs past the old used bytes; an overwrite inside
            // them leaves it unchanged.
            header.Used = static_cast<uint32_t>(std::max<uint64_t>(header.Used, start + n));
        }
        // Moves on by the piece's used bytes after the write, so the next piece starts where this
        // one's part of the value ends.
        offset += Piece(piece).Used;
        last = piece;
        piece = Piece(piece).Next;
    }
}

void TBlob::Clear()
{
    if (needRollback_ && !rollback_)
        SaveToRollback();
    FreeChain();
}

void TBlob::Truncate(uint32_t newSize)
{
    // Truncating to 0 clears the blob and frees all its pieces.
    if (newSize == 0) {
        Clear();
        return;
    }
    if (needRollback_ && !rollback_)
        SaveToRollback();
    uint32_t remaining = newSize;
    // For any other size, pieces keep their memory and only their used counts shrink; pieces past
    // the new end stay in the chain with 0 used. Example: two pieces of 100 used, cut to 150, end
    // with 100 and 50.
    for (TPieceHandle p = firstPiece_; p != NoPiece; p = Piece(p).Next) {
        TPieceHeader& header = Piece(p);
        if (header.Used > remaining)
            header.Used = remaining;
        remaining -= header.Used;
    }
}

// Shrinking truncates, and growing appends a single zero-filled piece for the difference. Example:
// setting size 10 to 25 appends a piece of 15 zero bytes.
void TBlob::SetSize(uint32_t newSize)
{
    const uint32_t size = GetDataSize();
    if (newSize < size) {
        Truncate(newSize);
    } else if (newSize > size) {
        if (needRollback_ && !rollback_)
            SaveToRollback();
        const TPieceHandle piece = AllocPiece(newSize - size);
        std::memset(PieceData(piece), 0, newSize - size);
        Piece(piece).Used = newSize - size;
        AppendPiece(piece);
    }
}

void TBlob::Compress()
{
    TPieceHandle p = firstPiece_;
    while (p != NoPiece) {
        // The next handle is read before the piece may be deleted.
        const TPieceHandle next = Piece(p).Next;
        const TPieceHeader& header = Piece(p);
        // Pieces with nothing used leave the chain, and the others are shrunk to their used bytes.
        if (header.Used == 0)
            DeletePiece(p);
        else if (header.Used < header.Size)
            ReallocPiece(p, header.Used);
        p = next;
    }
}

// Gathers the whole value into the first piece. That piece is grown to the total size, the later
// pieces are copied into it and freed, and it is then cut to the exact size. Example: pieces with
// 10, 20 and 5 used, the first of Size 10, end as a single piece of 35.
void TBlob::Defrag()
{
    CheckValid();
    if (firstPiece_ == NoPiece)
        return;
    const uint32_t size = GetDataSize();
    // A chain whose pieces hold nothing is freed entirely.
    if (size == 0) {
        FreeChain();
        return;
    }
    const TPieceHandle first = firstPiece_;
    if (Piece(first).Size < size)
        ReallocPiece(first, size);
    uint32_t used = Piece(first).Used;
    TPieceHandle p = Piece(first).Next;
    while (p != NoPiece) {
        const TPieceHandle next = Piece(p).Next;
        // Each piece is copied behind the bytes already gathered; only its used bytes count.
        std::memcpy(PieceData(first) + used, PieceData(p), Piece(p).Used);
        used += Piece(p).Used;
        FreePiece(p);
        p = next;
    }
    Piece(first).Next = NoPiece;
    Piece(first).Used = used;
    if (Piece(first).Size > size)
        ReallocPiece(first, size);
}

AnsiString TBlob::GetAsString()
{
    CheckValid();
    std::string bytes(GetDataSize(), '\0');
    if (!bytes.empty())
        Read(0, 0, bytes.data());
    // A Unicode blob holds UTF-16LE and is converted to 8-bit text. In any other blob the bytes
    // are the text.
    return isUnicode_ ? WideToAnsi(Utf16Text(bytes)) : bytes;
}

void TBlob::SetAsString(std::string_view value)
{
    // Clears first, so that with rollback enabled the old content is saved before it is replaced.
    Clear();
    const std::string bytes = isUnicode_ ? Utf16Bytes(AnsiToWide(value)) : std::string(value);
    Write(0, static_cast<uint32_t>(bytes.size()), bytes.data());
}

WideString TBlob::GetAsWideString()
{
    CheckValid();
    std::string bytes(GetDataSize(), '\0');
    if (!bytes.empty())
        Read(0, 0, bytes.data());
    if (!isUnicode_)
        return AnsiToWide(bytes);
    // UTF-16 content must consist of whole characters.
    Check(bytes.size() % 2 == 0, "A UTF-16 blob of odd size");
    return Utf16Text(bytes);
}

void TBlob::SetAsWideString(std::u16string_view value)
{
    Clear();
    const std::string bytes = isUnicode_ ? Utf16Bytes(value) : WideToAnsi(value);
    Write(0, static_cast<uint32_t>(bytes.size()), bytes.data());
}

void TBlob::LoadFromStream(TStream& stream)
{
    Clear();
    // Always reads from the stream's beginning, whatever its position. Each piece takes up to
    // PieceSize bytes.
    stream.Seek(0, soBeginning);
    for (;;) {
        const int64_t left = stream.Size() - stream.Position();
        if (left <= 0)
            break;
        const auto want = static_cast<uint32_t>(std::min<int64_t>(left, PieceSize));
        const TPieceHandle piece = AllocPiece(want);
        const int64_t got = stream.Read(PieceData(piece), want);
        // A read that gives nothing frees the piece just made and ends the load.
        if (got <= 0) {
            FreePiece(piece);
            break;
        }
        // A short read shrinks the piece to what arrived and makes it the last one, since the
        // stream has reached its end.
        if (static_cast<uint32_t>(got) < want)
            ReallocPiece(piece, static_cast<uint32_t>(got));
        Piece(piece).Used = static_cast<uint32_t>(got);
        AppendPiece(piece);
        if (static_cast<uint32_t>(got) < want)
            break;
    }
}

void TBlob::SaveToStream(TStream& stream)
{
    CheckValid();
    // The stream is emptied first. Then the used bytes of each piece are written, in chain order.
    stream.SetSize(0);
    for (TPieceHandle p = firstPiece_; p != NoPiece; p = Piece(p).Next)
        stream.WriteBuffer(PieceData(p), Piece(p).Used);
}

void TBlob::LoadFromFile(const AnsiString& fileName)
{
    // The file is opened for reading, and others may still read and write it.
    TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(stream);
}

void TBlob::SaveToFile(const AnsiString& fileName)
{
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

void TBlob::Assign(TBlob& source)
{
    // Assigning a blob to itself would clear the source before reading it, so that case is
    // skipped.
    if (&source == this)
        return;
    Clear();
    // Copies in 64 KB steps through Read and Write, so the destination's piece size and rollback
    // apply to the new content.
    std::vector<uint8_t> buffer(65536);
    uint32_t position = 0;
    for (;;) {
        const uint32_t n = source.Read(position, static_cast<uint32_t>(buffer.size()), buffer.data());
        if (n == 0)
            break;
        Write(position, n, buffer.data());
        position += n;
    }
}

void TBlob::CheckCached() const
{
    // Old content may be saved only after EnableRollback has been called. Otherwise the data error
    // "blob must be cached" is raised.
    if (!needRollback_)
        DataError(DaMessage(TDaMessage::SBlobMustBeCached));
}

// The caller takes over the reference to the saved old content, and the blob no longer holds one.
TBlob* TBlob::TakeRollback()
{
    TBlob* rollback = rollback_;
    rollback_ = nullptr;
    return rollback;
}

// Keeps the changes: the saved old content is released, and the blob stops saving until
// EnableRollback is called again.
void TBlob::Commit()
{
    if (rollback_) {
        rollback_->Release();
        rollback_ = nullptr;
    }
    needRollback_ = false;
}

// Restores the old content. The chains are swapped, each piece is stamped with its new owner, and
// the rollback blob, which now holds the edited chain, is released along with it.
void TBlob::Cancel()
{
    if (rollback_) {
        std::swap(firstPiece_, rollback_->firstPiece_);
        for (TPieceHandle p = firstPiece_; p != NoPiece; p = Piece(p).Next)
            Piece(p).Blob = GetHandle();
        for (TPieceHandle p = rollback_->firstPiece_; p != NoPiece; p = Piece(p).Next)
            Piece(p).Blob = rollback_->GetHandle();
        rollback_->Release();
        rollback_ = nullptr;
    }
    needRollback_ = false;
}

// The existing chain moves to the rollback blob without being copied, and this blob gets one new
// piece holding a copy of the value. Edits then go to the copy while the old pieces stay as they
// were. An empty blob saves an empty rollback.
void TBlob::SaveToRollback()
{
    CheckCached();
    auto* rollback = new TBlob(isUnicode_);
    rollback->PieceSize = PieceSize;
    const uint32_t size = GetDataSize();
    if (size > 0) {
        const TPieceHandle copy = AllocPiece(size);
        Read(0, size, PieceData(copy));
        Piece(copy).Used = size;
        rollback->firstPiece_ = firstPiece_;
        for (TPieceHandle p = firstPiece_; p != NoPiece; p = Piece(p).Next)
            Piece(p).Blob = rollback->GetHandle();
        firstPiece_ = NoPiece;
        AppendPiece(copy);
    }
    rollback_ = rollback;
}

void TBlob::AddCR()
{
    Convert(true);
}

void TBlob::RemoveCR()
{
    Convert(false);
}

// Rewrites the chain with converted line ends, one unit at a time (a byte, or two bytes for
// UTF-16). Adding turns each lone LF into CRLF; removing turns each CRLF into LF. A lone CR passes
// through unchanged.
void TBlob::Convert(bool addCR)
{
    CheckValid();
    const uint32_t total = GetDataSize();
    if (total == 0)
        return;
    // Converting counts as a change, so the old content is saved first when rollback is enabled.
    if (needRollback_ && !rollback_)
        SaveToRollback();
    const uint32_t unit = isUnicode_ ? 2 : 1;
    const uint32_t cr = 13;
    const uint32_t lf = 10;

    // The converter now owns the old chain and frees it while reading. The blob's chain starts
    // empty and is built up by put.
    TChainConverter input(firstPiece_, total, unit);
    firstPiece_ = NoPiece;
    TPieceHandle out = NoPiece;
    uint32_t outUsed = 0;

    // Writes a unit low byte first. A new piece is opened when there is none yet or the current
    // one is full.
    auto put = [&](uint32_t value, uint32_t width) {
        for (uint32_t i = 0; i < width; ++i) {
            if (out == NoPiece || outUsed == Piece(out).Size) {
                if (out != NoPiece)
                    Piece(out).Used = outUsed;
                // Adding CRs can double the rest of the text; removing them
                // only shrinks it.
                const uint64_t rest = static_cast<uint64_t>(input.Remaining()) + width - i;
                // The new piece is sized from the bytes still to be written. Adding CRs allows for
                // twice as many; removing them allows for no more. Example: with 100 bytes left
                // while adding, the piece asks for 200, capped at PieceSize.
                uint64_t size =
                    addCR ? (rest < PieceSize / 2 ? 2 * rest : PieceSize) : (rest < PieceSize ? rest : PieceSize);
                // Rounded down to whole units, with a minimum of one unit. Example: 201 bytes with
                // 2-byte units become 200.
                size = std::max<uint64_t>(size - size % unit, unit);
                out = AllocPiece(static_cast<uint32_t>(size));
                AppendPiece(out);
                outUsed = 0;
            }
            PieceData(out)[outUsed++] = static_cast<uint8_t>(value >> (8 * i));
        }
    };

    while (!input.AtEnd()) {
        uint32_t width = 0;
        const uint32_t value = input.Take(width);
        if (width < unit) {
            put(value, width);  // a trailing odd byte passes as it is
        } else if (value == cr && input.PeekIs(lf)) {
            input.Take(width);
            if (addCR)
                put(cr, unit);
            put(lf, unit);
        } else if (value == lf && addCR) {
            put(cr, unit);
            put(lf, unit);
        } else {
            put(value, unit);
        }
    }
    // put sets a piece's used count only when it opens the next piece, so the last piece's count
    // is set here.
    if (out != NoPiece)
        Piece(out).Used = outUsed;
}

// =============================================================================
// 5. The string heap
// =============================================================================
//
// A page buffer is a 32-bit size, a 16-bit count and the data; its handle is
// the page index times 16384 plus the offset of the data in the page. A
// large buffer is a 16-bit count and the data, allocated on its own; its
// handle is the top bit and its index in the table of large buffers.

namespace {

// The top bit of a handle marks a large buffer; the remaining bits are then its index in large_.
constexpr uint32_t kLargeBit = 0x80000000u;
// For a page buffer the page index sits above 14 bits of offset. Example: page 3 with data at
// offset 100 gives handle 3 * 16384 + 100 = 49252.
constexpr uint32_t kOffsetBits = 14;
constexpr uint32_t kOffsetMask = (1u << kOffsetBits) - 1;
// Page indexes below 2^17 keep every page handle below the large bit.
constexpr uint32_t kMaxPages = 1u << (31 - kOffsetBits);
// A buffer's 16-bit count is 100 while it waits on a free list and 101 when it has one owner. Each
// further owner adds 1, so 103 means three owners.
constexpr uint16_t kFreeCount = 100;
constexpr uint16_t kOneOwner = 101;
// When a carve would leave less than 14 bytes of a page, the buffer just carved takes the
// remainder (Carve).
constexpr int32_t kMinRest = 14;  // smallest page remainder worth a buffer

}  // namespace

TStringHeap::TStringHeap() = default;
TStringHeap::~TStringHeap() = default;

bool TStringHeap::IsLarge(THeapBuf buf) const
{
    return (Raw(buf) & kLargeBit) != 0;
}

// A large buffer's data follows its 2-byte count. For a page buffer, the low bits of the handle
// point straight at the data. Raw 0 is never a page handle, because each page begins with its
// 4-byte back number.
uint8_t* TStringHeap::Data(THeapBuf buf) const
{
    const uint32_t raw = Raw(buf);
    if (raw & kLargeBit) {
        const uint32_t index = raw & ~kLargeBit;
        Check(index < large_.size() && large_[index].memory, "Invalid string buffer");
        return large_[index].memory.get() + 2;
    }
    const uint32_t page = raw >> kOffsetBits;
    Check(raw != 0 && page < pages_.size(), "Invalid string buffer");
    return pages_[page].get() + (raw & kOffsetMask);
}

// Both kinds of buffer keep the 16-bit count in the two bytes just before the data.
uint8_t* TStringHeap::CountPtr(THeapBuf buf) const
{
    return Data(buf) - 2;
}

uint16_t TStringHeap::RefCount(THeapBuf buf) const
{
    return Load<uint16_t>(CountPtr(buf));
}

int32_t TStringHeap::BufSize(THeapBuf buf) const
{
    if (IsLarge(buf))
        return large_[Raw(buf) & ~kLargeBit].size;
    // A page buffer keeps its 32-bit size six bytes before the data, ahead of the count.
    return Load<int32_t>(Data(buf) - 6);
}

void TStringHeap::NewPage()
{
    // The page limit keeps page handles below the large bit; beyond it the heap reports that it is
    // full.
    if (pages_.size() >= kMaxPages)
        throw EOutOfMemory("The string heap is full");
    auto page = std::make_unique<uint8_t[]>(PageSize);
    // The page begins with the number of the page before it (0 for none).
    StoreAt<uint32_t>(page.get(), static_cast<uint32_t>(pages_.size()));
    pages_.push_back(std::move(page));
    // Everything after the 4-byte back number is free.
    free_ = PageSize - 4;
    hasPage_ = true;
}

// Cuts `bytes` of data from the free tail of the current page. Each buffer costs its data plus 6
// bytes of size and count.
THeapBuf TStringHeap::Carve(int32_t bytes)
{
    if (!hasPage_)
        NewPage();
    if (bytes + 6 > free_) {
        // The rest of the page becomes a free buffer of the class it holds.
        const int32_t restClass = (free_ - 6) / 8;
        // Carve always leaves a page with at least 14 bytes free, which makes a class of at least
        // 1.
        Check(restClass >= 1, "String heap page remainder too small");
        const int32_t pos = PageSize - free_;
        uint8_t* at = pages_.back().get() + pos;
        // Example: 60 bytes left make a free buffer of class 6, 48 bytes, behind its 6-byte
        // header; the rest of the page stays unused.
        StoreAt<int32_t>(at, restClass * 8);
        const THeapBuf rest{static_cast<uint32_t>(((pages_.size() - 1) << kOffsetBits) | (pos + 6))};
        // The remainder waits on its class's free list, and a fresh page serves the request.
        PushFree(restClass, rest);
        NewPage();
    }
    const int32_t pos = PageSize - free_;
    uint8_t* at = pages_.back().get() + pos;
    int32_t size = bytes;
    // Example: with 1000 bytes free, a request for 40 leaves 954.
    free_ -= bytes + 6;
    const THeapBuf buf{static_cast<uint32_t>(((pages_.size() - 1) << kOffsetBits) | (pos + 6))};
    // When less than 14 bytes would be left, the buffer's size grows by the whole 8-byte units of
    // the remainder. Example: 10 bytes left add 8.
    if (free_ < kMinRest) {
        // Too little is left for another buffer: this one takes it.
        size += free_ / 8 * 8;
        StoreAt<int32_t>(at, size);
        StoreAt<uint16_t>(at + 4, kOneOwner);
        // The page is used up, so the next carve starts on a new one.
        NewPage();
        return buf;
    }
    StoreAt<int32_t>(at, size);
    StoreAt<uint16_t>(at + 4, kOneOwner);
    return buf;
}

void TStringHeap::PushFree(int cls, THeapBuf buf)
{
    // A free buffer's count becomes the free mark, and its first four data bytes link to the next
    // free buffer of the same class, so each class list is last in, first out.
    StoreAt<uint16_t>(CountPtr(buf), kFreeCount);
    StoreAt<uint32_t>(Data(buf), Raw(smallTab_[cls]));
    smallTab_[cls] = buf;
}

THeapBuf TStringHeap::NewBuf(int32_t size)
{
    // A size of 0 or less gives no buffer, the handle that reads as an empty slot.
    if (size < 1)
        return NoHeapBuf;
    // empty_ is cleared so that Clear knows there is something to drop.
    empty_ = false;
    // Sizes are rounded up to 8-byte classes. Example: 13 bytes are class 2, a 16-byte buffer.
    // Classes above ClassCount get a large buffer allocated on its own.
    const int64_t cls = (static_cast<int64_t>(size) + 7) / 8;
    if (cls > ClassCount) {
        uint32_t index;
        if (!freeLarge_.empty()) {
            index = freeLarge_.back();
            freeLarge_.pop_back();
        } else {
            // The index must stay clear of the large bit.
            Check(large_.size() < kLargeBit, "Too many large strings");
            index = static_cast<uint32_t>(large_.size());
            large_.emplace_back();
        }
        Large& large = large_[index];
        // Two bytes more hold the count in front of the data.
        large.memory.reset(new uint8_t[static_cast<size_t>(cls * 8 + 2)]);
        large.size = static_cast<int32_t>(cls * 8);
        StoreAt<uint16_t>(large.memory.get(), kOneOwner);
        hasLarge_ = true;
        return THeapBuf{kLargeBit | index};
    }
    const auto c = static_cast<int>(cls);
    // A freed buffer of the same class is used again before the page is cut any further.
    if (smallTab_[c] != NoHeapBuf) {
        const THeapBuf buf = smallTab_[c];
        // A buffer on a free list must carry the free mark; anything else means the list has been
        // overwritten.
        Check(RefCount(buf) == kFreeCount, "String heap free list damaged");
        smallTab_[c] = THeapBuf{Load<uint32_t>(Data(buf))};
        StoreAt<uint16_t>(CountPtr(buf), kOneOwner);
        return buf;
    }
    return Carve(c * 8);
}

// A null source gives no buffer. len -1 measures the text with strlen, and trim drops trailing
// blanks. An empty text still gets a one-byte buffer holding the terminator.
THeapBuf TStringHeap::AllocStr(const char* source, bool trim, int32_t len)
{
    if (!source)
        return NoHeapBuf;
    if (len < 0)
        len = static_cast<int32_t>(std::strlen(source));
    if (trim) {
        while (len > 0 && source[len - 1] == ' ')
            --len;
    }
    // One more byte for the terminator.
    const THeapBuf buf = NewBuf(len + 1);
    char* data = StrData(buf);
    std::memcpy(data, source, static_cast<size_t>(len));
    data[len] = '\0';
    return buf;
}

THeapBuf TStringHeap::AllocWideStr(const char16_t* source, bool trim, int32_t len)
{
    if (!source)
        return NoHeapBuf;
    if (len < 0)
        len = WideLenMax(source, INT32_MAX / 2 - 1);
    if (trim) {
        while (len > 0 && Load<char16_t>(Bytes(source) + 2 * (len - 1)) == u' ')
            --len;
    }
    // The terminator takes two more bytes.
    const THeapBuf buf = NewBuf((len + 1) * 2);
    uint8_t* data = Data(buf);
    std::memcpy(data, source, static_cast<size_t>(len) * 2);
    StoreAt<char16_t>(data + 2 * len, 0);
    return buf;
}

THeapBuf TStringHeap::ReAllocStr(THeapBuf buf, bool trim)
{
    if (buf == NoHeapBuf)
        return NoHeapBuf;
    // The result is a new buffer with one owner. The old reference is given up, so a shared buffer
    // stays for its other owners.
    const THeapBuf copy = AllocStr(StrData(buf), trim);
    DisposeBuf(buf);
    return copy;
}

THeapBuf TStringHeap::ReAllocWideStr(THeapBuf buf, bool trim)
{
    if (buf == NoHeapBuf)
        return NoHeapBuf;
    // The text is copied out before the old buffer is disposed of, because disposing may put it on
    // a free list whose link overwrites its first bytes.
    const std::u16string text = ReadWide(Data(buf), WideLenMax(Data(buf), BufSize(buf) / 2));
    const THeapBuf copy = AllocWideStr(text.c_str(), trim);
    DisposeBuf(buf);
    return copy;
}

void TStringHeap::AddRef(THeapBuf buf)
{
    const uint16_t count = RefCount(buf);
    // Only a live buffer can gain an owner, and the count must stay below 65535.
    Check(count >= kOneOwner && count < UINT16_MAX, "AddRefStr failed");
    StoreAt<uint16_t>(CountPtr(buf), static_cast<uint16_t>(count + 1));
}

// Answers true when other owners remain and the buffer stays. Answers false when it was freed or
// there was none. Example: a count of 102 goes to 101 and the answer is true.
bool TStringHeap::DisposeBuf(THeapBuf buf)
{
    if (buf == NoHeapBuf)
        return false;
    const uint16_t count = RefCount(buf);
    Check(count >= kOneOwner, "DisposeBuf failed");
    if (count > kOneOwner) {
        StoreAt<uint16_t>(CountPtr(buf), static_cast<uint16_t>(count - 1));
        return true;
    }
    if (IsLarge(buf)) {
        const uint32_t index = Raw(buf) & ~kLargeBit;
        // A large buffer's memory is freed at once, and its index is given out again later.
        large_[index].memory.reset();
        large_[index].size = 0;
        freeLarge_.push_back(index);
        return false;
    }
    // A page buffer goes back to the free list of its size class, capped at the largest class.
    const int cls = std::min(BufSize(buf) / 8, ClassCount);
    Check(cls != 0, "SmallTab in DisposeBuf failed");
    PushFree(cls, buf);
    return false;
}

// Drops every page at once without visiting the buffers, and any handle still held afterwards
// names nothing. It is skipped when nothing was allocated since the last clear.
void TStringHeap::Clear()
{
    if (empty_)
        return;
    pages_.clear();
    std::fill(std::begin(smallTab_), std::end(smallTab_), NoHeapBuf);
    free_ = PageSize - 4;
    hasPage_ = false;
    empty_ = true;
    hasLarge_ = false;
}

// =============================================================================
// 6. Blocks and items
// =============================================================================

TBlockManager::~TBlockManager()
{
    FreeAllBlock();
}

// Block handles are slot index plus 1, so 0 means no block. A freed slot fails the check.
const TBlockManager::BlockInfo& TBlockManager::Info(TBlockHandle block) const
{
    const uint32_t raw = Raw(block);
    Check(raw != 0 && raw <= blocks_.size() && blocks_[raw - 1].memory, "Invalid block");
    return blocks_[raw - 1];
}

TBlockHeader* TBlockManager::Block(TBlockHandle block) const
{
    return reinterpret_cast<TBlockHeader*>(Info(block).memory);
}

void TBlockManager::FailInvalidItem()
{
    Fail("Invalid item");
}

// The items of a block have consecutive handles, starting at the block's firstItem.
TItemHandle TBlockManager::ItemOf(TBlockHandle block, int index) const
{
    const BlockInfo& info = Info(block);
    Check(index >= 0 && index < Block(block)->ItemCount, "Item index out of the block");
    return TItemHandle{info.firstItem + static_cast<uint32_t>(index)};
}

// A bookmark's item must pass this test before it is used: in range, backed by a live block and
// flagged in use. The items of a freed block read null in items_ and fail here.
bool TBlockManager::IsLiveItem(TItemHandle item) const
{
    const uint32_t raw = Raw(item);
    return raw != 0 && raw < items_.size() && items_[raw] &&
           reinterpret_cast<const TItemHeader*>(items_[raw])->Flag == ItemInUse;
}

// A block is one zeroed allocation: a TBlockHeader, then itemCount items of ItemSize bytes each.
// Freed block slots are used again, as are freed runs of item handles of the same count.
TBlockHandle TBlockManager::AllocBlock(uint16_t itemCount)
{
    Check(itemCount > 0, "Block without items");
    const size_t itemSize = static_cast<size_t>(ItemSize());
    auto* memory = static_cast<uint8_t*>(std::calloc(1, sizeof(TBlockHeader) + itemCount * itemSize));
    if (!memory)
        throw std::bad_alloc();

    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        Check(blocks_.size() < UINT32_MAX - 1, "Too many blocks");
        slot = static_cast<uint32_t>(blocks_.size());
        blocks_.emplace_back();
    }
    // Item handles come in runs, one run per block.
    uint32_t first = 0;
    // A run of handles freed with a block of the same item count is taken over whole.
    if (auto run = freeRuns_.find(itemCount); run != freeRuns_.end() && !run->second.empty()) {
        first = run->second.back();
        run->second.pop_back();
    }
    if (first == 0) {
        // Otherwise a new run is added at the end. Index 0 is never part of a run, so handle 0
        // stays NoItem.
        Check(items_.size() + itemCount < UINT32_MAX, "Too many items");
        first = static_cast<uint32_t>(items_.size());
        items_.resize(items_.size() + itemCount, nullptr);
    }
    // The block handle is the slot plus 1.
    const TBlockHandle block{slot + 1};
    blocks_[slot] = BlockInfo{memory, first};
    for (uint32_t i = 0; i < itemCount; ++i) {
        uint8_t* at = memory + sizeof(TBlockHeader) + i * itemSize;
        items_[first + i] = at;
        reinterpret_cast<TItemHeader*>(at)->Block = block;
    }
    TBlockHeader* header = Block(block);
    header->ItemCount = itemCount;
    header->UsedItems = itemCount;
    header->Prev = NoBlock;
    // The new block goes to the head of the block list.
    header->Next = firstBlock_;
    if (firstBlock_ != NoBlock)
        Block(firstBlock_)->Prev = block;
    firstBlock_ = block;
    return block;
}

void TBlockManager::FreeBlock(TBlockHandle block)
{
    // The info is copied because the slot is cleared further down.
    const BlockInfo info = Info(block);
    TBlockHeader* header = Block(block);
    // Items of the block that wait on the free list leave it first.
    for (int i = 0; i < header->ItemCount; ++i) {
        const TItemHandle item{info.firstItem + static_cast<uint32_t>(i)};
        // Free items of the block leave the free list before their memory goes, so the list never
        // links into a freed block.
        if (Item(item)->Flag == ItemFree)
            UnlinkFree(item);
    }
    if (header->Prev != NoBlock)
        Block(header->Prev)->Next = header->Next;
    else
        firstBlock_ = header->Next;
    if (header->Next != NoBlock)
        Block(header->Next)->Prev = header->Prev;
    // The block's item handles read null from now on, so IsLiveItem fails for them.
    for (int i = 0; i < header->ItemCount; ++i)
        items_[info.firstItem + static_cast<uint32_t>(i)] = nullptr;
    // The run of handles waits for a later block with the same item count.
    freeRuns_[header->ItemCount].push_back(info.firstItem);
    std::free(info.memory);
    blocks_[Raw(block) - 1] = BlockInfo{};
    freeSlots_.push_back(Raw(block) - 1);
}

// Frees all memory directly without visiting items. Every handle given out before is void
// afterwards.
void TBlockManager::FreeAllBlock()
{
    for (BlockInfo& info : blocks_)
        std::free(info.memory);
    blocks_.clear();
    freeSlots_.clear();
    // Entry 0 is kept as a null placeholder, so item handles start at 1.
    items_.assign(1, nullptr);
    freeRuns_.clear();
    firstFree_ = NoItem;
    firstBlock_ = NoBlock;
}

// The free list is doubly linked with the newest item at its head, so UnlinkFree can remove any
// item without a walk.
void TBlockManager::PushFree(TItemHandle item)
{
    TItemHeader* header = Item(item);
    header->Prev = NoItem;
    header->Next = firstFree_;
    if (firstFree_ != NoItem)
        Item(firstFree_)->Prev = item;
    firstFree_ = item;
}

// The head moves only when the item was the head.
void TBlockManager::UnlinkFree(TItemHandle item)
{
    TItemHeader* header = Item(item);
    if (header->Prev != NoItem)
        Item(header->Prev)->Next = header->Next;
    else if (firstFree_ == item)
        firstFree_ = header->Next;
    if (header->Next != NoItem)
        Item(header->Next)->Prev = header->Prev;
    header->Prev = NoItem;
    header->Next = NoItem;
}

// Every item of the new block goes on the free list. UsedItems is reset because AllocBlock counts
// all items as used.
void TBlockManager::AddFreeBlock()
{
    const TBlockHandle block = AllocBlock(DefaultItemCount);
    for (int i = 0; i < DefaultItemCount; ++i) {
        const TItemHandle item = ItemOf(block, i);
        Item(item)->Flag = ItemFree;
        PushFree(item);
    }
    Block(block)->UsedItems = 0;
}

TItemHandle TBlockManager::AllocItem()
{
    // When the free list is empty, a new block of DefaultItemCount items is added.
    if (firstFree_ == NoItem)
        AddFreeBlock();
    const TItemHandle item = firstFree_;
    TItemHeader* header = Item(item);
    Check(header->Flag == ItemFree, "The free item is not marked free");
    UnlinkFree(item);
    header->Flag = ItemInUse;
    // A new item starts unmodified, with no rollback copy, no update result and order 0. Setting
    // its links and record is left to the caller.
    header->Rollback = NoItem;
    header->Status = isUnmodified;
    header->UpdateResult = urNone;
    header->Order = 0;
    // Counted so that FreeItem can tell when the block's last item goes.
    ++Block(header->Block)->UsedItems;
    return item;
}

void TBlockManager::FreeItem(TItemHandle item)
{
    TItemHeader* header = Item(item);
    Check(header->Flag == ItemInUse, "Freeing an item that is not in use");
    const TBlockHandle block = header->Block;
    TBlockHeader* blockHeader = Block(block);
    // Other items of the block are still in use, so this one just returns to the free list.
    if (blockHeader->UsedItems > 1) {
        header->Flag = ItemFree;
        PushFree(item);
        --blockHeader->UsedItems;
        return;
    }
    // The block's last item in use: the whole block goes.
    for (int i = 0; i < blockHeader->ItemCount; ++i) {
        const TItemHandle other = ItemOf(block, i);
        if (other != item)
            Check(Item(other)->Flag == ItemFree, "A block item is not marked free");
    }
    // Flag 0 keeps FreeBlock from unlinking this item, which is not on the free list.
    header->Flag = 0;  // not on the free list
    FreeBlock(block);
}

// Frees an item that never went through AllocItem, such as the unused tail of a block filled by
// LinkBlockItems.
void TBlockManager::AddFreeItem(TItemHandle item)
{
    TItemHeader* header = Item(item);
    Check(header->Flag != ItemFree, "The item is free already");
    header->Flag = ItemFree;
    PushFree(item);
    --Block(header->Block)->UsedItems;
}

// Resets only the change state; the links and the order stay as they are.
void TBlockManager::InitItem(TItemHandle item)
{
    TItemHeader* header = Item(item);
    header->Rollback = NoItem;
    header->Status = isUnmodified;
    header->UpdateResult = urNone;
}

void TBlockManager::PutRecord(TItemHandle item, const void* recBuf)
{
    std::memcpy(GetRecordPtr(item), recBuf, static_cast<size_t>(RecordSize));
}

// memmove allows the source and destination to be the same item.
void TBlockManager::CopyRecord(TItemHandle source, TItemHandle dest)
{
    std::memmove(GetRecordPtr(dest), GetRecordPtr(source), static_cast<size_t>(RecordSize));
}

// =============================================================================
// 7. TData: layout and lifecycle
// =============================================================================

TData::TData() : stringHeap_(std::make_unique<TStringHeap>()) {}

TData::~TData()
{
    // Descendants close in their own destructors, where their overrides
    // still run; this only releases what is left.
    TData::Close();
    // The descriptors go after Close, which frees the filter expression that points at them.
    fields_.Clear();
}

// BOF and EOF are both set: there is no current record and nothing has been read yet.
void TData::InitData()
{
    bof_ = true;
    eof_ = true;
    recordCount_ = 0;
    recNoOffset_ = 0;
}

void TData::FreeData()
{
    InitData();
}

// Opening a record set that is already open does nothing.
void TData::Open()
{
    if (active_)
        return;
    InitData();
    try {
        InternalOpen();
        // The expression names fields, which the driver may only describe
        // while opening.
        CreateFilterExpression(filterText_);
    } catch (...) {
        // A failed open leaves nothing behind: the data is freed, the expression dropped, and
        // active_ stays false.
        FreeData();
        FreeFilterExpression();
        throw;
    }
    active_ = true;
}

void TData::Close()
{
    if (active_)
        InternalClose();
    active_ = false;
    FreeData();
    // Field descriptors survive a close while the set is prepared, so a reopen keeps them.
    if (AutoInitFields && !prepared_)
        ClearFields();
    FreeFilterExpression();
}

// Prepare and UnPrepare each run their Internal step only once, however often they are called.
void TData::Prepare()
{
    if (prepared_)
        return;
    InternalPrepare();
    prepared_ = true;
}

void TData::UnPrepare()
{
    if (!prepared_)
        return;
    // Cleared before InternalUnPrepare runs, so a failure inside it still leaves the set
    // unprepared.
    prepared_ = false;
    if (AutoInitFields)
        ClearFields();
    InternalUnPrepare();
}

void TData::Reopen()
{
    Close();
    Open();
}

// With AutoInitFields the descriptors are made afresh and duplicate names renamed. In every case
// the layout is then computed: field numbers in list order, offsets one after another, and child
// fields numbered but taking no room.
void TData::InitFields()
{
    if (AutoInitFields) {
        ClearFields();
        InternalInitFields();
        RenameDuplicates();
    }
    dataSize_ = 0;
    int fieldNo = 0;
    for (const auto& field : fields_) {
        // Field numbers start at 1 and include child fields; NullByte and FieldOf index by them.
        field->FieldNo = static_cast<uint16_t>(++fieldNo);
        // A child field's offset equals that of the next top-level field but is never read, since
        // its value comes from its object.
        field->Offset = dataSize_;
        if (field->HasParent())
            continue;  // child fields take no room
        // Wide strings start at an even offset.
        if (field->DataType == dcWideString && (field->Offset & 1)) {
            ++field->Offset;
            ++dataSize_;
        }
        // Example: a String of Size 5 at offset 0 is followed by a WideString of Size 22, which
        // would start at 5 and moves to 6, so the data takes 28 bytes.
        dataSize_ += field->Size;
    }
    // One null byte per field follows the data. Continuing the example with two fields: 28 + 2 =
    // 30, made odd, gives 31.
    recordSize_ = dataSize_ + GetIndicatorSize();
    // An odd record size behind the 23-byte item headers keeps every
    // record, and so every wide string, at an even address.
    if (recordSize_ % 2 == 0)
        ++recordSize_;
    // The list of complex fields is rebuilt for the new layout.
    CheckHasComplexFields();
}

void TData::ClearFields()
{
    // The filter expression points at the descriptors.
    FreeFilterExpression();
    fields_.Clear();
    complexFields_.clear();
    hasComplexFields_ = false;
}

// Renames duplicate top-level names. Fields are sorted by upper-case name, keeping list order
// among equals. The first field of each run keeps its name, and each later one gets "_1", "_2" and
// so on, skipping suffixes another field already has. Example: ID, id, ID become ID, id_1, ID_2.
void TData::RenameDuplicates()
{
    std::vector<TFieldDesc*> top;
    for (const auto& field : fields_) {
        if (!field->HasParent())
            top.push_back(field.get());
    }
    std::stable_sort(top.begin(), top.end(),
                     [](const TFieldDesc* a, const TFieldDesc* b) { return UpperName(a->Name) < UpperName(b->Name); });
    auto taken = [&](const AnsiString& name, const TFieldDesc* self) {
        for (const TFieldDesc* other : top) {
            if (other != self && SameName(other->Name, name))
                return true;
        }
        return false;
    };
    int counter = 0;
    bool havePrevious = false;
    AnsiString previous;  // upper-cased name of the run, without suffix
    for (TFieldDesc* field : top) {
        const AnsiString name = field->Name;
        const AnsiString upper = UpperName(name);
        // A field that may not be renamed keeps its name and starts a run, so later fields with
        // that name are renamed around it.
        if (!field->RenameIfDuplicate && !name.empty()) {
            counter = 0;
            previous = upper;
            havePrevious = true;
            continue;
        }
        if (havePrevious && upper == previous) {
            // A further field of the run gets the next suffix that no other
            // field bears.
            AnsiString candidate;
            do {
                // The counter carries on through the run, so each suffix is tried only once.
                candidate = name + "_" + IntToStr(++counter);
            } while (taken(candidate, field));
            field->Name = candidate;
        } else {
            counter = 0;
            previous = upper;
            havePrevious = true;
            // An empty name becomes "_0" and starts a run of empty names, whose later fields
            // become "_1", "_2" and so on.
            if (name.empty())
                field->Name = "_0";
        }
    }
}

// One byte per field, child fields included, even though a child's nullness comes from its object.
int TData::GetIndicatorSize() const
{
    return fields_.Count();
}

bool TData::IsBlobFieldType(uint16_t dataType) const
{
    return dataType == dcBlob || dataType == dcMemo;
}

bool TData::IsComplexFieldType(uint16_t dataType) const
{
    return dataType == dcVariant || IsHeapType(dataType) || IsBlobFieldType(dataType);
}

// `codes` is a bit set of type codes, where bit n asks for code n. Example: (1 << dcString) | (1
// << dcInt32). Codes of 32 and above never match.
bool TData::HasFields(uint32_t codes) const
{
    for (const auto& field : fields_) {
        if (field->DataType < 32 && (codes & (1u << field->DataType)))
            return true;
    }
    return false;
}

bool TData::HasBlobFields() const
{
    for (const auto& field : fields_) {
        if (IsBlobFieldType(field->DataType))
            return true;
    }
    return false;
}

void TData::CheckHasComplexFields()
{
    complexFields_.clear();
    for (const auto& field : fields_) {
        // Only top-level fields have slots; child fields live in their parent's object.
        if (!field->HasParent() && IsComplexFieldType(field->DataType))
            complexFields_.push_back(field.get());
    }
    hasComplexFields_ = !complexFields_.empty();
}

// Adds child descriptors for an object type's attributes, recursing into nested objects and
// arrays. Example: ADDR with CITY adds Name CITY with ActualName ADDR.CITY; an array PHONES of
// size 3 adds [0], [1] and [2] with ActualName PHONES[0] and so on.
void TData::InitObjectFields(TObjectType* objectType, TFieldDesc* parent)
{
    if (!objectType)
        return;
    // The top-level call has no parent and therefore no path.
    const AnsiString path = parent ? (parent->ActualName.empty() ? parent->Name : parent->ActualName) : AnsiString();
    auto addChild = [&](const TAttribute& attribute, AnsiString name, AnsiString actualName) {
        auto* child = new TFieldDesc;
        child->Name = std::move(name);
        child->ActualName = std::move(actualName);
        child->DataType = attribute.DataType;
        child->Length = attribute.Length;
        child->Fixed = attribute.Fixed != 0;
        child->Size = 0;
        child->ParentField = parent;
        // Only provisional: InitFields numbers every field again.
        child->FieldNo = static_cast<uint16_t>(fields_.Count() + 1);
        child->SetObjectType(attribute.ObjectType());
        fields_.Add(child);
        // An attribute of table type gets a descriptor of its own but no children.
        if (attribute.DataType == dcObject || attribute.DataType == dcArray)
            InitObjectFields(attribute.ObjectType(), child);
    };
    if (objectType->DataType == dcObject || objectType->DataType == dcTable) {
        for (int i = 0; i < objectType->GetAttributeCount(); ++i) {
            const TAttribute& attribute = *objectType->GetAttributes(i);
            addChild(attribute, attribute.Name, path + "." + attribute.Name);
        }
    } else if (objectType->GetAttributeCount() > 0) {
        const TAttribute& element = *objectType->GetAttributes(0);
        // At most MaxArrayItem elements are added, each described by the array type's single
        // element attribute.
        const int count = std::min(objectType->Size, MaxArrayItem);
        for (int i = 0; i < count; ++i) {
            const AnsiString index = "[" + IntToStr(i) + "]";
            addChild(element, index, path + index);
        }
    }
}

void* TData::AllocRecBuf() const
{
    // The buffer is zeroed and has at least one byte, even for a record set without fields.
    void* buffer = std::calloc(1, static_cast<size_t>(std::max(recordSize_, 1)));
    if (!buffer)
        throw std::bad_alloc();
    return buffer;
}

void TData::FreeRecBuf(void* recBuf) const
{
    std::free(recBuf);
}

void TData::FailFieldNo()
{
    Fail("Field number out of range");
}

// A complex field's value is the 32-bit heap or object handle stored at its offset.
uint32_t TData::Slot(const TFieldDesc& field, const void* recBuf) const
{
    return Load<uint32_t>(Bytes(recBuf) + field.Offset);
}

void TData::SetSlot(const TFieldDesc& field, void* recBuf, uint32_t value) const
{
    StoreAt<uint32_t>(Bytes(recBuf) + field.Offset, value);
}

uint8_t* TData::NullByte(int fieldNo, const void* recBuf) const
{
    // Null bytes follow the data, field 1 first, so field n's byte is at DataSize + n - 1. A
    // non-zero byte means null.
    return const_cast<uint8_t*>(Bytes(recBuf)) + dataSize_ + fieldNo - 1;
}

void TData::InitRecord(void* recBuf)
{
    // With complex fields the whole record is zeroed first, so every slot starts at 0 (no handle).
    // Without them only the null bytes are set.
    if (hasComplexFields_)
        std::memset(recBuf, 0, static_cast<size_t>(recordSize_));
    // Every field starts out null.
    for (int fieldNo = 1; fieldNo <= fields_.Count(); ++fieldNo)
        SetNull(fieldNo, recBuf, true);
}

void TData::CreateComplexFields(void* recBuf, bool withBlob)
{
    for (TFieldDesc* field : complexFields_) {
        if (IsBlobFieldType(field->DataType)) {
            // Blob objects are made only when asked for; otherwise the slot stays as it is.
            if (withBlob)
                SetSlot(*field, recBuf, Raw((new TBlob(false))->GetHandle()));
        } else if (field->DataType == dcVariant) {
            SetSlot(*field, recBuf, Raw((new TVariantObject)->GetHandle()));
        } else {
            // A heap string starts with no buffer.
            SetSlot(*field, recBuf, 0);
        }
    }
}

void TData::FreeComplexFields(void* recBuf, bool withBlob)
{
    for (TFieldDesc* field : complexFields_) {
        const uint32_t slot = Slot(*field, recBuf);
        if (IsHeapType(field->DataType)) {
            // A heap string's slot is cleared only when this reference freed the buffer; while
            // others still own it the slot keeps the handle. An emptied heap is left alone.
            if (!stringHeap_->Empty() && slot != 0 && !stringHeap_->DisposeBuf(THeapBuf{slot}))
                SetSlot(*field, recBuf, 0);
        } else if (withBlob || !IsBlobFieldType(field->DataType)) {
            // Blobs are released only with withBlob; variants and other objects are always
            // released.
            if (TSharedObject* object = TSharedObject::FromHandle(TObjectHandle{slot}))
                object->Release();
            SetSlot(*field, recBuf, 0);
        }
    }
}

// Gives dest its own copies of the source's heap strings and variants. Blob slots in dest stay as
// they are.
void TData::CopyComplexFields(const void* source, void* dest, bool withBlob)
{
    // Blobs are never copied this way, so withBlob must be false.
    Check(!withBlob, "Blobs are not copied with a record");
    for (TFieldDesc* field : complexFields_) {
        const uint32_t slot = Slot(*field, source);
        switch (field->DataType) {
        case dcExtString:
            SetSlot(*field, dest, Raw(slot ? stringHeap_->AllocStr(stringHeap_->StrData(THeapBuf{slot})) : NoHeapBuf));
            break;
        case dcExtWideString:
            SetSlot(*field, dest,
                    Raw(slot ? stringHeap_->AllocWideStr(
                                   reinterpret_cast<const char16_t*>(stringHeap_->Data(THeapBuf{slot})))
                             : NoHeapBuf));
            break;
        case dcExtVarBytes:
            if (slot) {
                const uint8_t* data = stringHeap_->Data(THeapBuf{slot});
                // A var-bytes buffer holds its 2-byte length followed by the bytes.
                const int32_t size = Load<uint16_t>(data) + 2;
                const THeapBuf copy = stringHeap_->NewBuf(size);
                std::memcpy(stringHeap_->Data(copy), data, static_cast<size_t>(size));
                SetSlot(*field, dest, Raw(copy));
            } else {
                SetSlot(*field, dest, 0);
            }
            break;
        case dcVariant: {
            // A new variant object is made even when the source has none, so dest always owns one.
            auto* copy = new TVariantObject;
            if (auto* original = dynamic_cast<TVariantObject*>(TSharedObject::FromHandle(TObjectHandle{slot})))
                copy->Value = original->Value;
            SetSlot(*field, dest, Raw(copy->GetHandle()));
            break;
        }
        default: break;  // blobs stay as they are
        }
    }
}

// Every non-empty slot gains a reference, so a byte copy of the record shares the values and can
// be released on its own.
void TData::AddRefComplexFields(void* recBuf)
{
    for (TFieldDesc* field : complexFields_) {
        const uint32_t slot = Slot(*field, recBuf);
        if (slot == 0)
            continue;
        if (IsHeapType(field->DataType))
            stringHeap_->AddRef(THeapBuf{slot});
        else if (TSharedObject* object = TSharedObject::FromHandle(TObjectHandle{slot}))
            object->AddRef();
    }
}

// =============================================================================
// 8. TData: field values
// =============================================================================

namespace {

// Most values are 1, 2, 4 or 8 bytes long; those are copied inline.
void CopyFixed(void* dest, const void* source, size_t size)
{
    // The common sizes get a memcpy of constant length.
    switch (size) {
    case 1: std::memcpy(dest, source, 1); break;
    case 2: std::memcpy(dest, source, 2); break;
    case 4: std::memcpy(dest, source, 4); break;
    case 8: std::memcpy(dest, source, 8); break;
    default: std::memcpy(dest, source, size); break;
    }
}

void CheckRoom(int32_t destSize, int32_t needed)
{
    Check(destSize >= needed, "Destination buffer too small for the field value");
}

// Copies NUL-terminated text of at most `length` characters into a buffer
// of `destSize` bytes, always terminated.
void CopyText(const char* text, int32_t length, void* dest, int32_t destSize)
{
    // Always terminates the text and cuts it when it is longer than the room. Example: 10
    // characters into 5 bytes keep 4 and the terminator.
    CheckRoom(destSize, 1);
    const int32_t n = std::min(length, destSize - 1);
    std::memcpy(dest, text, static_cast<size_t>(n));
    Bytes(dest)[n] = 0;
}

void CopyWide(const void* text, int32_t length, void* dest, int32_t destSize)
{
    CheckRoom(destSize, 2);
    // destSize counts bytes. Example: 8 bytes hold 3 characters and the terminator.
    const int32_t n = std::min(length, destSize / 2 - 1);
    std::memcpy(dest, text, static_cast<size_t>(n) * 2);
    StoreAt<char16_t>(Bytes(dest) + 2 * n, 0);
}

// Cuts trailing blanks of text read from a fixed-width field.
void TrimFixed(void* dest, uint16_t dataType, int32_t length)
{
    if (dataType == dcString) {
        char* text = static_cast<char*>(dest);
        // Blanks are cut by writing terminators over them.
        int32_t n = StrLenMax(text, length);
        while (n > 0 && text[n - 1] == ' ')
            text[--n] = '\0';
    } else {
        int32_t n = WideLenMax(dest, length);
        while (n > 0 && Load<char16_t>(Bytes(dest) + 2 * (n - 1)) == u' ')
            StoreAt<char16_t>(Bytes(dest) + 2 * --n, 0);
    }
}

AnsiString TrimRightBlanks(AnsiString text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

WideString TrimRightBlanks(WideString text)
{
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    return text;
}

}  // namespace

TVariantObject* TData::VariantObjectOf(const TFieldDesc& field, void* recBuf)
{
    auto* object = dynamic_cast<TVariantObject*>(TSharedObject::FromHandle(TObjectHandle{Slot(field, recBuf)}));
    // A variant field without an object gets one on its first write.
    if (!object) {
        object = new TVariantObject;
        SetSlot(field, recBuf, Raw(object->GetHandle()));
    }
    return object;
}

bool TData::GetNull(int fieldNo, const void* recBuf)
{
    const TFieldDesc& field = FieldOf(fieldNo);
    // A child field is null when its parent has no object or the object reports the attribute
    // blank.
    if (field.HasParent()) {
        bool isBlank = true;
        GetChildField(field, recBuf, nullptr, isBlank);
        return isBlank;
    }
    return *NullByte(fieldNo, recBuf) != 0;
}

void TData::SetNull(int fieldNo, void* recBuf, bool value)
{
    const TFieldDesc& field = FieldOf(fieldNo);
    *NullByte(fieldNo, recBuf) = value ? 1 : 0;
    // Making a blob null also empties its content, so its size reads 0.
    if (value && !field.HasParent() && IsBlobFieldType(field.DataType)) {
        if (auto* blob = dynamic_cast<TBlob*>(TSharedObject::FromHandle(TObjectHandle{Slot(field, recBuf)})))
            blob->Clear();
    }
}

// A blob field counts as present when its blob holds bytes, and its null byte is cleared to match.
// Other fields answer as GetNull does.
bool TData::GetNullByBlob(int fieldNo, void* recBuf)
{
    const TFieldDesc& field = FieldOf(fieldNo);
    if (!IsBlobFieldType(field.DataType))
        return GetNull(fieldNo, recBuf);
    auto* blob = dynamic_cast<TBlob*>(TSharedObject::FromHandle(TObjectHandle{Slot(field, recBuf)}));
    if (blob && blob->GetSize() > 0) {
        *NullByte(fieldNo, recBuf) = 0;
        return false;
    }
    return true;
}

void TData::GetField(int fieldNo, const void* recBuf, void* dest, int32_t destSize, bool& isBlank)
{
    const TFieldDesc& field = FieldOf(fieldNo);
    // isBlank comes from FieldIsNull. With no dest, that is the only thing asked.
    isBlank = FieldIsNull(fieldNo, field, recBuf);
    if (!dest)
        return;
    if (isBlank) {
        // Blob and object fields still hand out their reference.
        if (!field.HasParent() && IsComplexFieldType(field.DataType) && !IsHeapType(field.DataType)) {
            // A null blob or object field still hands out its slot, so the caller can reach the
            // blob and write into it. Null heap strings hand out nothing.
            CheckRoom(destSize, 4);
            StoreAt<uint32_t>(dest, Slot(field, recBuf));
        }
        return;
    }
    GetPresentField(field, recBuf, dest, destSize, isBlank);
}

void TData::TrimFixedText(void* dest, uint16_t dataType, int32_t length)
{
    TrimFixed(dest, dataType, length);
}

void TData::PutField(int fieldNo, void* recBuf, const void* source)
{
    const TFieldDesc& field = FieldOf(fieldNo);
    // A null source makes the field null.
    if (!source) {
        SetNull(fieldNo, recBuf, true);
        return;
    }
    if (field.HasParent()) {
        PutChildField(field, recBuf, source);
        return;
    }
    if (!EnableEmptyStrings) {
        // With EnableEmptyStrings off, an empty 8-bit or wide text is stored as null.
        const bool empty8 = (field.DataType == dcString || field.DataType == dcExtString) && Bytes(source)[0] == 0;
        const bool emptyWide =
            (field.DataType == dcWideString || field.DataType == dcExtWideString) && Load<char16_t>(source) == 0;
        if (empty8 || emptyWide) {
            SetNull(fieldNo, recBuf, true);
            return;
        }
    }
    // The value is stored first, and the null byte is cleared after it.
    PutFieldData(field, recBuf, source);
    *NullByte(fieldNo, recBuf) = 0;
}

// Hands out a field's value in the caller's form. Texts are terminated and, when NeedConvertEOL,
// their line ends are widened to CRLF. dcDate and dcTime come as the date or time part of a
// timestamp, dcDateTime as milliseconds, and dcUInt32 widened to 64 bits.
void TData::GetFieldData(const TFieldDesc& field, const void* recBuf, void* dest, int32_t destSize)
{
    const uint8_t* data = Bytes(recBuf) + field.Offset;
    switch (field.DataType) {
    case dcString: {
        const auto* text = reinterpret_cast<const char*>(data);
        if (NeedConvertEOL())
            AddCRString(text, static_cast<char*>(dest), field.Size, destSize);
        else
            CopyText(text, StrLenMax(text, field.Size), dest, destSize);
        break;
    }
    case dcWideString:
        if (NeedConvertEOL()) {
            CheckRoom(destSize, 2);
            AddCRUnicode(reinterpret_cast<const char16_t*>(data), static_cast<char16_t*>(dest), field.Size / 2,
                         destSize / 2);
        } else {
            // A wide field of Size 22 reads up to 11 characters.
            CopyWide(data, WideLenMax(data, field.Size / 2), dest, destSize);
        }
        break;
    case dcExtString: {
        const uint32_t slot = Slot(field, recBuf);
        Check(slot != 0, "Missing heap string");
        const char* text = stringHeap_->StrData(THeapBuf{slot});
        // For heap text the conversion reads up to the terminator, since its count is unbounded.
        if (NeedConvertEOL())
            AddCRString(text, static_cast<char*>(dest), INT32_MAX, destSize);
        else
            CopyText(text, StrLenMax(text, stringHeap_->BufSize(THeapBuf{slot})), dest, destSize);
        break;
    }
    case dcExtWideString: {
        const uint32_t slot = Slot(field, recBuf);
        Check(slot != 0, "Missing heap string");
        const uint8_t* text = stringHeap_->Data(THeapBuf{slot});
        const int32_t length = WideLenMax(text, stringHeap_->BufSize(THeapBuf{slot}) / 2);
        if (NeedConvertEOL()) {
            CheckRoom(destSize, 2);
            AddCRUnicode(reinterpret_cast<const char16_t*>(text), static_cast<char16_t*>(dest), length, destSize / 2);
        } else {
            CopyWide(text, length, dest, destSize);
        }
        break;
    }
    case dcExtVarBytes: {
        const uint32_t slot = Slot(field, recBuf);
        Check(slot != 0, "Missing heap string");
        const uint8_t* bytes = stringHeap_->Data(THeapBuf{slot});
        CheckRoom(destSize, 2);
        // The bytes are cut to the room in the destination, and the length written is the number
        // copied.
        const uint16_t length = static_cast<uint16_t>(std::min<int32_t>(Load<uint16_t>(bytes), destSize - 2));
        StoreAt<uint16_t>(dest, length);
        std::memcpy(Bytes(dest) + 2, bytes + 2, length);
        break;
    }
    case dcVariant: {
        CheckRoom(destSize, static_cast<int32_t>(sizeof(Variant)));
        // A missing object reads as an empty variant.
        auto* object = dynamic_cast<TVariantObject*>(TSharedObject::FromHandle(TObjectHandle{Slot(field, recBuf)}));
        *static_cast<Variant*>(dest) = object ? object->Value : Variant();
        break;
    }
    case dcDate:
        CheckRoom(destSize, 4);
        GetDateFromBuf(recBuf, field.Offset, dest, dfDate);
        break;
    case dcTime:
        CheckRoom(destSize, 4);
        GetDateFromBuf(recBuf, field.Offset, dest, dfTime);
        break;
    case dcDateTime:
        CheckRoom(destSize, 8);
        GetDateFromBuf(recBuf, field.Offset, dest, dfMSecs);
        break;
    case dcUInt32:
        CheckRoom(destSize, 8);
        // Example: 4000000000 is stored in 4 bytes and handed out as the 64-bit 4000000000.
        StoreAt<int64_t>(dest, Load<uint32_t>(data));
        break;
    default:
        // Every other type is its fixed bytes, and the destination must hold all of them.
        CheckRoom(destSize, field.Size);
        CopyFixed(dest, data, field.Size);
        break;
    }
}

// The inverse of GetFieldData: the source is in the caller's form and is stored in the record's
// form.
void TData::PutFieldData(const TFieldDesc& field, void* recBuf, const void* source)
{
    uint8_t* data = Bytes(recBuf) + field.Offset;
    switch (field.DataType) {
    case dcString: {
        Check(field.Size >= 1, "String field without room");
        // Text longer than Size - 1 is cut. Example: Size 5 keeps 4 characters.
        const int32_t n = StrLenMax(static_cast<const char*>(source), field.Size - 1);
        std::memcpy(data, source, static_cast<size_t>(n));
        data[n] = 0;
        break;
    }
    case dcWideString: {
        Check(field.Size >= 2, "String field without room");
        // Example: Length 10 and Size 22 give room for 10 characters.
        const int32_t room = std::min<int32_t>(field.Length, field.Size / 2 - 1);
        const int32_t n = WideLenMax(source, room);
        std::memcpy(data, source, static_cast<size_t>(n) * 2);
        StoreAt<char16_t>(data + 2 * n, 0);
        break;
    }
    case dcExtString: {
        // The new copy is made first: the source may be the old string.
        const THeapBuf copy = stringHeap_->AllocStr(static_cast<const char*>(source));
        // The old buffer is disposed of only after the copy exists.
        stringHeap_->DisposeBuf(THeapBuf{Slot(field, recBuf)});
        SetSlot(field, recBuf, Raw(copy));
        break;
    }
    case dcExtWideString: {
        const THeapBuf copy = stringHeap_->AllocWideStr(static_cast<const char16_t*>(source));
        stringHeap_->DisposeBuf(THeapBuf{Slot(field, recBuf)});
        SetSlot(field, recBuf, Raw(copy));
        break;
    }
    case dcExtVarBytes: {
        const int32_t size = Load<uint16_t>(source) + 2;
        const THeapBuf copy = stringHeap_->NewBuf(size);
        std::memcpy(stringHeap_->Data(copy), source, static_cast<size_t>(size));
        stringHeap_->DisposeBuf(THeapBuf{Slot(field, recBuf)});
        SetSlot(field, recBuf, Raw(copy));
        break;
    }
    case dcVariant: VariantObjectOf(field, recBuf)->Value = *static_cast<const Variant*>(source); break;
    case dcDate: PutDateToBuf(recBuf, field.Offset, source, dfDate); break;
    case dcTime: PutDateToBuf(recBuf, field.Offset, source, dfTime); break;
    case dcDateTime: PutDateToBuf(recBuf, field.Offset, source, dfMSecs); break;
    // A float is rounded to the field's scale as it is stored.
    case dcFloat: StoreAt<double>(data, RoundToScale(Load<double>(source), field.Scale)); break;
    default: CopyFixed(data, source, field.Size); break;
    }
}

namespace {

// DateTimeToMSecs without the call for the date-times records mostly hold,
// those from 1899-12-30 to before 9999-12-31; the rest take the long way.
// The whole day is cut off exactly, and the milliseconds of the fraction
// are rounded by adding and taking away 2^52, which rounds a count below
// 2^52 in the current rounding mode exactly as nearbyint does.
double StoredDateTimeToMSecs(double value)
{
    constexpr double lastDay = 2958465;  // 9999-12-31
    // Values below 0, or from 9999-12-31 on, go through DateTimeToMSecs.
    if (!(value >= 0 && value < lastDay)) [[unlikely]]
        return DateTimeToMSecs(value);
    // Example: 1.5 is day 1 with a fraction of 0.5, which makes 43200000 milliseconds.
    const auto day = static_cast<int64_t>(value);
    const double fraction = value - static_cast<double>(day);
    const double scaled = fraction * MSecsPerDay;
    // Adding and then subtracting 2^52 rounds the fraction's milliseconds to a whole number.
    constexpr double shift = 4503599627370496.0;  // 2^52
    const double shifted = scaled + shift;
    auto ms = static_cast<int32_t>(shifted - shift);
    int64_t days = day;
    // Rounding can reach a whole day. Example: a fraction of 0.9999999999 rounds to 86400000
    // milliseconds, which becomes the next day at 0.
    if (ms >= MSecsPerDay) {
        ++days;
        ms = 0;
    }
    // DateDelta moves the day count into the timestamp's day numbering.
    return static_cast<double>(days + DateDelta) * MSecsPerDay + ms;
}

}  // namespace

void TData::GetDateFromBuf(const void* recBuf, int32_t offset, void* dest, TDateFormat format)
{
    // The record always holds a date-time double; the format picks the form handed out.
    const double value = Load<double>(Bytes(recBuf) + offset);
    switch (format) {
    case dfDateTime: StoreAt<double>(dest, value); break;
    case dfMSecs: StoreAt<double>(dest, StoredDateTimeToMSecs(value)); break;
    case dfDate: StoreAt<int32_t>(dest, DateTimeToTimeStamp(value).Date); break;
    case dfTime: StoreAt<int32_t>(dest, DateTimeToTimeStamp(value).Time); break;
    }
}

void TData::PutDateToBuf(void* recBuf, int32_t offset, const void* source, TDateFormat format)
{
    double value = 0;
    switch (format) {
    case dfDateTime: value = Load<double>(source); break;
    case dfMSecs: value = MSecsToDateTime(Load<double>(source)); break;
    // A date takes time 0 with the caller's day number. A time takes the caller's milliseconds on
    // day DateDelta.
    case dfDate: value = TimeStampToDateTime(TTimeStamp{0, Load<int32_t>(source)}); break;
    case dfTime: value = TimeStampToDateTime(TTimeStamp{Load<int32_t>(source), DateDelta}); break;
    }
    // Every form is stored as a date-time double.
    StoreAt<double>(Bytes(recBuf) + offset, value);
}

// Gives the field's value as a variant, or Null when the field is null. Types with no case here,
// binary blobs among them, raise the cannot-convert error.
Variant TData::GetFieldAsVariant(int fieldNo, const void* recBuf)
{
    const TFieldDesc& field = FieldOf(fieldNo);
    if (GetNull(fieldNo, recBuf))
        return Variant::Null();

    const uint8_t* data = Bytes(recBuf) + field.Offset;
    // A child field's value comes from its object in the caller's form.
    std::vector<uint8_t> childValue;
    // A child field's value is read through its object into a zeroed buffer two bytes larger than
    // its size, so any text in it ends with a terminator.
    if (field.HasParent()) {
        // A buffer sized from the field, its last bytes kept zero.
        childValue.assign(static_cast<size_t>(ChildValueSize(field)) + 2, 0);
        bool isBlank = true;
        GetChildField(field, recBuf, childValue.data(), isBlank);
        if (isBlank)
            return Variant::Null();
        data = childValue.data();
    }
    // `child` chooses the limits: a child value's length comes from its buffer, a top-level
    // field's from its Size.
    const bool child = field.HasParent();
    // Fixed-width texts lose their trailing blanks only when TrimFixedChar is set.
    const bool trim = field.Fixed && TrimFixedChar;
    switch (field.DataType) {
    case dcString:
    case dcGuid: {
        const auto* text = reinterpret_cast<const char*>(data);
        AnsiString value(text, static_cast<size_t>(
                                   StrLenMax(text, child ? static_cast<int32_t>(childValue.size()) - 1 : field.Size)));
        return trim ? Variant(TrimRightBlanks(std::move(value))) : Variant(std::move(value));
    }
    // A 1-byte integer may be stored in 2 bytes (Size 2); either way the variant holds an 8-bit
    // value.
    case dcInt8: return Variant(static_cast<int8_t>(field.Size == 2 ? Load<int16_t>(data) : Load<int8_t>(data)));
    case dcInt16: return Variant(Load<int16_t>(data));
    case dcInt32: return Variant(Load<int32_t>(data));
    case dcFloat:
    case dcDouble: return Variant(Load<double>(data));
    case dcDate:
    case dcTime:
    // A child's date comes as milliseconds and is turned back into a date-time. A top-level field
    // stores the date-time itself.
    case dcDateTime: return Variant::FromDate(child ? MSecsToDateTime(Load<double>(data)) : Load<double>(data));
    case dcUInt16: return Variant(Load<uint16_t>(data));
    // Booleans are stored as 16-bit values, and any non-zero value is true.
    case dcBoolean: return Variant(Load<int16_t>(data) != 0);
    case dcInt64: return Variant(static_cast<long long>(Load<int64_t>(data)));
    case dcMemo: {
        if (child)
            CannotConvert();
        // A memo is read whole as text. A memo without a blob reads as empty.
        TBlob* blob = dynamic_cast<TBlob*>(TSharedObject::FromHandle(TObjectHandle{Slot(field, recBuf)}));
        return Variant(blob ? blob->GetAsString() : AnsiString());
    }
    case dcVariant: {
        if (child)
            CannotConvert();
        auto* object = dynamic_cast<TVariantObject*>(TSharedObject::FromHandle(TObjectHandle{Slot(field, recBuf)}));
        return object ? object->Value : Variant();
    }
    case dcExtString: {
        if (child)
            return Variant(AnsiString(reinterpret_cast<const char*>(data),
                                      static_cast<size_t>(StrLenMax(reinterpret_cast<const char*>(data),
                                                                    static_cast<int32_t>(childValue.size()) - 1))));
        const uint32_t slot = Slot(field, recBuf);
        Check(slot != 0, "Missing heap string");
        return Variant(AnsiString(stringHeap_->StrData(THeapBuf{slot}),
                                  static_cast<size_t>(StrLenMax(stringHeap_->StrData(THeapBuf{slot}),
                                                                stringHeap_->BufSize(THeapBuf{slot})))));
    }
    case dcBytes: {
        const int32_t length = child ? field.Length : std::min<int32_t>(field.Length, field.Size);
        return Variant::FromBytes(std::vector<uint8_t>(data, data + length));
    }
    case dcVarBytes: {
        // The stored length is cut to what the field can hold, Size - 2 bytes.
        const int32_t length = child ? Load<uint16_t>(data) : std::min<int32_t>(Load<uint16_t>(data), field.Size - 2);
        return Variant::FromBytes(std::vector<uint8_t>(data + 2, data + 2 + std::max(length, 0)));
    }
    case dcExtVarBytes: {
        const uint8_t* bytes = data;
        if (!child) {
            const uint32_t slot = Slot(field, recBuf);
            Check(slot != 0, "Missing heap string");
            bytes = stringHeap_->Data(THeapBuf{slot});
        }
        return Variant::FromBytes(std::vector<uint8_t>(bytes + 2, bytes + 2 + Load<uint16_t>(bytes)));
    }
    // A child value arrives widened to 64 bits and is narrowed back here.
    case dcUInt32: return Variant(child ? static_cast<uint32_t>(Load<int64_t>(data)) : Load<uint32_t>(data));
    case dcWideString: {
        WideString value =
            ReadWide(data, WideLenMax(data, child ? static_cast<int32_t>(childValue.size()) / 2 - 1 : field.Size / 2));
        return trim ? Variant(TrimRightBlanks(std::move(value))) : Variant(std::move(value));
    }
    case dcExtWideString: {
        if (child)
            return Variant(ReadWide(data, WideLenMax(data, static_cast<int32_t>(childValue.size()) / 2 - 1)));
        const uint32_t slot = Slot(field, recBuf);
        Check(slot != 0, "Missing heap string");
        const uint8_t* text = stringHeap_->Data(THeapBuf{slot});
        return Variant(ReadWide(text, WideLenMax(text, stringHeap_->BufSize(THeapBuf{slot}) / 2)));
    }
    // The store's currency is the value times 10000 in 64 bits, and Currency::FromRaw takes it as
    // it is.
    case dcCurrency: return Variant(Currency::FromRaw(Load<int64_t>(data)));
    case dcFmtBCD: {
        TBcd bcd;
        std::memcpy(&bcd, data, sizeof bcd);
        return Variant(bcd);
    }
    default: CannotConvert();
    }
}

// Stores a variant in the field, converting where the type allows. A variant kind the type does
// not take raises the cannot-convert error and leaves the null byte untouched.
void TData::PutFieldAsVariant(int fieldNo, void* recBuf, const Variant& value)
{
    const TFieldDesc& field = FieldOf(fieldNo);
    // An unassigned variant makes the field null.
    if (VarIsClear(value)) {
        SetNull(fieldNo, recBuf, true);
        return;
    }
    uint8_t* data = Bytes(recBuf) + field.Offset;
    const uint16_t kind = value.VarType();
    const bool isString = kind == varString || kind == varOleStr;
    auto oneOf = [kind](std::initializer_list<uint16_t> kinds) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    // The field's old heap buffer is disposed of, and the new handle is stored in its slot.
    auto replaceHeap = [&](THeapBuf copy) {
        stringHeap_->DisposeBuf(THeapBuf{Slot(field, recBuf)});
        SetSlot(field, recBuf, Raw(copy));
    };

    switch (field.DataType) {
    case dcString:
    case dcGuid: {
        Check(field.Size >= 1, "String field without room");
        const AnsiString text = value.AsString();
        // Text longer than Size - 1 is cut.
        const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(field.Size - 1));
        std::memcpy(data, text.data(), n);
        data[n] = 0;
        break;
    }
    case dcInt8: {
        // Stored in 1 or 2 bytes, depending on the field's Size.
        const int32_t v = value.AsInteger();
        if (field.Size == 1)
            StoreAt<int8_t>(data, static_cast<int8_t>(v));
        else
            StoreAt<int16_t>(data, static_cast<int16_t>(v));
        break;
    }
    case dcInt16:
    case dcUInt16:
        // 16-bit fields take only integer kinds, and the value is stored in 16 bits.
        if (!oneOf({varSmallint, varInteger, varByte, varWord}))
            CannotConvert();
        StoreAt<uint16_t>(data, static_cast<uint16_t>(value.AsInteger()));
        break;
    case dcInt32:
        // 32-bit fields also take floats and currency (through AsInteger) and text (through
        // StrToInt).
        if (oneOf({varSmallint, varInteger, varSingle, varDouble, varCurrency, varByte, varWord}))
            StoreAt<int32_t>(data, value.AsInteger());
        else if (isString)
            StoreAt<int32_t>(data, StrToInt(value.AsString()));
        else
            CannotConvert();
        break;
    case dcFloat:
    case dcDouble:
        // Integer kinds are stored exactly. Floats, currency and text are rounded to the field's
        // scale.
        if (oneOf({varSmallint, varInteger, varByte}))
            StoreAt<double>(data, value.AsDouble());
        else if (oneOf({varSingle, varDouble, varCurrency}))
            StoreAt<double>(data, RoundToScale(value.AsDouble(), field.Scale));
        else if (isString)
            StoreAt<double>(data, RoundToScale(StrToFloat(value.AsString()), field.Scale));
        else
            CannotConvert();
        break;
    case dcDate:
    case dcTime:
    case dcDateTime: StoreAt<double>(data, value.AsDate()); break;
    case dcBoolean:
        // A boolean field takes only a boolean variant, stored as 0 or 1 in 16 bits.
        if (kind != varBoolean)
            CannotConvert();
        StoreAt<int16_t>(data, value.AsBoolean() ? 1 : 0);
        break;
    case dcInt64:
        if (kind != varInt64)
            CannotConvert();
        StoreAt<int64_t>(data, value.AsInt64());
        break;
    case dcUInt32:
        if (kind != varLongWord)
            CannotConvert();
        StoreAt<uint32_t>(data, static_cast<uint32_t>(value.AsInt64()));
        break;
    case dcBlob:
    // Blob and memo fields take the variant's text form.
    case dcMemo: GetBlob(fieldNo, recBuf)->SetAsString(value.AsString()); break;
    case dcVariant: VariantObjectOf(field, recBuf)->Value = value; break;
    case dcExtString: {
        const AnsiString text = value.AsString();
        replaceHeap(stringHeap_->AllocStr(text.c_str(), false, static_cast<int32_t>(text.size())));
        break;
    }
    case dcExtWideString: {
        const WideString text = value.AsWideString();
        replaceHeap(stringHeap_->AllocWideStr(text.c_str(), false, static_cast<int32_t>(text.size())));
        break;
    }
    case dcBytes: {
        // A fixed byte field takes a byte array of exactly its Length.
        if (!IsByteArray(value) || value.Bytes().size() != field.Length || field.Length > field.Size)
            CannotConvert();
        std::memcpy(data, value.Bytes().data(), field.Length);
        break;
    }
    case dcVarBytes: {
        // At most Length bytes, and they must fit in Size behind the 2-byte length.
        if (!IsByteArray(value) || value.Bytes().size() > field.Length || value.Bytes().size() + 2 > field.Size)
            CannotConvert();
        StoreAt<uint16_t>(data, static_cast<uint16_t>(value.Bytes().size()));
        std::memcpy(data + 2, value.Bytes().data(), value.Bytes().size());
        break;
    }
    case dcExtVarBytes: {
        // The 2-byte length limits heap bytes to 65535.
        if (!IsByteArray(value) || value.Bytes().size() > UINT16_MAX)
            CannotConvert();
        const auto length = static_cast<uint16_t>(value.Bytes().size());
        const THeapBuf copy = stringHeap_->NewBuf(length + 2);
        StoreAt<uint16_t>(stringHeap_->Data(copy), length);
        std::memcpy(stringHeap_->Data(copy) + 2, value.Bytes().data(), length);
        replaceHeap(copy);
        break;
    }
    case dcWideString: {
        Check(field.Size >= 2, "String field without room");
        const WideString text = value.AsWideString();
        // Text longer than the field's room is cut.
        const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(field.Size / 2 - 1));
        std::memcpy(data, text.data(), n * 2);
        StoreAt<char16_t>(data + 2 * n, 0);
        break;
    }
    // The Currency's raw value is stored, which is the value times 10000.
    case dcCurrency: StoreAt<int64_t>(data, value.AsCurrency().Raw()); break;
    case dcFmtBCD: {
        // A BCD field takes an FmtBCD variant as it is and any other variant through its text.
        const TBcd bcd = kind == varFMTBcd ? value.AsBcd() : StrToBcd(value.AsString());
        std::memcpy(data, &bcd, sizeof bcd);
        break;
    }
    default: CannotConvert();
    }
    *NullByte(fieldNo, recBuf) = 0;
}

// =============================================================================
// 9. TData: blobs, child fields, records, line ends
// =============================================================================

TSharedObject* TData::GetObject(int fieldNo, const void* recBuf)
{
    // Only blob and memo fields hold objects this way; other fields raise the data error.
    const TFieldDesc& field = FieldOf(fieldNo);
    if (!IsBlobFieldType(field.DataType))
        DataError(DaMessage(TDaMessage::SNeedBlobType));
    // A blob field's slot must hold an object.
    TSharedObject* object = TSharedObject::FromHandle(TObjectHandle{Slot(field, recBuf)});
    Check(object != nullptr, "Blob field without a blob");
    return object;
}

void TData::SetObject(int fieldNo, void* recBuf, TSharedObject* object)
{
    const TFieldDesc& field = FieldOf(fieldNo);
    if (!IsBlobFieldType(field.DataType))
        DataError(DaMessage(TDaMessage::SNeedBlobType));
    // No reference is added or dropped here; which reference the record owns is up to the caller.
    SetSlot(field, recBuf, object ? Raw(object->GetHandle()) : 0);
}

TBlob* TData::GetBlob(int fieldNo, const void* recBuf)
{
    auto* blob = dynamic_cast<TBlob*>(GetObject(fieldNo, recBuf));
    Check(blob != nullptr, "Blob field without a blob");
    return blob;
}

TBlob* TData::BlobOf(int fieldNo, const void* recBuf, bool fromRollback)
{
    TBlob* blob = GetBlob(fieldNo, recBuf);
    // Gives the saved old content when it is asked for and present, otherwise the current blob.
    return fromRollback && blob->Rollback() ? blob->Rollback() : blob;
}

uint32_t TData::ReadBlob(int fieldNo, const void* recBuf, uint32_t position, uint32_t count, void* dest,
                         bool fromRollback)
{
    // 8-bit blobs read their bytes as they are.
    TBlob* blob = BlobOf(fieldNo, recBuf, fromRollback);
    if (!blob->IsUnicode())
        return blob->Read(position, count, dest);
    // Characters of UTF-16 text, handed out as 8-bit text.
    const uint32_t chars = blob->GetSize() / 2;
    // For a UTF-16 blob, position and count are in characters. Example: 20 bytes are 10
    // characters, so position 4 with count 0 reads characters 4 to 9.
    if (position >= chars)
        return 0;
    if (count == 0 || count > chars - position)
        count = chars - position;
    std::string bytes(static_cast<size_t>(count) * 2, '\0');
    const uint32_t read = blob->Read(position * 2, count * 2, bytes.data());
    bytes.resize(read);
    // Converted to 8-bit text and cut to count bytes.
    const AnsiString text = WideToAnsi(Utf16Text(bytes));
    const auto n = static_cast<uint32_t>(std::min<size_t>(text.size(), count));
    std::memcpy(dest, text.data(), n);
    return n;
}

void TData::WriteBlob(int fieldNo, void* recBuf, uint32_t position, uint32_t count, const void* source)
{
    TBlob* blob = GetBlob(fieldNo, recBuf);
    // Rollback is enabled before the write, so the first change saves the old content.
    blob->EnableRollback();
    // For a UTF-16 blob, the 8-bit source is converted and written at position * 2.
    if (blob->IsUnicode()) {
        const std::string bytes = Utf16Bytes(AnsiToWide(std::string_view(static_cast<const char*>(source), count)));
        blob->Write(position * 2, static_cast<uint32_t>(bytes.size()), bytes.data());
    } else {
        blob->Write(position, count, source);
    }
    *NullByte(fieldNo, recBuf) = 0;
}

void TData::TruncateBlob(int fieldNo, void* recBuf, uint32_t size)
{
    TBlob* blob = GetBlob(fieldNo, recBuf);
    blob->EnableRollback();
    // The size is in characters for UTF-16 blobs, so it is doubled.
    blob->Truncate(blob->IsUnicode() ? size * 2 : size);
    // Truncating to 0 makes the field null.
    if (size == 0)
        *NullByte(fieldNo, recBuf) = 1;
}

uint32_t TData::GetBlobSize(int fieldNo, const void* recBuf, bool fromRollback)
{
    // A null field reports size 0 without looking at its blob.
    if (GetNull(fieldNo, recBuf))
        return 0;
    TBlob* blob = BlobOf(fieldNo, recBuf, fromRollback);
    return blob->IsUnicode() ? blob->GetSize() / 2 : blob->GetSize();
}

void TData::SetBlobSize(int fieldNo, void* recBuf, uint32_t newSize)
{
    TBlob* blob = GetBlob(fieldNo, recBuf);
    // The size is in characters for UTF-16 blobs. No rollback is enabled here.
    blob->SetSize(blob->IsUnicode() ? newSize * 2 : newSize);
}

// Finds the top-level field that holds the object and the attribute path below it. Example: ADDR,
// then PHONES, then [1], then NUM give the root ADDR and the path "PHONES[1].NUM".
void TData::GetChildFieldInfo(const TFieldDesc& field, TFieldDesc*& rootField, AnsiString& path) const
{
    std::vector<const TFieldDesc*> chain;
    const TFieldDesc* f = &field;
    while (f->ParentField) {
        chain.push_back(f);
        f = f->ParentField;
    }
    rootField = const_cast<TFieldDesc*>(f);
    path.clear();
    // The path is built from the root downwards, the reverse of the walk.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const AnsiString& name = (*it)->Name;
        // Array elements follow their array directly; attributes after a point.
        if (!path.empty() && (name.empty() || name[0] != '['))
            path += '.';
        path += name;
    }
}

void TData::GetChildField(const TFieldDesc& field, const void* recBuf, void* dest, bool& isBlank)
{
    TFieldDesc* root = nullptr;
    AnsiString path;
    GetChildFieldInfo(field, root, path);
    // The object is found through the root field's slot.
    auto* object = dynamic_cast<TDBObject*>(TSharedObject::FromHandle(TObjectHandle{Slot(*root, recBuf)}));
    // Without an object, the child reads blank.
    if (!object) {
        isBlank = true;
        return;
    }
    object->GetAttributeValue(path, dest, isBlank);
}

void TData::PutChildField(const TFieldDesc& field, void* recBuf, const void* source)
{
    TFieldDesc* root = nullptr;
    AnsiString path;
    GetChildFieldInfo(field, root, path);
    // Without an object, the write is dropped.
    if (auto* object = dynamic_cast<TDBObject*>(TSharedObject::FromHandle(TObjectHandle{Slot(*root, recBuf)})))
        object->SetAttributeValue(path, source);
}

namespace {

// A record buffer of a record set, freed on every way out of a scope.
class TScopedRecBuf {
public:
    // Allocated through the record set, so its size follows RecordSize.
    explicit TScopedRecBuf(const TData& data) : data_(data), buffer_(data.AllocRecBuf()) {}
    ~TScopedRecBuf() { data_.FreeRecBuf(buffer_); }
    TScopedRecBuf(const TScopedRecBuf&) = delete;
    TScopedRecBuf& operator=(const TScopedRecBuf&) = delete;
    [[nodiscard]] void* get() const { return buffer_; }

private:
    const TData& data_;
    void* buffer_;
};

}  // namespace

void TData::ForEachBlob(const void* recBuf, const std::function<void(TBlob&)>& action) const
{
    for (TFieldDesc* field : complexFields_) {
        // Visits only top-level blob fields that have a blob object.
        if (!IsBlobFieldType(field->DataType))
            continue;
        if (auto* blob = dynamic_cast<TBlob*>(TSharedObject::FromHandle(TObjectHandle{Slot(*field, recBuf)})))
            action(*blob);
    }
}

void TData::CancelRecord(void* recBuf)
{
    // Each blob takes back its saved old content. Then the buffer's own strings and variants are
    // released; its blobs belong to the store record.
    ForEachBlob(recBuf, [](TBlob& blob) { blob.Cancel(); });
    FreeComplexFields(recBuf, false);
}

void TData::AppendBlankRecord()
{
    const TScopedRecBuf buffer(*this);
    // InitRecord makes every field null. The scoped buffer is freed however AppendRecord ends.
    InitRecord(buffer.get());
    AppendRecord(buffer.get());
}

void TData::EditRecord(void* recBuf)
{
    const TScopedRecBuf stored(*this);
    // The store's version of the current record.
    GetRecord(stored.get());
    // The store's record takes new copies of the edit buffer's strings and variants, so the ones
    // the buffer already holds become its own. Blobs stay shared.
    CopyComplexFields(recBuf, stored.get(), false);
    PutRecord(stored.get());
}

void TData::PostRecord(void* recBuf)
{
    const TScopedRecBuf previous(*this);
    // The store's version before the post is read first, so its strings and variants can be
    // released once the new version is in place.
    GetRecord(previous.get());
    UpdateRecord(recBuf);
    // The blobs keep their changes: any saved old content is released and saving stops.
    ForEachBlob(recBuf, [](TBlob& blob) { blob.Commit(); });
    // Blobs are kept because the posted record still uses them.
    FreeComplexFields(previous.get(), false);
}

void TData::SetToBegin()
{
    bof_ = true;
}

void TData::SetToEnd()
{
    eof_ = true;
}

// The plain record set bookmarks by record number only; the data identity and item handle belong
// to TMemData.
void TData::GetBookmark(TRecBookmark* bookmark)
{
    bookmark->DataId = 0;
    bookmark->Item = NoItem;
    bookmark->RecNo = GetRecordNo();
}

void TData::SetToBookmark(const TRecBookmark* bookmark)
{
    // -1 marks a bookmark taken with no current record.
    if (bookmark && bookmark->RecNo != -1)
        SetRecordNo(bookmark->RecNo);
}

bool TData::BookmarkValid(const TRecBookmark* bookmark)
{
    return bookmark && bookmark->RecNo != -1;
}

// Missing bookmarks sort after present ones; the others order by record number. Example: numbers 3
// and 5 give -1.
int TData::CompareBookmarks(const TRecBookmark* a, const TRecBookmark* b)
{
    if (!a && !b)
        return 0;
    if (!a)
        return 1;
    if (!b)
        return -1;
    return (a->RecNo > b->RecNo) - (a->RecNo < b->RecNo);
}

// The buffers ApplyUpdates fills for the apply handler. With null here, ApplyUpdates uses buffers
// of its own.
void TData::SetCacheRecBuf(void* newBuf, void* oldBuf)
{
    newCacheRecBuf_ = newBuf;
    oldCacheRecBuf_ = oldBuf;
}

// With no handler set, action stays as the caller set it.
void TData::ApplyRecord(TUpdateRecKind kind, TUpdateRecAction& action)
{
    if (OnApplyRecord)
        OnApplyRecord(kind, action);
}

// These handlers write one record's change to the database. If none is set, nothing is written.
void TData::InternalAppend(void* recBuf)
{
    if (OnAppend)
        OnAppend(recBuf);
}

void TData::InternalDelete()
{
    if (OnDelete)
        OnDelete();
}

void TData::InternalUpdate(void* recBuf)
{
    if (OnUpdate)
        OnUpdate(recBuf);
}

// --- Line ends -------------------------------------------------------------------------

namespace {

// The conversions, on 8-bit or (possibly unaligned) UTF-16 characters.
template <typename Char>
Char At(const Char* s, int32_t i)
{
    return Load<Char>(Bytes(s) + static_cast<size_t>(i) * sizeof(Char));
}

template <typename Char>
void Put(Char* s, int32_t i, Char c)
{
    StoreAt<Char>(Bytes(s) + static_cast<size_t>(i) * sizeof(Char), c);
}

// Copies up to count characters or up to the first NUL, widening each lone LF to CRLF and keeping
// CRLF pairs. A line end is written whole or not at all. Answers the number of characters written,
// terminator excluded. Example: "a\nb" into 5 places gives "a\r\nb" and 4.
template <typename Char>
int32_t AddCR(const Char* source, Char* dest, int32_t count, int32_t destSize)
{
    // With no room even for the terminator, nothing is written.
    if (destSize <= 0)
        return 0;
    // One place is kept back for the terminator.
    const int32_t room = destSize - 1;
    int32_t out = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Char c = At(source, i);
        if (c == 0)
            break;
        // A CR counts as part of a pair only when its LF lies within count.
        const bool pair = c == Char('\r') && i + 1 < count && At(source, i + 1) == Char('\n');
        if (pair || c == Char('\n')) {
            // A line end is written whole or not at all.
            if (out + 2 > room)
                break;
            Put(dest, out++, Char('\r'));
            Put(dest, out++, Char('\n'));
            if (pair)
                ++i;
        } else {
            if (out + 1 > room)
                break;
            Put(dest, out++, c);
        }
    }
    Put(dest, out, Char(0));
    return out;
}

// Drops the CR of each CRLF pair and writes at most room characters, then a terminator at position
// room at most, so dest needs room + 1 places. It does not stop at a NUL. Answers count minus the
// CRs dropped, even when dest was too small. Example: "a\r\nb" with count 4 gives "a\nb" and 3.
template <typename Char>
int32_t RemoveCR(const Char* source, Char* dest, int32_t room, int32_t count)
{
    room = std::max(room, 0);
    int32_t out = 0;
    int32_t removed = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Char c = At(source, i);
        if (c == Char('\r') && i + 1 < count && At(source, i + 1) == Char('\n')) {
            ++removed;
            continue;
        }
        if (out < room)
            Put(dest, out++, c);
    }
    Put(dest, out, Char(0));
    return count - removed;
}

}  // namespace

int32_t TData::AddCRString(const char* source, char* dest, int32_t count, int32_t destSize)
{
    return AddCR(source, dest, count, destSize);
}

int32_t TData::RemoveCRString(const char* source, char* dest, int32_t room, int32_t count)
{
    return RemoveCR(source, dest, room, count);
}

int32_t TData::AddCRUnicode(const char16_t* source, char16_t* dest, int32_t count, int32_t destSize)
{
    return AddCR(source, dest, count, destSize);
}

int32_t TData::RemoveCRUnicode(const char16_t* source, char16_t* dest, int32_t room, int32_t count)
{
    return RemoveCR(source, dest, room, count);
}

// =============================================================================
// 10. TMemData
// =============================================================================

TMemData::TMemData() : blockManager_(std::make_unique<TBlockManager>())
{
    // Starts with an empty list and a new data identity.
    TMemData::InitData();
}

TMemData::~TMemData()
{
    // Closing here lets TMemData's overrides still run. The cache entries are freed after it.
    Close();
    FreeCacheItems();
}

void TMemData::InitData()
{
    TData::InitData();
    // Any cache entries left over name items of the list being reset.
    FreeCacheItems();
    firstItem_ = NoItem;
    lastItem_ = NoItem;
    currentItem_ = NoItem;
    newItem_ = NoItem;
    blockManager_->ResetFreeList();
    // Every reset gets a new identity, so bookmarks taken before it match by number only. Example:
    // a counter at 5 gives id 6 and is left at 6.
    dataId_ = g_dataIdCounter.fetch_add(1) + 1;
}

void TMemData::FreeData()
{
    // Decides whether records have to be visited to release their values.
    bool objects = false;
    bool heapStrings = false;
    for (TFieldDesc* field : ComplexFields()) {
        if (IsHeapType(field->DataType))
            heapStrings = true;
        else
            objects = true;
    }
    // Heap strings need releasing one by one only when some live outside the
    // pages; otherwise clearing the heap frees them all at once.
    if (objects || (heapStrings && StringHeap().HasLarge())) {
        // Each record and each rollback copy releases its blobs, variants and heap strings. The
        // heap's pages are dropped below in any case.
        for (TItemHandle item = firstItem_; item != NoItem; item = Header(item).Next)
            FreeComplexFields(blockManager_->GetRecordPtr(item), true);
        for (TCacheItem* entry = firstCacheItem_; entry; entry = entry->Next) {
            const TItemHandle rollback = Header(entry->Item).Rollback;
            if (rollback != NoItem)
                FreeComplexFields(blockManager_->GetRecordPtr(rollback), true);
        }
    }
    FreeCacheItems();
    // All pages go at once.
    StringHeap().Clear();
    // The records' memory goes block by block, without visiting items.
    blockManager_->FreeAllBlock();
    InitData();
}

void TMemData::FreeCacheItems()
{
    while (firstCacheItem_) {
        TCacheItem* next = firstCacheItem_->Next;
        delete firstCacheItem_;
        firstCacheItem_ = next;
    }
    lastCacheItem_ = nullptr;
}

// Entries are appended at the tail, so ApplyUpdates meets the changes in the order the records
// were first changed.
void TMemData::AddCacheItem(TCacheItem* entry)
{
    entry->Next = nullptr;
    if (lastCacheItem_)
        lastCacheItem_->Next = entry;
    else
        firstCacheItem_ = entry;
    lastCacheItem_ = entry;
}

void TMemData::InitFields()
{
    TData::InitFields();
    // The block manager's item size follows the new layout.
    blockManager_->RecordSize = RecordSize();
    // The sort columns are read again against the new descriptors.
    UpdateIndexFields();
}

void TMemData::ClearFields()
{
    sortColumns_.Clear();
    TData::ClearFields();
}

// EOF holds only when the set is off every item. A current item is never at EOF, whatever the flag
// says.
bool TMemData::GetEOF() const
{
    return currentItem_ == NoItem && eof_;
}

bool TMemData::GetBOF() const
{
    return currentItem_ == NoItem && bof_;
}

// Items keep an Order, and a shared offset stands for a shift of part of the list (ReorderItems).
// Example: Order 7 with an offset of 1 is record 8.
int32_t TMemData::RecNoOf(TItemHandle item) const
{
    return Header(item).Order + recNoOffset_;
}

// 0 when there is no current record.
int32_t TMemData::GetRecordNo() const
{
    return currentItem_ == NoItem ? 0 : RecNoOf(currentItem_);
}

// The memory store already holds all its rows, so no more come and callers carry on without them.
bool TMemData::Fetch(bool)
{
    return false;
}

bool TMemData::OmitRecord(TItemHandle item)
{
    // NoItem always counts as omitted, which is what stops the walks.
    if (item == NoItem)
        return true;
    // With no cached updates and no filter, no item is hidden and no record is looked at.
    if (!cachedUpdates_ && !OnFilterRecord && !FilterExpression())
        return false;
    const TItemHeader& header = Header(item);
    // In cached mode, items whose update status is not in the item type set are hidden; by default
    // that is the deleted ones.
    if (cachedUpdates_ && !(filterItemTypes_ & ItemTypeBit(header.Status)))
        return true;
    uint8_t* record = blockManager_->GetRecordPtr(item);
    // The filter expression reads the record through this buffer.
    SetFilterRecBuf(record);
    // OnFilterRecord is asked before the expression, and either one can hide the record.
    if (OnFilterRecord && !OnFilterRecord(this, record))
        return true;
    return FilterExpression() && !Eval(FilterExpression());
}

void TMemData::GetRecord(void* recBuf)
{
    // Nothing is copied while the set is off the list.
    if (GetBOF() || GetEOF() || currentItem_ == NoItem)
        return;
    // A current record that the filter now hides gives the next visible record instead.
    if (OmitRecord(currentItem_))
        GetNextRecord(recBuf);
    else
        blockManager_->GetRecord(currentItem_, recBuf);
}

void TMemData::GetNextRecord(void* recBuf)
{
    Step(true, recBuf);
}

void TMemData::GetPriorRecord(void* recBuf)
{
    Step(false, recBuf);
}

// One walk serves both directions. Forward leaves BOF and may reach EOF; backward does the
// reverse. Example, forward from BOF: BOF is cleared, the first item is taken, hidden items are
// passed, and the first visible one becomes current.
void TMemData::Step(bool forward, void* recBuf)
{
    // Moving forward leaves the beginning and may reach the end; moving back
    // the other way round.
    bool& leftEnd = forward ? bof_ : eof_;
    bool& reachedEnd = forward ? eof_ : bof_;
    // Already past the end in this direction, so there is nothing to do.
    if (currentItem_ == NoItem && reachedEnd)
        return;
    TItemHandle item;
    if (currentItem_ == NoItem && leftEnd) {
        leftEnd = false;
        item = forward ? firstItem_ : lastItem_;
    } else if (currentItem_ != NoItem) {
        const TItemHeader& header = Header(currentItem_);
        item = forward ? header.Next : header.Prev;
    } else {
        // Off the list without this direction's start flag, the walk still starts from that end.
        item = forward ? firstItem_ : lastItem_;
    }
    // Without cached updates or a filter every item shows.
    if (cachedUpdates_ || OnFilterRecord || FilterExpression()) {
        // Hidden items are passed in the walk's direction.
        while (item != NoItem && OmitRecord(item))
            item = forward ? Header(item).Next : Header(item).Prev;
    }
    currentItem_ = item;
    if (item == NoItem) {
        // The walk ran off the list: the end in this direction is reached and there is no current
        // record.
        reachedEnd = true;
        return;
    }
    leftEnd = false;
    // A walk goes on the same way: the next item's memory is asked for now,
    // so that it is there by the next step.
    const TItemHeader& header = Header(item);
    // The prefetch only requests the memory and changes nothing.
    blockManager_->Prefetch(forward ? header.Next : header.Prev);
    // With a null buffer the position moves without copying anything.
    if (recBuf)
        blockManager_->GetRecord(item, recBuf);
}

void TMemData::SetToBegin()
{
    currentItem_ = NoItem;
    bof_ = true;
    // EOF is cleared only when the list has items, so an empty list stays at BOF and EOF together.
    if (firstItem_ != NoItem)
        eof_ = false;
}

void TMemData::SetToEnd()
{
    currentItem_ = NoItem;
    eof_ = true;
    if (firstItem_ != NoItem)
        bof_ = false;
}

void TMemData::PutRecord(const void* recBuf)
{
    Check(currentItem_ != NoItem, "PutRecord without a current record");
    blockManager_->PutRecord(currentItem_, recBuf);
}

TItemHandle TMemData::AppendItem()
{
    const TItemHandle item = blockManager_->AllocItem();
    TItemHeader& header = Header(item);
    header.Prev = lastItem_;
    header.Next = NoItem;
    // The new last item takes the next number; ReorderItems settles it together with the offset.
    header.Order = lastItem_ != NoItem ? Header(lastItem_).Order + 1 : 1;
    if (lastItem_ != NoItem)
        Header(lastItem_).Next = item;
    else
        firstItem_ = item;
    lastItem_ = item;
    return item;
}

TItemHandle TMemData::InsertItem()
{
    // At EOF the record is appended, and at BOF it goes before the first item.
    if (GetEOF())
        return AppendItem();
    if (GetBOF())
        currentItem_ = firstItem_;
    // With no current item and neither end set, the record is appended.
    if (currentItem_ == NoItem)
        return AppendItem();
    const TItemHandle item = blockManager_->AllocItem();
    TItemHeader& header = Header(item);
    TItemHeader& current = Header(currentItem_);
    header.Prev = current.Prev;
    header.Next = currentItem_;
    // The new item takes the current item's number; ReorderItems renumbers around it.
    header.Order = current.Order;
    if (current.Prev != NoItem)
        Header(current.Prev).Next = item;
    current.Prev = item;
    if (firstItem_ == currentItem_)
        firstItem_ = item;
    return item;
}

void TMemData::DeleteItem(TItemHandle item)
{
    const TItemHeader& header = Header(item);
    const TItemHandle prev = header.Prev;
    const TItemHandle next = header.Next;
    if (prev != NoItem)
        Header(prev).Next = next;
    else
        firstItem_ = next;
    if (next != NoItem)
        Header(next).Prev = prev;
    else
        lastItem_ = prev;
    // The current record moves to the next item, or to the previous one at the end of the list.
    if (currentItem_ == item)
        currentItem_ = next != NoItem ? next : prev;
    // An emptied list leaves no current record and both ends set.
    if (firstItem_ == NoItem) {
        currentItem_ = NoItem;
        bof_ = true;
        eof_ = true;
    }
    blockManager_->FreeItem(item);
}

// Renumbers after a change. roFull numbers every visible item from 1 to n. After an insert or
// delete only one side of the changed item is renumbered; the other side is shifted through
// recNoOffset_. Example: in a list of ten, A(1), B(2) and so on, X is inserted before B: X gets 1,
// A gets 0, the offset becomes 1, and they read A 1, X 2, B 3, C 4.
void TMemData::ReorderItems(TItemHandle item, TReorderOption option)
{
    if (option == roFull) {
        if (firstItem_ == NoItem)
            return;
        int32_t count = 0;
        for (TItemHandle i = firstItem_; i != NoItem; i = Header(i).Next) {
            if (!OmitRecord(i))
                Header(i).Order = ++count;
        }
        // The count becomes the number of visible items, and the offset is cleared.
        recordCount_ = count;
        recNoOffset_ = 0;
        return;
    }
    if (item == NoItem)
        return;
    TItemHeader& header = Header(item);
    // The only item in the list is number 1.
    if (header.Prev == NoItem && header.Next == NoItem) {
        header.Order = 1;
        recNoOffset_ = 0;
        return;
    }
    // Only the shorter side of the list is renumbered.
    const int32_t neighbour = header.Next != NoItem ? Header(header.Next).Order : Header(header.Prev).Order;
    // The changed item lies in the front half of the numbering. It and the items before it are
    // renumbered downwards, and the offset shifts every item after it.
    if (neighbour <= (recordCount_ + recNoOffset_) / 2) {
        TItemHandle following = header.Next;
        while (following != NoItem && OmitRecord(following))
            following = Header(following).Next;
        int32_t order;
        if (following != NoItem) {
            order = Header(following).Order - 1;
            // An insert moves every later record up by one, a delete moves them down by one.
            recNoOffset_ += option == roInsert ? 1 : -1;
        } else {
            // When no visible item follows, the numbering ends at the record count and the offset
            // is cleared.
            order = recordCount_;
            recNoOffset_ = 0;
        }
        // Numbered backwards from the changed item to the first item, skipping hidden ones.
        for (TItemHandle i = item; i != NoItem; i = Header(i).Prev) {
            if (!OmitRecord(i))
                Header(i).Order = order--;
        }
    } else {
        // Otherwise the changed item and those after it are numbered forwards from the visible
        // item before it, and the offset stays.
        TItemHandle preceding = header.Prev;
        while (preceding != NoItem && OmitRecord(preceding))
            preceding = Header(preceding).Prev;
        int32_t order;
        if (preceding != NoItem) {
            order = Header(preceding).Order + 1;
        } else {
            // When no visible item comes before, numbering starts at 1 and the offset is cleared.
            order = 1;
            recNoOffset_ = 0;
        }
        for (TItemHandle i = item; i != NoItem; i = Header(i).Next) {
            if (!OmitRecord(i))
                Header(i).Order = order++;
        }
    }
}

// Puts a record before the current one (or at the end, see InsertItem), and the new record becomes
// current. Without cached updates the driver writes it first; in cached mode it is listed as
// appended. A sorted set then moves it to its place.
void TMemData::InsertRecord(void* recBuf)
{
    const TItemHandle previous = currentItem_;
    const bool previousBof = bof_;
    const bool previousEof = eof_;
    const TItemHandle item = InsertItem();
    currentItem_ = item;
    bof_ = false;
    eof_ = false;
    if (!cachedUpdates_) {
        // The driver writes the record first; when it refuses, the new item
        // goes again and the position is as it was.
        newItem_ = item;
        // While the driver runs, newItem_ names the item being added.
        try {
            InternalAppend(recBuf);
        } catch (...) {
            // The driver refused, so the item goes, the position is restored, and the exception
            // passes on.
            newItem_ = NoItem;
            DeleteItem(item);
            currentItem_ = previous;
            bof_ = previousBof;
            eof_ = previousEof;
            throw;
        }
        newItem_ = NoItem;
    }
    // The record is copied into the item only after the driver has accepted it.
    blockManager_->PutRecord(item, recBuf);
    if (cachedUpdates_) {
        auto* entry = new TCacheItem;
        entry->Item = item;
        AddCacheItem(entry);
        // In cached mode the record is listed for apply and marked appended.
        Header(item).Status = isAppended;
        Header(item).UpdateResult = urNone;
    }
    ++recordCount_;
    // roInsert runs after the count has grown.
    ReorderItems(item, roInsert);
    if (sortColumns_.Count() > 0) {
        // The new record moves to its place: forward when it sorts above
        // the record it was put before, back when it was appended.
        const TItemHandle following = Header(item).Next;
        // A negative direction moves the record back and a positive one forward. With no following
        // item the record was appended and can only move back.
        const int direction = following != NoItem ? CompareRecords(recBuf, blockManager_->GetRecordPtr(following)) : -1;
        // A move changes the order of several items, so every item is numbered again.
        if (MoveSortedRecord(direction))
            ReorderItems(NoItem, roFull);
    }
}

void TMemData::AppendRecord(void* recBuf)
{
    // SetToEnd makes InsertItem append.
    SetToEnd();
    InsertRecord(recBuf);
}

// Goes to the visible record with that number. A number below 1, a number beyond the records, or
// an empty list leaves the position as it is.
void TMemData::SetRecordNo(int32_t value)
{
    if (firstItem_ == NoItem || value < 1)
        return;
    const TItemHandle current = currentItem_ != NoItem ? currentItem_ : firstItem_;
    // How far an item's number is from the wanted number.
    auto distance = [&](TItemHandle item) { return std::llabs(static_cast<long long>(value) - RecNoOf(item)); };
    // Start from the nearest of the first, current and last items.
    TItemHandle start;
    // The walk starts from whichever of the first, current and last items is nearest. Example:
    // with 1000 records, the current one 500 and number 520 wanted, the walk starts at the current
    // item and goes forward.
    if (value < distance(lastItem_) && value < distance(current))
        start = firstItem_;
    else if (distance(current) <= distance(lastItem_))
        start = current;
    else
        start = lastItem_;
    // A hidden item carries no valid number to decide the direction by.
    if (OmitRecord(start))
        start = firstItem_;
    // From a hidden start item the walk goes forward.
    const bool forward = OmitRecord(start) || value > RecNoOf(start);

    TItemHandle item = start;
    while (item != NoItem) {
        if (!OmitRecord(item)) {
            const int32_t recNo = RecNoOf(item);
            // Found: the item becomes current, with the set off both ends.
            if (recNo == value) {
                currentItem_ = item;
                bof_ = false;
                eof_ = false;
                return;
            }
            // Visible items are numbered in order: once past it, it is not there.
            if (forward ? recNo > value : recNo < value)
                return;
        }
        TItemHandle next = forward ? Header(item).Next : Header(item).Prev;
        // At the tail, Fetch may bring more rows, which link in after the item.
        if (next == NoItem && forward && Fetch(false))
            next = Header(item).Next;
        item = next;
    }
}

void TMemData::GetBookmark(TRecBookmark* bookmark)
{
    bookmark->DataId = dataId_;
    bookmark->Item = currentItem_;
    // -1 when there is no current record. The data identity lets SetToBookmark tell whether the
    // item handle still belongs to this data.
    bookmark->RecNo = currentItem_ != NoItem ? RecNoOf(currentItem_) : -1;
}

void TMemData::SetToBookmark(const TRecBookmark* bookmark)
{
    // A null bookmark leaves the position as it is.
    if (!bookmark)
        return;
    // The item is looked at only when the handle names an item in use of a
    // live block; a deleted record's item may have been freed.
    if (bookmark->DataId == dataId_ && bookmark->Item != NoItem && blockManager_->IsLiveItem(bookmark->Item)) {
        // Goes to the item itself, which keeps its place even when the numbers have changed since.
        currentItem_ = bookmark->Item;
        bof_ = false;
        eof_ = false;
    } else if (bookmark->RecNo != -1) {
        // Otherwise by number, which may name a different record after inserts or deletes.
        SetRecordNo(bookmark->RecNo);
    }
}

bool TMemData::BookmarkValid(const TRecBookmark* bookmark)
{
    // A bookmark with neither a number nor an item is not valid.
    if (!bookmark || (bookmark->RecNo == -1 && bookmark->Item == NoItem))
        return false;
    // When filtered, only a live, visible item of this data is valid. Unfiltered, any bookmark
    // with a number or an item is accepted.
    if (Filtered())
        return bookmark->DataId == dataId_ && blockManager_->IsLiveItem(bookmark->Item) && !OmitRecord(bookmark->Item);
    return true;
}

int TMemData::CompareBookmarks(const TRecBookmark* a, const TRecBookmark* b)
{
    // The same live item is the same record, whatever its numbers.
    if (a && b && a->DataId == b->DataId && a->Item != NoItem && a->Item == b->Item)
        return 0;
    // Otherwise the bookmarks compare by record number.
    return TData::CompareBookmarks(a, b);
}

// With no current record the status reads as unmodified.
TItemStatus TMemData::GetUpdateStatus() const
{
    return currentItem_ != NoItem ? Header(currentItem_).Status : isUnmodified;
}

TUpdateRecAction TMemData::GetUpdateResult() const
{
    return currentItem_ != NoItem ? Header(currentItem_).UpdateResult : urNone;
}

// A change stays pending until it is applied, so a failed, skipped or not yet applied record keeps
// it pending.
bool TMemData::GetUpdatesPending() const
{
    for (TCacheItem* entry = firstCacheItem_; entry; entry = entry->Next) {
        if (Header(entry->Item).UpdateResult != urApplied)
            return true;
    }
    return false;
}

// The current record as it was before its cached update: the rollback copy when one exists,
// otherwise the record itself.
void TMemData::GetOldRecord(void* recBuf)
{
    if (GetBOF() || GetEOF() || currentItem_ == NoItem)
        return;
    // A hidden current record first moves on to the next visible one.
    if (OmitRecord(currentItem_))
        GetNextRecord(nullptr);
    if (currentItem_ == NoItem)
        return;
    const TItemHandle rollback = Header(currentItem_).Rollback;
    blockManager_->GetRecord(rollback != NoItem ? rollback : currentItem_, recBuf);
}

void TMemData::SetFilterItemTypes(TItemTypes value)
{
    if (value == FilterItemTypes())
        return;
    // Renumbering happens only when the set really changes.
    TData::SetFilterItemTypes(value);
    FilterUpdated();
}

void TMemData::FilterUpdated()
{
    // Hidden and shown records are numbered afresh.
    ReorderItems(NoItem, roFull);
    bool anyVisible = false;
    for (TItemHandle i = firstItem_; i != NoItem && !anyVisible; i = Header(i).Next)
        anyVisible = !OmitRecord(i);
    // With nothing visible, the count is 0 and the position is at EOF.
    if (!anyVisible) {
        recordCount_ = 0;
        eof_ = true;
    }
}

// Appends the first `used` items of a block the caller has filled to the list and frees the rest.
// A block with none used is freed whole.
void TMemData::LinkBlockItems(TBlockHandle block, int used)
{
    if (used <= 0) {
        blockManager_->FreeBlock(block);
        return;
    }
    const int count = blockManager_->Block(block)->ItemCount;
    Check(used <= count, "More items used than the block holds");
    for (int i = 0; i < count; ++i) {
        const TItemHandle item = blockManager_->ItemOf(block, i);
        // The unused items go on the free list.
        if (i >= used) {
            blockManager_->AddFreeItem(item);
            continue;
        }
        TItemHeader& header = Header(item);
        header.Flag = ItemInUse;
        header.Rollback = NoItem;
        header.Status = isUnmodified;
        header.UpdateResult = urNone;
        // Linked at the tail, in block order.
        header.Prev = lastItem_;
        header.Next = NoItem;
        if (lastItem_ != NoItem)
            Header(lastItem_).Next = item;
        else
            firstItem_ = item;
        lastItem_ = item;
        // Only the records the filter lets through are numbered and counted:
        // the visible records are numbered 1 to RecordCount in list order.
        if (!OmitRecord(item)) {
            ++recordCount_;
            // The Order that, with the offset, gives the new record count. Example: with a count
            // of 10 and an offset of 2, the new count is 11, Order is 9, and RecNoOf gives 9 + 2 =
            // 11.
            header.Order = recordCount_ - recNoOffset_;
        }
    }
}

// =============================================================================
// 11. TMemData: cached updates
// =============================================================================

void TData::SetCachedUpdates(bool value)
{
    // No change, so nothing to do.
    if (value == cachedUpdates_)
        return;
    if (!value) {
        // Leaving cached mode first undoes every cached change.
        CancelUpdates();
        cachedUpdates_ = false;
        return;
    }
    // In cached mode the item type set hides records; here it takes every status but deleted.
    cachedUpdates_ = true;
    // Deleted records are hidden until their deletion is applied.
    SetFilterItemTypes(ItemTypeBit(isUnmodified) | ItemTypeBit(isUpdated) | ItemTypeBit(isAppended));
}

void TMemData::FreeItemComplexFields(TItemHandle item)
{
    // Only records with complex fields hold references.
    if (HasComplexFields())
        FreeComplexFields(blockManager_->GetRecordPtr(item), true);
}

// Frees an item's rollback copy together with its references, and unlinks it from the item.
void TMemData::FreeRollback(TItemHandle item)
{
    const TItemHandle rollback = Header(item).Rollback;
    if (rollback == NoItem)
        return;
    FreeItemComplexFields(rollback);
    blockManager_->FreeItem(rollback);
    Header(item).Rollback = NoItem;
}

void TMemData::RemoveCacheItem(TItemHandle item)
{
    TCacheItem* previous = nullptr;
    // Only the item's first entry is removed.
    for (TCacheItem* entry = firstCacheItem_; entry; previous = entry, entry = entry->Next) {
        if (entry->Item != item)
            continue;
        (previous ? previous->Next : firstCacheItem_) = entry->Next;
        if (lastCacheItem_ == entry)
            lastCacheItem_ = previous;
        delete entry;
        // Counted so that ApplyUpdates can tell whether an apply handler removed entries.
        ++cacheRemovals_;
        return;
    }
}

// Takes a record back to how it was read. Answers false when the record was appended and is
// therefore removed, and true when the item remains, now unmodified.
bool TMemData::RevertItem(TItemHandle item)
{
    TItemHeader& header = Header(item);
    switch (header.Status) {
    case isUpdated: {
        // The record as it was before its first update comes back, with the
        // references its rollback copy held.
        FreeItemComplexFields(item);
        // The record's current values are released. The rollback copy's bytes, with the references
        // they hold, become the record, and the copy's item is freed.
        const TItemHandle rollback = header.Rollback;
        if (rollback != NoItem) {
            blockManager_->CopyRecord(rollback, item);
            blockManager_->FreeItem(rollback);
        }
        header.Rollback = NoItem;
        break;
    }
    // An appended record goes entirely.
    case isAppended:
        FreeItemComplexFields(item);
        DeleteItem(item);
        return false;
    default: break;
    }
    // A deleted or unmodified record only has its status and result reset.
    header.Status = isUnmodified;
    header.UpdateResult = urNone;
    return true;
}

void TMemData::Renumber()
{
    // An empty list needs no walk.
    if (firstItem_ == NoItem) {
        recordCount_ = 0;
        recNoOffset_ = 0;
        return;
    }
    ReorderItems(NoItem, roFull);
}

// Writes a posted edit into the current item. In cached mode the change is listed and the old
// version kept; otherwise the driver writes the change first. A sorted set then moves the record
// to its place.
void TMemData::UpdateRecord(void* recBuf)
{
    Check(currentItem_ != NoItem, "UpdateRecord without a current record");
    const TItemHandle item = currentItem_;
    if (cachedUpdates_) {
        TItemHeader& header = Header(item);
        // The first change to an unmodified record lists it for apply.
        if (header.Status == isUnmodified) {
            auto* entry = new TCacheItem;
            entry->Item = item;
            AddCacheItem(entry);
        }
        // An appended record not applied yet stays appended: there is no
        // old version of it to go back to.
        if (header.Status != isAppended || header.UpdateResult == urApplied) {
            // An appended record that was already applied becomes an update of the row now in the
            // database.
            header.Status = isUpdated;
            // The rollback copy is made once, at the first update, so later edits keep the record
            // as it was read.
            if (header.Rollback == NoItem) {
                // The first update keeps the record as it was; the copy
                // shares its strings and blobs.
                const TItemHandle rollback = blockManager_->AllocItem();
                blockManager_->CopyRecord(item, rollback);
                // The copy gains references of its own to the strings, variants and blobs it
                // shares.
                if (HasComplexFields())
                    AddRefComplexFields(blockManager_->GetRecordPtr(rollback));
                Header(item).Rollback = rollback;
            }
            // A blob changed by this edit saved its old content; the
            // rollback copy takes that content over.
            uint8_t* rollbackRecord = blockManager_->GetRecordPtr(Header(item).Rollback);
            const uint8_t* record = blockManager_->GetRecordPtr(item);
            for (TFieldDesc* field : ComplexFields()) {
                // Only a blob that the rollback copy still shares with the record, and that saved
                // old content during this edit, is handed over.
                if (!IsBlobFieldType(field->DataType) || Slot(*field, rollbackRecord) != Slot(*field, record))
                    continue;
                auto* blob = dynamic_cast<TBlob*>(TSharedObject::FromHandle(TObjectHandle{Slot(*field, record)}));
                if (!blob || !blob->CanRollback())
                    continue;
                // The rollback record takes the saved old content and gives up the reference to
                // the current blob that it got from AddRefComplexFields.
                TBlob* old = blob->TakeRollback();
                SetSlot(*field, rollbackRecord, Raw(old->GetHandle()));
                blob->Release();
            }
        }
        // Any earlier apply result no longer holds for the changed record.
        Header(item).UpdateResult = urNone;
    } else {
        // Without cached updates the driver writes the change; if it raises, the store record
        // stays unchanged.
        InternalUpdate(recBuf);
    }
    const bool sorted = sortColumns_.Count() > 0;
    // The direction compares the new values with the stored ones, so it is taken before PutRecord
    // overwrites them. A positive result moves the record towards the end.
    const int direction = sorted ? CompareRecords(recBuf, blockManager_->GetRecordPtr(item)) : 0;
    blockManager_->PutRecord(item, recBuf);
    if (sorted) {
        MoveSortedRecord(direction);
        ReorderItems(NoItem, roFull);
    }
}

// Deletes the current record. Without cached updates the driver deletes it and it leaves the
// store. In cached mode it is marked deleted and stays listed until apply; an appended record goes
// at once.
void TMemData::DeleteRecord()
{
    Check(currentItem_ != NoItem, "DeleteRecord without a current record");
    // At the last item, Fetch is asked for more rows first.
    if (currentItem_ == lastItem_)
        Fetch(false);
    if (!cachedUpdates_) {
        InternalDelete();
        RemoveRecord();
        return;
    }
    const TItemHandle item = currentItem_;
    // Whether the record was among the visible ones before the change.
    const bool wasVisible = !OmitRecord(item);
    switch (Header(item).Status) {
    // An unmodified record is listed for apply for the first time.
    case isUnmodified: {
        auto* entry = new TCacheItem;
        entry->Item = item;
        AddCacheItem(entry);
        break;
    }
    // An updated record is first taken back to its values as read, which frees its rollback copy,
    // so the deletion applies to the row as the database has it.
    case isUpdated:
        // The deletion applies to the record as it was read.
        RevertItem(item);
        break;
    // An appended record was never written, so it leaves both the cache list and the store.
    case isAppended:
        // Never written: it simply goes.
        RemoveCacheItem(item);
        FreeItemComplexFields(item);
        DeleteItem(item);
        // The count and the numbering change only when the record was visible.
        if (wasVisible) {
            --recordCount_;
            ReorderItems(currentItem_, roDelete);
        }
        return;
    // Deleting an already deleted record does nothing.
    case isDeleted: return;
    }
    // The record stays in the list with deleted status.
    Header(item).Status = isDeleted;
    Header(item).UpdateResult = urNone;
    // The record stays in the list, hidden while deleted records are.
    if (wasVisible && OmitRecord(item)) {
        // The record now hides (the default item types hide deleted records), so the count drops
        // and the numbering is fixed.
        --recordCount_;
        ReorderItems(item, roDelete);
    }
}

// Removes the current record from the store only, with no driver call. In cached mode its pending
// change is dropped as well.
void TMemData::RemoveRecord()
{
    Check(currentItem_ != NoItem, "RemoveRecord without a current record");
    const TItemHandle item = currentItem_;
    const bool wasVisible = !OmitRecord(item);
    if (cachedUpdates_) {
        RemoveCacheItem(item);
        // RevertItem removes an appended record itself; only the count is fixed here.
        if (!RevertItem(item)) {
            // An appended record: reverting it removed it.
            if (wasVisible) {
                --recordCount_;
                ReorderItems(currentItem_, roDelete);
            }
            return;
        }
    }
    // Any other record is released and unlinked here.
    FreeItemComplexFields(item);
    DeleteItem(item);
    if (wasVisible) {
        --recordCount_;
        ReorderItems(currentItem_, roDelete);
    }
}

// Hands every listed change not yet applied to the apply handler, in list order: the record goes
// in the new buffer and its old version in the old buffer. The handler's action is stored as the
// update result, and urRetry applies the same entry again.
void TMemData::ApplyUpdates()
{
    if (!cachedUpdates_)
        return;
    // Without buffers from the owner, the run brings its own.
    std::unique_ptr<TScopedRecBuf> ownNew;
    std::unique_ptr<TScopedRecBuf> ownOld;
    // Buffers set through SetCacheRecBuf are used; any that are missing are made for this run.
    void* newBuf = newCacheRecBuf_;
    void* oldBuf = oldCacheRecBuf_;
    if (!newBuf) {
        ownNew = std::make_unique<TScopedRecBuf>(*this);
        newBuf = ownNew->get();
    }
    if (!oldBuf) {
        ownOld = std::make_unique<TScopedRecBuf>(*this);
        oldBuf = ownOld->get();
    }

    // The position is restored after the run if its item still lives.
    const TItemHandle saved = currentItem_;
    TCacheItem* entry = firstCacheItem_;
    while (entry) {
        const TItemHandle item = entry->Item;
        // Records already applied are not applied a second time.
        if (Header(item).UpdateResult == urApplied) {
            entry = entry->Next;
            continue;
        }
        // The next entry is read first, because the handler may delete this one.
        TCacheItem* const next = entry->Next;
        currentItem_ = item;
        bof_ = false;
        eof_ = false;
        // The action that stands when a handler sets none.
        TUpdateRecAction action = urFail;
        const uint64_t removalsBefore = cacheRemovals_;
        // The record goes into both buffers, its old version (an update's
        // rollback record) into the old one; after an update or insert the
        // owner's changes to it (keys the database gave) are kept.
        TUpdateRecKind kind;
        // The record's status gives the kind of change.
        switch (Header(item).Status) {
        case isUpdated: kind = TUpdateRecKind::ukUpdate; break;
        case isAppended: kind = TUpdateRecKind::ukInsert; break;
        case isDeleted: kind = TUpdateRecKind::ukDelete; break;
        default: Fail("A listed change of an unmodified record");
        }
        // The old version of an update is its rollback copy. An insert or a delete puts the record
        // itself in both buffers.
        const TItemHandle old = kind == TUpdateRecKind::ukUpdate ? Header(item).Rollback : item;
        blockManager_->GetRecord(item, newBuf);
        blockManager_->GetRecord(old, oldBuf);
        ApplyRecord(kind, action);
        // For an update or insert, the handler's changes to the new buffer, such as keys the
        // database gave, go back into the record if the item still lives.
        if (kind != TUpdateRecKind::ukDelete && blockManager_->IsLiveItem(item))
            blockManager_->PutRecord(item, newBuf);
        // The owner may have removed the entry while applying it.
        bool listed = cacheRemovals_ == removalsBefore;
        // If the handler removed no entries, this entry is still listed; otherwise the list is
        // searched for it.
        if (!listed) {
            for (TCacheItem* e = firstCacheItem_; e && !listed; e = e->Next)
                listed = e == entry;
        }
        // The entry is gone, so its result is not recorded and the walk goes on.
        if (!listed) {
            entry = next;
            continue;
        }
        Header(item).UpdateResult = action;
        // Any action other than retry moves on to the next entry.
        if (action != urRetry)
            entry = next;
    }
    // Otherwise the position stays on the last record applied.
    if (saved != NoItem && blockManager_->IsLiveItem(saved))
        currentItem_ = saved;
}

void TMemData::CommitUpdates()
{
    // Changes not yet applied are applied first.
    if (GetUpdatesPending())
        ApplyUpdates();
    TCacheItem* previous = nullptr;
    TCacheItem* entry = firstCacheItem_;
    // Set when a removed deleted record was visible, since the numbers then need fixing.
    bool renumber = false;  // a deleted record that was shown went
    while (entry) {
        TCacheItem* const next = entry->Next;
        const TItemHandle item = entry->Item;
        // Records that were not applied stay listed for a later run.
        if (Header(item).UpdateResult != urApplied) {
            previous = entry;
            entry = next;
            continue;
        }
        (previous ? previous->Next : firstCacheItem_) = next;
        delete entry;
        ++cacheRemovals_;
        // An applied record's rollback copy is no longer needed.
        FreeRollback(item);
        if (Header(item).Status == isDeleted) {
            // An applied deletion removes the record from the store for good.
            renumber = renumber || !OmitRecord(item);
            FreeItemComplexFields(item);
            DeleteItem(item);
        } else {
            // Every other applied record becomes unmodified.
            Header(item).Status = isUnmodified;
            Header(item).UpdateResult = urNone;
        }
        entry = next;
    }
    // The last entry kept, or none, is the new tail.
    lastCacheItem_ = previous;
    if (renumber)
        Renumber();
}

void TMemData::CancelUpdates()
{
    // Nothing is cached, so there is nothing to undo.
    if (!firstCacheItem_)
        return;
    while (firstCacheItem_) {
        TCacheItem* entry = firstCacheItem_;
        firstCacheItem_ = entry->Next;
        const TItemHandle item = entry->Item;
        delete entry;
        ++cacheRemovals_;
        // Each record is taken back: updated ones to their values as read, deleted ones shown
        // again, appended ones removed.
        RevertItem(item);
    }
    lastCacheItem_ = nullptr;
    // The set of visible records has changed, so every record is numbered again.
    Renumber();
}

void TMemData::RestoreUpdates()
{
    // Outside cached mode nothing is listed.
    if (!cachedUpdates_)
        return;
    // Every listed change counts as not applied again, so a later ApplyUpdates hands each one over
    // once more. The records themselves are unchanged.
    for (TCacheItem* entry = firstCacheItem_; entry; entry = entry->Next)
        Header(entry->Item).UpdateResult = urNone;
}

void TMemData::RevertRecord()
{
    // With no current record there is nothing to revert.
    if (currentItem_ == NoItem)
        return;
    const TItemHandle item = currentItem_;
    // Only the current record's change is undone, and its entry leaves the cache list first.
    RemoveCacheItem(item);
    RevertItem(item);
    // A deleted record may show again and an appended one is gone.
    Renumber();
}

// =============================================================================
// 12. Filter expressions
// =============================================================================

namespace {

const TStringList& BoolSymbolLexems()
{
    // Built once on first use and never freed; the parser only points at it.
    static const TStringList* const list = [] {
        auto* l = new TStringList;
        // Both one- and two-character operators are listed, so the lexer can tell ">=" from ">".
        FillLexemList(*l, {{"=", blEqual},
                           {">", blMore},
                           {"<", blLess},
                           {">=", blMoreEqual},
                           {"<=", blLessEqual},
                           {"<>", blNoEqual},
                           {"(", blLeftParen},
                           {")", blRightParen},
                           {"-", blMinus},
                           {"+", blPlus},
                           {"[", blLeftBracket},
                           {"]", blRightBracket}});
        return l;
    }();
    return *list;
}

const TStringList& BoolKeywordLexems()
{
    static const TStringList* const list = [] {
        auto* l = new TStringList;
        // The keywords, which the filter grammar reads in place of identifiers.
        FillLexemList(*l, {{"AND", blAnd},
                           {"FALSE", blFalse},
                           {"IS", blIs},
                           {"LIKE", blLike},
                           {"NOT", blNot},
                           {"NULL", blNull},
                           {"OR", blOr},
                           {"TRUE", blTrue}});
        return l;
    }();
    return *list;
}

[[noreturn]] void IllegalFilter()
{
    DataError(DaMessage(TDaMessage::SIllegalFilter));
}

[[noreturn]] void FieldNotFound(std::string_view name)
{
    DataError(Format(DaMessage(TDaMessage::SFieldNotFound), AnsiString(name)));
}

// Parentheses and NOTs nest at most this deep, so that no text can exhaust
// the stack of the parser.
constexpr int kMaxFilterDepth = 256;

bool IsDateType(uint16_t type)
{
    return type == dcDate || type == dcTime || type == dcDateTime;
}

bool IsComparison(TExpressionType type)
{
    // The comparison types come first in TExpressionType, up to ntNoEqual. LIKE is the only
    // comparison placed further on.
    return type <= ntNoEqual || type == ntLike;
}

// Reads a filter text into nodes (recursive descent over TBoolParser; each
// step starts at the current lexeme and leaves the next one current).
// Chains of AND and of OR are built leaning right, a AND (b AND c), which
// evaluates in the same order and lets evaluation walk a chain in a loop.
class TFilterCompiler {
public:
    // The nodes are owned by `nodes`. They point at one another and at the field descriptors, so
    // the descriptors must outlive them.
    TFilterCompiler(const AnsiString& text, const TFieldDescs& fields,
                    std::vector<std::unique_ptr<TExpressionNode>>& nodes)
        : parser_(text), fields_(fields), nodes_(nodes)
    {}

    TExpressionNode* Compile()
    {
        // The first lexeme is read before the grammar starts.
        Next();
        TExpressionNode* root = OrExpr();
        // The whole text must be used up; text left over after a complete expression is illegal.
        if (code_ != lcEnd)
            IllegalFilter();
        return root;
    }

private:
    void Next()
    {
        try {
            code_ = parser_.GetNext(lexem_);
        } catch (const EAssertionFailed&) {
            throw;
        } catch (const Exception&) {
            IllegalFilter();  // a character the lexer does not know
        }
        // A string without its closing quote is illegal.
        if (code_ == lcString && !parser_.LastStringClosed())
            IllegalFilter();
    }

    TExpressionNode* NewNode(TExpressionType type, TExpressionNode* left = nullptr, TExpressionNode* right = nullptr)
    {
        nodes_.push_back(std::make_unique<TExpressionNode>());
        TExpressionNode* node = nodes_.back().get();
        node->NodeType = type;
        node->LeftOperand = left;
        node->RightOperand = right;
        return node;
    }

    // Terms joined by `op`, built leaning right.
    template <typename Term>
    TExpressionNode* Chain(int32_t op, TExpressionType type, Term term)
    {
        // Example: "a AND b AND c" gives the terms a, b and c, and then And(a, And(b, c)).
        std::vector<TExpressionNode*> terms{term()};
        while (code_ == op) {
            Next();
            terms.push_back(term());
        }
        TExpressionNode* node = terms.back();
        for (size_t i = terms.size() - 1; i-- > 0;)
            node = NewNode(type, terms[i], node);
        return node;
    }

    // OR binds looser than AND, so "a OR b AND c" is Or(a, And(b, c)).
    TExpressionNode* OrExpr()
    {
        return Chain(blOr, ntOr, [this] { return AndExpr(); });
    }

    TExpressionNode* AndExpr()
    {
        return Chain(blAnd, ntAnd, [this] { return Condition(); });
    }

    TExpressionNode* Condition()
    {
        // The depth counts every condition, so nested NOTs and parentheses both count towards the
        // limit.
        if (++depth_ > kMaxFilterDepth)
            IllegalFilter();
        TExpressionNode* node = nullptr;
        switch (code_) {
        case lcIdent:
        case lcNumber:
        case lcString:
        case blMinus:
        case blPlus:
        case blLeftBracket:
        // A condition that starts with an operand is a comparison.
        case blRightBracket: node = Comparison(); break;
        case blNot:
            Next();
            // NOT applies to the single condition after it, so "NOT a AND b" is And(Not(a), b).
            node = NewNode(ntNot, Condition());
            break;
        case blTrue:
        case blFalse:
            node = NewNode(code_ == blTrue ? ntTrue : ntFalse);
            Next();
            break;
        case blLeftParen:
            Next();
            node = OrExpr();
            if (code_ != blRightParen)
                IllegalFilter();
            Next();
            break;
        default: IllegalFilter();
        }
        --depth_;
        return node;
    }

    TExpressionNode* Comparison()
    {
        TExpressionNode* left = Argument();
        TExpressionType type;
        switch (code_) {
        case blEqual: type = ntEqual; break;
        case blIs: type = ntEqual; break;
        case blMore: type = ntMore; break;
        case blLess: type = ntLess; break;
        case blMoreEqual: type = ntMoreEqual; break;
        case blLessEqual: type = ntLessEqual; break;
        case blNoEqual: type = ntNoEqual; break;
        case blLike: type = ntLike; break;
        default: IllegalFilter();
        }
        if (code_ == blIs) {
            // IS NULL and IS NOT NULL; the NULL is read as the right operand.
            Next();
            if (code_ == blNot) {
                type = ntNoEqual;
                Next();
            }
            if (code_ != blNull)
                IllegalFilter();
        } else {
            Next();
        }
        TExpressionNode* right = Argument();
        TExpressionNode* node = NewNode(type, left, right);
        ChooseShortcut(*node);
        return node;
    }

    TExpressionNode* Argument()
    {
        switch (code_) {
        case lcIdent: {
            AnsiString name = lexem_;
            Next();
            // A dotted path names a child field.
            while (code_ == lcSymbol && lexem_ == ".") {
                Next();
                if (code_ != lcIdent)
                    IllegalFilter();
                name += "." + lexem_;
                Next();
            }
            return FieldNode(name);
        }
        case blLeftBracket: {
            const AnsiString name = parser_.TakeBracketedName();
            Next();
            return FieldNode(name);
        }
        case lcString: {
            const char quote = parser_.LastQuote();
            const AnsiString doubled(2, quote);
            AnsiString text = StringReplace(lexem_, doubled, AnsiString(1, quote), rfReplaceAll);
            Next();
            return ValueNode(Variant(std::move(text)));
        }
        case lcNumber: {
            const double number = Number();
            Next();
            return ValueNode(Variant(number));
        }
        case blMinus:
        case blPlus: {
            const bool negative = code_ == blMinus;
            Next();
            if (code_ != lcNumber)
                IllegalFilter();
            const double number = Number();
            Next();
            return ValueNode(Variant(negative ? -number : number));
        }
        case blTrue:
        case blFalse:
        case blNull: {
            const Variant value = code_ == blNull ? Variant::Null() : Variant(code_ == blTrue);
            Next();
            return ValueNode(value);
        }
        default: IllegalFilter();
        }
    }

    // The number lexeme as a double; one too large for a double is no
    // number.
    double Number() const
    {
        double number = 0;
        if (!TryStrToFloat(lexem_, number))
            IllegalFilter();
        return number;
    }

    TExpressionNode* FieldNode(const AnsiString& name)
    {
        TFieldDesc* field = fields_.FindField(name);
        if (!field)
            FieldNotFound(name);
        TExpressionNode* node = NewNode(ntField);
        node->FieldDesc = field;
        node->Value = Variant(name);
        return node;
    }

    TExpressionNode* ValueNode(Variant value)
    {
        TExpressionNode* node = NewNode(ntValue);
        node->Value = std::move(value);
        return node;
    }

    // A top-level field against a constant can mostly be compared straight
    // from the record buffer, with the result the variants would give.
    static void ChooseShortcut(TExpressionNode& node)
    {
        const TExpressionNode& left = *node.LeftOperand;
        const TExpressionNode& right = *node.RightOperand;
        if (left.NodeType != ntField || right.NodeType != ntValue || left.FieldDesc->HasParent())
            return;
        const uint16_t type = left.FieldDesc->DataType;
        const uint16_t kind = right.Value.VarType();
        switch (type) {
        case dcInt8:
        case dcInt16:
        case dcInt32:
        case dcUInt16:
        case dcInt64:
        case dcUInt32:
        case dcFloat:
        case dcDouble:
        case dcDate:
        case dcTime:
        case dcDateTime:
            if (kind == varDouble) {
                node.Shortcut = TExpressionNode::scNumber;
                node.Number = right.Value.AsDouble();
            } else if (kind == varString && IsDateType(type)) {
                node.Shortcut = TExpressionNode::scDate;
            }
            break;
        case dcString:
        case dcExtString:
            if (kind == varString) {
                node.Shortcut = TExpressionNode::scText;
                node.Text = right.Value.AsString();
            }
            break;
        default: break;
        }
    }

    TBoolParser parser_;
    const TFieldDescs& fields_;
    std::vector<std::unique_ptr<TExpressionNode>>& nodes_;
    AnsiString lexem_;
    int32_t code_ = lcEnd;
    int depth_ = 0;
};

// "*" matches any run of characters, "_" any one character, every other
// character itself; the whole text must match. One backtracking point (the
// last "*" seen) suffices for these patterns, so the time stays linear in
// practice and never explodes on many stars.
template <typename Char>
bool MatchPattern(std::basic_string_view<Char> text, std::basic_string_view<Char> pattern)
{
    size_t t = 0;
    size_t p = 0;
    size_t starP = std::basic_string_view<Char>::npos;
    size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == Char('*')) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == Char('_') || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP != std::basic_string_view<Char>::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == Char('*'))
        ++p;
    return p == pattern.size();
}

bool IsText(const Variant& v)
{
    return v.VarType() == varString || v.VarType() == varOleStr;
}

bool MatchVariants(const Variant& text, const Variant& pattern)
{
    if (text.VarType() == varString && pattern.VarType() == varString) {
        const AnsiString a = text.AsString();
        const AnsiString b = pattern.AsString();
        return MatchPattern<char>(a, b);
    }
    const WideString a = text.AsWideString();
    const WideString b = pattern.AsWideString();
    return MatchPattern<char16_t>(a, b);
}

// Orders two doubles as the variants do: NaN below every number.
int CompareDoubles(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) ? (std::isnan(b) ? 0 : -1) : 1;
    return (a > b) - (a < b);
}

bool ComparisonHolds(TExpressionType type, int order)
{
    switch (type) {
    case ntEqual:
    case ntLike: return order == 0;
    case ntNoEqual: return order != 0;
    case ntMore: return order > 0;
    case ntLess: return order < 0;
    case ntMoreEqual: return order >= 0;
    case ntLessEqual: return order <= 0;
    default: return false;
    }
}

}  // namespace

TBoolParser::TBoolParser(const AnsiString& text) : TParser(text)
{
    SetSymbolLexems(&BoolSymbolLexems());
    SetKeywordLexems(&BoolKeywordLexems());
}

void TBoolParser::ToRightQuote(char c)
{
    lastQuote_ = c;
    while (pos_ <= textLength_) {
        if (CharAt(pos_) == c) {
            if (CharAt(pos_ + 1) != c)
                break;
            ++pos_;  // a doubled quote stands for one
        }
        ++pos_;
    }
    lastStringClosed_ = pos_ <= textLength_;
}

AnsiString TBoolParser::TakeBracketedName()
{
    const int32_t start = pos_;
    while (pos_ <= textLength_ && CharAt(pos_) != ']')
        ++pos_;
    AnsiString name = text_.substr(static_cast<size_t>(start - 1), static_cast<size_t>(pos_ - start));
    if (pos_ <= textLength_)
        ++pos_;
    return name;
}

void TData::SetFilterText(const AnsiString& text)
{
    if (text == filterText_)
        return;
    if (active_) {
        // The new text is parsed before the old expression goes, so that a
        // text that does not parse leaves the filter as it was, expression
        // and text alike.
        std::vector<std::unique_ptr<TExpressionNode>> nodes;
        TExpressionNode* root = nullptr;
        if (!Trim(text).empty())
            root = TFilterCompiler(text, fields_, nodes).Compile();
        filterNodes_ = std::move(nodes);
        filterExpression_ = root;
    }
    filterText_ = text;
}

void TData::CreateFilterExpression(const AnsiString& text)
{
    FreeFilterExpression();
    if (Trim(text).empty())
        return;
    std::vector<std::unique_ptr<TExpressionNode>> nodes;
    TExpressionNode* root = TFilterCompiler(text, fields_, nodes).Compile();
    filterNodes_ = std::move(nodes);
    filterExpression_ = root;
}

void TData::FreeFilterExpression()
{
    filterExpression_ = nullptr;
    filterNodes_.clear();
}

bool TData::Eval(const TExpressionNode* node)
{
    // Chains of AND and OR lean right and are walked in a loop.
    for (;;) {
        Check(node != nullptr, "Filter node without an operand");
        switch (node->NodeType) {
        case ntAnd:
            if (!Eval(node->LeftOperand))
                return false;
            node = node->RightOperand;
            continue;
        case ntOr:
            if (Eval(node->LeftOperand))
                return true;
            node = node->RightOperand;
            continue;
        case ntNot: return !Eval(node->LeftOperand);
        case ntTrue: return true;
        case ntFalse: return false;
        case ntField:
        case ntValue: Fail("A filter operand stands where a condition belongs");
        default: return EvalComparison(*node);
        }
    }
}

Variant TData::OperandValue(const TExpressionNode& operand)
{
    if (operand.NodeType == ntValue)
        return operand.Value;
    Check(operand.NodeType == ntField && operand.FieldDesc, "Filter operand without a value");
    return GetFieldAsVariant(operand.FieldDesc->FieldNo, filterRecBuf_);
}

bool TData::EvalComparison(const TExpressionNode& node)
{
    Check(IsComparison(node.NodeType) && node.LeftOperand && node.RightOperand,
          "Filter comparison without two operands");
    const TExpressionType type = node.NodeType;

    if (node.Shortcut != TExpressionNode::scNone &&
        (node.Shortcut != TExpressionNode::scText || !FilterCaseInsensitive)) {
        const TFieldDesc& field = *node.LeftOperand->FieldDesc;
        // A null field equals nothing but null and has no order.
        if (*NullByte(field.FieldNo, filterRecBuf_) != 0)
            return type == ntNoEqual;
        const uint8_t* data = Bytes(filterRecBuf_) + field.Offset;
        if (node.Shortcut == TExpressionNode::scText) {
            std::string_view text;
            if (field.DataType == dcString) {
                const auto* chars = reinterpret_cast<const char*>(data);
                text = std::string_view(chars, static_cast<size_t>(StrLenMax(chars, field.Size)));
            } else {
                const THeapBuf buf{Slot(field, filterRecBuf_)};
                Check(buf != NoHeapBuf, "Missing heap string");
                const char* chars = stringHeap_->StrData(buf);
                text = std::string_view(chars, static_cast<size_t>(StrLenMax(chars, stringHeap_->BufSize(buf))));
            }
            if (field.Fixed && TrimFixedChar) {
                while (!text.empty() && text.back() == ' ')
                    text.remove_suffix(1);
            }
            const std::string_view constant = node.Text;
            switch (type) {
            case ntEqual:
            case ntLike: return MatchPattern<char>(text, constant);
            case ntNoEqual: return FilterNoPartialCompare ? text != constant : !MatchPattern<char>(text, constant);
            default: return ComparisonHolds(type, CompareStr(text, constant));
            }
        }
        double value = 0;
        switch (field.DataType) {
        case dcInt8: value = field.Size == 2 ? Load<int16_t>(data) : Load<int8_t>(data); break;
        case dcInt16: value = Load<int16_t>(data); break;
        case dcInt32: value = Load<int32_t>(data); break;
        case dcUInt16: value = Load<uint16_t>(data); break;
        case dcInt64: value = static_cast<double>(Load<int64_t>(data)); break;
        case dcUInt32: value = Load<uint32_t>(data); break;
        default: value = Load<double>(data); break;
        }
        if (node.Shortcut == TExpressionNode::scDate && !node.DateReady) {
            // The text is read as a date once; a text that is no date
            // raises here, as the variant conversion would.
            auto& mutableNode = const_cast<TExpressionNode&>(node);
            mutableNode.Number = Variant(node.RightOperand->Value).AsDate();
            mutableNode.DateReady = true;
        }
        return ComparisonHolds(type, CompareDoubles(value, node.Number));
    }

    Variant left = OperandValue(*node.LeftOperand);
    Variant right = OperandValue(*node.RightOperand);
    // A text compared with a date field is read as a date.
    auto isDateField = [](const TExpressionNode& operand) {
        return operand.NodeType == ntField && IsDateType(operand.FieldDesc->DataType);
    };
    if (isDateField(*node.LeftOperand) && IsText(right))
        right = Variant::FromDate(right.AsDate());
    else if (isDateField(*node.RightOperand) && IsText(left))
        left = Variant::FromDate(left.AsDate());
    if (FilterCaseInsensitive) {
        for (Variant* v : {&left, &right}) {
            if (v->VarType() == varString)
                *v = Variant(AnsiUpperCase(v->AsString()));
            else if (v->VarType() == varOleStr)
                *v = Variant(WideUpperCase(v->AsWideString()));
        }
    }
    const bool leftNull = VarIsNull(left);
    const bool rightNull = VarIsNull(right);
    if (leftNull || rightNull) {
        // Null equals null and nothing else, and has no order.
        switch (type) {
        case ntEqual:
        case ntLike: return leftNull && rightNull;
        case ntNoEqual: return !(leftNull && rightNull);
        default: return false;
        }
    }
    switch (type) {
    case ntEqual:
    case ntLike: return IsText(left) ? MatchVariants(left, right) : VarEqual(left, right);
    case ntNoEqual:
        if (FilterNoPartialCompare || !IsText(left))
            return !VarEqual(left, right);
        return !MatchVariants(left, right);
    default: return ComparisonHolds(type, VarCompare(left, right));
    }
}

// =============================================================================
// 13. Sorting
// =============================================================================

namespace {

[[noreturn]] void InvalidIndexFieldNames()
{
    DataError("Invalid IndexFieldNames format!");
}

// The kinds of value that compare with one another.
enum class TValueKind { None, Integer, Double, Boolean, Decimal, Text, Wide, Bytes };

TValueKind KindOf(uint16_t type)
{
    switch (type) {
    case dcInt8:
    case dcInt16:
    case dcInt32:
    case dcUInt16:
    case dcInt64:
    case dcUInt32: return TValueKind::Integer;
    case dcFloat:
    case dcDate:
    case dcTime:
    case dcDateTime:
    case dcDouble:
    case dcCurrency: return TValueKind::Double;
    case dcBoolean: return TValueKind::Boolean;
    case dcFmtBCD: return TValueKind::Decimal;
    case dcString:
    case dcExtString:
    case dcGuid:
    case dcBlob:
    case dcMemo: return TValueKind::Text;
    case dcWideString:
    case dcExtWideString: return TValueKind::Wide;
    case dcBytes:
    case dcVarBytes:
    case dcExtVarBytes: return TValueKind::Bytes;
    default: return TValueKind::None;
    }
}

// One side of a comparison, read out of its storage: numbers by value,
// texts and byte strings as views (`owned` keeps copies alive).
struct TComparable {
    TValueKind kind = TValueKind::None;
    uint16_t type = dcUnknown;
    int64_t integer = 0;
    double number = 0;
    TBcd decimal{};
    std::string_view text;
    std::u16string_view wide;
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    AnsiString ownedText;
    WideString ownedWide;
};

int64_t ReadInteger(const uint8_t* data, uint16_t type, int32_t int8Size)
{
    switch (type) {
    case dcInt8: return int8Size == 2 ? Load<int16_t>(data) : Load<int8_t>(data);
    case dcInt16: return Load<int16_t>(data);
    case dcInt32: return Load<int32_t>(data);
    case dcUInt16: return Load<uint16_t>(data);
    case dcInt64: return Load<int64_t>(data);
    default: return Load<uint32_t>(data);  // dcUInt32
    }
}

// Wide text that may sit unaligned in a buffer, as a view of a copy.
void TakeWide(TComparable& c, const uint8_t* data, int32_t maxChars)
{
    c.ownedWide = ReadWide(data, WideLenMax(data, maxChars));
    c.wide = c.ownedWide;
}

// The text form of a value that is compared with a text.
AnsiString ComparableAsText(const TComparable& c)
{
    switch (c.kind) {
    case TValueKind::Integer: return IntToStr(c.integer);
    case TValueKind::Double:
        switch (c.type) {
        case dcDate: return DateToStr(c.number);
        case dcTime: return TimeToStr(c.number);
        case dcDateTime: return DateTimeToStr(c.number);
        case dcCurrency: return CurrToStr(Currency::FromDouble(c.number));
        default: return FloatToStr(c.number);
        }
    case TValueKind::Boolean: return c.integer != 0 ? "True" : "False";
    case TValueKind::Decimal: return BcdToStr(c.decimal);
    case TValueKind::Text: return AnsiString(c.text);
    case TValueKind::Wide: return WideToAnsi(c.wide);
    default: Fail("A value of this kind has no text form to compare");
    }
}

template <typename T>
int ThreeWay(T a, T b)
{
    return (a > b) - (a < b);
}

// Byte string `needle` somewhere in `haystack`.
bool ContainsBytes(const uint8_t* haystack, int32_t haystackLen, const uint8_t* needle, int32_t needleLen)
{
    if (needleLen > haystackLen)
        return false;
    if (needleLen == 0)
        return true;
    return std::search(haystack, haystack + haystackLen, needle, needle + needleLen) != haystack + haystackLen;
}

// Upper case of the letters a-z only.
std::string AsciiUpper(std::string_view s)
{
    std::string result(s);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

}  // namespace

TSortColumn* TSortColumns::Add()
{
    items_.push_back(std::make_unique<TSortColumn>());
    return items_.back().get();
}

void TMemData::SetIndexFieldNames(const AnsiString& names)
{
    indexFieldNames_ = names;
    if (Active()) {
        UpdateIndexFields();
        SortItems();
    }
}

void TMemData::UpdateIndexFields()
{
    sortColumns_.Clear();
    const AnsiString text = Trim(indexFieldNames_);
    if (text.empty())
        return;
    TBoolParser parser(text);
    AnsiString lexem;
    auto next = [&] {
        int32_t code;
        try {
            code = parser.GetNext(lexem);
        } catch (const EAssertionFailed&) {
            throw;
        } catch (const Exception&) {
            InvalidIndexFieldNames();
        }
        if (code == lcString && !parser.LastStringClosed())
            InvalidIndexFieldNames();
        return code;
    };
    auto isSeparator = [&](int32_t code) { return code == lcSymbol && (lexem == ";" || lexem == ","); };
    int32_t code = next();
    while (code != lcEnd) {
        if (code != lcIdent && code != lcString)
            InvalidIndexFieldNames();
        AnsiString name = lexem;
        if (code == lcString) {
            const char quote = parser.LastQuote();
            name = StringReplace(name, AnsiString(2, quote), AnsiString(1, quote), rfReplaceAll);
        }
        TFieldDesc* field = FindField(name);
        if (!field)
            FieldNotFound(name);
        if (field->DataType >= dcObject && field->DataType <= dcVariant)
            DataError(DaMessage(TDaMessage::SDataTypeNotSupported));
        TSortColumn* column = sortColumns_.Add();
        column->FieldDesc = field;
        bool orderGiven = false;
        bool caseGiven = false;
        for (code = next(); code != lcEnd && !isSeparator(code); code = next()) {
            if (code != lcIdent)
                InvalidIndexFieldNames();
            const AnsiString word = UpperCase(lexem);
            if (word == "DESC" || word == "ASC") {
                if (orderGiven)
                    InvalidIndexFieldNames();
                orderGiven = true;
                column->DescendingOrder = word == "DESC";
            } else if (word == "CIS" || word == "CS") {
                if (caseGiven)
                    InvalidIndexFieldNames();
                caseGiven = true;
                column->CaseSensitive = word == "CS";
            } else {
                InvalidIndexFieldNames();
            }
        }
        if (code != lcEnd)
            code = next();
    }
}

namespace {

// Whether the first column's values can be taken into sort keys.
bool IsKeyColumn(const TFieldDesc& field)
{
    if (field.HasParent())
        return false;
    switch (field.DataType) {
    case dcInt8:
    case dcInt16:
    case dcInt32:
    case dcUInt16:
    case dcInt64:
    case dcUInt32:
    case dcBoolean:
    case dcFloat:
    case dcDate:
    case dcTime:
    case dcDateTime:
    case dcDouble:
    case dcCurrency: return true;
    default: return false;
    }
}

uint64_t IntegerKey(int64_t value)
{
    return static_cast<uint64_t>(value) ^ (uint64_t{1} << 63);
}

// Doubles as keys: the sign bit flipped for positives, all bits for
// negatives; -0 is 0, as the comparison of doubles has it.
uint64_t DoubleKey(double value)
{
    if (value == 0)
        value = 0;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & (uint64_t{1} << 63)) ? ~bits : bits | (uint64_t{1} << 63);
}

void FillKey(TMemData::TSortEntry& entry, const TFieldDesc& field, const uint8_t* nulls)
{
    if (nulls[field.FieldNo - 1] != 0) {
        entry.rank = 0;
        entry.key = 0;
        return;
    }
    const uint8_t* data = entry.record + field.Offset;
    entry.rank = 2;
    switch (field.DataType) {
    case dcBoolean: entry.key = Load<int16_t>(data) != 0; return;
    case dcCurrency:
    case dcFloat:
    case dcDate:
    case dcTime:
    case dcDateTime:
    case dcDouble: {
        const double value =
            field.DataType == dcCurrency ? static_cast<double>(Load<int64_t>(data)) / 10000.0 : Load<double>(data);
        if (std::isnan(value)) {
            entry.rank = 1;
            entry.key = 0;
        } else {
            entry.key = DoubleKey(value);
        }
        return;
    }
    default: entry.key = IntegerKey(ReadInteger(data, field.DataType, field.Size)); return;
    }
}

}  // namespace

void TMemData::RadixSortEntries(std::vector<TSortEntry>& entries, bool descending)
{
    // Stable, least significant byte first: the eight bytes of the key,
    // then the rank above them. Descending order sorts the bytes' inverses.
    // A byte on which every entry agrees needs no pass; small integer keys
    // need two or three.
    constexpr int kPasses = 9;
    auto digit = [descending](const TSortEntry& entry, int pass) {
        const auto byte = static_cast<uint8_t>(pass < 8 ? entry.key >> (8 * pass) : entry.rank);
        return descending ? static_cast<uint8_t>(~byte) : byte;
    };
    const size_t n = entries.size();
    std::vector<std::array<size_t, 256>> counts(kPasses);
    for (const TSortEntry& entry : entries) {
        for (int pass = 0; pass < kPasses; ++pass)
            ++counts[static_cast<size_t>(pass)][digit(entry, pass)];
    }
    std::vector<TSortEntry> buffer;
    TSortEntry* from = entries.data();
    for (int pass = 0; pass < kPasses; ++pass) {
        std::array<size_t, 256>& count = counts[static_cast<size_t>(pass)];
        if (std::find(count.begin(), count.end(), n) != count.end())
            continue;
        if (buffer.empty())
            buffer.resize(n);
        TSortEntry* to = from == entries.data() ? buffer.data() : entries.data();
        size_t sum = 0;
        for (size_t& slot : count) {
            const size_t here = slot;
            slot = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i)
            to[count[digit(from[i], pass)]++] = from[i];
        from = to;
    }
    if (from != entries.data())
        std::copy(from, from + n, entries.data());
}

void TMemData::SortItems()
{
    if (sortColumns_.Count() == 0 || firstItem_ == NoItem)
        return;
    // The items are ordered through an array of entries and then relinked
    // in one pass: the records stay where they are, and the first column's
    // numbers, read once into the entries, decide most comparisons without
    // touching the scattered records.
    std::vector<TSortEntry> entries;
    entries.reserve(static_cast<size_t>(recordCount_));
    const TSortColumn& first = *sortColumns_.GetItems(0);
    const bool keyed = IsKeyColumn(*first.FieldDesc);
    // A text second column is turned into collation keys in the same walk,
    // while the records come in memory order: the runs are then sorted on
    // the keys alone, byte by byte, without reading the records again.
    const TFieldDesc* text = nullptr;
    if (keyed && sortColumns_.Count() > 1) {
        const TFieldDesc& field = *sortColumns_.GetItems(1)->FieldDesc;
        if (!field.HasParent() &&
            (field.DataType == dcString || field.DataType == dcGuid || field.DataType == dcExtString))
            text = &field;
    }
    TSortTexts texts;
    if (text) {
        texts.flags = sortColumns_.GetItems(1)->CaseSensitive ? 0u : static_cast<unsigned>(cfIgnoreCase);
        texts.ends.resize(blockManager_->HandleLimit(), 0);
    }
    for (TItemHandle item = firstItem_; item != NoItem; item = Header(item).Next) {
        TSortEntry entry{0, blockManager_->GetRecordPtr(item), item, 0};
        if (keyed)
            FillKey(entry, *first.FieldDesc, entry.record + DataSize());
        if (text) {
            // A null text has an empty key, which orders first as a null
            // does; a real key always holds at least its terminator.
            const size_t begin = texts.keys.size();
            if (*NullByte(text->FieldNo, entry.record) == 0)
                AppendAnsiSortKey(FieldText(*text, entry.record), texts.flags, texts.keys);
            texts.begins.push_back(begin);
            texts.ends[Raw(item)] = static_cast<uint32_t>(texts.begins.size());
        }
        entries.push_back(entry);
    }
    if (keyed) {
        // First by the keys alone; then each run of equal keys by the
        // other columns. A run's records are few enough to stay in the
        // cache while it is sorted.
        auto sameKey = [](const TSortEntry& a, const TSortEntry& b) { return a.rank == b.rank && a.key == b.key; };
        RadixSortEntries(entries, first.DescendingOrder);
        if (sortColumns_.Count() > 1) {
            for (auto run = entries.begin(); run != entries.end();) {
                auto end = run + 1;
                while (end != entries.end() && sameKey(*run, *end))
                    ++end;
                if (end - run > 1)
                    SortRun(&*run, static_cast<size_t>(end - run), text ? &texts : nullptr);
                run = end;
            }
        }
    } else {
        std::stable_sort(entries.begin(), entries.end(), [this](const TSortEntry& a, const TSortEntry& b) {
            return CompareRecords(a.record, b.record, 0) < 0;
        });
    }
    // Relinked and numbered in one pass.
    TItemHandle previous = NoItem;
    int32_t count = 0;
    for (const TSortEntry& entry : entries) {
        TItemHeader& header = Header(entry.item);
        header.Prev = previous;
        header.Next = NoItem;
        if (previous != NoItem)
            Header(previous).Next = entry.item;
        previous = entry.item;
        if (!OmitRecord(entry.item))
            Header(entry.item).Order = ++count;
    }
    firstItem_ = entries.front().item;
    lastItem_ = entries.back().item;
    recordCount_ = count;
    recNoOffset_ = 0;
}

std::string_view TMemData::TSortTexts::Key(TItemHandle item) const
{
    // `ends` holds, per item handle, one more than the item's place in
    // `begins`; the key runs to the next item's beginning.
    const size_t index = ends[Raw(item)] - 1;
    const size_t begin = begins[index];
    const size_t end = index + 1 < begins.size() ? begins[index + 1] : keys.size();
    return std::string_view(keys).substr(begin, end - begin);
}

void TMemData::SortRun(TSortEntry* run, size_t count, const TSortTexts* texts)
{
    const TSortColumn& second = *sortColumns_.GetItems(1);
    if (!texts) {
        // Asking for all the run's records at once lets their loads overlap
        // instead of waiting for each in turn.
        for (size_t i = 0; i < count; ++i)
            __builtin_prefetch(run[i].record);
        std::stable_sort(run, run + count, [this](const TSortEntry& a, const TSortEntry& b) {
            return CompareRecords(a.record, b.record, 1) < 0;
        });
        return;
    }
    struct TTextEntry {
        TSortEntry entry;
        std::string_view key;
    };
    std::vector<TTextEntry> keyed;
    keyed.reserve(count);
    for (size_t i = 0; i < count; ++i)
        keyed.push_back({run[i], texts->Key(run[i].item)});
    const bool descending = second.DescendingOrder;
    const bool more = sortColumns_.Count() > 2;
    std::stable_sort(keyed.begin(), keyed.end(), [&](const TTextEntry& a, const TTextEntry& b) {
        int result = ThreeWay(a.key.compare(b.key), 0);
        if (descending)
            result = -result;
        if (result == 0 && more)
            result = CompareRecords(a.entry.record, b.entry.record, 2);
        return result < 0;
    });
    for (size_t i = 0; i < count; ++i)
        run[i] = keyed[i].entry;
}

int TMemData::CompareRecords(const void* rec1, const void* rec2, int from)
{
    for (int i = from; i < sortColumns_.Count(); ++i) {
        const TSortColumn& column = *sortColumns_.GetItems(i);
        const int result = CompareFields(rec1, rec2, column);
        if (result != 0)
            return column.DescendingOrder ? -result : result;
    }
    return 0;
}

int TMemData::CompareFields(const void* rec1, const void* rec2, const TSortColumn& column)
{
    const TFieldDesc& field = *column.FieldDesc;
    const TLocateExOptions options = column.CaseSensitive ? 0 : LocateBit(lxCaseInsensitive);
    const bool child = field.HasParent();
    const bool null1 = child ? GetNull(field.FieldNo, rec1) : *NullByte(field.FieldNo, rec1) != 0;
    const bool null2 = child ? GetNull(field.FieldNo, rec2) : *NullByte(field.FieldNo, rec2) != 0;
    if (null1 || null2)
        return null1 == null2 ? 0 : (null1 ? -1 : 1);

    // The common kinds are compared straight from the two buffers.
    if (!child) {
        const uint8_t* data1 = Bytes(rec1) + field.Offset;
        const uint8_t* data2 = Bytes(rec2) + field.Offset;
        switch (field.DataType) {
        case dcInt8:
        case dcInt16:
        case dcInt32:
        case dcUInt16:
        case dcInt64:
        case dcUInt32:
            return ThreeWay(ReadInteger(data1, field.DataType, field.Size),
                            ReadInteger(data2, field.DataType, field.Size));
        case dcFloat:
        case dcDate:
        case dcTime:
        case dcDateTime:
        case dcDouble: return CompareDoubles(Load<double>(data1), Load<double>(data2));
        case dcString:
        case dcGuid:
        case dcExtString:
            // Both texts trimmed alike, so that the order is the same
            // whichever record comes first.
            return CompareStrValues(FieldText(field, rec1), FieldText(field, rec2), options);
        default: break;
        }
    }

    const uint8_t* data = Bytes(rec1) + field.Offset;
    std::vector<uint8_t> scratch;
    if (field.HasParent())
        return CompareFieldValue(ChildValue(field, rec1, scratch), field.DataType, field, rec2, options);
    switch (field.DataType) {
    case dcExtString:
        return CompareFieldValue(StringHeap().StrData(THeapBuf{Slot(field, rec1)}), dcString, field, rec2, options);
    case dcExtWideString:
        return CompareFieldValue(StringHeap().Data(THeapBuf{Slot(field, rec1)}), dcWideString, field, rec2, options);
    case dcExtVarBytes:
        return CompareFieldValue(StringHeap().Data(THeapBuf{Slot(field, rec1)}), dcExtVarBytes, field, rec2, options);
    case dcCurrency: {
        const double value = static_cast<double>(Load<int64_t>(data)) / 10000.0;
        return CompareFieldValue(&value, dcCurrency, field, rec2, options);
    }
    case dcBytes: {
        const int32_t length = std::min<int32_t>(field.Length, field.Size);
        scratch.resize(static_cast<size_t>(length) + 2);
        StoreAt<uint16_t>(scratch.data(), static_cast<uint16_t>(length));
        std::memcpy(scratch.data() + 2, data, static_cast<size_t>(length));
        return CompareFieldValue(scratch.data(), dcBytes, field, rec2, options);
    }
    case dcBlob:
    case dcMemo: {
        // A blob is ordered by its whole content, as text.
        const TBlob* blob = dynamic_cast<TBlob*>(TSharedObject::FromHandle(TObjectHandle{Slot(field, rec1)}));
        const AnsiString text = blob ? const_cast<TBlob*>(blob)->GetAsString() : AnsiString();
        return CompareFieldValue(text.c_str(), dcString, field, rec2, options);
    }
    default: return CompareFieldValue(data, field.DataType, field, rec2, options);
    }
}

const uint8_t* TMemData::ChildValue(const TFieldDesc& field, const void* recBuf, std::vector<uint8_t>& scratch)
{
    // In the caller's form, in a buffer sized from the field; a date comes
    // as milliseconds and is turned back into a date-time.
    scratch.assign(static_cast<size_t>(ChildValueSize(field)) + 2, 0);
    bool isBlank = true;
    GetField(field.FieldNo, recBuf, scratch.data(), static_cast<int32_t>(scratch.size()), isBlank);
    if (IsDateType(field.DataType))
        StoreAt<double>(scratch.data(), MSecsToDateTime(Load<double>(scratch.data())));
    return scratch.data();
}

std::string_view TMemData::FieldText(const TFieldDesc& field, const void* recBuf)
{
    std::string_view text;
    if (field.DataType == dcExtString) {
        const THeapBuf buf{Slot(field, recBuf)};
        Check(buf != NoHeapBuf, "Missing heap string");
        const char* chars = StringHeap().StrData(buf);
        text = std::string_view(chars, static_cast<size_t>(StrLenMax(chars, StringHeap().BufSize(buf))));
    } else {
        const auto* chars = reinterpret_cast<const char*>(recBuf) + field.Offset;
        text = std::string_view(chars, static_cast<size_t>(StrLenMax(chars, field.Size)));
    }
    if (field.Fixed && TrimFixedChar) {
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
    }
    return text;
}

int TMemData::CompareFieldValue(const void* value, uint16_t dataType, const TFieldDesc& field, const void* recBuf,
                                TLocateExOptions options)
{
    // The given value.
    TComparable a;
    a.type = dataType;
    a.kind = KindOf(dataType);
    const uint8_t* v = Bytes(value);
    switch (a.kind) {
    case TValueKind::Integer: a.integer = ReadInteger(v, dataType, dataType == field.DataType ? field.Size : 1); break;
    case TValueKind::Double: a.number = Load<double>(v); break;
    case TValueKind::Boolean: a.integer = Load<int16_t>(v) != 0; break;
    case TValueKind::Decimal: std::memcpy(&a.decimal, v, sizeof a.decimal); break;
    case TValueKind::Text: a.text = reinterpret_cast<const char*>(v); break;
    case TValueKind::Wide: TakeWide(a, v, INT32_MAX / 2); break;
    case TValueKind::Bytes:
        a.length = Load<uint16_t>(v);
        a.bytes = v + 2;
        break;
    case TValueKind::None: Fail("A value of this type cannot be compared");
    }

    // The field's value.
    TComparable b;
    b.type = field.DataType;
    b.kind = KindOf(field.DataType);
    Check(b.kind != TValueKind::None, "A field of this type cannot be compared");
    std::vector<uint8_t> scratch;
    const uint8_t* data = field.HasParent() ? ChildValue(field, recBuf, scratch) : Bytes(recBuf) + field.Offset;
    const bool child = field.HasParent();
    switch (field.DataType) {
    case dcString:
    case dcGuid: {
        const auto* text = reinterpret_cast<const char*>(data);
        b.text = std::string_view(text, static_cast<size_t>(StrLenMax(text, child ? INT32_MAX : field.Size)));
        break;
    }
    case dcExtString:
        if (child) {
            b.text = reinterpret_cast<const char*>(data);
        } else {
            const THeapBuf buf{Slot(field, recBuf)};
            Check(buf != NoHeapBuf, "Missing heap string");
            const char* text = StringHeap().StrData(buf);
            b.text = std::string_view(text, static_cast<size_t>(StrLenMax(text, StringHeap().BufSize(buf))));
        }
        break;
    case dcBlob:
    case dcMemo: {
        Check(!child, "A child blob cannot be compared");
        auto* blob = dynamic_cast<TBlob*>(TSharedObject::FromHandle(TObjectHandle{Slot(field, recBuf)}));
        b.ownedText = blob ? blob->GetAsString() : AnsiString();
        b.text = b.ownedText;
        break;
    }
    case dcWideString: TakeWide(b, data, child ? INT32_MAX / 2 : field.Size / 2); break;
    case dcExtWideString:
        if (child) {
            TakeWide(b, data, INT32_MAX / 2);
        } else {
            const THeapBuf buf{Slot(field, recBuf)};
            Check(buf != NoHeapBuf, "Missing heap string");
            TakeWide(b, StringHeap().Data(buf), StringHeap().BufSize(buf) / 2);
        }
        break;
    case dcBytes:
        b.bytes = data;
        b.length = child ? field.Length : std::min<int32_t>(field.Length, field.Size);
        break;
    case dcVarBytes:
        b.bytes = data + 2;
        b.length = child ? Load<uint16_t>(data) : std::min<int32_t>(Load<uint16_t>(data), field.Size - 2);
        break;
    case dcExtVarBytes: {
        const uint8_t* buffer = data;
        if (!child) {
            const THeapBuf buf{Slot(field, recBuf)};
            Check(buf != NoHeapBuf, "Missing heap string");
            buffer = StringHeap().Data(buf);
        }
        b.bytes = buffer + 2;
        b.length = Load<uint16_t>(buffer);
        break;
    }
    case dcCurrency: b.number = static_cast<double>(Load<int64_t>(data)) / 10000.0; break;
    case dcFmtBCD: std::memcpy(&b.decimal, data, sizeof b.decimal); break;
    case dcBoolean: b.integer = Load<int16_t>(data) != 0; break;
    default:
        if (b.kind == TValueKind::Integer)
            b.integer = ReadInteger(data, field.DataType, field.Size);
        else
            b.number = Load<double>(data);
        break;
    }
    if (field.Fixed && TrimFixedChar) {
        while (!b.text.empty() && b.text.back() == ' ')
            b.text.remove_suffix(1);
        while (!b.wide.empty() && b.wide.back() == u' ')
            b.wide.remove_suffix(1);
    }

    if (a.kind == TValueKind::Text && b.kind != TValueKind::Text) {
        const AnsiString fieldText = ComparableAsText(b);
        return CompareStrValues(a.text, fieldText, options);
    }
    Check(a.kind == b.kind, "Values of different kinds cannot be compared");
    switch (a.kind) {
    case TValueKind::Integer:
    case TValueKind::Boolean: return ThreeWay(a.integer, b.integer);
    case TValueKind::Double: return CompareDoubles(a.number, b.number);
    case TValueKind::Decimal: return BcdCompare(a.decimal, b.decimal);
    case TValueKind::Text: return CompareStrValues(a.text, b.text, options);
    case TValueKind::Wide: return CompareWideStrValues(a.wide, b.wide, options);
    case TValueKind::Bytes: return CompareBinValues(a.bytes, a.length, b.bytes, b.length, options);
    default: Fail("A value of this type cannot be compared");
    }
}

int TMemData::CompareStrValues(std::string_view s1, std::string_view s2, TLocateExOptions options)
{
    const bool ignoreCase = (options & LocateBit(lxCaseInsensitive)) != 0;
    if (options & LocateBit(lxPartialCompare)) {
        if (ignoreCase)
            return AnsiUpperCase(s2).find(AnsiUpperCase(s1)) != AnsiString::npos ? 0 : 1;
        return s2.find(s1) != std::string_view::npos ? 0 : 1;
    }
    if (options & LocateBit(lxPartialKey)) {
        if (s2.size() < s1.size())
            return 1;
        s2 = s2.substr(0, s1.size());
    }
    return ignoreCase ? AnsiCompareText(s1, s2) : AnsiCompareStr(s1, s2);
}

int TMemData::CompareWideStrValues(std::u16string_view s1, std::u16string_view s2, TLocateExOptions options)
{
    if (IsWin9x())
        return CompareStrValues(WideToAnsi(s1), WideToAnsi(s2), options);
    const bool ignoreCase = (options & LocateBit(lxCaseInsensitive)) != 0;
    if (options & LocateBit(lxPartialCompare)) {
        if (ignoreCase)
            return AsciiUpper(WideToAnsi(s2)).find(AsciiUpper(WideToAnsi(s1))) != std::string::npos ? 0 : 1;
        return s2.find(s1) != std::u16string_view::npos ? 0 : 1;
    }
    if (options & LocateBit(lxPartialKey)) {
        if (s2.size() < s1.size())
            return 1;
        s2 = s2.substr(0, s1.size());
    }
    return ignoreCase ? WideCompareText(s1, s2) : WideCompareStr(s1, s2);
}

int TMemData::CompareBinValues(const void* value1, int32_t len1, const void* value2, int32_t len2,
                               TLocateExOptions options)
{
    const uint8_t* a = Bytes(value1);
    const uint8_t* b = Bytes(value2);
    if (options & LocateBit(lxPartialCompare))
        return ContainsBytes(b, len2, a, len1) ? 0 : 1;
    if (options & LocateBit(lxPartialKey)) {
        if (len1 > len2)
            return 1;
    } else if (len1 != len2) {
        return 1;
    }
    // Groups of four bytes compare as unsigned little-endian numbers, the
    // rest byte by byte.
    int32_t i = 0;
    for (; i + 4 <= len1; i += 4) {
        const uint32_t x = Load<uint32_t>(a + i);
        const uint32_t y = Load<uint32_t>(b + i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    for (; i < len1; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

void TMemData::ExchangeItems(TItemHandle a, TItemHandle b)
{
    if (a == b)
        return;
    auto link = [this](TItemHandle x, TItemHandle y) {
        if (x != NoItem)
            Header(x).Next = y;
        else
            firstItem_ = y;
        if (y != NoItem)
            Header(y).Prev = x;
        else
            lastItem_ = x;
    };
    const TItemHandle aPrev = Header(a).Prev;
    const TItemHandle aNext = Header(a).Next;
    const TItemHandle bPrev = Header(b).Prev;
    const TItemHandle bNext = Header(b).Next;
    if (aNext == b) {
        link(aPrev, b);
        link(b, a);
        link(a, bNext);
    } else if (bNext == a) {
        link(bPrev, a);
        link(a, b);
        link(b, aNext);
    } else {
        link(aPrev, b);
        link(b, aNext);
        link(bPrev, a);
        link(a, bNext);
    }
}

bool TMemData::MoveSortedRecord(int direction)
{
    if (currentItem_ == NoItem || direction == 0)
        return false;
    bool moved = false;
    const TItemHandle item = currentItem_;
    if (direction > 0) {
        for (TItemHandle next = Header(item).Next; next != NoItem && CompareItems(item, next) > 0;
             next = Header(item).Next) {
            ExchangeItems(item, next);
            moved = true;
        }
    } else {
        for (TItemHandle prev = Header(item).Prev; prev != NoItem && CompareItems(item, prev) < 0;
             prev = Header(item).Prev) {
            ExchangeItems(prev, item);
            moved = true;
        }
    }
    return moved;
}

// =============================================================================
// 14. Unit routines
// =============================================================================

std::function<void()> StartWaitProc;
std::function<void()> StopWaitProc;
std::function<AnsiString()> ApplicationTitleProc;

void DataError(const AnsiString& message)
{
    throw Exception(message);
}

void StartWait()
{
    if (StartWaitProc)
        StartWaitProc();
}

void StopWait()
{
    if (StopWaitProc)
        StopWaitProc();
}

AnsiString ApplicationTitle()
{
    return ApplicationTitleProc ? ApplicationTitleProc() : AnsiString();
}
