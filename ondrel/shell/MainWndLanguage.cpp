// Language choice: the settings store holds the chosen language id (the registry's "LANGUAGE"
// value), "Language.config" of the default data lists the languages.
#include <json/json.h>

#include "ondrel/device_model/JsonFile.h"
#include "ondrel/shell/LanguageList.h"
#include "ondrel/shell/MainWnd.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/SettingsStore.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

// The language id that a missing value stands for; it names no shipped language, so the
// first entry of the list is chosen.
constexpr uint32_t kDefaultLanguageId = 520;

}  // namespace

int CMainWnd::ReadLanguageIndex() {
    platform::SettingsStore store;
    if (!store.KeyExists(kApplicationKey)) {
        return 0;
    }
    uint32_t id = kDefaultLanguageId;
    if (store.ReadDword(kApplicationKey, L"LANGUAGE", id) != platform::SettingsResult::Success) {
        id = kDefaultLanguageId;
    }
    const Json::Value config = CJsonFile().ReadJsonFile(GetDefaultDataFolder() + L"Language.config");
    return FindLanguageIndex(config, id);
}

void CMainWnd::WriteLanguageId(uint32_t id) {
    platform::SettingsStore store;
    // The key is made at start, as an installer would (PrepareUserSettings); without it the
    // choice is not kept.
    if (store.WriteDword(kApplicationKey, L"LANGUAGE", id) == platform::SettingsResult::Success) {
        platform::DebugOutput("写成功！");
    }
}

void CMainWnd::ApplyLanguage(int index) {
    const Json::Value config = CJsonFile().ReadJsonFile(GetDefaultDataFolder() + L"Language.config");
    // An index that names no language (a settings window's stale index, an edited list) falls
    // back to the first language rather than reading past the list.
    if (index < 0 || index >= LanguageCount(config)) {
        index = 0;
    }
    if (index == m_nLanguageIndex) {
        return;
    }
    SetUiFonts(L"Noto Sans");
    m_nLanguageIndex = index;

    const LanguageEntry language = LanguageEntryAt(config, index);
    CResourceManager& resources = CResourceManager::GetInstance();
    if (!language.file.empty()) {
        resources.SetLanguage(language.name);
        resources.LoadLanguage(language.file);
        resources.ReloadText();
    }
    if (language.id) {
        WriteLanguageId(*language.id);
    }
    InvalidateRect(m_hWnd, nullptr, true);
    for (HWND window : {m_hSettingsWnd, m_hAboutWnd, m_hMusicWnd}) {
        if (window) {
            platform::ui::SendMessage(window, WM_LANGUAGE_CHANGED_MSG, 0, 0);
        }
    }
    if (CControlUI* root = m_pm.GetRoot()) {
        root->NeedUpdate();
    }
    m_pm.NeedUpdate();
    RefreshUpdateList();
}

void CMainWnd::SetUiFonts(const std::wstring& face) {
    struct FontRow {
        int id;
        int size;
        bool bold;
        bool underline;
    };
    // The ids the layouts name; 52 is the page titles' font of the theme.
    static constexpr FontRow kFonts[] = {
        {0, 15, false, false}, {1, 14, false, true}, {2, 18, false, false}, {3, 30, false, false},
        {4, 16, false, false}, {5, 20, false, false}, {6, 22, false, false}, {7, 14, false, false},
        {8, 12, false, false}, {9, 11, false, false}, {10, 10, false, false}, {11, 28, false, false},
        {50, 14, true, false}, {51, 16, true, false}, {52, 18, true, false},
    };
    m_pm.RemoveAllFonts();
    CPaintManagerUI::RemoveAllSharedFonts();
    for (const FontRow& row : kFonts) {
        m_pm.AddFont(row.id, face, row.size, row.bold, row.underline, false, true);
    }
    m_pm.SetDefaultFont(face, 13, false, false, false, true);
}
