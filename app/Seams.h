// The desktop core's seams to services that tests must watch: the modal
// message box and the sound player.
//
// The message box is one replaceable function; the default writes the text
// to standard error, and the program installs the framework's dialog. Sounds
// go to the platform's one sound player (platform/services/Sound.h), the
// player the framework's media player uses too; tests install its recording
// player.
#pragma once

#include "platform/rtl/Strings.h"

#include <functional>
#include <string_view>

using TMessageSink = std::function<void(const AnsiString& text)>;

// Installs the message box; an empty function restores the default. Returns
// the previous one.
TMessageSink SetMessageSink(TMessageSink sink);

// Shows a text in the platform's modal message box.
void ShowMessageText(std::string_view text);
// Starts a wave file (a Windows-style path is fine) on the platform's sound
// player without waiting for its end, stopping what played before; false
// when the file cannot be played.
[[nodiscard]] bool PlaySoundFile(const AnsiString& path);
