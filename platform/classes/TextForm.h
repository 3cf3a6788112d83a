// The text form of a component stream and its conversion to and from the
// binary stream.
//
//     object MainForm: TMainForm
//       Caption = 'Quotes'#13#10'and more'
//       Color = clBtnFace
//       Font.Name = 'Arial'
//       Options = [goLines, goEditing]
//       Lines.Strings = (
//         'first'
//         'second')
//       Data = {
//         0A0B0C0D}
//       Columns = <
//         item
//           Width = 64
//         end>
//       OnClick = FormClick
//       object Button1: TButton
//         Left = 8
//       end
//     end
//
// Strings are quoted with '' for a quote; characters outside printable ASCII
// are written #n. In text, #n up to 255 is that byte of Windows-1252; a string
// with a larger #n is a wide string. Floats carry a '.' or an exponent, with
// the suffix s, c or d for single, currency and date values.
//
// The writer emits only "object" headers (never "inherited" or "inline") and
// never '+'-continued strings; the reader accepts both, as well as "[n]"
// child positions. Malformed text raises EParserError (an EReadError)
// "<what> on line N"; a malformed binary stream raises EReadError.
#pragma once

class TStream;

// Reads a whole binary form stream (from the position) and writes its text.
void ObjectBinaryToText(TStream& input, TStream& output);
// Reads a text form (from the position) and writes the binary stream.
void ObjectTextToBinary(TStream& input, TStream& output);
