// Locale-aware string comparison over ICU collators pinned to "en_US".
//
// Two collators, one per strength, are built once. ICU collators must not be
// shared between threads without care, so each thread that compares gets its
// own clone of each on first use; after that a comparison takes no lock.
// ANSI text is widened through a 256-entry Windows-1252 table (filled once
// from the code-page converter) into a stack buffer, so sorting ANSI lists
// neither allocates for ordinary strings nor contends for the converter.
#include "platform/rtl/Collation.h"

#include "platform/rtl/Exception.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <array>
#include <climits>
#include <memory>
#include <string>

namespace {

constexpr const char* kUnit = "Collation";

enum Strength { kCaseSensitive, kCaseInsensitive, kStrengthCount };

std::unique_ptr<icu::Collator> MakeCollator(icu::Collator::ECollationStrength strength)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("en_US"), status));
    Assert(U_SUCCESS(status) && collator != nullptr, "The en_US collator is not available", kUnit);
    collator->setStrength(strength);
    collator->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
    // Canonically equivalent spellings (a precomposed "é" and "e" + combining
    // acute) must compare equal.
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    Assert(U_SUCCESS(status), "The collator rejected its settings", kUnit);
    return collator;
}

// The originals the per-thread clones are made from; built on first use.
const icu::Collator& Prototype(Strength strength)
{
    static const std::array<std::unique_ptr<icu::Collator>, kStrengthCount> prototypes = {
        MakeCollator(icu::Collator::TERTIARY), MakeCollator(icu::Collator::SECONDARY)};
    return *prototypes[strength];
}

const icu::Collator& ThreadCollator(Strength strength)
{
    thread_local std::array<std::unique_ptr<icu::Collator>, kStrengthCount> clones;
    std::unique_ptr<icu::Collator>& clone = clones[strength];
    if (!clone) {
        clone.reset(Prototype(strength).clone());
        Assert(clone != nullptr, "The collator could not be copied", kUnit);
    }
    return *clone;
}

int Compare(std::u16string_view a, std::u16string_view b, Strength strength)
{
    Assert(a.size() <= INT32_MAX && b.size() <= INT32_MAX, "Text too long to compare", kUnit);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = ThreadCollator(strength).compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                                     static_cast<int32_t>(b.size()), status);
    Assert(U_SUCCESS(status), "Collation failed", kUnit);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Windows-1252 byte -> UTF-16 unit.
const std::array<char16_t, 256>& AnsiTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int byte = 0; byte < 256; ++byte) {
            const char ch = static_cast<char>(byte);
            const WideString wide = AnsiToWide(std::string_view(&ch, 1));
            t[static_cast<std::size_t>(byte)] = wide.size() == 1 ? wide[0] : u'\uFFFD';
        }
        return t;
    }();
    return table;
}

// ANSI text widened into a stack buffer, or the heap when it is long.
class WideAnsi {
public:
    explicit WideAnsi(std::string_view ansi)
    {
        const std::array<char16_t, 256>& table = AnsiTable();
        char16_t* target = small_.data();
        if (ansi.size() > small_.size()) {
            large_.resize(ansi.size());
            target = large_.data();
        }
        for (std::size_t i = 0; i < ansi.size(); ++i)
            target[i] = table[static_cast<unsigned char>(ansi[i])];
        view_ = std::u16string_view(target, ansi.size());
    }
    WideAnsi(const WideAnsi&) = delete;
    WideAnsi& operator=(const WideAnsi&) = delete;

    [[nodiscard]] std::u16string_view View() const { return view_; }

private:
    std::array<char16_t, 128> small_;
    std::u16string large_;
    std::u16string_view view_;
};

int CompareAnsi(std::string_view a, std::string_view b, Strength strength)
{
    const WideAnsi wideA(a);
    const WideAnsi wideB(b);
    return Compare(wideA.View(), wideB.View(), strength);
}

std::u16string_view Buffer(const char16_t* text, int length)
{
    if (text == nullptr)
        return {};
    if (length < 0)
        return std::u16string_view(text);
    return std::u16string_view(text, static_cast<std::size_t>(length));
}

}  // namespace

int AnsiCompareStr(std::string_view a, std::string_view b)
{
    return CompareAnsi(a, b, kCaseSensitive);
}
int AnsiCompareText(std::string_view a, std::string_view b)
{
    return CompareAnsi(a, b, kCaseInsensitive);
}
bool AnsiSameStr(std::string_view a, std::string_view b)
{
    return AnsiCompareStr(a, b) == 0;
}
bool AnsiSameText(std::string_view a, std::string_view b)
{
    return AnsiCompareText(a, b) == 0;
}

int WideCompareStr(std::u16string_view a, std::u16string_view b)
{
    return Compare(a, b, kCaseSensitive);
}
int WideCompareText(std::u16string_view a, std::u16string_view b)
{
    return Compare(a, b, kCaseInsensitive);
}
bool WideSameStr(std::u16string_view a, std::u16string_view b)
{
    return WideCompareStr(a, b) == 0;
}
bool WideSameText(std::u16string_view a, std::u16string_view b)
{
    return WideCompareText(a, b) == 0;
}

int LocaleCompareWide(const char16_t* a, int lengthA, const char16_t* b, int lengthB, unsigned flags)
{
    return Compare(Buffer(a, lengthA), Buffer(b, lengthB),
                   (flags & cfIgnoreCase) != 0 ? kCaseInsensitive : kCaseSensitive);
}

void AppendAnsiSortKey(std::string_view text, unsigned flags, std::string& key)
{
    const WideAnsi wide(text);
    const std::u16string_view view = wide.View();
    Assert(view.size() <= INT32_MAX / 8, "Text too long to compare", kUnit);
    const icu::Collator& collator = ThreadCollator((flags & cfIgnoreCase) != 0 ? kCaseInsensitive : kCaseSensitive);
    const size_t start = key.size();
    // Keys of Latin text run to about three bytes a character.
    int32_t room = static_cast<int32_t>(view.size()) * 4 + 16;
    for (;;) {
        key.resize(start + static_cast<size_t>(room));
        const int32_t needed = collator.getSortKey(view.data(), static_cast<int32_t>(view.size()),
                                                   reinterpret_cast<uint8_t*>(key.data() + start), room);
        Assert(needed > 0, "Collation failed", kUnit);
        if (needed <= room) {
            key.resize(start + static_cast<size_t>(needed));
            return;
        }
        room = needed;
    }
}
