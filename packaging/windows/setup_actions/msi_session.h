// What every setup action needs from the Windows Installer session it runs in: its
// properties, its log and message box, and the check of a folder that the system account is
// about to write into.
#pragma once

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <string>

#include "platform/owners_win32.h"

// A property's value; empty when it is not set.
std::wstring Property(MSIHANDLE install, const wchar_t* name);

// One line in the installer's log; with error set, also the message a user sees when the
// install has a user interface.
void Report(MSIHANDLE install, const std::wstring& text, bool error);
// One line in the installer's log, and a warning box (OK only) when the install has a user
// interface; the install goes on.
void Warn(MSIHANDLE install, const std::wstring& text);

std::wstring SystemMessage(DWORD code);
std::wstring Widen(const std::string& text);
// ASCII text of a property; nullopt-like false when any character is outside ASCII.
bool NarrowAscii(const std::wstring& text, std::string& narrow);

// Refuses a folder that a user could have made, re-permitted or pointed elsewhere; what names
// the file to be made there, for the messages. The folder stays open in held while the file is
// made (held without delete sharing, it cannot be renamed or replaced in between).
bool CheckInstallFolder(MSIHANDLE install, const std::wstring& what, const std::wstring& folder,
                        platform::OwnedHandle& held);
