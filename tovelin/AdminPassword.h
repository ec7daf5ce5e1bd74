#pragma once
// The administrator password dialog: a masked edit of at most 20 characters. OK checks the
// typed text against the administrator digest and closes with IDOK only when it matches;
// otherwise it says so and stays open. The typed text is never logged, shown or kept after the
// check.

#include <string>

#include "platform/ui/WindowImplBase.h"

namespace tovelin {

class CAdminPassword : public platform::ui::WindowImplBase {
public:
    explicit CAdminPassword(std::string digest);
    ~CAdminPassword() override;

    void Notify(platform::ui::TNotifyUI& msg) override;
    void OnBnClickedOk();

protected:
    std::wstring GetWindowClassName() const override { return L"TovelinAdminPassword"; }
    std::wstring GetSkinFile() override;

private:
    std::string m_digest;
};

}  // namespace tovelin
