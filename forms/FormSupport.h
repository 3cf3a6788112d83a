// What the program's windows share: their form files, embedded as resources
// at build time, the theme they take from the main window, and the message
// and input dialogs they show.
#pragma once

#include "platform/classes/Component.h"
#include "platform/rtl/Exception.h"
#include "skin/SUIDialog.h"

#include <initializer_list>
#include <utility>

class TDataSet;
class TMyQuery;
class TsuiFileTheme;

// Registers the form files of these windows as resources (counted: every
// call needs its SecondaryFormsShutdown). The program calls it once at
// start, before it creates the windows.
void SecondaryFormsInit();
void SecondaryFormsShutdown();

// The main window's file theme ("suiFileTheme1" of the application's main
// form); nullptr when there is no main form or it has none.
[[nodiscard]] TsuiFileTheme* MainWindowFileTheme();

// Gives every component of `form` that publishes "FileTheme" and "UIStyle"
// the main window's file theme and the style FromThemeFile, as a form file
// naming the main window's theme would. Without a main window theme the
// components keep FromThemeFile and draw in DeepBlue until they get one.
void ApplyMainWindowTheme(TComponent* form);

// The component of that name and class that the window's form file made; a
// form file without it is a build fault, reported naming the window's unit.
template <class T>
[[nodiscard]] T* FormComponent(TComponent* form, const char* name, const char* unit)
{
    T* component = dynamic_cast<T*>(form->FindComponent(name));
    Assert(component != nullptr, "The form file lacks a component the window uses", unit);
    return component;
}

// --- Lists ---------------------------------------------------------------------------

// Gives `dataset` (once: a dataset with fields already is left alone)
// persistent fields for every column its statement returns, read from the
// server, and after them a calculated text field of each name and size.
void AddCalculatedTextFields(TDataSet* dataset, std::initializer_list<std::pair<const char*, int>> fields);

// --- Statements on the signal database -------------------------------------------

// Closes the query, sets the statement, then opens it (`open`) or executes it.
void RunStatement(TMyQuery* query, const AnsiString& sql, bool open);
// A change of a row's status: the server data module's connection check,
// then the statement on its scratch query. False when the server refused it.
[[nodiscard]] bool ExecuteStatusChange(const AnsiString& sql);

// --- Saving only the row that was loaded ------------------------------------------------

// An expression the server works out for a row: a digest of these columns
// (each `prefix` + name), where a null, an empty text and every value differ.
// An editor reads it with the row it shows, and its update holds
// StampCondition of what it read, so the update writes only a row that no
// one has changed since: the check and the write are one statement, and no
// other save can come between them.
[[nodiscard]] AnsiString RowStampSql(std::initializer_list<const char*> columns, const char* prefix = "");
// " and " the stamp expression "='" the stamp read "'": the end of such an update.
[[nodiscard]] AnsiString StampCondition(const AnsiString& stampSql, const AnsiString& stamp);
// Runs an update that ends in a StampCondition; false when it found no row
// to write (the row changed, or is gone): nothing was written then.
[[nodiscard]] bool RunStampedUpdate(TMyQuery* query, const AnsiString& sql);

// --- Dialogs ---------------------------------------------------------------------------

// Sets the icon, caption and text of a window's message dialog, then shows
// it modally (through the framework's dialog service); answers the pressed
// button's modal result.
TModalResult ShowMessageDialog(TsuiMessageDialog* dialog, TsuiIconType icon, const AnsiString& caption,
                               const AnsiString& text);
