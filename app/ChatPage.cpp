// The chat rooms' page markup.
#include "app/ChatPage.h"

#include <initializer_list>

namespace {

// Appends the pieces, each ending with CR LF.
void Lines(AnsiString& page, std::initializer_list<AnsiString> pieces)
{
    for (const AnsiString& piece : pieces) {
        page += piece;
        page += "\r\n";
    }
}

}  // namespace

AnsiString ChatPageHead(const AnsiString& programFolder)
{
    AnsiString head;
    Lines(head,
          {"<html>", "<head>", "<STYLE>",
           "td.back_body { background-image:url(file://" + programFolder + "\\resources\\title-body.jpg); }",
           "td.back_body2 { background-image:url(file://" + programFolder + "\\resources\\title-body2.jpg); }",
           "td.back_line { background-image:url(file://" + programFolder + "\\resources\\title-line.jpg); }",
           "td.back_line2 { background-image:url(file://" + programFolder + "\\resources\\title-line2.jpg); }",
           "td.member {font-size: 10px; font-family='Verdana'}", "</STYLE>", "</head>", "<body bgcolor='white'>"});
    return head;
}

// The pieces all three kinds share are built first: the outer table tag, the time cell whose class
// is back_body plus variant, and the end pictures title-left and title-right plus variant. Variant
// "2" picks class back_body2 and title-left2.jpg.
AnsiString ChatLineBlock(const TChatLineMarkup& line)
{
    const AnsiString& variant = line.variant;
    const AnsiString table = "<TABLE width=100% border=0 cellpadding=0 cellspacing=0>";
    const AnsiString timeCell = "<TD class='back_body" + variant +
                                "' width=65 align=center><font style=\"font-size: 10px; font-family='Verdana'\">" +
                                line.time + "<font></TD>";
    const AnsiString left =
        "<TD width=7><IMG src='file://" + line.programFolder + "\\resources\\title-left" + variant + ".jpg'></TD>";
    const AnsiString right =
        "<TD width=7><IMG src='file://" + line.programFolder + "\\resources\\title-right" + variant + ".jpg'></TD>";
    AnsiString block;
    switch (line.kind) {
    case TChatBlock::System:
        // A System block is the message in blue italics in a table of its own, then a second table
        // whose bar is a back_line cell stretched to width 10000, with the time cell between two
        // empty cells and no end pictures.
        Lines(block, {table,
                      "\t <TR><TD class='member'><TABLE border=0 align=center width=100%><TR><TD class='member'><I>"
                      "<font color=blue>" +
                          line.message + "</font></I></TD></TR></TABLE></TD></TR>",
                      "</TABLE>", table, "<TR>", "<TD class='back_line" + variant + "' width=10000></TD>",
                      "<TD width=0></TD>", timeCell, "<TD width=0></TD>", "</TR>", "</TABLE>"});
        break;
    case TChatBlock::NewSender: {
        // This text closes the sender's name cell; for an administrator it adds a red italic
        // Administrator tag in parentheses after "says:".
        const AnsiString says = line.administrator
                                    ? "</B> says: (<I><font color='red'>Administrator</font></I>)</font></TD>"
                                    : "</B> says:</font></TD>";
        // The left picture and the bar's opening cell are appended without CR LF, so they share
        // one line with the nested table's first line written by the next call.
        Lines(block, {table, "<TR>"});
        block += left;
        block += "<TD class='back_body" + variant + "' width='100%'>";
        Lines(block,
              {"\t<TABLE border=0 cellpadding=0 cellspacing=0 width=100%>", "\t<TR>",
               "\t\t<TD class='member' align=left width=50%><font color='" + line.colour + "'><B>" + line.sender + says,
               "\t\t<TD class='member' align=right width=50%>" + line.time + "</TD>", "\t</TR>", "\t</TABLE>", "</TD>",
               right, "</TR>", "<TR>",
               "\t<TD class='member' colspan=2><TABLE border=0 align=center width=100%><TR><TD "
               "class='member'>" +
                   line.message + "</TD></TR></TABLE></TD>",
               "    <TD>&nbsp</TD>", "</TR>", "</TABLE>", "<BR>"});
        break;
    }
    case TChatBlock::SameSender:
        // A SameSender block repeats no name: a stretched back_line bar, the end pictures around
        // the time cell, then the message in its own table, with no trailing break, so a sender's
        // run of lines reads as one.
        Lines(block, {table, "<TR>", "<TD class='back_line" + variant + "' width=10000></TD>", left, timeCell, right,
                      "</TR>", "</TABLE>", table,
                      "\t <TR><TD class='member'><TABLE border=0 align=center width=100%><TR><TD class='member'>" +
                          line.message + "</TD></TR></TABLE></TD></TR>",
                      "</TABLE>"});
        break;
    }
    // A kind outside the three cases leaves the block empty.
    return block;
}
