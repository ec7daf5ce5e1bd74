/*
 * Finds a program's file name by a linear search of a constant table for its enum value.
 */
#include "ondrel/shell/FirmwarePrograms.h"

namespace {

struct ProgramNames {
    FirmwareProgram program;
    const wchar_t* firstLanguage;
    const wchar_t* otherLanguages;
};

// The updater is this build's own program; the packages keep one name per language form.
constexpr ProgramNames kProgramNames[] = {
    {FirmwareProgram::Tovelin, L"tovelin", L"tovelin"},
    {FirmwareProgram::Package225A, L"upgrade_225a_cn", L"upgrade_225a_en"},
    {FirmwareProgram::Package2271, L"upgrade_2271_cn", L"upgrade_2271_en"},
    {FirmwareProgram::Package225B, L"upgrade_225b_cn", L"upgrade_225b_en"},
    {FirmwareProgram::Package2260HighSpeed, L"upgrade_2260_hs_cn", L"upgrade_2260_hs_en"},
    {FirmwareProgram::Package2260Standard, L"upgrade_2260_cn", L"upgrade_2260_en"},
};

}  // namespace

std::wstring FirmwareProgramFile(FirmwareProgram program, int languageIndex) {
    for (const ProgramNames& names : kProgramNames) {
        if (names.program == program) {
            // Package2271 gives "upgrade_2271_cn" for index 0 and "upgrade_2271_en" for 1, 2 or
            // -1.
            return languageIndex == 0 ? names.firstLanguage : names.otherLanguages;
        }
    }
    // FirmwareProgram::None has no row and ends here, as would a new enum value until it gets a
    // row above.
    return {};
}
