#include <cstring>

#include "platform/linux/heap_trim.h"
#include "platform/linux/internal.h"

namespace lumaro::linux_shell {
namespace {

void finish(WebKitURISchemeRequest* request, const fw::SchemeResponse& response) {
  // GBytes copies the body, so the response may be discarded as soon as finish returns.
  GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
  webkit_uri_scheme_response_set_status(answer, response.status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  bool typed = false;
  // Whether the caller's headers already name a content type, compared without case, so the MIME
  // type is not added as a second Content-Type header; with a header "Content-Type: text/plain"
  // and mime "text/html", only the header goes out while WebKit's own content type is still
  // text/html.
  for (const auto& [name, value] : response.headers)
    typed = typed || g_ascii_strcasecmp(name.c_str(), "content-type") == 0;
  if (!response.mime.empty()) webkit_uri_scheme_response_set_content_type(answer, response.mime.c_str());
  if (!response.mime.empty() && !typed) soup_message_headers_set_content_type(headers, response.mime.c_str(), nullptr);
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, answer);
  // Finishing the request holds what it needs, so the local references are released here.
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

std::string label_of(WebKitWebView* view) {
  // The label is attached to a view as "lumaro-label" data when it is created; a missing view or a
  // view without that data gives an empty label.
  const char* name = view ? static_cast<const char*>(g_object_get_data(G_OBJECT(view), "lumaro-label")) : nullptr;
  return name ? name : "";
}

// Reads at most `limit` + 1 bytes, so that a body over the limit is seen as such.
std::vector<std::uint8_t> read_body(WebKitURISchemeRequest* request, std::size_t limit) {
  std::vector<std::uint8_t> body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  std::uint8_t buffer[65536];
  // Reads in 64 KiB chunks and stops once the collected size passes the limit, at end of stream,
  // or on a read error, keeping whatever was read so far.
  while (body.size() <= limit) {
    gssize read = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (read <= 0) break;
    body.insert(body.end(), buffer, buffer + read);
  }
  g_object_unref(stream);
  return body;
}

constexpr std::size_t kSchemeBodyLimit = 16 * 1024 * 1024;

fw::SchemeRequest request_of(WebKitURISchemeRequest* request) {
  fw::SchemeRequest out;
  out.body = read_body(request, kSchemeBodyLimit);
  out.webview = label_of(webkit_uri_scheme_request_get_web_view(request));
  out.uri = webkit_uri_scheme_request_get_uri(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A request without a method is treated as GET.
  out.method = method ? method : "GET";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    const char *name, *value;
    soup_message_headers_iter_init(&iter, headers);
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      std::string key(name);
      // Names are lowercased so handlers can look them up in one spelling; a header that appears
      // twice keeps only its last value.
      for (auto& c : key) c = static_cast<char>(g_ascii_tolower(c));
      out.headers[key] = value;
    }
  }
  return out;
}

struct SchemeBinding {
  GtkShell* shell;
  std::string scheme;
  // Empty for the app scheme, whose requests go to the asset store instead.
  fw::SchemeHandler handler;
};

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* binding = static_cast<SchemeBinding*>(data);
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  std::string prefix = binding->scheme + "://localhost";
  fw::SchemeResponse response;
  bool ours = uri.compare(0, prefix.size(), prefix) == 0 &&
              (uri.size() == prefix.size() || std::strchr("/?#", uri[prefix.size()]) != nullptr);
  if (!ours) {
    response.status = 404;
  } else {
    fw::AssetResponse asset = binding->shell->assets().serve(uri.substr(prefix.size()));
    response = {asset.status, asset.mime, std::move(asset.body), std::move(asset.headers)};
  }
  finish(request, response);
  trim_heap_when_quiet();
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* binding = static_cast<SchemeBinding*>(data);
  // The request may be answered later from another thread, so it is kept alive until the posted
  // closure finishes it on the main thread and drops this reference.
  g_object_ref(request);
  GtkShell* shell = binding->shell;
  fw::SchemeResponder responder([shell, request](fw::SchemeResponse response) {
    shell->post_main([request, response = std::move(response)] {
      finish(request, response);
      g_object_unref(request);
    });
  });
  // The body has already been read in full by request_of before the handler runs.
  binding->handler(shell->app(), request_of(request), std::move(responder));
}

void register_secure(WebKitWebContext* context, const std::string& scheme) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  // WebKit then treats the scheme as a secure origin and allows cross-origin requests to it.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace

void install_app_scheme(GtkShell& shell, WebKitWebContext* context, const std::string& scheme) {
  auto* binding = new SchemeBinding{&shell, scheme, nullptr};
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_app_request, binding, nullptr);
  register_secure(context, scheme);
}

void install_scheme(GtkShell& shell, WebKitWebContext* context, const std::string& scheme, fw::SchemeHandler handler) {
  auto* binding = new SchemeBinding{&shell, scheme, std::move(handler)};
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, binding, nullptr);
  register_secure(context, scheme);
}

}  // namespace lumaro::linux_shell
