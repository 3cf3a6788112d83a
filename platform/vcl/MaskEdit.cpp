// TCustomMaskEdit: the mask's positions, typing into them, validation.
#include "platform/vcl/MaskEdit.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/win/Clipboard.h"
#include "platform/win/User.h"

// Publishes EditMask so that a mask read from a form file goes through SetEditMask and reshapes
// the text like a mask set in code.
void TCustomMaskEdit::Publish(TPublisher<TCustomMaskEdit>& p)
{
    p.Property("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
}

const TMessageMap& TCustomMaskEdit::MessageMap()
{
    // The map is built once, holds no entries of its own and chains to the edit's map; the masked
    // keys are handled in DefaultHandler instead.
    static const TMessageMap map(&TCustomEdit::MessageMap(), {});
    return map;
}

// Every call starts again from the defaults, so a mask without the extra fields saves literals and
// shows '_' as the blank, whatever an earlier mask set.
void TCustomMaskEdit::SetEditMask(const AnsiString& value)
{
    editMask_ = value;
    positions_.clear();
    saveLiterals_ = true;
    blank_ = '_';
    // The fields after the positions: save literals, then the blank.
    AnsiString body = value;
    // For example "000-00;0;*" gives the body "000-00", the save field "0" (saveLiterals_ false)
    // and the blank '*'. Only a save field of exactly "0" turns saving off, and an empty one keeps
    // it on.
    const auto first = value.find(';');
    if (first != AnsiString::npos) {
        body = value.substr(0, first);
        const AnsiString rest = value.substr(first + 1);
        const auto second = rest.find(';');
        const AnsiString save = rest.substr(0, second);
        saveLiterals_ = save != "0";
        // A second ';' with nothing after it keeps the default blank.
        if (second != AnsiString::npos && second + 1 < rest.size())
            blank_ = rest[second + 1];
    }
    // The case mode carries over to every following position until the next '>', '<' or "<>".
    int caseMode = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char ch = body[i];
        if (ch == '>' || ch == '<') {
            // "<>" is read as one token: it goes back to the typed case and consumes both
            // characters.
            if (ch == '<' && i + 1 < body.size() && body[i + 1] == '>') {
                caseMode = 0;
                ++i;
            } else {
                caseMode = ch == '>' ? 1 : -1;
            }
            continue;
        }
        if (ch == '!')
            continue;
        TPosition p;
        p.Case = caseMode;
        // A backslash that is the last character of the body has nothing to escape and falls
        // through to the last branch, so it becomes a literal backslash.
        if (ch == '\\' && i + 1 < body.size()) {
            p.Literal = true;
            p.Ch = body[++i];
        } else if (std::strchr("LlAaCc09#", ch) != nullptr) {
            p.Ch = ch;
        } else {
            p.Literal = true;
            // A '_' in the mask shows as a literal space.
            p.Ch = ch == '_' ? ' ' : ch;
        }
        positions_.push_back(p);
    }
    // A mask made only of case markers and '!' (or an empty one) yields no positions, so the
    // control acts as a plain edit and the maximum length is set back to 0.
    if (!IsMasked()) {
        SetMaxLength(0);
        return;
    }
    // The present characters fill the places in order.
    const AnsiString old = Text();
    AnsiString shaped;
    std::size_t from = 0;
    for (const TPosition& p : positions_) {
        if (p.Literal) {
            shaped += p.Ch;
            if (from < old.size() && old[from] == p.Ch)
                ++from;
            continue;
        }
        char placed = blank_;
        while (from < old.size()) {
            char ch = old[from++];
            // Fits may change the case of ch before it is placed.
            if (Fits(p, ch)) {
                placed = ch;
                break;
            }
        }
        shaped += placed;
    }
    // One character for each position, so typing cannot grow the text beyond the mask.
    SetMaxLength(static_cast<int>(positions_.size()));
    SetText(shaped);
}

// The upper-case and lower-case mask characters accept the same characters here; which places are
// required is decided in ValidateEdit. Any other mask character, as for a literal, fits nothing.
// On success ch may come back in another case.
bool TCustomMaskEdit::Fits(const TPosition& position, char& ch) const
{
    const auto u = static_cast<unsigned char>(ch);
    bool ok = false;
    switch (position.Ch) {
    case 'L':
    // Bytes 0xC0 and above count as letters here besides the C library's.
    case 'l': ok = std::isalpha(u) != 0 || u >= 0xC0; break;
    case 'A':
    case 'a': ok = std::isalnum(u) != 0 || u >= 0xC0; break;
    case 'C':
    // 'C' accepts any byte from 32 (space) up, but no control characters.
    case 'c': ok = u >= 32; break;
    case '0':
    case '9': ok = ch >= '0' && ch <= '9'; break;
    case '#': ok = (ch >= '0' && ch <= '9') || ch == '+' || ch == '-'; break;
    default: break;
    }
    // The case is changed only for a fitting character, through the ANSI case functions on a
    // one-character string.
    if (ok && position.Case != 0) {
        const AnsiString s(1, ch);
        ch = (position.Case > 0 ? AnsiUpperCase(s) : AnsiLowerCase(s))[0];
    }
    return ok;
}

// Returns positions_.size() when no place lies at or after from.
int TCustomMaskEdit::NextPlace(int from) const
{
    const int n = static_cast<int>(positions_.size());
    while (from < n && positions_[static_cast<std::size_t>(from)].Literal)
        ++from;
    return from;
}

// Returns -1 when no place lies before before.
int TCustomMaskEdit::PreviousPlace(int before) const
{
    int i = before - 1;
    while (i >= 0 && positions_[static_cast<std::size_t>(i)].Literal)
        --i;
    return i;
}

// Builds the emptied form of [start, end): literals keep their characters and places show the
// blank. Both the key handlers and TypeChar use it to clear a range without disturbing the mask's
// shape.
AnsiString TCustomMaskEdit::Blanked(int start, int end) const
{
    AnsiString s;
    for (int i = start; i < end; ++i) {
        const TPosition& p = positions_[static_cast<std::size_t>(i)];
        s += p.Literal ? p.Ch : blank_;
    }
    return s;
}

// The character goes to the first place at or after the caret; the selection and any literals up
// to that place are rewritten too. With mask "(000)", text "(___)", caret 0, no selection: place
// 1, Blanked(0, 2) is "(_", it becomes "(5", and the caret moves to NextPlace(2) = 2.
bool TCustomMaskEdit::TypeChar(char ch)
{
    const int start = SelStart();
    const int end = start + SelLength();
    const int place = NextPlace(start);
    // Past the last place, or when the character does not fit, nothing changes; the false result
    // stops a paste.
    if (place >= static_cast<int>(positions_.size()) || !Fits(positions_[static_cast<std::size_t>(place)], ch)) {
        MessageBeep(0);
        return false;
    }
    // The selection empties; the place takes the character.
    AnsiString replacement = Blanked(start, std::max(end, place + 1));
    replacement[static_cast<std::size_t>(place - start)] = ch;
    ReplaceRange(start, static_cast<int>(replacement.size()), replacement);
    SetSelStart(NextPlace(place + 1));
    return true;
}

void TCustomMaskEdit::DefaultHandler(TMessage& message)
{
    if (!IsMasked() || ReadOnly()) {
        TCustomEdit::DefaultHandler(message);
        return;
    }
    const int n = static_cast<int>(positions_.size());
    switch (message.Msg) {
    case WM_CHAR: {
        const auto code = static_cast<unsigned char>(message.WParam);
        // Backspace (code 8) blanks the selection, or else the nearest place before the caret and
        // moves the caret there; at the first place nothing changes but the key is still consumed.
        if (code == 8) {
            const int start = SelStart();
            const int end = start + SelLength();
            if (end > start) {
                ReplaceRange(start, end - start, Blanked(start, end));
                SetSelStart(start);
            } else if (const int place = PreviousPlace(start); place >= 0) {
                ReplaceRange(place, 1, Blanked(place, place + 1));
                SetSelStart(place);
            }
            return;
        }
        // Control characters other than Backspace fall through to the edit's own handling.
        if (code >= 32) {
            (void)TypeChar(static_cast<char>(code));
            return;
        }
        break;
    }
    case WM_KEYDOWN:
        // Only Delete without Shift is taken here. It blanks the selection, or the next place at
        // or after the caret: at the '-' of "12-34" (caret 2) NextPlace gives 3, so the end is 4
        // and "-3" becomes "-_".
        if (message.WParam == VK_DELETE && (GetKeyState(VK_SHIFT) & 0x8000) == 0) {
            const int start = SelStart();
            const int end = std::max(start + SelLength(), std::min(n, NextPlace(start) + 1));
            if (end > start) {
                ReplaceRange(start, end - start, Blanked(start, end));
                SetSelStart(start);
            }
            return;
        }
        break;
    // Each clipboard character is typed as though from the keyboard, from the caret on, and the
    // first one that does not fit ends the paste; when no text can be read the paste does nothing,
    // and the message is consumed either way.
    case WM_PASTE: {
        AnsiString pasted;
        if (ClipboardStore().GetText(pasted))
            for (const char ch : pasted)
                if (!TypeChar(ch))
                    break;
        return;
    }
    case WM_CUT:
    case WM_CLEAR: {
        // A cut first copies through WM_COPY, then blanks the selection as a clear does.
        if (message.Msg == WM_CUT)
            Perform(WM_COPY);
        const int start = SelStart();
        const int end = start + SelLength();
        if (end > start) {
            ReplaceRange(start, end - start, Blanked(start, end));
            SetSelStart(start);
        }
        return;
    }
    default: break;
    }
    TCustomEdit::DefaultHandler(message);
}

// With mask "00-00;0" and text "12-3_" the result is "123"; with literals saved it is "12-3". A
// place still showing the blank is left out.
AnsiString TCustomMaskEdit::UnmaskedText() const
{
    if (!IsMasked())
        return Text();
    AnsiString s;
    const AnsiString& text = Text();
    // Stops at the shorter of the mask and the text.
    for (std::size_t i = 0; i < positions_.size() && i < text.size(); ++i) {
        if (positions_[i].Literal) {
            if (saveLiterals_)
                s += text[i];
        } else if (text[i] != blank_) {
            s += text[i];
        }
    }
    return s;
}

void TCustomMaskEdit::ValidateEdit()
{
    if (!IsMasked())
        return;
    const AnsiString& text = Text();
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const TPosition& p = positions_[i];
        // Only the upper-case L, A, C and 0 are required; a place beyond the end of the text
        // counts as empty.
        const bool required = !p.Literal && std::strchr("LAC0", p.Ch) != nullptr;
        if (required && (i >= text.size() || text[i] == blank_)) {
            // The caret is moved to the first empty required place before the error is raised.
            SetSelStart(static_cast<int>(i));
            throw EDBEditError("Invalid input value.  Use escape key to abandon changes");
        }
    }
}

void TCustomMaskEdit::DoExit()
{
    // Validation runs first, so a failing check raises before the edit's own exit handling runs.
    ValidateEdit();
    TCustomEdit::DoExit();
}
