// ui_bare_gtk_window: the reference for how fast a GTK 3 window can show its first frame: an
// empty 800 x 572 window that prints "window 0xID" at its first draw and then exits.

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>

namespace {

gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer) {
    cairo_set_source_rgb(cr, 0.08, 0.09, 0.11);
    cairo_paint(cr);
    static bool reported = false;
    if (!reported) {
        reported = true;
        GdkWindow* window = gtk_widget_get_window(widget);
        std::printf("window 0x%lx\n", GDK_IS_X11_WINDOW(window) ? gdk_x11_window_get_xid(window) : 0UL);
        std::fflush(stdout);
        g_idle_add(
            [](gpointer) -> gboolean {
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            },
            nullptr);
    }
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "ui_bare_gtk_window: cannot open the display\n");
        return 1;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_widget_set_app_paintable(window, TRUE);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 572);
    g_signal_connect(window, "draw", G_CALLBACK(OnDraw), nullptr);
    gtk_widget_show(window);
    gtk_main();
    return 0;
}
