// The record store of the dataset engine: typed records in memory.
//
// A record set (`TData`, and `TMemData` which keeps its records in memory)
// describes its fields with `TFieldDesc`s and lays each record out as one
// plain buffer: the fields' data at their offsets, then one null byte per
// field. Records live in item blocks of a `TBlockManager`; variable-length
// strings live in a `TStringHeap`; large values are `TBlob`s, chains of
// separately allocated pieces. Drivers fill the store while fetching; the
// dataset adapter reads and edits it.
//
// Buffers never hold machine pointers. Every reference stored in a record
// buffer or in an item, block or piece header is a 32-bit handle, so the
// layouts keep the sizes the format fixes (a 4-byte reference slot, the
// 13-byte block header, the 23-byte item header, the 22-byte piece header,
// 12-byte bookmarks) on every machine:
//   - shared objects (blobs, variant objects, structured objects) are found
//     through a process-wide handle table (TSharedObject::GetHandle /
//     FromHandle);
//   - blob pieces through another process-wide table (PieceHeader);
//   - items and blocks through their block manager (Item, Block);
//   - heap strings through their string heap (Data).
// A handle of 0 means "none". Values inside buffers are read and written with
// byte copies: nothing in a record is aligned beyond what the layout says.
//
// Contents
//   1. Type codes and small enumerations
//   2. Shared objects: TSharedObject, TVariantObject, TObjectType,
//      TAttribute, TDBObject
//   3. Field descriptors: TFieldDesc, TFieldDescs
//   4. Blobs: pieces and TBlob
//   5. The string heap: TStringHeap
//   6. Blocks and items: TBlockManager
//   7. Filter expressions and sort columns: TBoolParser, TExpressionNode,
//      TSortColumn, TSortColumns
//   8. The abstract record set: TData
//   9. The in-memory record set: TMemData
//  10. Unit routines
//
// Ownership: a TData owns its field descriptors, string heap and filter
// expression; a TMemData owns its block manager, sort columns and cache
// entries; shared objects are reference counted and freed by their last
// Release.
#pragma once

#include "data/engine/CRParser.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class TStream;
class TData;

// =============================================================================
// 1. Type codes and small enumerations
// =============================================================================

// The engine's 16-bit data type codes.
enum : uint16_t {
    dcUnknown = 0,
    dcString = 1,  // 8-bit text, NUL-terminated, Size bytes of room
    dcInt8 = 2,    // 1 byte, or 2 when the field's Size is 2
    dcInt16 = 3,
    dcInt32 = 4,
    dcFloat = 5,     // double, rounded to Scale decimals on write
    dcDate = 6,      // date-time double
    dcTime = 7,      // date-time double
    dcDateTime = 8,  // date-time double
    dcUInt16 = 9,
    dcBoolean = 10,  // 2 bytes, nonzero is true
    dcInt64 = 11,
    dcDouble = 12,  // double, stored as given
    dcBlob = 13,    // reference to a TBlob
    dcMemo = 14,    // reference to a TBlob holding text
    dcObject = 15,  // reference to a structured object
    dcReference = 16,
    dcArray = 17,
    dcTable = 18,
    dcVariant = 19,        // reference to a TVariantObject
    dcExtString = 20,      // reference to a heap string, or none
    dcBytes = 21,          // Size bytes
    dcVarBytes = 22,       // 2-byte length, then the bytes
    dcExtVarBytes = 23,    // reference to a heap buffer: 2-byte length, bytes
    dcUInt32 = 24,         // 4 bytes, read out as an 8-byte signed value
    dcWideString = 25,     // UTF-16, NUL-terminated; offset aligned to 2
    dcExtWideString = 26,  // reference to a heap UTF-16 string, or none
    dcCurrency = 27,       // 8-byte integer, the value times 10000
    dcFmtBCD = 28,         // 34-byte packed decimal
    dcGuid = 29,           // GUID text, NUL-terminated
};
inline constexpr uint16_t dcLastType = dcGuid;

// The form in which a date value is exchanged with a caller.
enum TDateFormat : uint8_t {
    dfMSecs = 0,     // double: milliseconds since the start of year 1
    dfDateTime = 1,  // the date-time double
    dfTime = 2,      // int32: milliseconds since midnight
    dfDate = 3,      // int32: day number, 1 January of year 1 is day 1
};

// How drivers map decimal columns.
enum TDANumericType : uint8_t { ntFloat, ntBCD, ntFmtBCD };

enum TItemStatus : uint8_t { isUnmodified = 0, isUpdated = 1, isAppended = 2, isDeleted = 3 };
// A set of item statuses, one bit per status.
using TItemTypes = uint8_t;
[[nodiscard]] constexpr TItemTypes ItemTypeBit(TItemStatus status)
{
    return static_cast<TItemTypes>(1u << status);
}

enum TUpdateRecAction : uint8_t {
    urFail = 0,
    urAbort = 1,
    urSkip = 2,
    urRetry = 3,
    urApplied = 4,
    urNone = 5,
};
// Scoped: the platform's TUpdateKind has enumerators of the same names.
enum class TUpdateRecKind : uint8_t { ukUpdate = 0, ukInsert = 1, ukDelete = 2 };
enum TReorderOption : uint8_t { roInsert = 0, roDelete = 1, roFull = 2 };

// The kinds of node of a filter expression.
enum TExpressionType : uint8_t {
    ntEqual = 0,
    ntMore = 1,
    ntLess = 2,
    ntMoreEqual = 3,
    ntLessEqual = 4,
    ntNoEqual = 5,
    ntAnd = 6,
    ntOr = 7,
    ntNot = 8,
    ntField = 9,
    ntValue = 10,
    ntTrue = 11,
    ntFalse = 12,
    ntLike = 13,
};

// How values are compared when sorting and searching. Sorting uses only
// lxCaseInsensitive; the others serve locate.
enum TLocateExOption : uint8_t {
    lxCaseInsensitive = 0,
    lxPartialKey = 1,      // the value matches the start of the field's text
    lxNearest = 2,         // a field value above the key also matches
    lxNext = 3,            // search on from the current record
    lxUp = 4,              // search backwards
    lxPartialCompare = 5,  // the value matches anywhere in the field's text
};
// A set of locate options, one bit per option.
using TLocateExOptions = uint8_t;
[[nodiscard]] constexpr TLocateExOptions LocateBit(TLocateExOption option)
{
    return static_cast<TLocateExOptions>(1u << option);
}

// Handles. Each kind is its own type so that one cannot stand for another.
enum class TObjectHandle : uint32_t {};
enum class TPieceHandle : uint32_t {};
enum class TBlockHandle : uint32_t {};
enum class TItemHandle : uint32_t {};
enum class THeapBuf : uint32_t {};
inline constexpr TObjectHandle NoObject{};
inline constexpr TPieceHandle NoPiece{};
inline constexpr TBlockHandle NoBlock{};
inline constexpr TItemHandle NoItem{};
inline constexpr THeapBuf NoHeapBuf{};

// Children of an array field are capped at this many elements.
inline constexpr int MaxArrayItem = 100;

// =============================================================================
// 2. Shared objects
// =============================================================================

// A reference-counted object. It is made with a count of 1 and destroyed by
// the Release that finds the count at 1; so it must be created with `new`.
class TSharedObject : public TObject {
public:
    TSharedObject() = default;
    ~TSharedObject() override;
    TSharedObject(const TSharedObject&) = delete;
    TSharedObject& operator=(const TSharedObject&) = delete;

    [[nodiscard]] int32_t RefCount() const { return refCount_; }
    void AddRef();
    // Destroys the object when the count is 1, else counts down; a count
    // below 1 is a consistency failure.
    void Release();
    void Free() { Release(); }
    // Raises "Invalid SharedObject." for an object whose count has dropped
    // to 0 (one being destroyed).
    virtual void CheckValid() const;
    [[nodiscard]] int GetHashCode() const { return 0; }

    // The handle that record buffers store; given out on first request and
    // valid until the object is destroyed.
    [[nodiscard]] TObjectHandle GetHandle();
    // The live object of a handle, or nullptr for none or a stale handle.
    [[nodiscard]] static TSharedObject* FromHandle(TObjectHandle handle);

private:
    int32_t refCount_ = 1;
    TObjectHandle handle_ = NoObject;
};

// A shared object holding one variant (the value of a dcVariant field).
class TVariantObject : public TSharedObject {
public:
    Variant Value;
};

class TObjectType;

// One attribute of a structured type.
class TAttribute : public TObject {
public:
    TAttribute(TObjectType* owner, AnsiString name, uint16_t dataType, uint16_t length = 0, uint8_t fixed = 0);
    ~TAttribute() override;
    TAttribute(const TAttribute&) = delete;
    TAttribute& operator=(const TAttribute&) = delete;

    AnsiString Name;
    uint16_t DataType;
    uint16_t Length;
    uint8_t Fixed;  // copied into the child field's Fixed

    [[nodiscard]] TObjectType* Owner() const { return owner_; }
    [[nodiscard]] TObjectType* ObjectType() const { return objectType_; }
    // Counted, unless the type bears its owner type's name (a type that
    // refers to itself would otherwise never be freed).
    void SetObjectType(TObjectType* type);

private:
    TObjectType* owner_;
    TObjectType* objectType_ = nullptr;
    bool counted_ = false;
};

// A structured type: an object (15), array (17) or table (18) and its
// attributes. For an array, Size is the number of elements.
class TObjectType : public TSharedObject {
public:
    ~TObjectType() override;

    AnsiString Name;
    uint16_t DataType = dcObject;
    int32_t Size = 0;

    // Adds an attribute owned by this type and answers it.
    TAttribute* AddAttribute(AnsiString name, uint16_t dataType, uint16_t length = 0, uint8_t fixed = 0);
    void ClearAttributes();
    [[nodiscard]] TAttribute* GetAttributes(int index) const;
    [[nodiscard]] int GetAttributeCount() const { return static_cast<int>(attributes_.size()); }
    // Names are compared in upper case and may be paths: "ADDR.STREET"
    // continues in ADDR's type, "[3]" names the element attribute "ELEMENT".
    // A part not found, or a path through an attribute that is not an
    // object, reference, array or table, gives nullptr.
    [[nodiscard]] TAttribute* FindAttribute(std::string_view name) const;
    // FindAttribute, or "Attribute %s not found.".
    [[nodiscard]] TAttribute* AttributeByName(std::string_view name) const;

private:
    std::vector<std::unique_ptr<TAttribute>> attributes_;
};

// An object value of a structured type. Drivers override the two accessors;
// the base reports every attribute blank and stores nothing.
class TDBObject : public TSharedObject {
public:
    ~TDBObject() override;

    [[nodiscard]] TObjectType* ObjectType() const { return objectType_; }
    void SetObjectType(TObjectType* type);

    virtual void GetAttributeValue(std::string_view name, void* dest, bool& isBlank);
    virtual void SetAttributeValue(std::string_view name, const void* source);

private:
    TObjectType* objectType_ = nullptr;
};

// =============================================================================
// 3. Field descriptors
// =============================================================================

// One field of a record set. Drivers fill the public fields (and add their
// own in descendants); the record set lays the fields out.
class TFieldDesc : public TObject {
public:
    TFieldDesc() = default;
    ~TFieldDesc() override;
    TFieldDesc(const TFieldDesc&) = delete;
    TFieldDesc& operator=(const TFieldDesc&) = delete;

    AnsiString Name;        // the name callers look up
    AnsiString ActualName;  // child fields: the path; drivers: qualified name
    AnsiString TableName;
    uint16_t DataType = dcUnknown;
    uint16_t SubDataType = 0;
    uint16_t Length = 0;  // characters, or precision
    uint16_t Scale = 0;
    uint16_t FieldNo = 0;  // 1-based position in the field list
    uint16_t ActualFieldNo = 0;
    uint16_t Size = 0;  // bytes in the record buffer; 0 for a child field
    int32_t Offset = 0;
    bool Required = false;
    bool ReadOnly = false;
    bool IsKey = false;
    bool Fixed = false;  // fixed-width characters, trimmed on read with TrimFixedChar
    bool Hidden = false;
    bool RenameIfDuplicate = false;
    TFieldDesc* ParentField = nullptr;

    [[nodiscard]] bool HasParent() const { return ParentField != nullptr; }
    [[nodiscard]] TObjectType* ObjectType() const { return objectType_; }
    // Releases the old type and holds a reference to the new one.
    void SetObjectType(TObjectType* type);

    // Copies Name, ActualName, DataType, Length, Scale, Size, Offset,
    // Required and FieldNo.
    virtual void Assign(const TFieldDesc& source);

private:
    TObjectType* objectType_ = nullptr;
};

// The owning list of a record set's field descriptors.
class TFieldDescs : public TObject {
public:
    TFieldDescs() = default;
    TFieldDescs(const TFieldDescs&) = delete;
    TFieldDescs& operator=(const TFieldDescs&) = delete;

    // Takes ownership and answers the index.
    int Add(TFieldDesc* field);
    void Clear() { items_.clear(); }
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    // 0-based; an index out of range raises EListError. Inline: every field
    // read looks its descriptor up.
    [[nodiscard]] TFieldDesc* GetItems(int index) const
    {
        if (index < 0 || index >= Count()) [[unlikely]]
            FailIndex(index);
        return items_[static_cast<size_t>(index)].get();
    }
    [[nodiscard]] TFieldDesc* operator[](int index) const { return GetItems(index); }

    // A plain name (no "." or "[") matches the first field without a parent
    // of that name, ignoring case; then, and for paths, the first field
    // whose ActualName is the path, or for a plain name the first child
    // field of that name. nullptr when none matches.
    [[nodiscard]] TFieldDesc* FindField(std::string_view name) const;
    // FindField, or "Field %s not found.".
    [[nodiscard]] TFieldDesc* FieldByName(std::string_view name) const;

    [[nodiscard]] auto begin() const { return items_.begin(); }
    [[nodiscard]] auto end() const { return items_.end(); }

private:
    [[noreturn]] static void FailIndex(int index);
    std::vector<std::unique_ptr<TFieldDesc>> items_;
};

// =============================================================================
// 4. Blobs
// =============================================================================

#pragma pack(push, 1)
// A piece of a blob: this header, then `Size` bytes of data.
struct TPieceHeader {
    TObjectHandle Blob;  // owning blob, none while not in a chain
    uint32_t Size;       // capacity of the data area
    uint32_t Used;       // bytes of the data area in use
    TPieceHandle Prev;
    TPieceHandle Next;
    uint16_t Reserved;
};
#pragma pack(pop)
static_assert(sizeof(TPieceHeader) == 22);

// Pieces allocated by Write and LoadFromStream hold this much data by
// default: 65536 less the piece header.
extern uint32_t DefaultPieceSize;

// The header of a live piece (nullptr for none or a stale handle).
[[nodiscard]] TPieceHeader* PieceHeader(TPieceHandle piece);
// The next piece, or none for no piece.
[[nodiscard]] TPieceHandle NextPiece(TPieceHandle piece);
// The data area (22 bytes after the piece's start), or nullptr for no piece.
[[nodiscard]] uint8_t* PieceData(TPieceHandle piece);
// The address of the piece's Used field (unaligned: copy through it), or
// nullptr for no piece.
[[nodiscard]] void* PieceUsedPtr(TPieceHandle piece);

// The value of one large field: a chain of pieces whose used bytes, in
// order, are the value. It can keep a rollback copy of its old value while
// a record is edited, hold UTF-16LE text (IsUnicode) and convert line ends.
class TBlob : public TSharedObject {
public:
    explicit TBlob(bool isUnicode = false);
    ~TBlob() override;

    // Raises "Invalid BLOB." unless the blob is alive. Every reading,
    // writing and line-end operation starts with it.
    void CheckValid() const override;

    // --- Text views ---
    // The bytes as 8-bit text: UTF-16LE narrowed to ANSI when IsUnicode.
    [[nodiscard]] virtual AnsiString GetAsString();
    // Clears, then writes the ANSI bytes (UTF-16LE when IsUnicode).
    virtual void SetAsString(std::string_view value);
    // The bytes as UTF-16 (ANSI widened unless IsUnicode).
    [[nodiscard]] virtual WideString GetAsWideString();
    virtual void SetAsWideString(std::u16string_view value);
    virtual void CheckValue() {}

    // --- Size and contents ---
    [[nodiscard]] uint32_t GetDataSize() const;
    [[nodiscard]] virtual uint32_t GetSize() const { return GetDataSize(); }
    // Smaller truncates; larger appends one zero-filled piece of the
    // missing size.
    virtual void SetSize(uint32_t newSize);
    [[nodiscard]] bool IsUnicode() const { return isUnicode_; }
    // Raises "Cannot change IsUnicode if Size > 0" on a change of a
    // non-empty blob.
    virtual void SetIsUnicode(bool value);

    // Copies up to `count` bytes from `position` (0: to the end) and answers
    // the number copied: 0 for an empty blob or a position past the end.
    virtual uint32_t Read(uint32_t position, uint32_t count, void* dest);
    // Writes `count` bytes at `position`, cut to the size (writing past the
    // end appends). Saves the rollback copy first when one is wanted.
    virtual void Write(uint32_t position, uint32_t count, const void* source);
    // Frees every piece (after saving the rollback copy when one is wanted).
    virtual void Clear();
    // 0 clears; otherwise the pieces' Used are cut so that the total is
    // `newSize` (later pieces keep Used 0 and stay in the chain).
    virtual void Truncate(uint32_t newSize);
    // Every piece with spare room is reallocated to its used size; empty
    // pieces are freed.
    void Compress();
    // One piece holding the whole value.
    virtual void Defrag();

    // Clears, then reads the whole stream from its beginning into full
    // pieces of at most PieceSize bytes.
    virtual void LoadFromStream(TStream& stream);
    // Empties the stream, then writes the value.
    virtual void SaveToStream(TStream& stream);
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName);
    // Clears, then copies the source's value.
    void Assign(TBlob& source);

    // --- Rollback ---
    // The next change saves the old value first.
    void EnableRollback() { needRollback_ = true; }
    // Raises "Blob must be in cached mode." unless a rollback is wanted.
    void CheckCached() const;
    [[nodiscard]] bool CanRollback() const { return rollback_ != nullptr; }
    [[nodiscard]] bool NeedRollback() const { return needRollback_; }
    [[nodiscard]] TBlob* Rollback() const { return rollback_; }
    // Gives up the rollback copy without freeing it (the caller takes it).
    TBlob* TakeRollback();
    // Keeps the changes: frees the rollback copy.
    virtual void Commit();
    // Drops the changes: the old value comes back.
    virtual void Cancel();
    virtual void SaveToRollback();

    // --- Line ends ---
    // Lone LFs become CR LF / CR LF pairs become LF; UTF-16 when IsUnicode.
    void AddCR();
    void RemoveCR();

    // --- Pieces ---
    [[nodiscard]] TPieceHandle FirstPiece() const { return firstPiece_; }
    // A new piece of `size` bytes (at least 1), not in any chain.
    [[nodiscard]] static TPieceHandle AllocPiece(uint32_t size);
    // Changes a piece's capacity (its handle stays the same); Used is cut to
    // the new size.
    static void ReallocPiece(TPieceHandle piece, uint32_t size);
    // Frees a piece that is in no chain.
    static void FreePiece(TPieceHandle piece);
    // Links a free piece at the end of the chain / unlinks and frees one.
    void AppendPiece(TPieceHandle piece);
    void DeletePiece(TPieceHandle piece);

    uint32_t PieceSize;

private:
    void FreeChain();
    void Convert(bool addCR);

    bool isUnicode_;
    TPieceHandle firstPiece_ = NoPiece;
    bool needRollback_ = false;
    TBlob* rollback_ = nullptr;
    uint8_t test_ = 221;
};

// =============================================================================
// 5. The string heap
// =============================================================================

// Strings and byte buffers of records, carved out of 16384-byte pages in
// size classes of 8 bytes, with free lists per class and a reference count
// per buffer, so that most strings cost no system allocation and copies of a
// record can share them. Buffers above 2000 bytes are allocated on their own.
class TStringHeap : public TObject {
public:
    static constexpr int32_t PageSize = 16384;
    static constexpr int32_t SmallCap = 2000;  // bytes of the largest class
    static constexpr int32_t ClassCount = 250;

    TStringHeap();
    ~TStringHeap() override;
    TStringHeap(const TStringHeap&) = delete;
    TStringHeap& operator=(const TStringHeap&) = delete;

    // A buffer of at least `size` bytes with one owner; none for a size
    // below 1.
    [[nodiscard]] THeapBuf NewBuf(int32_t size);
    // A NUL-terminated copy of `len` characters (-1: up to the NUL), cut of
    // trailing blanks with `trim`; none for no source.
    [[nodiscard]] THeapBuf AllocStr(const char* source, bool trim = false, int32_t len = -1);
    [[nodiscard]] THeapBuf AllocWideStr(const char16_t* source, bool trim = false, int32_t len = -1);
    // A trimmed or untrimmed copy; the old buffer is disposed of.
    [[nodiscard]] THeapBuf ReAllocStr(THeapBuf buf, bool trim);
    [[nodiscard]] THeapBuf ReAllocWideStr(THeapBuf buf, bool trim);
    // One more owner ("AddRefStr failed" for a buffer not in use).
    void AddRef(THeapBuf buf);
    // One owner less; the last returns the buffer to its free list (or, for
    // a large one, to the system). Answers whether the buffer is still in
    // use. None is ignored.
    bool DisposeBuf(THeapBuf buf);
    // Frees every page and empties the free lists. Large buffers are left to
    // their owners.
    void Clear();

    // The buffer's data (for strings, the characters).
    [[nodiscard]] uint8_t* Data(THeapBuf buf) const;
    [[nodiscard]] char* StrData(THeapBuf buf) const { return reinterpret_cast<char*>(Data(buf)); }
    // 101 for one owner, 102 for two...; 100 on a free list.
    [[nodiscard]] uint16_t RefCount(THeapBuf buf) const;
    // Bytes of the buffer (its class times 8, or more for a page remainder).
    [[nodiscard]] int32_t BufSize(THeapBuf buf) const;
    [[nodiscard]] bool IsLarge(THeapBuf buf) const;

    [[nodiscard]] bool Empty() const { return empty_; }
    [[nodiscard]] bool HasLarge() const { return hasLarge_; }
    // Bytes left in the current page (16380 in a fresh one).
    [[nodiscard]] int32_t Free() const { return free_; }
    [[nodiscard]] int32_t PageCount() const { return static_cast<int32_t>(pages_.size()); }

private:
    struct Large {
        std::unique_ptr<uint8_t[]> memory;  // 2-byte count, then the data
        int32_t size = 0;
    };

    void NewPage();
    // Carves `bytes` of data (a multiple of 8) at the page's free end.
    THeapBuf Carve(int32_t bytes);
    void PushFree(int cls, THeapBuf buf);
    uint8_t* CountPtr(THeapBuf buf) const;

    std::vector<std::unique_ptr<uint8_t[]>> pages_;  // the current page is the last
    std::vector<Large> large_;
    std::vector<uint32_t> freeLarge_;
    THeapBuf smallTab_[ClassCount + 1] = {};
    int32_t free_ = PageSize - 4;
    bool hasPage_ = false;
    bool empty_ = true;
    bool hasLarge_ = false;
};

// =============================================================================
// 6. Blocks and items
// =============================================================================

#pragma pack(push, 1)
// A block of items: this header, then ItemCount items.
struct TBlockHeader {
    uint16_t ItemCount;
    uint16_t UsedItems;
    TBlockHandle Prev;
    TBlockHandle Next;
    uint8_t Reserved;
};
// An item: this header, then RecordSize bytes of record data.
struct TItemHeader {
    TBlockHandle Block;
    TItemHandle Prev;  // record list or free list
    TItemHandle Next;
    TItemHandle Rollback;  // the record before a cached update, or none
    TItemStatus Status;
    TUpdateRecAction UpdateResult;
    int32_t Order;  // order number among the visible items
    uint8_t Flag;   // ItemFree or ItemInUse
};
#pragma pack(pop)
static_assert(sizeof(TBlockHeader) == 13);
static_assert(sizeof(TItemHeader) == 23);

inline constexpr uint8_t ItemFree = 221;
inline constexpr uint8_t ItemInUse = 238;

// Carves items out of blocks and keeps the free items in one list. Items
// are named by handles that stay valid until their block is freed; a block
// is freed as soon as its last item in use is.
class TBlockManager : public TObject {
public:
    TBlockManager() = default;
    ~TBlockManager() override;
    TBlockManager(const TBlockManager&) = delete;
    TBlockManager& operator=(const TBlockManager&) = delete;

    int32_t RecordSize = 0;  // set by TMemData::InitFields
    uint16_t DefaultItemCount = 10;

    // A block of `itemCount` items, all counted as used, at the head of the
    // block list. Drivers that fetch rows in bulk take one and link its
    // items themselves (ItemOf names them).
    [[nodiscard]] TBlockHandle AllocBlock(uint16_t itemCount);
    void FreeBlock(TBlockHandle block);
    // Frees every block and empties the free list.
    void FreeAllBlock();
    // A block of DefaultItemCount free items on the free list.
    void AddFreeBlock();
    // Takes an item off the free list (adding a block when it is empty).
    [[nodiscard]] TItemHandle AllocItem();
    // Returns an item in use; the block's last one frees the whole block.
    void FreeItem(TItemHandle item);
    // Puts an item of a bulk block that was not used on the free list.
    void AddFreeItem(TItemHandle item);
    // Rollback none, Status isUnmodified, UpdateResult urNone.
    void InitItem(TItemHandle item);

    void PutRecord(TItemHandle item, const void* recBuf);
    void GetRecord(TItemHandle item, void* recBuf) const
    {
        std::memcpy(recBuf, GetRecordPtr(item), static_cast<size_t>(RecordSize));
    }
    [[nodiscard]] uint8_t* GetRecordPtr(TItemHandle item) const
    {
        return reinterpret_cast<uint8_t*>(Item(item)) + sizeof(TItemHeader);
    }
    void CopyRecord(TItemHandle source, TItemHandle dest);

    // Header access. A handle that names no live block's item is a
    // consistency failure.
    [[nodiscard]] TItemHeader* Item(TItemHandle item) const
    {
        const auto raw = static_cast<uint32_t>(item);
        if (raw >= items_.size() || !items_[raw]) [[unlikely]]
            FailInvalidItem();
        return reinterpret_cast<TItemHeader*>(items_[raw]);
    }
    // Asks for an item's memory ahead of its use; no handle is no request.
    void Prefetch(TItemHandle item) const
    {
        const auto raw = static_cast<uint32_t>(item);
        if (raw != 0 && raw < items_.size())
            __builtin_prefetch(items_[raw]);
    }
    [[nodiscard]] TBlockHeader* Block(TBlockHandle block) const;
    // Item `index` (from 0) of a block.
    [[nodiscard]] TItemHandle ItemOf(TBlockHandle block, int index) const;
    // Whether the handle names an item of a live block that is in use; it
    // reads no freed memory.
    [[nodiscard]] bool IsLiveItem(TItemHandle item) const;

    [[nodiscard]] TItemHandle FirstFree() const { return firstFree_; }
    // One more than the highest item handle given out so far.
    [[nodiscard]] size_t HandleLimit() const { return items_.size(); }
    [[nodiscard]] TBlockHandle FirstBlock() const { return firstBlock_; }
    // Empties the free list without freeing anything.
    void ResetFreeList() { firstFree_ = NoItem; }

private:
    struct BlockInfo {
        uint8_t* memory = nullptr;
        uint32_t firstItem = 0;  // handle of item 0
    };

    [[nodiscard]] int32_t ItemSize() const { return static_cast<int32_t>(sizeof(TItemHeader)) + RecordSize; }
    [[nodiscard]] const BlockInfo& Info(TBlockHandle block) const;
    void UnlinkFree(TItemHandle item);
    void PushFree(TItemHandle item);
    [[noreturn]] static void FailInvalidItem();

    std::vector<BlockInfo> blocks_;         // handle - 1 -> block
    std::vector<uint32_t> freeSlots_;       // unused entries of blocks_
    std::vector<uint8_t*> items_{nullptr};  // handle -> item (0 is none)
    // Runs of item handles given back: run length -> first handles.
    std::unordered_map<uint32_t, std::vector<uint32_t>> freeRuns_;
    TItemHandle firstFree_ = NoItem;
    TBlockHandle firstBlock_ = NoBlock;
};

// =============================================================================
// 7. Filter expressions and sort columns
// =============================================================================

// Lexeme codes of the filter lexer (the entries of its symbol and keyword
// lists); the negative classes and 0 are those of TParser.
enum TBoolLexeme : int32_t {
    blEqual = 1,          // =
    blMore = 2,           // >
    blLess = 3,           // <
    blMoreEqual = 4,      // >=
    blLessEqual = 5,      // <=
    blNoEqual = 6,        // <>
    blLeftParen = 7,      // (
    blRightParen = 8,     // )
    blMinus = 9,          // -
    blPlus = 10,          // +
    blLeftBracket = 11,   // [
    blRightBracket = 12,  // ]
    blAnd = 13,
    blFalse = 14,
    blIs = 15,
    blLike = 16,
    blNot = 17,
    blNull = 18,
    blOr = 19,
    blTrue = 20,
};

// The lexer of filter expressions and index field lists: TParser with its
// own symbols and keywords, in whose strings two quotes in a row stand for
// one quote and do not end the string.
class TBoolParser : public TParser {
public:
    explicit TBoolParser(const AnsiString& text);

    // After a "[": the raw text up to the next "]" (or the end), blanks
    // included; reading goes on after the "]".
    [[nodiscard]] AnsiString TakeBracketedName();
    // The quote character of the last string read, and whether the string
    // was closed before the end of the text.
    [[nodiscard]] char LastQuote() const { return lastQuote_; }
    [[nodiscard]] bool LastStringClosed() const { return lastStringClosed_; }

protected:
    void ToRightQuote(char c) override;

private:
    char lastQuote_ = '\'';
    bool lastStringClosed_ = true;
};

// One node of a parsed filter expression. Comparisons (ntEqual to
// ntNoEqual, ntLike) hold two operands, ntNot one; an ntField node names its
// field (Value holds the name), an ntValue node holds a constant.
class TExpressionNode : public TObject {
public:
    TExpressionType NodeType = ntTrue;
    TExpressionNode* LeftOperand = nullptr;
    TExpressionNode* RightOperand = nullptr;
    TFieldDesc* FieldDesc = nullptr;
    Variant Value;

    // How a comparison of a field with a constant is evaluated; filled by
    // the parser (see TData::Eval).
    enum TShortcut : uint8_t {
        scNone,    // through variants
        scNumber,  // a numeric or date field against a number
        scDate,    // a date field against a date text, converted once
        scText,    // an 8-bit text field against a text, case-sensitive
    };
    TShortcut Shortcut = scNone;
    bool DateReady = false;  // scDate: Number holds the converted date
    double Number = 0;       // scNumber, scDate: the constant
    AnsiString Text;         // scText: the constant
};

// One index field: ascending unless DESC, case-sensitive unless CIS.
class TSortColumn : public TObject {
public:
    TFieldDesc* FieldDesc = nullptr;
    bool DescendingOrder = false;
    bool CaseSensitive = true;
};

// The owning list of a record set's sort columns.
class TSortColumns : public TObject {
public:
    TSortColumns() = default;
    TSortColumns(const TSortColumns&) = delete;
    TSortColumns& operator=(const TSortColumns&) = delete;

    TSortColumn* Add();
    void Clear() { items_.clear(); }
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    [[nodiscard]] TSortColumn* GetItems(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    [[nodiscard]] auto begin() const { return items_.begin(); }
    [[nodiscard]] auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<TSortColumn>> items_;
};

// =============================================================================
// 8. The abstract record set
// =============================================================================

#pragma pack(push, 1)
// A position in a record set: 12 bytes, as the dataset stores them.
struct TRecBookmark {
    int32_t DataId;
    TItemHandle Item;  // none when the position has no item
    int32_t RecNo;     // -1 when none
};
#pragma pack(pop)
static_assert(sizeof(TRecBookmark) == 12);

using TRecBufAppendEvent = std::function<void(void* recBuf)>;
using TRecBufUpdateEvent = std::function<void(void* recBuf)>;
using TDeleteEvent = std::function<void()>;
using TApplyRecordEvent = std::function<void(TUpdateRecKind kind, TUpdateRecAction& action)>;
// Answers whether the record is to be shown.
using TFilterRecordProc = std::function<bool(TData* sender, void* recBuf)>;

// A record set: field descriptors, the record layout and the values of
// record buffers, with the navigation, bookmark and editing interface that
// TMemData implements and drivers extend.
//
// Record buffers are plain blocks of RecordSize bytes (AllocRecBuf). Field
// numbers are 1-based FieldNos. A destination buffer is always passed with
// its capacity in bytes; text is cut to fit (never between a CR and its LF)
// and other values that do not fit are a consistency failure.
class TData : public TObject {
public:
    TData();
    ~TData() override;
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;

    // --- Lifecycle -----------------------------------------------------------
    virtual void Open();
    virtual void Close();
    virtual void Prepare();
    virtual void UnPrepare();
    virtual void Reopen();
    // Describes the fields (through the driver, when AutoInitFields) and
    // lays the record out.
    virtual void InitFields();
    virtual void ClearFields();

    [[nodiscard]] bool Active() const { return active_; }
    [[nodiscard]] bool Prepared() const { return prepared_; }

    // --- Layout ---------------------------------------------------------------
    [[nodiscard]] TFieldDescs& Fields() { return fields_; }
    [[nodiscard]] const TFieldDescs& Fields() const { return fields_; }
    [[nodiscard]] int32_t RecordSize() const { return recordSize_; }
    [[nodiscard]] int32_t DataSize() const { return dataSize_; }
    [[nodiscard]] bool HasComplexFields() const { return hasComplexFields_; }
    [[nodiscard]] TStringHeap& StringHeap() { return *stringHeap_; }
    [[nodiscard]] TFieldDesc* FindField(std::string_view name) const { return fields_.FindField(name); }
    [[nodiscard]] TFieldDesc* FieldByName(std::string_view name) const { return fields_.FieldByName(name); }
    // Whether any field has one of the codes (bit n of `codes` for code n).
    [[nodiscard]] bool HasFields(uint32_t codes) const;
    [[nodiscard]] bool HasBlobFields() const;
    void CheckHasComplexFields();
    // Adds child descriptors for the attributes of a structured type.
    void InitObjectFields(TObjectType* objectType, TFieldDesc* parent);
    [[nodiscard]] virtual int GetIndicatorSize() const;
    [[nodiscard]] virtual bool NeedConvertEOL() const { return false; }
    [[nodiscard]] virtual bool IsBlobFieldType(uint16_t dataType) const;
    [[nodiscard]] virtual bool IsComplexFieldType(uint16_t dataType) const;

    // --- Record buffers ---------------------------------------------------------
    [[nodiscard]] void* AllocRecBuf() const;
    void FreeRecBuf(void* recBuf) const;
    // Zeroes the buffer when there are complex fields, then sets every
    // field null.
    void InitRecord(void* recBuf);
    virtual void CreateComplexFields(void* recBuf, bool withBlob);
    virtual void FreeComplexFields(void* recBuf, bool withBlob);
    virtual void CopyComplexFields(const void* source, void* dest, bool withBlob);
    virtual void AddRefComplexFields(void* recBuf);

    // --- Field values -------------------------------------------------------------
    // `isBlank` tells whether the field is null. Without `dest` nothing more
    // is done. A null field delivers nothing, except that blob and object
    // fields still deliver their 4-byte reference.
    void GetField(int fieldNo, const void* recBuf, void* dest, int32_t destSize, bool& isBlank);
    // The rest of GetField for a field GetNull found not null: the value
    // into `dest`.
    [[gnu::always_inline]] void GetPresentField(const TFieldDesc& field, const void* recBuf, void* dest,
                                                int32_t destSize, bool& isBlank)
    {
        if (field.HasParent()) [[unlikely]]
            GetChildField(field, recBuf, dest, isBlank);
        else
            GetFieldData(field, recBuf, dest, destSize);
        if ((field.DataType == dcString || field.DataType == dcWideString) && field.Fixed && TrimFixedChar)
            TrimFixedText(dest, field.DataType, field.Length);
    }
    // Cuts trailing blanks of text read from a fixed-width field.
    static void TrimFixedText(void* dest, uint16_t dataType, int32_t length);
    // No source sets the field null, and so does an empty string unless
    // EnableEmptyStrings.
    void PutField(int fieldNo, void* recBuf, const void* source);
    // The value in the caller's form: text NUL-terminated; dcDate as an
    // int32 day number, dcTime as int32 milliseconds, dcDateTime as a double
    // of milliseconds (the TDateFormat forms); dcUInt32 as an int64;
    // dcVariant through a Variant object; heap and blob fields as noted on
    // the type codes. Text is converted to CR LF line ends when
    // NeedConvertEOL.
    virtual void GetFieldData(const TFieldDesc& field, const void* recBuf, void* dest, int32_t destSize);
    virtual void PutFieldData(const TFieldDesc& field, void* recBuf, const void* source);
    [[nodiscard]] virtual bool GetNull(int fieldNo, const void* recBuf);
    // GetNull for a field whose descriptor the caller holds, the hot path of
    // every read: a top-level field whose null byte is clear holds a value
    // whatever the record set's own test adds.
    [[nodiscard]] bool FieldIsNull(int fieldNo, const TFieldDesc& field, const void* recBuf)
    {
        if (!field.HasParent() && static_cast<const uint8_t*>(recBuf)[dataSize_ + fieldNo - 1] == 0) [[likely]]
            return false;
        return GetNull(fieldNo, recBuf);
    }
    virtual void SetNull(int fieldNo, void* recBuf, bool value);
    // For a blob field: null unless its blob holds data, which then clears
    // the null byte.
    [[nodiscard]] bool GetNullByBlob(int fieldNo, void* recBuf);
    [[nodiscard]] virtual Variant GetFieldAsVariant(int fieldNo, const void* recBuf);
    virtual void PutFieldAsVariant(int fieldNo, void* recBuf, const Variant& value);
    virtual void GetDateFromBuf(const void* recBuf, int32_t offset, void* dest, TDateFormat format);
    virtual void PutDateToBuf(void* recBuf, int32_t offset, const void* source, TDateFormat format);

    // --- Blob fields --------------------------------------------------------------
    // The blob of a blob field ("Field is not BLOB." for other fields).
    [[nodiscard]] TSharedObject* GetObject(int fieldNo, const void* recBuf);
    void SetObject(int fieldNo, void* recBuf, TSharedObject* object);
    [[nodiscard]] TBlob* GetBlob(int fieldNo, const void* recBuf);
    // Positions, counts and sizes count characters of a UTF-16 blob, whose
    // text the caller reads and writes as 8-bit text. `fromRollback` reads
    // the value before the edit when there is one.
    uint32_t ReadBlob(int fieldNo, const void* recBuf, uint32_t position, uint32_t count, void* dest,
                      bool fromRollback = false);
    void WriteBlob(int fieldNo, void* recBuf, uint32_t position, uint32_t count, const void* source);
    void TruncateBlob(int fieldNo, void* recBuf, uint32_t size);
    [[nodiscard]] uint32_t GetBlobSize(int fieldNo, const void* recBuf, bool fromRollback = false);
    void SetBlobSize(int fieldNo, void* recBuf, uint32_t newSize);

    // --- Child fields -------------------------------------------------------------
    // The top-level field and the attribute path of a child field.
    void GetChildFieldInfo(const TFieldDesc& field, TFieldDesc*& rootField, AnsiString& path) const;
    void GetChildField(const TFieldDesc& field, const void* recBuf, void* dest, bool& isBlank);
    void PutChildField(const TFieldDesc& field, void* recBuf, const void* source);

    // --- Records (navigation and editing) ---------------------------------------------
    [[nodiscard]] virtual bool GetEOF() const { return eof_; }
    [[nodiscard]] virtual bool GetBOF() const { return bof_; }
    [[nodiscard]] virtual int32_t GetRecordCount() const { return -1; }
    [[nodiscard]] virtual int32_t GetRecordNo() const { return -1; }
    virtual void SetRecordNo(int32_t) {}
    virtual void GetRecord(void* recBuf) = 0;
    virtual void GetNextRecord(void* recBuf) = 0;
    virtual void GetPriorRecord(void* recBuf) = 0;
    virtual void PutRecord(const void* recBuf) = 0;
    virtual void AppendRecord(void* recBuf) = 0;
    virtual void InsertRecord(void* recBuf) = 0;
    virtual void UpdateRecord(void* recBuf) = 0;
    virtual void DeleteRecord() = 0;
    // Every blob of the buffer drops its changes; then the buffer's complex
    // fields are freed, blobs kept.
    virtual void CancelRecord(void* recBuf);
    void AppendBlankRecord();
    // The stored record takes its own copies of the heap strings and
    // variants of `recBuf`, so that the two no longer share them.
    void EditRecord(void* recBuf);
    // Writes the record back and makes its blobs keep their changes.
    void PostRecord(void* recBuf);
    virtual void SetToBegin();
    virtual void SetToEnd();
    virtual void GetBookmark(TRecBookmark* bookmark);
    virtual void SetToBookmark(const TRecBookmark* bookmark);
    [[nodiscard]] virtual bool BookmarkValid(const TRecBookmark* bookmark);
    [[nodiscard]] virtual int CompareBookmarks(const TRecBookmark* a, const TRecBookmark* b);

    // --- Cached updates ---------------------------------------------------------------------
    [[nodiscard]] bool CachedUpdates() const { return cachedUpdates_; }
    // Switching off first cancels every pending change; switching on hides
    // deleted records (FilterItemTypes: unmodified, updated, appended).
    void SetCachedUpdates(bool value);
    [[nodiscard]] virtual TItemStatus GetUpdateStatus() const { return isUnmodified; }
    [[nodiscard]] virtual TUpdateRecAction GetUpdateResult() const { return urNone; }
    [[nodiscard]] virtual bool GetUpdatesPending() const { return false; }
    // The two buffers ApplyUpdates fills before each ApplyRecord: the record
    // being applied and its old values.
    virtual void SetCacheRecBuf(void* newBuf, void* oldBuf);
    virtual void ApplyUpdates() {}
    virtual void CommitUpdates() {}
    virtual void CancelUpdates() {}
    virtual void RestoreUpdates() {}
    virtual void RevertRecord() {}
    virtual void ApplyRecord(TUpdateRecKind kind, TUpdateRecAction& action);
    virtual void GetOldRecord(void*) {}

    // --- Filtering ------------------------------------------------------------------------
    [[nodiscard]] TItemTypes FilterItemTypes() const { return filterItemTypes_; }
    virtual void SetFilterItemTypes(TItemTypes value) { filterItemTypes_ = value; }
    // Renumbers the records after the filter changed (TMemData).
    virtual void FilterUpdated() {}
    // Whether records are filtered on the client: by the callback or by an
    // expression.
    [[nodiscard]] virtual bool Filtered() const
    {
        return static_cast<bool>(OnFilterRecord) || filterExpression_ != nullptr;
    }
    [[nodiscard]] const AnsiString& FilterText() const { return filterText_; }
    // On an open record set the text is parsed at once; a text that does
    // not parse raises and leaves the filter (text and expression) as it
    // was.
    void SetFilterText(const AnsiString& text);
    // Parses `text` into the filter expression (none for blank text).
    // Raises "Illegal filter expression." for a syntax error and "Field %s
    // not found." for an unknown field; no expression is left then.
    void CreateFilterExpression(const AnsiString& text);
    void FreeFilterExpression();
    [[nodiscard]] TExpressionNode* FilterExpression() const { return filterExpression_; }
    // Evaluates a condition against FilterRecBuf. A comparison whose values
    // have no order (a text that reads as no number against a number)
    // raises EConvertError.
    [[nodiscard]] bool Eval(const TExpressionNode* node);
    [[nodiscard]] const void* FilterRecBuf() const { return filterRecBuf_; }
    void SetFilterRecBuf(const void* recBuf) { filterRecBuf_ = recBuf; }
    bool FilterCaseInsensitive = false;   // text operands are upper-cased
    bool FilterNoPartialCompare = false;  // <> on texts compares plainly

    // --- Settings and events -------------------------------------------------------------
    bool AutoInitFields = true;
    bool TrimFixedChar = false;
    bool EnableEmptyStrings = false;
    TRecBufAppendEvent OnAppend;
    TDeleteEvent OnDelete;
    TRecBufUpdateEvent OnUpdate;
    TApplyRecordEvent OnApplyRecord;
    TFilterRecordProc OnFilterRecord;

    // --- Line ends ---------------------------------------------------------------------
    // Copies up to `count` characters from `source` to `dest`, stopping at a
    // NUL, turning each lone LF into CR LF; writes at most destSize - 1
    // characters and a NUL, never a CR without the LF of its pair, and
    // answers the number written before the NUL.
    static int32_t AddCRString(const char* source, char* dest, int32_t count, int32_t destSize);
    // Turns each CR LF of the `count` source characters into LF, writes at
    // most `room` characters and a NUL (dest holds room + 1), and answers
    // `count` less the CRs removed.
    static int32_t RemoveCRString(const char* source, char* dest, int32_t room, int32_t count);
    // The same on UTF-16 characters; destSize and room count characters.
    static int32_t AddCRUnicode(const char16_t* source, char16_t* dest, int32_t count, int32_t destSize);
    static int32_t RemoveCRUnicode(const char16_t* source, char16_t* dest, int32_t room, int32_t count);

protected:
    virtual void InternalPrepare() {}
    virtual void InternalUnPrepare() {}
    virtual void InternalOpen() {}
    virtual void InternalClose() {}
    virtual void InitData();
    virtual void FreeData();
    virtual void InternalInitFields() {}
    virtual void InternalAppend(void* recBuf);
    virtual void InternalDelete();
    virtual void InternalUpdate(void* recBuf);

    [[nodiscard]] TFieldDesc& FieldOf(int fieldNo) const
    {
        if (fieldNo < 1 || fieldNo > fields_.Count()) [[unlikely]]
            FailFieldNo();
        return *fields_.begin()[fieldNo - 1];
    }
    [[noreturn]] static void FailFieldNo();
    // The 32-bit reference stored in a field's slot.
    [[nodiscard]] uint32_t Slot(const TFieldDesc& field, const void* recBuf) const;
    void SetSlot(const TFieldDesc& field, void* recBuf, uint32_t value) const;
    // The field's null byte.
    [[nodiscard]] uint8_t* NullByte(int fieldNo, const void* recBuf) const;
    // The top-level fields whose codes are complex, in field order.
    [[nodiscard]] const std::vector<TFieldDesc*>& ComplexFields() const { return complexFields_; }

    int32_t recordCount_ = 0;
    int32_t recNoOffset_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    bool cachedUpdates_ = false;
    TItemTypes filterItemTypes_ = 0;
    void* newCacheRecBuf_ = nullptr;
    void* oldCacheRecBuf_ = nullptr;
    const void* filterRecBuf_ = nullptr;

private:
    void RenameDuplicates();
    [[nodiscard]] TBlob* BlobOf(int fieldNo, const void* recBuf, bool fromRollback);
    void ForEachBlob(const void* recBuf, const std::function<void(TBlob&)>& action) const;
    // The variant object of a dcVariant field, made when there is none.
    TVariantObject* VariantObjectOf(const TFieldDesc& field, void* recBuf);

    [[nodiscard]] bool EvalComparison(const TExpressionNode& node);
    [[nodiscard]] Variant OperandValue(const TExpressionNode& operand);

    TFieldDescs fields_;
    std::unique_ptr<TStringHeap> stringHeap_;
    AnsiString filterText_;
    TExpressionNode* filterExpression_ = nullptr;
    // Every node of the expression; freed together.
    std::vector<std::unique_ptr<TExpressionNode>> filterNodes_;
    std::vector<TFieldDesc*> complexFields_;
    int32_t recordSize_ = 0;
    int32_t dataSize_ = 0;
    bool hasComplexFields_ = false;
    bool active_ = false;
    bool prepared_ = false;
};

// =============================================================================
// 9. The in-memory record set
// =============================================================================

// An entry of the list of changed items, in the order of their first change.
class TCacheItem : public TObject {
public:
    TItemHandle Item = NoItem;
    TCacheItem* Next = nullptr;
};

// Keeps every record of a record set in memory, as the items of a doubly
// linked list, and serves the record operations of TData: the current
// position, next and prior record, record numbers, bookmarks, insert,
// append, update and delete.
//
// Record numbers are the visible items' Order plus RecNoOffset; inserting
// or deleting renumbers only the shorter side of the list. Going to a record
// number walks from the nearest of the first, current and last items.
class TMemData : public TData {
public:
    TMemData();
    ~TMemData() override;

    void InitFields() override;
    void ClearFields() override;

    [[nodiscard]] bool GetEOF() const override;
    [[nodiscard]] bool GetBOF() const override;
    [[nodiscard]] int32_t GetRecordCount() const override { return recordCount_; }
    [[nodiscard]] int32_t GetRecordNo() const override;
    void SetRecordNo(int32_t value) override;

    void GetRecord(void* recBuf) override;
    void GetNextRecord(void* recBuf) override;
    void GetPriorRecord(void* recBuf) override;
    void PutRecord(const void* recBuf) override;
    void AppendRecord(void* recBuf) override;
    void InsertRecord(void* recBuf) override;
    void UpdateRecord(void* recBuf) override;
    void DeleteRecord() override;
    // Removes the current item for good.
    void RemoveRecord();
    void SetToBegin() override;
    void SetToEnd() override;
    void GetBookmark(TRecBookmark* bookmark) override;
    void SetToBookmark(const TRecBookmark* bookmark) override;
    [[nodiscard]] bool BookmarkValid(const TRecBookmark* bookmark) override;
    [[nodiscard]] int CompareBookmarks(const TRecBookmark* a, const TRecBookmark* b) override;

    // --- Cached updates ---------------------------------------------------------------------
    [[nodiscard]] TItemStatus GetUpdateStatus() const override;
    [[nodiscard]] TUpdateRecAction GetUpdateResult() const override;
    // Whether some listed change is not applied yet.
    [[nodiscard]] bool GetUpdatesPending() const override;
    // The current record as it was before its first cached update.
    void GetOldRecord(void* recBuf) override;
    // Hands every listed change that is not applied yet to ApplyRecord, in
    // the order the changes were first made. An exception from the owner
    // stops the run with the failing record current.
    void ApplyUpdates() override;
    // Applies what is pending, then makes the applied changes final.
    void CommitUpdates() override;
    // Undoes every listed change.
    void CancelUpdates() override;
    // Marks every listed change as not applied, to be applied again.
    void RestoreUpdates() override;
    // Undoes the current record's change.
    void RevertRecord() override;

    // --- Filtering ------------------------------------------------------------------------
    void SetFilterItemTypes(TItemTypes value) override;
    void FilterUpdated() override;
    // Whether an item is hidden: in cached-update mode its status must be in
    // FilterItemTypes, the filter callback must accept it and the filter
    // expression must hold for it.
    [[nodiscard]] bool OmitRecord(TItemHandle item);

    // --- Sorting --------------------------------------------------------------------------
    // A list such as "Name DESC CIS; Id": fields (identifiers or quoted
    // names) separated by ";" or ",", each optionally followed by ASC or
    // DESC and by CS or CIS. On an open record set the columns are rebuilt
    // and the records sorted at once.
    void SetIndexFieldNames(const AnsiString& names);
    [[nodiscard]] const AnsiString& IndexFieldNames() const { return indexFieldNames_; }
    // Rebuilds the sort columns from IndexFieldNames: "Field %s not found."
    // for an unknown field, "Invalid IndexFieldNames format!" for any other
    // fault, "Data type is not supported." for a field that has no order.
    void UpdateIndexFields();
    [[nodiscard]] const TSortColumns& SortColumns() const { return sortColumns_; }
    // Sorts the whole list by the sort columns and renumbers it. Drivers
    // fetch every row first. The items are ordered through an array of
    // entries (first-column keys and record addresses) and relinked; equal
    // records keep their order.
    virtual void SortItems();
    // The first nonzero column comparison (negated for descending columns),
    // from the column `from` (0-based) on.
    [[nodiscard]] int CompareRecords(const void* rec1, const void* rec2, int from = 0);
    // The sign of rec1's value minus rec2's of the column's field; a null
    // is below every value.
    [[nodiscard]] virtual int CompareFields(const void* rec1, const void* rec2, const TSortColumn& column);
    // The sign of `value` minus the field's value in `recBuf`. The value is
    // in the storage form of `dataType`, except that a currency value
    // (dcCurrency) is given as a double. A text value (dcString) against a
    // field of another kind compares with the field's value as text. The
    // field must not be null.
    [[nodiscard]] virtual int CompareFieldValue(const void* value, uint16_t dataType, const TFieldDesc& field,
                                                const void* recBuf, TLocateExOptions options);
    // s1 is the value, s2 the field's text; with lxPartialCompare 0 when s1
    // occurs in s2 (else 1), with lxPartialKey s1 against the start of s2.
    [[nodiscard]] virtual int CompareStrValues(std::string_view s1, std::string_view s2, TLocateExOptions options);
    [[nodiscard]] virtual int CompareWideStrValues(std::u16string_view s1, std::u16string_view s2,
                                                   TLocateExOptions options);
    // Byte strings, compared in 4-byte groups read as unsigned little-endian
    // numbers and then byte by byte; different lengths differ (1) unless a
    // partial option applies.
    [[nodiscard]] static int CompareBinValues(const void* value1, int32_t len1, const void* value2, int32_t len2,
                                              TLocateExOptions options);
    // Moves the current item forward (direction > 0) while it sorts above
    // its successor, or back (direction < 0) while it sorts below its
    // predecessor; answers whether it moved.
    bool MoveSortedRecord(int direction);

    // Asks the driver for more rows; answers whether any came. None here.
    virtual bool Fetch(bool fetchBack);

    // One item while the list is sorted: where its record is and, when the
    // first sort column holds numbers, that column's value as an unsigned
    // key whose order is the value's order (rank: 0 null, 1 NaN, 2 a
    // number).
    struct TSortEntry {
        uint64_t key;
        const uint8_t* record;
        TItemHandle item;
        uint8_t rank;
    };

    [[nodiscard]] TBlockManager& BlockManager() { return *blockManager_; }
    [[nodiscard]] int32_t DataId() const { return dataId_; }
    [[nodiscard]] TItemHandle FirstItem() const { return firstItem_; }
    [[nodiscard]] TItemHandle LastItem() const { return lastItem_; }
    [[nodiscard]] TItemHandle CurrentItem() const { return currentItem_; }
    [[nodiscard]] TItemHandle NewItem() const { return newItem_; }
    [[nodiscard]] int32_t RecNoOffset() const { return recNoOffset_; }
    [[nodiscard]] TCacheItem* FirstCacheItem() const { return firstCacheItem_; }
    [[nodiscard]] TCacheItem* LastCacheItem() const { return lastCacheItem_; }
    // The record number of a visible item.
    [[nodiscard]] int32_t RecNoOf(TItemHandle item) const;

protected:
    void InitData() override;
    void FreeData() override;

    // Links the first `used` items of a bulk block (TBlockManager::AllocBlock)
    // after the last record, in use and numbered on, and puts the rest on the
    // free list; a block with no used item is freed.
    void LinkBlockItems(TBlockHandle block, int used);
    // Appends an entry to the list of changed items.
    void AddCacheItem(TCacheItem* entry);
    void ReorderItems(TItemHandle item, TReorderOption option);
    // A new item before the current one (appended at the end of data).
    TItemHandle InsertItem();
    TItemHandle AppendItem();
    // Unlinks and frees an item; a current item hands over to its successor
    // (its predecessor when it was last).
    void DeleteItem(TItemHandle item);
    [[nodiscard]] TItemHeader& Header(TItemHandle item) const { return *blockManager_->Item(item); }
    void FreeCacheItems();
    // The next or prior visible record.
    void Step(bool forward, void* recBuf);
    // Unlinks and frees the list entry of an item, if it has one.
    void RemoveCacheItem(TItemHandle item);
    // Undoes the cached change of an item (its entry already gone). Answers
    // whether the item still exists (an appended one is deleted).
    bool RevertItem(TItemHandle item);
    // Frees an item's complex fields (blobs included) when there are any.
    void FreeItemComplexFields(TItemHandle item);
    // The rollback item of an item, freed with its complex fields.
    void FreeRollback(TItemHandle item);
    // Numbers every visible item afresh (and counts them).
    void Renumber();

    // The list of records and the position in it; drivers that fetch in
    // portions relink them (a one-way record set drops the rows it passed).
    TCacheItem* firstCacheItem_ = nullptr;
    TCacheItem* lastCacheItem_ = nullptr;
    TItemHandle firstItem_ = NoItem;
    TItemHandle lastItem_ = NoItem;
    TItemHandle currentItem_ = NoItem;
    TItemHandle newItem_ = NoItem;

private:
    // Sorts entries whose first-column keys are equal by the other columns.
    // Orders entries by (rank, key), keeping equal ones in their order.
    static void RadixSortEntries(std::vector<TSortEntry>& entries, bool descending);
    // The collation keys of a text second column, made in one walk.
    struct TSortTexts {
        unsigned flags = 0;
        std::string keys;
        std::vector<size_t> begins;  // where each record's key begins, in walk order
        std::vector<uint32_t> ends;  // item handle -> place in `begins` + 1
        [[nodiscard]] std::string_view Key(TItemHandle item) const;
    };
    void SortRun(TSortEntry* run, size_t count, const TSortTexts* texts);
    // The value of a child field, read through its object into `scratch`.
    const uint8_t* ChildValue(const TFieldDesc& field, const void* recBuf, std::vector<uint8_t>& scratch);
    // The text of a top-level 8-bit text field (dcString, dcGuid,
    // dcExtString), trimmed for a fixed field when TrimFixedChar.
    [[nodiscard]] std::string_view FieldText(const TFieldDesc& field, const void* recBuf);
    // Exchanges the places of two items in the list.
    void ExchangeItems(TItemHandle a, TItemHandle b);
    [[nodiscard]] int CompareItems(TItemHandle a, TItemHandle b)
    {
        return CompareRecords(blockManager_->GetRecordPtr(a), blockManager_->GetRecordPtr(b));
    }

    int32_t dataId_ = 0;
    std::unique_ptr<TBlockManager> blockManager_;
    AnsiString indexFieldNames_;
    TSortColumns sortColumns_;
    // Counts list entries removed, so that ApplyUpdates can tell cheaply
    // whether the owner removed the entry it was applying.
    uint64_t cacheRemovals_ = 0;
};

// =============================================================================
// 10. Unit routines
// =============================================================================

// Raises a plain exception with the message.
[[noreturn]] void DataError(const AnsiString& message);

// Hooks the components set: show and hide a wait cursor, tell the
// application's title. Unset at start.
extern std::function<void()> StartWaitProc;
extern std::function<void()> StopWaitProc;
extern std::function<AnsiString()> ApplicationTitleProc;
void StartWait();
void StopWait();
[[nodiscard]] AnsiString ApplicationTitle();
