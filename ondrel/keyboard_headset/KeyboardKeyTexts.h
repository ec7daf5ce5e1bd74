#pragma once
// The names the keyboard page's key buttons show: a key's own name (the key drawn at a button)
// and the name of the function an assignment gives it. Names come from text ids resolved in the
// current language by the caller's translator; macro names and one fixed fallback are shown as
// they stand. Read-only data and pure functions; any thread may call.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ondrel/editors/KeyAssignment.h"

// Mouse-like functions a keyboard key can carry. Key code = row index.
inline constexpr int MouseFunctionTableCount = 15;
extern const std::array<KeyAssignment, MouseFunctionTableCount> MouseFunctionTable;
extern const std::array<const wchar_t*, MouseFunctionTableCount> MouseFunctionTextIds;

// The shortcut functions (type 0x22, value 2 = row), named like the combination keys' rows 0 to 8.
inline constexpr int ComboIndexTableCount = 9;
extern const std::array<KeyAssignment, ComboIndexTableCount> ComboIndexTable;

// Resolves a text id to the text of the current language.
using KeyTextTranslator = std::function<std::wstring(const wchar_t* id)>;

// The fixed name of a function no table can name.
inline constexpr const wchar_t* kUnnamedFunctionText = L"关闭";

// The text id of the key drawn at key-button `index` (its factory function's row of the key-code
// table); empty for an index without a drawn key or beyond the layout's rows.
std::wstring KeyboardKeyOwnNameId(size_t index);

// The name of `assignment`'s function; empty when there is none (the button keeps its texts):
// a macro index beyond `macroNames`, a record no row matches, or a type that carries no name.
std::wstring KeyboardFunctionName(const KeyAssignment& assignment, const KeyTextTranslator& translate,
                                  const std::vector<std::wstring>& macroNames);
