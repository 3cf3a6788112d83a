// Small component classes that exercise every kind of published property,
// defined properties, parenting, collections and Loaded, shared by the tests
// of the component model and by its fuzz targets.
#pragma once

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Collection.h"
#include "platform/classes/Color.h"
#include "platform/classes/Component.h"
#include "platform/classes/Cursor.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <memory>
#include <string>
#include <vector>

// What happened, in order: "loaded:Name", "parent:Name<-Parent(props=N)", ...
inline std::vector<std::string>& TestLog()
{
    // A function-local static shared by every test in the process. Nothing in this header clears
    // it, so a test that inspects it must clear it before the load it checks.
    static std::vector<std::string> log;
    return log;
}

enum TTestStyle { tsPlain, tsBold, tsFancy };
inline const TTypeInfo& EnumTypeInfo(TTestStyle)
{
    // Built once on first call. The identifiers follow the enumerators' order, so ordinal 0 is
    // "tsPlain" and ordinal 2 is "tsFancy".
    static const TTypeInfo info = MakeEnumTypeInfo("TTestStyle", {"tsPlain", "tsBold", "tsFancy"});
    return info;
}

enum TTestOption { toAlpha, toBeta, toGamma };
inline const TTypeInfo& EnumTypeInfo(TTestOption)
{
    // The same pattern as TTestStyle: the identifier list must stay in enumerator order, so
    // ordinal 1 maps to "toBeta".
    static const TTypeInfo info = MakeEnumTypeInfo("TTestOption", {"toAlpha", "toBeta", "toGamma"});
    return info;
}
using TTestOptions = TSet<TTestOption>;

// A persistent sub-object that TWidget holds by value and publishes through a getter only, with no
// setter.
class TTestFont : public TPersistent {
    MG_CLASS(TTestFont, TPersistent)

    static void Publish(TPublisher<TTestFont>& p)
    {
        // Name has no declared default. IsNameStored decides instead, so the initial "Arial" is
        // left out of a stream and any other name is written.
        p.Property("Name", &TTestFont::Name, &TTestFont::SetName).Stored(&TTestFont::IsNameStored);
        // Both defaults equal the fields' initial values, so a fresh font writes neither Size nor
        // Color.
        p.Property("Size", &TTestFont::Size, &TTestFont::SetSize).Default(8);
        p.Color("Color", &TTestFont::Color, &TTestFont::SetColor).Default(clWindowText);
    }

    void Assign(TPersistent* source) override
    {
        // Copies the fields directly rather than through the setters. A source of any other class
        // goes to the base Assign.
        if (auto* f = dynamic_cast<TTestFont*>(source)) {
            name_ = f->name_;
            size_ = f->size_;
            color_ = f->color_;
            return;
        }
        TPersistent::Assign(source);
    }

    const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& v) { name_ = v; }
    bool IsNameStored() const { return name_ != "Arial"; }
    int Size() const { return size_; }
    void SetSize(int v) { size_ = v; }
    TColor Color() const { return color_; }
    void SetColor(TColor v) { color_ = v; }

private:
    AnsiString name_ = "Arial";
    int size_ = 8;
    TColor color_ = clWindowText;
};

// A collection item with one defaulted property (Width) and one without a default (Title).
class TTestItem : public TCollectionItem {
    MG_CLASS(TTestItem, TCollectionItem)

    explicit TTestItem(TCollection* collection) : TCollectionItem(collection) {}
    static void Publish(TPublisher<TTestItem>& p)
    {
        p.Property("Width", &TTestItem::Width, &TTestItem::SetWidth).Default(0);
        p.Property("Title", &TTestItem::Title, &TTestItem::SetTitle);
    }
    void Assign(TPersistent* source) override
    {
        if (auto* item = dynamic_cast<TTestItem*>(source)) {
            width_ = item->width_;
            title_ = item->title_;
            return;
        }
        TCollectionItem::Assign(source);
    }

    int Width() const { return width_; }
    void SetWidth(int v)
    {
        width_ = v;
        // Only Width reports a change to the collection. Setting Title calls nothing, so
        // TTestItems::updates records Width changes alone.
        Changed(false);
    }
    const AnsiString& Title() const { return title_; }
    void SetTitle(const AnsiString& v) { title_ = v; }

private:
    int width_ = 0;
    AnsiString title_;
};

// A subclass, to see Assign recreate items by their own class.
class TTestWideItem : public TTestItem {
    // Adds nothing to TTestItem. Being a distinct registered class lets an item's own class be
    // told apart from the collection's item class.
    MG_CLASS(TTestWideItem, TTestItem)

    explicit TTestWideItem(TCollection* collection) : TTestItem(collection) {}
};

class TTestItems : public TOwnedCollection {
    MG_CLASS(TTestItems, TOwnedCollection)

    explicit TTestItems(TPersistent* owner) : TOwnedCollection(owner, TTestItem::StaticClass()) {}
    // Each item handed to Update, in call order; the tests read it to see which changes reached
    // the collection.
    std::vector<TCollectionItem*> updates;

protected:
    // Records the item instead of calling the base Update.
    void Update(TCollectionItem* item) override { updates.push_back(item); }
};

class TWidget : public TComponent {
    MG_CLASS(TWidget, TComponent)

    explicit TWidget(TComponent* owner) : TComponent(owner), items_(this) {}
    ~TWidget() override
    {
        // Children are told first, so none keeps a pointer to this widget once it is gone.
        for (TWidget* child : children_)
            child->parent_ = nullptr;
        // Then the widget unlinks itself from its parent's list, so the parent never iterates a
        // dead child.
        if (parent_ != nullptr)
            std::erase(parent_->children_, this);
    }

    static void Publish(TPublisher<TWidget>& p)
    {
        // The publish order here is the property-list order after the ancestor's properties. The
        // TypInfo tests expect Count and Enabled first and OnClick last.
        p.Property("Count", &TWidget::Count, &TWidget::SetCount).Default(0);
        p.Property("Enabled", &TWidget::Enabled, &TWidget::SetEnabled).Default(true);
        p.Property("Ratio", &TWidget::Ratio, &TWidget::SetRatio);
        p.Property("Caption", &TWidget::Caption, &TWidget::SetCaption);
        p.Property("Style", &TWidget::Style, &TWidget::SetStyle).Default(tsPlain);
        // UIStyle mirrors Style, but its setter also counts its calls, so tests can see a setter
        // run even when the value does not change.
        p.Property("UIStyle", &TWidget::UIStyle, &TWidget::SetUIStyle).Default(tsPlain);
        p.Property("Options", &TWidget::Options, &TWidget::SetOptions).Default(TTestOptions{});
        p.Color("Color", &TWidget::Color, &TWidget::SetColor).Default(clBtnFace);
        p.Cursor("Cursor", &TWidget::Cursor, &TWidget::SetCursor).Default(crDefault);
        p.Property("Small", &TWidget::Small, &TWidget::SetSmall).Default(0);
        p.Property("Big", &TWidget::Big, &TWidget::SetBig).Default(0);
        p.Property("WideText", &TWidget::WideText, &TWidget::SetWideText);
        // With no setter, Font is read-only. SetObjectProp on it fails with "Property Font is
        // read-only".
        p.Property("Font", &TWidget::Font);
        // The collection is written only when it holds at least one item; an empty one is left out
        // entirely.
        p.Property("Items", &TWidget::Items).Stored([](TWidget* w) { return w->Items()->Count() > 0; });
        p.Property("Lines", &TWidget::Lines, &TWidget::SetLines);
        p.Property("Buddy", &TWidget::Buddy, &TWidget::SetBuddy);
        p.Property("FileTheme", &TWidget::FileTheme, &TWidget::SetFileTheme);
        p.Property("OnClick", &TWidget::OnClick, &TWidget::SetOnClick);
        // Publishing WidgetClick lets an event bound to it be named in a stream.
        // FindPublishedMethod on TTestForm reaches it through inheritance.
        p.Method<&TWidget::WidgetClick>("WidgetClick");
    }

    // --- Streaming hooks ------------------------------------------------------
    void DefineProperties(TFiler& filer) override
    {
        // The base class defines its properties first, then the widget's own follow.
        TComponent::DefineProperties(filer);
        // Keeps whatever ancestor the filer reports during this call, for tests of inherited
        // streaming.
        ancestorSeen = filer.Ancestor();
        filer.DefineBinaryProperty(
            "Blob",
            [this](TStream& s) {
                // Takes the stream's whole size as the data length, then reads that many bytes
                // into the resized string.
                blob_.resize(static_cast<size_t>(s.Size()));
                s.ReadBuffer(blob_.data(), s.Size());
            },
            [this](TStream& s) { s.WriteBuffer(blob_.data(), static_cast<std::int64_t>(blob_.size())); },
            !blob_.empty());
        filer.DefineProperty(
            "Order",
            [this](TReader& r) {
                // Cleared before reading, so a second read replaces the list instead of appending
                // to it.
                order_.clear();
                r.ReadListBegin();
                while (!r.EndOfList())
                    order_.push_back(r.ReadIdent());
                r.ReadListEnd();
            },
            [this](TWriter& w) {
                w.WriteListBegin();
                for (const auto& name : order_)
                    w.WriteIdent(name);
                w.WriteListEnd();
            },
            !order_.empty());
        // Read-only legacy property: read into Count, never written.
        filer.DefineProperty(
            "OldCount", [this](TReader& r) { SetCount(r.ReadInteger()); }, nullptr, false);
    }
    void GetChildren(const TGetChildProc& proc, TComponent* root) override
    {
        // Parented widgets are reported first, in the order they were attached.
        for (TWidget* child : children_)
            proc(child);
        // Only when this widget is the root are its owned components without a parent added, such
        // as a TTestTimer or a nested TTestForm. Owned widgets return true from HasParent and are
        // reached only through a parent's children_.
        if (root == this)
            for (int i = 0; i < ComponentCount(); ++i)
                if (!Components(i)->HasParent())
                    proc(Components(i));
    }
    bool HasParent() override { return true; }
    TComponent* GetParentComponent() override { return parent_; }
    void SetParentComponent(TComponent* parent) override
    {
        // Logs the number of setter calls made so far, for example
        // "parent:Button1<-Form1(props=2)". This shows whether the parent arrives before or after
        // the properties.
        TestLog().push_back("parent:" + Name() + "<-" + (parent ? parent->Name() : std::string("nil")) +
                            "(props=" + std::to_string(propsSet_) + ")");
        // Leaves the old parent first, so the widget is never in two children_ lists.
        if (parent_ != nullptr)
            std::erase(parent_->children_, this);
        // A parent that is not a TWidget becomes no parent, and the widget joins no list.
        parent_ = dynamic_cast<TWidget*>(parent);
        if (parent_ != nullptr)
            parent_->children_.push_back(this);
    }
    void Loaded() override
    {
        TComponent::Loaded();
        // The entry is logged after the base Loaded, so the log order is the order in which Loaded
        // calls return.
        TestLog().push_back("loaded:" + Name());
    }
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove) {
            // Clears the references registered through FreeNotification in SetBuddy and
            // SetFileTheme, so neither points at a freed component.
            if (component == buddy_)
                buddy_ = nullptr;
            if (component == fileTheme_)
                fileTheme_ = nullptr;
        } else if (operation == opInsert && component->Owner() == this && dynamic_cast<TWidget*>(component)) {
            TestLog().push_back("insert:" + component->ClassName() + " into " + Name());
        }
    }

    // --- Properties --------------------------------------------------------------
    int Count() const { return count_; }
    void SetCount(int v)
    {
        count_ = v;
        // Every setter calls Touch, so propsSet_ counts calls, not changes; setting the same value
        // twice counts twice.
        Touch();
    }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v)
    {
        enabled_ = v;
        Touch();
    }
    double Ratio() const { return ratio_; }
    void SetRatio(double v)
    {
        ratio_ = v;
        Touch();
    }
    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& v)
    {
        caption_ = v;
        // Records whether csLoading was set at the moment of this call; each later call overwrites
        // it.
        loadingSeen_ = HasState(csLoading);
        Touch();
    }
    TTestStyle Style() const { return style_; }
    void SetStyle(TTestStyle v)
    {
        style_ = v;
        Touch();
    }
    TTestStyle UIStyle() const { return uiStyle_; }
    // Re-applies even when the value is the same, as the skinned controls do.
    void SetUIStyle(TTestStyle v)
    {
        uiStyle_ = v;
        // Counted on every call regardless of value. Two sets to tsPlain leave uiStyleSets at 2.
        ++uiStyleSets;
        Touch();
    }
    TTestOptions Options() const { return options_; }
    void SetOptions(TTestOptions v)
    {
        options_ = v;
        Touch();
    }
    TColor Color() const { return color_; }
    void SetColor(TColor v)
    {
        color_ = v;
        Touch();
    }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor v)
    {
        cursor_ = v;
        Touch();
    }
    std::uint8_t Small() const { return small_; }
    void SetSmall(std::uint8_t v)
    {
        small_ = v;
        Touch();
    }
    std::int64_t Big() const { return big_; }
    void SetBig(std::int64_t v)
    {
        big_ = v;
        Touch();
    }
    const WideString& WideText() const { return wideText_; }
    void SetWideText(const WideString& v)
    {
        wideText_ = v;
        Touch();
    }
    TTestFont* Font() { return &font_; }
    TTestItems* Items() { return &items_; }
    TStringList* Lines() { return &lines_; }
    // Copies the strings, so the caller keeps its list. The pointer is dereferenced and must not
    // be null.
    void SetLines(TStringList* v) { lines_.Assign(*v); }
    TWidget* Buddy() const { return buddy_; }
    void SetBuddy(TWidget* v)
    {
        buddy_ = v;
        // Registers for a free notice so Notification can clear buddy_ when the buddy is
        // destroyed. A null buddy registers nothing.
        if (v != nullptr)
            v->FreeNotification(this);
        Touch();
    }
    TWidget* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TWidget* v)
    {
        fileTheme_ = v;
        if (v != nullptr)
            v->FreeNotification(this);
        // Counted for null and for a repeated value alike.
        ++fileThemeSets;
        Touch();
    }
    const TNotifyEvent& OnClick() const { return onClick_; }
    void SetOnClick(const TNotifyEvent& v) { onClick_ = v; }
    void WidgetClick(TObject*) { ++clicks; }

    // Blob and Order return mutable references, so tests fill them directly before writing a
    // stream.
    std::string& Blob() { return blob_; }
    std::vector<AnsiString>& Order() { return order_; }
    TWidget* ParentWidget() const { return parent_; }
    const std::vector<TWidget*>& Children() const { return children_; }
    bool LoadingSeen() const { return loadingSeen_; }

    // Public so tests can read what the last DefineProperties call saw, and how many times each
    // counted setter ran.
    TPersistent* ancestorSeen = nullptr;
    int uiStyleSets = 0;
    int fileThemeSets = 0;
    int clicks = 0;

private:
    void Touch() { ++propsSet_; }

    int count_ = 0;
    bool enabled_ = true;
    double ratio_ = 0;
    AnsiString caption_;
    TTestStyle style_ = tsPlain;
    TTestStyle uiStyle_ = tsPlain;
    TTestOptions options_;
    TColor color_ = clBtnFace;
    TCursor cursor_ = crDefault;
    std::uint8_t small_ = 0;
    std::int64_t big_ = 0;
    WideString wideText_;
    TTestFont font_;
    TTestItems items_;
    TStringList lines_;
    TWidget* buddy_ = nullptr;
    TWidget* fileTheme_ = nullptr;
    TNotifyEvent onClick_;
    std::string blob_;
    std::vector<AnsiString> order_;
    TWidget* parent_ = nullptr;
    std::vector<TWidget*> children_;
    // The number of Touch calls. It appears in the parent log, not in any published property.
    int propsSet_ = 0;
    bool loadingSeen_ = false;
};

// A form-like root that publishes its own handler.
class TTestForm : public TWidget {
    MG_CLASS(TTestForm, TWidget)

    explicit TTestForm(TComponent* owner) : TWidget(owner) {}
    static void Publish(TPublisher<TTestForm>& p) { p.Method<&TTestForm::ButtonClick>("ButtonClick"); }
    void ButtonClick(TObject* sender) { lastSender = sender; }
    // As a root it is not someone's child. When another root owns it, that root's GetChildren
    // lists it among the unparented components.
    bool HasParent() override { return false; }

    // Set by ButtonClick; null until the handler runs.
    TObject* lastSender = nullptr;
};

// A component without a parent, streamed as the root's direct child.
class TTestTimer : public TComponent {
    MG_CLASS(TTestTimer, TComponent)

    explicit TTestTimer(TComponent* owner) : TComponent(owner) {}
    void Loaded() override
    {
        TComponent::Loaded();
        // Logs the same "loaded:Name" entry as TWidget, so timers and widgets interleave in one
        // load order.
        TestLog().push_back("loaded:" + Name());
    }
    int Interval() const { return interval_; }
    void SetInterval(int v) { interval_ = v; }

private:
    static void Publish(TPublisher<TTestTimer>& p)
    {
        // The default equals the initial 1000, so an untouched timer writes no Interval.
        p.Property("Interval", &TTestTimer::Interval, &TTestTimer::SetInterval).Default(1000);
    }

    int interval_ = 1000;
};

inline void RegisterTestClasses()
{
    // Five classes are listed. TTestFont and TTestItems are not, since each widget builds them
    // itself as members.
    RegisterClasses({TWidget::StaticClass(), TTestForm::StaticClass(), TTestTimer::StaticClass(),
                     TTestItem::StaticClass(), TTestWideItem::StaticClass()});
}

// Writes a root to a binary stream and returns the bytes.
inline std::string WriteBinary(TComponent* root)
{
    TMemoryStream stream;
    WriteComponentToStream(stream, root);
    // Copies exactly Size() bytes from the stream's memory, so NUL bytes inside the binary form
    // are kept.
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// A form stream in its text form made binary, and back.
inline std::string ToBinary(const std::string& text)
{
    TStringStream in(text);
    TMemoryStream out;
    // Parse failures escape as EParserError, as the malformed-text tests expect.
    ObjectTextToBinary(in, out);
    return std::string(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

inline std::string ToText(const std::string& binary)
{
    TStringStream in(binary);
    TStringStream out;
    ObjectBinaryToText(in, out);
    // The result uses the writer's own layout: CRLF line ends and two spaces per nesting level.
    return out.DataString();
}
