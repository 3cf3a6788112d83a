// The desktop core's seams to services that the platform does not offer yet
// or that tests must watch: the modal message box and the sound player.
//
// Each seam is one replaceable function. The default message box writes the
// text to standard error; the default sound player plays nothing and reports
// whether the file could be played (it exists and is a RIFF/WAVE file). Tests
// install recorders; the program installs the framework's dialog and media
// player once they exist.
#pragma once

#include "platform/rtl/Strings.h"

#include <functional>
#include <string_view>

using TMessageSink = std::function<void(const AnsiString& text)>;
// Plays a wave file without waiting for its end; false when it cannot be played.
using TSoundPlayer = std::function<bool(const AnsiString& path)>;

// Install a seam; an empty function restores the default. Returns the previous one.
TMessageSink SetMessageSink(TMessageSink sink);
TSoundPlayer SetSoundPlayer(TSoundPlayer player);

// Shows a text in the platform's modal message box.
void ShowMessageText(std::string_view text);
// Hands a file to the sound player.
[[nodiscard]] bool PlaySoundFile(const AnsiString& path);
