// The form stream's shared vocabulary: value types, filer flags and TFiler,
// the base of TReader and TWriter with the defined-property protocol.
//
// The binary form stream starts with the signature "TPF0" and holds one root
// component:
//
//     component  = [prefix] ClassName:str Name:str { property } 0 { component } 0
//     prefix     = 0xF0|flags [integer value]        (flags: ffInherited, ffChildPos, ffInline)
//     property   = Name:str value                    (Name may be a dotted path: "Font.Name")
//     str        = length byte, that many bytes
//
// A value is one TValueType byte and its data, in the platform's numbering;
// the collection marker is 14. Integers are written in the fewest bytes,
// little-endian; floats as 10-byte x87 extended numbers; lists and
// collections end with a vaNull byte.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/rtl/Strings.h"

#include <cstdint>
#include <functional>
#include <utility>

class TStream;
class TReader;
class TWriter;
class TPersistent;
class TComponent;

class EFilerError : public EStreamError {
    using EStreamError::EStreamError;
};
// A malformed text form: "<what> expected on line N" and the like.
class EParserError : public EReadError {
    using EReadError::EReadError;
};

enum TValueType : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20
};

// Prefix flags of a component header.
inline constexpr int ffInherited = 1;
inline constexpr int ffChildPos = 2;
inline constexpr int ffInline = 4;

inline constexpr char kFilerSignature[4] = {'T', 'P', 'F', '0'};

// 10-byte x87 extended numbers, as the stream stores floats.
void DoubleToExtended(double value, std::uint8_t out[10]);
[[nodiscard]] double ExtendedToDouble(const std::uint8_t in[10]);

using TReaderProc = std::function<void(TReader& reader)>;
using TWriterProc = std::function<void(TWriter& writer)>;
using TStreamProc = std::function<void(TStream& stream)>;

class TFiler : public TObject {
public:
    explicit TFiler(TStream& stream) : stream_(stream) {}
    TFiler(const TFiler&) = delete;
    TFiler& operator=(const TFiler&) = delete;

    [[nodiscard]] TStream& Stream() const { return stream_; }
    // The component being read or written at the top.
    [[nodiscard]] TComponent* Root() const { return root_; }
    void SetRoot(TComponent* root) { root_ = root; }
    // While writing: the ancestor's counterpart of the object being written,
    // whose values a descendent's are compared with (nullptr: compare with
    // the defaults). DefineProperties reads it to decide what to write.
    [[nodiscard]] TPersistent* Ancestor() const { return ancestor_; }
    void SetAncestor(TPersistent* ancestor) { ancestor_ = ancestor; }

    // Called from TPersistent::DefineProperties. A reader calls readData when
    // the property being read has this name; a writer writes the name and
    // calls writeData when hasData says there is something to write.
    virtual void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                                bool hasData) = 0;
    // The same for binary data, which travels as a block of bytes the procs
    // read from or write to a memory stream.
    virtual void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                                      bool hasData) = 0;

protected:
    TStream& stream_;
    TComponent* root_ = nullptr;
    TPersistent* ancestor_ = nullptr;
};
