/*
 * Answers the toolkit's message box, file chooser and clipboard requests with GTK, turning
 * Win32-style flags, filters and wide strings into GTK's terms and the results back. Both dialogs
 * block their caller in a nested main loop, so other events are still handled while the user
 * decides. The hosts hold no state between calls; each dialog looks up its parent through the
 * window host when it opens. InstallGtkDialogHosts registers one instance of each.
 */
#include "platform/ui/display/GtkDialogHosts.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/base/Utf.h"
#include "platform/ui/ClipboardHost.h"
#include "platform/ui/FileDialogFilter.h"
#include "platform/ui/FileDialogHost.h"
#include "platform/ui/MessageBoxHost.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/display/GtkWindowHost.h"

namespace platform::ui {

namespace {

// Null when there is no window host or the owner has no widget; GTK then shows the dialog without
// a parent. The cast expects the host's widget to be a GtkWindow.
GtkWindow* ParentOf(HWND owner) {
    GtkWindowHost* host = GetGtkWindowHost();
    auto* widget = host ? static_cast<GtkWidget*>(host->NativeWindow(owner)) : nullptr;
    return widget ? GTK_WINDOW(widget) : nullptr;
}

class GtkMessageBoxHost final : public IMessageBoxHost {
public:
    // The Win32 button ids double as GTK response ids, so a click comes back as the answer itself.
    // GTK's built-in responses are negative and cannot be confused with them.
    int Show(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type) override {
        GtkMessageType kind = GTK_MESSAGE_INFO;
        // Bits 4 to 7 of type choose the icon and bits 0 to 3 the buttons: with the Win32 values
        // 0x24 is 0x20, a question, plus 4, Yes and No.
        switch (type & 0xF0) {
            case MB_ICONERROR:
                kind = GTK_MESSAGE_ERROR;
                break;
            case MB_ICONQUESTION:
                kind = GTK_MESSAGE_QUESTION;
                break;
            case MB_ICONWARNING:
                kind = GTK_MESSAGE_WARNING;
                break;
            default:
                break;
        }
        // The text goes in through "%s" so that a percent sign in it is shown rather than read as
        // a format.
        GtkWidget* dialog =
            gtk_message_dialog_new(ParentOf(owner), GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s",
                                   Utf8FromWide(text).c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), Utf8FromWide(caption).c_str());
        const UINT buttons = type & 0x0F;
        if (buttons == MB_OKCANCEL) {
            gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", IDCANCEL, "_OK", IDOK, nullptr);
        } else if (buttons == MB_YESNO) {
            gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_No", IDNO, "_Yes", IDYES, nullptr);
        } else if (buttons == MB_YESNOCANCEL) {
            gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", IDCANCEL, "_No", IDNO, "_Yes",
                                   IDYES, nullptr);
        } else {
            gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_OK", IDOK, nullptr);
        }
        const int response = gtk_dialog_run(GTK_DIALOG(dialog));
        // Needed after the run, which returns without destroying the dialog.
        gtk_widget_destroy(dialog);
        if (response == IDOK || response == IDCANCEL || response == IDYES || response == IDNO) {
            return response;
        }
        // Closed by the window manager: the answer that changes nothing.
        if (buttons == MB_YESNO) {
            return IDNO;
        }
        // An OK box has one possible answer, so closing it counts as OK; with a Cancel button
        // present, closing means Cancel.
        return buttons == MB_OK ? IDOK : IDCANCEL;
    }
};

class GtkFileDialogHost final : public IFileDialogHost {
public:
    // Returns the chosen path, or nothing when the user cancels or the choice has no local file
    // name.
    std::optional<std::wstring> Show(const FileDialogRequest& request) override {
        GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
            Utf8FromWide(request.title).c_str(), ParentOf(request.owner),
            request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
            nullptr);
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        if (request.save) {
            gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
        }
        if (!request.initialFolder.empty()) {
            gtk_file_chooser_set_current_folder(files, PathFromWide(request.initialFolder).c_str());
        }
        if (request.save && !request.initialName.empty()) {
            gtk_file_chooser_set_current_name(files, Utf8FromWide(request.initialName).c_str());
        }
        // The filters vector is filled in step with rows, so equal indexes mean the same entry.
        // The chooser takes ownership of each filter, and the raw pointers stay good until it is
        // released.
        const std::vector<FileDialogFilterRow> rows = ParseFileDialogFilter(request.filter);
        std::vector<GtkFileFilter*> filters;
        for (const FileDialogFilterRow& row : rows) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, Utf8FromWide(row.description).c_str());
            for (const std::wstring& pattern : row.patterns) {
                gtk_file_filter_add_pattern(filter, Utf8FromWide(pattern).c_str());
            }
            gtk_file_chooser_add_filter(files, filter);
            filters.push_back(filter);
        }
        std::optional<std::wstring> chosen;
        if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
            // Null for a selection that is not a local file; otherwise a new string that must be
            // freed.
            if (gchar* name = gtk_file_chooser_get_filename(files)) {
                // The file system's name, whatever bytes it holds, kept reversibly.
                std::wstring path = WideFromPath(name);
                g_free(name);
                if (request.save) {
                    // A name typed without an extension takes the one of the filter shown, so
                    // the file is listed again under that filter.
                    const FileDialogFilterRow* shown = nullptr;
                    GtkFileFilter* current = gtk_file_chooser_get_filter(files);
                    // Finds the row by pointer: if the second filter is showing, filters[1]
                    // matches and shown becomes &rows[1]. It stays null when no filter is set.
                    for (size_t i = 0; i < filters.size(); ++i) {
                        if (filters[i] == current) {
                            shown = &rows[i];
                        }
                    }
                    path = WithSaveExtension(std::move(path), shown, request.defaultExtension);
                }
                chosen = path;
            }
        }
        // Released last, since the filter and file name are read from it above. A native chooser
        // is a plain GObject, not a widget, hence unref rather than destroy.
        g_object_unref(chooser);
        return chosen;
    }
};

// The desktop's clipboard (the CLIPBOARD selection).
class GtkClipboardHost final : public IClipboardHost {
public:
    void SetText(std::wstring_view text) override {
        const std::string utf8 = Utf8FromWide(text);
        // GTK takes the length in bytes, not characters, and keeps its own copy, so the local
        // string may go.
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.c_str(),
                               static_cast<gint>(utf8.size()));
    }
    std::wstring GetText() override {
        // Waits for the owner's answer in a nested run of the main context.
        gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
        // No text on the clipboard gives an empty string, which the caller cannot tell from an
        // empty text.
        if (!text) {
            return {};
        }
        std::wstring wide = WideFromUtf8(text);
        g_free(text);
        return wide;
    }
};

}  // namespace

// The statics outlive the call, so the registered pointers stay valid; calling again registers the
// same objects.
void InstallGtkDialogHosts() {
    static GtkMessageBoxHost messageBox;
    static GtkFileDialogHost fileDialog;
    static GtkClipboardHost clipboard;
    SetMessageBoxHost(&messageBox);
    SetFileDialogHost(&fileDialog);
    SetClipboardHost(&clipboard);
}

}  // namespace platform::ui
