#pragma once
// The page's file chooser (an <input type="file"> asking for files): one native chooser per web
// view, kept for the view's lifetime and reused, rather than WebKit's default of a chooser made
// per request and destroyed inside its own response. Destroying it there, while GTK still
// delivers the key release that confirmed the choice, printed Gtk-CRITICAL lines. UI thread only.

using WebKitWebView = struct _WebKitWebView;

namespace vesk::webshell {

// Answers every file request of `view` from now on; the chooser goes away with the view.
void attach_file_chooser(WebKitWebView* view);

}  // namespace vesk::webshell
