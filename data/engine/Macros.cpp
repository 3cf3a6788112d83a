// Macros: scanning SQL for macro references, expanding them, and the macro
// values' typed accessors and older stored form.
#include "data/engine/Macros.h"

#include "data/engine/CRParser.h"
#include "data/engine/DBAccess.h"
#include "data/engine/Daconsts.h"
#include "platform/classes/Filer.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

namespace {

// A lexeme that can name a macro: an identifier, or a keyword of the lexer
// (positive codes are symbols or keywords; keywords start like a word).
bool IsNameLexeme(int32_t code, const AnsiString& lexeme)
{
    // Identifiers pass at once. Zero and negative codes are refused, and a keyword is told from a
    // symbol by its first character, with bytes from 128 up counted as letters.
    if (code == lcIdent)
        return true;
    if (code <= 0 || lexeme.empty())
        return false;
    const auto c = static_cast<unsigned char>(lexeme[0]);
    return std::isalpha(c) != 0 || c == '_' || c >= 128;
}

bool IsMacroChar(const AnsiString& lexeme)
{
    // Only a lexeme of exactly one character counts, so a longer symbol that starts with the macro
    // character is not a reference.
    return lexeme.size() == 1 && lexeme[0] == MacroChar;
}

}  // namespace

// --- TMacro ----------------------------------------------------------------------------

TMacro::TMacro(TCollection* collection) : TCollectionItem(collection) {}

void TMacro::Publish(TPublisher<TMacro>& p)
{
    p.Property("Name", &TMacro::Name, &TMacro::SetName);
    p.Property("Value", &TMacro::Value, &TMacro::SetValue);
    p.Property("Active", &TMacro::Active, &TMacro::SetActive).Default(true);
}

void TMacro::NotifyOwner()
{
    // The owner hears of a change only while the collection is outside BeginUpdate/EndUpdate, and
    // only if it is a TMacroOwner.
    auto* macros = dynamic_cast<TMacros*>(Collection());
    if (macros == nullptr || macros->UpdateCount() > 0)
        return;
    if (auto* owner = dynamic_cast<TMacroOwner*>(macros->GetOwner()))
        owner->MacroChanged(this);
}

void TMacro::SetValue(const AnsiString& value)
{
    if (value == value_)
        return;
    value_ = value;
    NotifyOwner();
}

void TMacro::SetActive(bool value)
{
    if (value == active_)
        return;
    active_ = value;
    NotifyOwner();
}

AnsiString TMacro::AsString() const
{
    AnsiString text = Trim(value_);
    // After trimming, a value counts as quoted only if it starts with a quote. A trailing quote is
    // dropped either way, but escapes are undone only for quoted values, so the stored 'it\'s'
    // gives it's.
    const bool quoted = !text.empty() && text.front() == '\'';
    if (quoted)
        text.erase(0, 1);
    if (!text.empty() && text.back() == '\'')
        text.pop_back();
    if (!quoted)
        return text;
    // Undo the escapes that the setter wrote.
    AnsiString result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash is dropped and the character after it is kept as it is; a backslash at the
        // very end stays.
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        result += text[i];
    }
    return result;
}

void TMacro::SetAsString(const AnsiString& value)
{
    // Quotes and backslashes are escaped so that the value cannot end the
    // literal early and run on as SQL.
    AnsiString quoted = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '\'';
    SetValue(quoted);
}

TDateTime TMacro::AsDateTime() const
{
    return StrToDateTime(AsString());
}

void TMacro::SetAsDateTime(TDateTime value)
{
    // The date text is quoted without escaping; AsDateTime strips the quotes through AsString
    // before parsing.
    SetValue("'" + DateTimeToStr(value) + "'");
}

double TMacro::AsFloat() const
{
    return StrToFloat(value_);
}

void TMacro::SetAsFloat(double value)
{
    SetValue(FloatToStr(value));
}

int32_t TMacro::AsInteger() const
{
    return StrToInt(value_);
}

void TMacro::SetAsInteger(int32_t value)
{
    SetValue(IntToStr(value));
}

bool TMacro::IsEqual(const TMacro& other) const
{
    return name_ == other.name_ && value_ == other.value_ && active_ == other.active_;
}

AnsiString TMacro::GetDisplayName()
{
    return name_.empty() ? inherited::GetDisplayName() : name_;
}

void TMacro::AssignTo(TPersistent* dest)
{
    if (auto* target = dynamic_cast<TMacro*>(dest)) {
        target->SetName(name_);
        target->SetValue(value_);
        target->SetActive(active_);
    } else {
        inherited::AssignTo(dest);
    }
}

// --- TMacros ---------------------------------------------------------------------------

TMacros::TMacros(TPersistent* owner) : TOwnedCollection(owner, TMacro::StaticClass()) {}

std::unique_ptr<TParser> TMacros::MakeParser(const AnsiString& text) const
{
    if (parserFactory_)
        return parserFactory_(text);
    return std::make_unique<TParser>(text);
}

TMacro* TMacros::FindMacro(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i) {
        // Names match without regard to case, and the first match wins.
        if (SameText(Items(i)->Name(), name))
            return Items(i);
    }
    return nullptr;
}

TMacro* TMacros::MacroByName(std::string_view name) const
{
    TMacro* macro = FindMacro(name);
    if (macro == nullptr) {
        DatabaseErrorFmt(DaMessage(TDaMessage::SMacroNotFound), {AnsiString(name)},
                         dynamic_cast<const TComponent*>(const_cast<TMacros*>(this)->GetOwner()));
    }
    return macro;
}

// Only macros already present under the same name are updated; unmatched source macros are
// ignored, and none are added or removed.
void TMacros::AssignValues(const TMacros& source)
{
    for (int i = 0; i < source.Count(); ++i) {
        if (TMacro* macro = FindMacro(source.Items(i)->Name()))
            macro->Assign(source.Items(i));
    }
}

bool TMacros::IsEqual(const TMacros& other) const
{
    if (&other == this)
        return true;
    if (other.Count() != Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        if (!Items(i)->IsEqual(*other.Items(i)))
            return false;
    }
    return true;
}

void TMacros::AssignTo(TPersistent* dest)
{
    if (auto* target = dynamic_cast<TMacros*>(dest))
        target->Assign(this);
    else
        inherited::AssignTo(dest);
}

void TMacros::Update(TCollectionItem* item)
{
    inherited::Update(item);
    // Passes nullptr rather than an item, as the whole collection may have changed.
    if (auto* owner = dynamic_cast<TMacroOwner*>(GetOwner()))
        owner->MacroChanged(nullptr);
}

void TMacros::Scan(const AnsiString& sql)
{
    // Text without the macro character holds no reference, so the list is emptied without lexing.
    if (sql.find(MacroChar) == AnsiString::npos) {
        if (Count() > 0)
            Clear();
        return;
    }
    // The new list has no owner and is built under BeginUpdate, so adding and filling its items
    // notifies nobody.
    TMacros found(nullptr);
    found.BeginUpdate();
    std::unique_ptr<TParser> parser = MakeParser(sql);
    parser->OmitBlank = false;
    parser->Uppercase = false;
    parser->QuotedString = false;
    AnsiString lexeme;
    for (int32_t code = parser->GetNext(lexeme); code != lcEnd; code = parser->GetNext(lexeme)) {
        if (!IsMacroChar(lexeme) || code == lcString || code == lcComment)
            continue;
        const int32_t nameCode = parser->GetNext(lexeme);
        // Blanks are lexemes here, so the name must directly follow the macro character: "& x"
        // defines nothing. A repeated name keeps its first entry only.
        if (!IsNameLexeme(nameCode, lexeme) || found.FindMacro(lexeme) != nullptr)
            continue;
        auto* macro = static_cast<TMacro*>(found.Add());
        // A known macro keeps its value and active flag across rescans; a new one gets only its
        // name.
        if (TMacro* existing = FindMacro(lexeme))
            macro->Assign(existing);
        else
            macro->SetName(lexeme);
    }
    found.EndUpdate();
    // The list is replaced only when it differs, which avoids a change notice on every rescan. For
    // example, "WHERE &a AND &b" with the old list {a, c} gives {a, b}, where a keeps its value
    // and c is dropped.
    if (!found.IsEqual(*this))
        Assign(&found);
}

void TMacros::Expand(AnsiString& sql) const
{
    if (sql.find(MacroChar) == AnsiString::npos)
        return;
    std::unique_ptr<TParser> parser = MakeParser(sql);
    parser->OmitBlank = false;
    parser->Uppercase = false;
    parser->QuotedString = true;
    AnsiString result;
    result.reserve(sql.size());
    AnsiString lexeme;
    // Copies the source text itself, so that nothing the lexer normalises
    // (quotes, comments) changes.
    const auto copyLast = [&] {
        result.append(sql, static_cast<size_t>(parser->PrevPos()),
                      static_cast<size_t>(parser->CurrPos() - parser->PrevPos()));
    };
    for (int32_t code = parser->GetNext(lexeme); code != lcEnd; code = parser->GetNext(lexeme)) {
        if (!IsMacroChar(lexeme) || code == lcString || code == lcComment) {
            copyLast();
            continue;
        }
        // Start of the macro character, kept so that an unmatched reference can be copied back
        // from there.
        const int32_t markStart = parser->PrevPos();
        const int32_t nameCode = parser->GetNext(lexeme);
        TMacro* macro = IsNameLexeme(nameCode, lexeme) ? FindMacro(lexeme) : nullptr;
        if (macro == nullptr) {
            // Not a reference: the macro character and what follows it stay
            // as they are ("a && b").
            result.append(sql, static_cast<size_t>(markStart), static_cast<size_t>(parser->PrevPos() - markStart));
            // Back makes the loop read the following lexeme again, so the second character of
            // "&&x" can still start a reference.
            if (nameCode != lcEnd)
                parser->Back();
            continue;
        }
        // An inactive macro expands to nothing, and an active one inserts its raw value unchanged.
        // For example, "SELECT * FROM t &w" with w = "WHERE id = 1" gives "SELECT * FROM t WHERE
        // id = 1".
        if (macro->Active())
            result += macro->Value();
    }
    sql = result;
}

void TMacros::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    // No writer is given, so this stored form is only read, through ReadBinaryData.
    filer.DefineBinaryProperty(
        "Data", [this](TStream& stream) { ReadBinaryData(stream); }, nullptr, false);
}

void TMacros::ReadBinaryData(TStream& stream)
{
    const auto readByte = [&stream] {
        uint8_t b = 0;
        stream.ReadBuffer(&b, 1);
        return b;
    };
    // Reads `length` bytes and keeps at most 1000 of them.
    const auto readText = [&stream](size_t length) {
        // The full length is always read, which keeps the stream in step, and only then is the
        // text cut to 1000 characters.
        AnsiString text(length, '\0');
        if (length > 0)
            stream.ReadBuffer(text.data(), static_cast<int64_t>(length));
        if (text.size() > 1000)
            text.resize(1000);
        return text;
    };
    const uint8_t marker = readByte();
    // When the first byte is 100, one more byte is skipped and each entry ends with an active
    // byte; any other first byte means entries without it.
    if (marker == 100)
        (void)readByte();
    const int count = Count();
    // One entry is read for each macro already in the list, so the list must be filled beforehand,
    // for example by Scan. A name that is not found goes to MacroByName's database error.
    for (int i = 0; i < count; ++i) {
        const AnsiString name = readText(readByte());
        TMacro* macro = MacroByName(name);
        const uint8_t low = readByte();
        const uint8_t high = readByte();
        // The length is two bytes, low byte first, so 0x10 then 0x01 gives 0x0110, which is 272
        // bytes.
        macro->SetValue(readText(static_cast<size_t>(low) | (static_cast<size_t>(high) << 8)));
        if (marker == 100)
            macro->SetActive(readByte() != 0);
    }
}
