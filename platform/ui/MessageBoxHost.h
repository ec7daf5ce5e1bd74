#pragma once
// The platform's plain message box (the one the class library's AfxMessageBox and MessageBox
// show): a host shows it and answers which button closed it. The display backend installs a
// host with real dialogs; headless, the scripted host answers, and tests script it.

#include <string>
#include <string_view>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class IMessageBoxHost {
public:
    virtual ~IMessageBoxHost() = default;
    // Shows the box modally (UI thread) and returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int Show(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type) = 0;
};

// The host in force: the one installed, else the process's scripted host.
IMessageBoxHost& GetMessageBoxHost();
// Installs a host (null: back to the scripted host); returns the previous one.
IMessageBoxHost* SetMessageBoxHost(IMessageBoxHost* host);

int MessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type);

}  // namespace platform::ui
