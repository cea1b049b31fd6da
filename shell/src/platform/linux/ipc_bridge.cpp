/*
 * Connects script messages from a webview's pages to the app's command dispatch. create_bridge
 * gives each webview its own content manager, which injects the bridge script into every frame at
 * document start in a separate script world and routes messages that expect a reply to on_message,
 * along with a heap BridgeBinding. on_message unwraps an envelope whose "request" field is itself
 * JSON text, builds an invocation whose caller is checked by caller_of, and dispatches it. The
 * reply handle stays in a shared PendingReply until the responder runs; the answer is then posted
 * to the main loop and returned to the page as a JSON string.
 */
#include <cstdio>

#include "framework/call_request.h"
#include "platform/linux/bridge_script.h"
#include "platform/linux/internal.h"

namespace lumaro::linux_shell {
namespace {

// Where the messages of one webview's content manager come from. The webview
// and window are known from which content manager received the message.
struct BridgeBinding {
  GtkShell* shell;
  std::string webview;
  std::string window;
};

// Holds the reply handle until the command settles on the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;

  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
  void answer(const std::string& text) const {
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
};

nlohmann::json reply_document(const nlohmann::json& id, const fw::Outcome& outcome) {
  // With id 7, a success serialises as {"id":7,"ok":true,"value":...}; a failure carries "error"
  // in place of "value".
  if (outcome.ok) return {{"id", id}, {"ok", true}, {"value", outcome.value}};
  return {{"id", id}, {"ok", false}, {"error", outcome.error}};
}

// The caller as the shell sees it. The frame's identity comes from the bridge
// world; for the top document it must also agree with what the webview shows.
fw::Caller caller_of(const BridgeBinding& binding, const nlohmann::json& envelope) {
  fw::Caller caller{binding.window, binding.webview, envelope.value("origin", std::string("null")),
                    envelope.value("top", false)};
  auto entry = binding.shell->webview(binding.webview);
  const char* uri = entry ? webkit_web_view_get_uri(entry->view) : nullptr;
  // A top-frame claim survives only if it equals the origin of the URI the webview shows. If it
  // differs, or if the view or its URI is missing, the origin becomes "null". Subframe claims are
  // kept as sent.
  if (caller.top_frame && (uri == nullptr || origin_of(uri) != caller.origin)) caller.origin = "null";
  caller.page = binding.shell->app().page(binding.webview);
  return caller;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  const auto& binding = *static_cast<BridgeBinding*>(data);
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "malformed call");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  // Parsing without exceptions yields a discarded value for bad text; that value fails is_object()
  // below and leaves the request null.
  nlohmann::json envelope = nlohmann::json::parse(text, nullptr, false);
  g_free(text);
  nlohmann::json request = envelope.is_object() && envelope.contains("request") && envelope["request"].is_string()
                               ? nlohmann::json::parse(envelope["request"].get<std::string>(), nullptr, false)
                               : nlohmann::json();
  auto parsed = fw::invocation_from_request(request);
  if (!parsed) {
    webkit_script_message_reply_return_error_message(reply, "malformed call");
    return TRUE;
  }
  fw::Invocation invocation = std::move(*parsed);
  invocation.caller = caller_of(binding, envelope);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  GtkShell* shell = binding.shell;
  // Both lambdas copy the shared PendingReply, so the reply stays referenced until the posted task
  // has answered it.
  invocation.responder = fw::Responder([shell, pending, id = request["id"]](fw::Outcome outcome) {
    std::string answer = reply_document(id, outcome).dump();
    shell->post_main([pending, answer = std::move(answer)] { pending->answer(answer); });
  });
  shell->app().dispatch(std::move(invocation));
  return TRUE;
}

// Destroy notify for the handler's data: deletes the binding when the signal is disconnected.
void free_binding(gpointer data, GClosure*) { delete static_cast<BridgeBinding*>(data); }

}  // namespace

WebKitUserContentManager* create_bridge(GtkShell& shell, const std::string& webview, const std::string& window) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandler, kBridgeWorld);
  std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  g_signal_connect_data(manager, signal.c_str(), G_CALLBACK(on_message), new BridgeBinding{&shell, webview, window},
                        free_binding, GConnectFlags(0));
  WebKitUserScript* script =
      webkit_user_script_new_for_world(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  return manager;
}

}  // namespace lumaro::linux_shell
