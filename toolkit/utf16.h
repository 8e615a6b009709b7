// UTF-8 to and from Windows' UTF-16, for the toolkit's Win32 files.
#pragma once

#include <string>

std::wstring pv_widen(const std::string& utf8);
std::string pv_narrow(const wchar_t* utf16);
