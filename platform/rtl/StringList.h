// String lists: the abstract TStrings that every list of lines (SQL text,
// combo items, memo lines) answers to, and TStringList, the list that stores
// its lines itself.
//
// Each line carries an optional TObject*; lists that keep "an integer per
// line" store it there with ObjectFromInt. Lines of the form "name=value" can
// be read as a dictionary through Names, Values and IndexOfName.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

#include <functional>
#include <string_view>
#include <vector>

class TStream;
class TStrings;

// Handler of OnChange and OnChanging; a handler taking TObject* fits as well.
using TStringsEvent = std::function<void(TStrings* sender)>;

class TStrings : public TObject {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    // --- The storage a concrete list provides -------------------------------
    [[nodiscard]] virtual int Count() const = 0;
    [[nodiscard]] virtual AnsiString Strings(int index) const = 0;
    // The object of a line; a list that keeps none answers nullptr.
    [[nodiscard]] virtual TObject* Objects(int index) const;
    virtual void Put(int index, const AnsiString& s);
    // A list that keeps no objects ignores this.
    virtual void PutObject(int index, TObject* object);
    // Inserts before `index`; `index` may equal Count() to append.
    virtual void Insert(int index, const AnsiString& s) = 0;
    virtual void InsertObject(int index, const AnsiString& s, TObject* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    [[nodiscard]] AnsiString operator[](int index) const { return Strings(index); }

    // --- Adding and moving --------------------------------------------------
    // Both answer the index of the new line (a sorted list decides where).
    virtual int Add(const AnsiString& s);
    virtual int AddObject(const AnsiString& s, TObject* object);
    // Adds the lines and objects of `source`, in one update.
    void AddStrings(const TStrings& source);
    // Replaces the lines and objects with those of `source`, in one update,
    // and takes over its Delimiter, QuoteChar and NameValueSeparator. Object
    // pointers are copied, not the objects: only one list should own them.
    virtual void Assign(const TStrings& source);
    virtual void Exchange(int index1, int index2);
    // Moves the line at `curIndex` (with its object) to `newIndex`.
    virtual void Move(int curIndex, int newIndex);

    // --- Searching ----------------------------------------------------------
    // Index of the first line equal to `s`, or -1. Lines are compared without
    // regard to ASCII case unless the list says otherwise (CaseSensitive).
    [[nodiscard]] virtual int IndexOf(std::string_view s) const;
    [[nodiscard]] int IndexOfObject(const TObject* object) const;
    // Equal count and byte-equal lines; objects are not compared.
    [[nodiscard]] bool Equals(const TStrings& other) const;

    // --- Name=value lines ---------------------------------------------------
    // The text before the first separator, or "" for a line without one.
    [[nodiscard]] AnsiString Names(int index) const;
    // The text after the first separator, or "" for a line without one.
    [[nodiscard]] AnsiString ValueFromIndex(int index) const;
    // Index of the first line whose name equals `name` (same case rule as
    // IndexOf), or -1.
    [[nodiscard]] virtual int IndexOfName(std::string_view name) const;
    // Everything after the first separator of the first line named `name`;
    // "" when there is no such line.
    [[nodiscard]] AnsiString Values(std::string_view name) const;
    // Replaces the value of the first line named `name`, or adds a line. An
    // empty value deletes the line.
    virtual void SetValue(std::string_view name, std::string_view value);
    void SetValueFromIndex(int index, std::string_view value);
    [[nodiscard]] char NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(char separator) { nameValueSeparator_ = separator; }

    // --- Whole-list text ----------------------------------------------------
    // Every line followed by CR LF.
    [[nodiscard]] AnsiString Text() const;
    // Replaces the lines with `text` split at CR LF, LF or CR. A line end at
    // the very end does not start another line.
    void SetText(std::string_view text);
    // The lines joined by commas, quoting with '"' the lines that contain a
    // blank, a control character, a comma or a quote (quotes are doubled). A
    // list of one empty line gives "\"\"".
    [[nodiscard]] AnsiString CommaText() const;
    // Replaces the lines with the items of `text`: items end at a comma or a
    // blank outside quotes; blanks around items are dropped.
    void SetCommaText(std::string_view text);
    // CommaText with the list's Delimiter and QuoteChar.
    [[nodiscard]] AnsiString DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    [[nodiscard]] char Delimiter() const { return delimiter_; }
    void SetDelimiter(char delimiter) { delimiter_ = delimiter; }
    [[nodiscard]] char QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char quoteChar) { quoteChar_ = quoteChar; }

    // --- Streams and files --------------------------------------------------
    // Reads from the stream's position to its end and sets the text.
    void LoadFromStream(TStream& stream);
    // Writes Text() at the stream's position.
    void SaveToStream(TStream& stream) const;
    // The file name is a Windows-style path, as for TFileStream.
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName) const;

    // --- Batching changes ---------------------------------------------------
    // Updates nest; the list reports the batch once the outermost one ends.
    void BeginUpdate();
    void EndUpdate();
    [[nodiscard]] int UpdateCount() const { return updateCount_; }

protected:
    // Called when the outermost update begins (true) and ends (false).
    virtual void SetUpdateState(bool updating);
    // Whether two lines or names match for IndexOf and IndexOfName.
    [[nodiscard]] virtual bool SameString(std::string_view a, std::string_view b) const;
    // A list that keeps its lines as strings answers the stored line, so the
    // searches and joins here need not copy it; the default answers nullptr
    // and they fall back to Strings(index).
    [[nodiscard]] virtual const AnsiString* StoredString(int index) const;

private:
    // The line at `index`, from storage or copied into `scratch`.
    [[nodiscard]] std::string_view LineView(int index, AnsiString& scratch) const;
    [[nodiscard]] AnsiString JoinDelimited(char delimiter, char quoteChar) const;
    void SplitDelimited(std::string_view text, char delimiter, char quoteChar);

    int updateCount_ = 0;
    char delimiter_ = ',';
    char quoteChar_ = '"';
    char nameValueSeparator_ = '=';
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
// Orders the lines at two indexes of `list`: negative, 0 or positive.
using TStringListSortCompare = std::function<int(TStringList* list, int index1, int index2)>;

class TStringList : public TStrings {
public:
    explicit TStringList(bool ownsObjects = false) : ownsObjects_(ownsObjects) {}
    // Frees the objects when the list owns them; no events fire.
    ~TStringList() override;

    [[nodiscard]] int Count() const override { return static_cast<int>(items_.size()); }
    [[nodiscard]] AnsiString Strings(int index) const override;
    [[nodiscard]] TObject* Objects(int index) const override;
    // Raises EListError "Operation not allowed on sorted list" when sorted.
    void Put(int index, const AnsiString& s) override;
    void PutObject(int index, TObject* object) override;
    // Raises EListError "Operation not allowed on sorted list" when sorted.
    void Insert(int index, const AnsiString& s) override;
    void InsertObject(int index, const AnsiString& s, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const AnsiString& s) override;
    // In a sorted list the line goes to its place, after any equal lines;
    // an equal line already there is handled as Duplicates says.
    int AddObject(const AnsiString& s, TObject* object) override;
    // Raise EListError "Operation not allowed on sorted list" when sorted.
    void Exchange(int index1, int index2) override;
    void Move(int curIndex, int newIndex) override;

    [[nodiscard]] int IndexOf(std::string_view s) const override;
    // A sorted list moves the changed line to its new place, keeping its
    // object.
    void SetValue(std::string_view name, std::string_view value) override;
    // Binary search of a sorted list: true when a line equals `s`; `index` is
    // then the first such line, else where `s` would go. An unsorted list is
    // searched line by line and `index` is Count() when nothing matches.
    bool Find(std::string_view s, int& index) const;

    // Sorts an unsorted list (a sorted one is already in order). The sort is
    // stable; `compare` must answer consistently during one sort, and the
    // list must not change while it runs.
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare& compare);

    [[nodiscard]] bool Sorted() const { return sorted_; }
    // Turning sorting on sorts the list.
    void SetSorted(bool sorted);
    [[nodiscard]] TDuplicates Duplicates() const { return duplicates_; }
    // Duplicates are only looked for in sorted lists.
    void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
    [[nodiscard]] bool CaseSensitive() const { return caseSensitive_; }
    // A sorted list re-sorts under the new rule.
    void SetCaseSensitive(bool caseSensitive);
    [[nodiscard]] bool OwnsObjects() const { return ownsObjects_; }
    // An owning list deletes the objects of lines it deletes or clears.
    void SetOwnsObjects(bool ownsObjects) { ownsObjects_ = ownsObjects; }

    // Outside an update, OnChanging fires before and OnChange after every
    // change. Within BeginUpdate/EndUpdate, OnChanging fires once, before the
    // first change, and OnChange once, when the outermost update ends; a
    // batch that changed nothing fires neither.
    TStringsEvent OnChange;
    TStringsEvent OnChanging;

protected:
    virtual void Changing();
    virtual void Changed();
    void SetUpdateState(bool updating) override;
    [[nodiscard]] bool SameString(std::string_view a, std::string_view b) const override;
    [[nodiscard]] const AnsiString* StoredString(int index) const override;

private:
    struct Item {
        AnsiString text;
        TObject* object = nullptr;
    };

    void CheckIndex(int index) const;
    void CheckUnsorted() const;
    void InsertItem(int index, const AnsiString& s, TObject* object);
    // Where `s` goes in a sorted list after any equal lines.
    [[nodiscard]] int UpperBound(std::string_view s) const;
    // Orders lines for sorting and binary search, under CaseSensitive.
    [[nodiscard]] int CompareStrings(std::string_view a, std::string_view b) const;
    // The default sort order, as a CustomSort compare function.
    static int CompareLines(TStringList* list, int index1, int index2);
    void SortItems(const TStringListSortCompare& compare);

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    bool ownsObjects_ = false;
    TDuplicates duplicates_ = dupIgnore;
    bool changingSent_ = false;
    bool changePending_ = false;
};
