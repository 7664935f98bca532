#include "webshell/file_chooser.hpp"

#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vesk::webshell {

namespace {

// The view's chooser and the request it is answering, if any.
struct ChooserState {
  GtkFileChooserNative* native = nullptr;
  WebKitFileChooserRequest* request = nullptr;

  ~ChooserState() {
    if (request) {
      webkit_file_chooser_request_cancel(request);
      g_object_unref(request);
    }
    if (native) {
      gtk_native_dialog_destroy(reinterpret_cast<GtkNativeDialog*>(native));
      g_object_unref(native);
    }
  }
};

constexpr const char* state_key = "vesk-file-chooser";

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* state = static_cast<ChooserState*>(data);
  WebKitFileChooserRequest* request = std::exchange(state->request, nullptr);
  if (!request) return;
  GSList* files = response == GTK_RESPONSE_ACCEPT
                      ? gtk_file_chooser_get_filenames(reinterpret_cast<GtkFileChooser*>(dialog))
                      : nullptr;
  std::vector<const gchar*> names;
  for (GSList* file = files; file; file = file->next) names.push_back(static_cast<const gchar*>(file->data));
  if (names.empty()) {
    webkit_file_chooser_request_cancel(request);
  } else {
    names.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, names.data());
  }
  g_slist_free_full(files, g_free);
  g_object_unref(request);
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
  auto* state = static_cast<ChooserState*>(g_object_get_data(reinterpret_cast<GObject*>(view), state_key));
  if (!state) return FALSE;
  if (state->request) {  // one chooser at a time
    webkit_file_chooser_request_cancel(request);
    return TRUE;
  }
  if (!state->native) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(reinterpret_cast<GtkWidget*>(view));
    GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? reinterpret_cast<GtkWindow*>(toplevel) : nullptr;
    state->native = gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_native_dialog_set_modal(reinterpret_cast<GtkNativeDialog*>(state->native), TRUE);
    g_signal_connect_data(state->native, "response", reinterpret_cast<GCallback>(&on_response), state, nullptr,
                          GConnectFlags{});
  }
  auto* chooser = reinterpret_cast<GtkFileChooser*>(state->native);
  gboolean multiple = webkit_file_chooser_request_get_select_multiple(request);
  gtk_native_dialog_set_title(reinterpret_cast<GtkNativeDialog*>(state->native),
                              multiple ? "Select Files" : "Select File");
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  GSList* old_filters = gtk_file_chooser_list_filters(chooser);
  for (GSList* filter = old_filters; filter; filter = filter->next)
    gtk_file_chooser_remove_filter(chooser, static_cast<GtkFileFilter*>(filter->data));
  g_slist_free(old_filters);
  // The page's accept list (for example image types) as the chooser's only filter.
  if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request))
    gtk_file_chooser_add_filter(chooser, filter);
  state->request = static_cast<WebKitFileChooserRequest*>(g_object_ref(request));
  gtk_native_dialog_show(reinterpret_cast<GtkNativeDialog*>(state->native));
  return TRUE;
}

}  // namespace

void attach_file_chooser(WebKitWebView* view) {
  g_object_set_data_full(reinterpret_cast<GObject*>(view), state_key, new ChooserState(),
                         [](gpointer state) { delete static_cast<ChooserState*>(state); });
  g_signal_connect_data(view, "run-file-chooser", reinterpret_cast<GCallback>(&on_run_file_chooser), nullptr, nullptr,
                        GConnectFlags{});
}

}  // namespace vesk::webshell
